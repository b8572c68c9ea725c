/*
 * Edits the column records held by the sheet, either one column or all shown ones together.
 * LoadColumns reads the chosen records into the page's fields, with -1, an empty text or a special
 * colour where they differ. Handlers then store each edit in a field and mark it in m_changed, and
 * ApplyToColumns writes the marked fields back to the same records. Pending edits must be applied
 * before the choice of columns changes, which OnColumnChosen and OnKillActive see to. m_bSetting
 * mutes the change handlers while code fills the controls.
 */
#include "sheets/propbook2.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>
#include "app/fontbar.h"
#include "platform/gdiobj.h"
#include "sheets/colorctrls.h"
#include "sheets/drawbookpropsheet.h"
#include "sheets/fontcontrols.h"
#include "sheets/proptextpage.h"

namespace {
// Upper limit for line and character spacing, applied in OnSpacingEdited.
constexpr int kMaxSpacing = 999;
const QString kStandardFace = QStringLiteral("ＭＳ Ｐゴシック");

// Windows marks the face for vertical writing with a leading @. It is dropped here so that two
// records with the same font but different directions compare as equal.
QString faceWithoutPrefix(const LOGFONT& lf)
{
    const QString face = GetFaceName(lf);
    return face.startsWith(u'@') ? face.mid(1) : face;
}

// The value every record shares, else -1.
template <class F>
int common(const std::vector<BookColumn*>& records, F value)
{
    // Needs at least one record, since front() of an empty vector is undefined. Values 2, 2, 2
    // give 2, while 2, 2, 3 give -1.
    const int v = value(*records.front());
    for (const BookColumn* c : records)
        if (value(*c) != v)
            return -1;
    return v;
}

// A mixed value of -1 becomes an empty box. The edit handlers ignore empty text, so showing a mix
// changes nothing.
QString numberText(int v)
{
    return v >= 0 ? QString::number(v) : QString();
}
}  // namespace

CPropBook2::CPropBook2() : CDrawPropPage(1082, QStringLiteral("表2")) {}

CDrawBookPropSheet* CPropBook2::Sheet() const
{
    return dynamic_cast<CDrawBookPropSheet*>(GetParentSheet());
}

// Looks the records up afresh from their column numbers at every call instead of keeping pointers,
// because the first page can erase records. A number whose record is gone is skipped.
std::vector<BookColumn*> CPropBook2::EditedRecords() const
{
    std::vector<BookColumn*> records;
    if (CDrawBookPropSheet* sheet = Sheet())
        for (int column : m_editedColumns)
            if (BookColumn* c = sheet->FindColumn(column))
                records.push_back(c);
    return records;
}

void CPropBook2::BuildControls()
{
    auto* grid = new QGridLayout(this);

    auto* size = new QGroupBox(QStringLiteral("ｾﾙの大きさ"), this);
    auto* sg = new QGridLayout(size);
    m_pAutoCellSize = named(new QCheckBox(QStringLiteral("ｾﾙ大きさの自動設定"), size), 1388);
    m_pFit = named(new QCheckBox(QStringLiteral("ｵﾌﾞｼﾞェｸﾄをｾﾙの大きさに合わせる"), size), 1456);
    m_pRowHeight = new CHundredthsField(1009, 1063, size);
    m_pColumn = named(new QComboBox(size), 1389);
    m_pWidth = new CHundredthsField(1008, 1064, size);
    sg->addWidget(m_pAutoCellSize, 0, 0, 1, 4);
    sg->addWidget(m_pFit, 1, 0, 1, 4);
    sg->addWidget(new QLabel(QStringLiteral("高さ："), size), 2, 0);
    sg->addWidget(m_pRowHeight, 2, 1);
    sg->addWidget(new QLabel(QStringLiteral("列："), size), 3, 0);
    sg->addWidget(m_pColumn, 3, 1);
    sg->addWidget(new QLabel(QStringLiteral("幅："), size), 3, 2);
    sg->addWidget(m_pWidth, 3, 3);
    grid->addWidget(size, 0, 0);

    auto* align = new QGroupBox(QStringLiteral("整列"), this);
    auto* ag = new QGridLayout(align);
    m_pHor = HorAlignList(1407, align);
    m_pVer = VerAlignList(1408, align);
    ag->addWidget(new QLabel(QStringLiteral("左右方向"), align), 0, 0);
    ag->addWidget(m_pHor, 0, 1);
    ag->addWidget(new QLabel(QStringLiteral("上下方向"), align), 1, 0);
    ag->addWidget(m_pVer, 1, 1);
    grid->addWidget(align, 0, 1);

    auto* font = new QGroupBox(QStringLiteral("ﾌｫﾝﾄの設定"), this);
    auto* fg = new QGridLayout(font);
    const FontBoxes boxes = BuildFontBoxes(font);
    m_pFace = boxes.pFace;
    m_pSize = boxes.pSize;
    m_pColor = BuildFontColorButton(1396, font, false);
    m_pAutoSize = named(new CThreeStateCheck(QStringLiteral("ｻｲｽﾞ自動設定"), font), 1414);
    const auto styles = BuildFontStyleBoxes<CThreeStateCheck>(1397, 1398, 1399, font);
    m_pBold = styles.pBold;
    m_pItalic = styles.pItalic;
    m_pUnderline = styles.pUnderline;
    fg->addWidget(m_pFace, 0, 0, 1, 2);
    fg->addWidget(m_pSize, 0, 2);
    fg->addWidget(m_pColor, 0, 3);
    fg->addWidget(m_pAutoSize, 1, 0);
    fg->addWidget(m_pBold, 1, 1);
    fg->addWidget(m_pItalic, 1, 2);
    fg->addWidget(m_pUnderline, 1, 3);
    grid->addWidget(font, 1, 0, 1, 2);

    auto* writing = new QGroupBox(QStringLiteral("書き込み方法"), this);
    auto* wg = new QGridLayout(writing);
    m_pLines = named(new CDigitEdit(writing), 1401);
    m_pLineDis = named(new CDigitEdit(writing), 1405);
    m_pCharDis = named(new CDigitEdit(writing), 1403);
    m_pLinesBox = WithSpin(m_pLines, 1402, 0, kMaxLines, writing);
    m_pLineDisBox = WithSpin(m_pLineDis, 1406, 0, kMaxLines, writing);
    m_pCharDisBox = WithSpin(m_pCharDis, 1404, 0, kMaxLines, writing);
    m_pHoriz = named(new QRadioButton(QStringLiteral("横書き"), writing), 1411);
    m_pVert = named(new QRadioButton(QStringLiteral("縦書き"), writing), 1412);
    m_pJustify = named(new CThreeStateCheck(QStringLiteral("均等"), writing), 1413);
    wg->addWidget(new QLabel(QStringLiteral("行数"), writing), 0, 0);
    wg->addWidget(m_pLinesBox, 0, 1);
    wg->addWidget(new QLabel(QStringLiteral("行間隔"), writing), 0, 2);
    wg->addWidget(m_pLineDisBox, 0, 3);
    wg->addWidget(new QLabel(QStringLiteral("文字間隔"), writing), 0, 4);
    wg->addWidget(m_pCharDisBox, 0, 5);
    wg->addWidget(m_pHoriz, 1, 0, 1, 2);
    wg->addWidget(m_pVert, 1, 2, 1, 2);
    wg->addWidget(m_pJustify, 1, 4, 1, 2);
    grid->addWidget(writing, 2, 0, 1, 2);

    auto* format = new QGroupBox(QStringLiteral("ﾌｫｰﾏｯﾄ"), this);
    auto* mg = new QGridLayout(format);
    m_pDecimals = named(new QComboBox(format), 1391);
    // The position in the list is the value stored in nDecimals: 0 to 3 for that many digits, 4
    // for the automatic choice.
    m_pDecimals->addItems({QStringLiteral("0桁"), QStringLiteral("1桁"), QStringLiteral("2桁"), QStringLiteral("3桁"),
                           QStringLiteral("自動")});
    m_pRounding = named(new QComboBox(format), 1393);
    // Here too the position is what gets stored, in nRoundMode: 0 rounds half up, 1 cuts off, 2
    // rounds up.
    m_pRounding->addItems({QStringLiteral("四捨五入"), QStringLiteral("切り捨て"), QStringLiteral("切り上げ")});
    m_pThousands = named(new CThreeStateCheck(QStringLiteral("千単位分離記号"), format), 1392);
    m_pCurrency = named(new CThreeStateCheck(QStringLiteral("通貨記号"), format), 1409);
    m_pCurrencyKind = named(new QListWidget(format), 1410);
    m_pCurrencyKind->setMaximumHeight(60);
    mg->addWidget(new QLabel(QStringLiteral("少数点以下ｹﾀ数"), format), 0, 0);
    mg->addWidget(m_pDecimals, 0, 1);
    mg->addWidget(new QLabel(QStringLiteral("端数処理"), format), 1, 0);
    mg->addWidget(m_pRounding, 1, 1);
    mg->addWidget(m_pThousands, 0, 2);
    mg->addWidget(m_pCurrency, 1, 2);
    mg->addWidget(m_pCurrencyKind, 0, 3, 2, 1);
    grid->addWidget(format, 3, 0, 1, 2);

    // Automatic cell size and fitting the object to the cells exclude each other. Switching the
    // first on clears the second, whose box UpdateControlStates then disables.
    connect(m_pAutoCellSize, &QCheckBox::clicked, this, [this] {
        m_bAutoCellSize = m_pAutoCellSize->isChecked() ? 1 : 0;
        if (m_bAutoCellSize == 1) {
            m_bFit = 0;
            m_pFit->setChecked(false);
        }
        Modified();
    });
    connect(m_pFit, &QCheckBox::clicked, this, [this] {
        m_bFit = m_pFit->isChecked() ? 1 : 0;
        Modified();
    });
    // A column's width lives in its record, so the edit is marked for ApplyToColumns.
    m_pWidth->m_onChanged = [this] {
        if (m_bSetting)
            return;
        m_strWidth = m_pWidth->Text();
        m_changed.width = true;
        Modified();
    };
    // The row height belongs to the page and not to a column record, so it has no mark in
    // m_changed.
    m_pRowHeight->m_onChanged = [this] {
        if (m_bSetting)
            return;
        m_strRowHeight = m_pRowHeight->Text();
        Modified();
    };
    connect(m_pColumn, &QComboBox::activated, this, [this] { OnColumnChosen(); });
    // The activated signal comes from the user's choice and not from setCurrentIndex, so these
    // combo handlers need no m_bSetting test.
    connect(m_pHor, &QComboBox::activated, this, [this](int i) {
        m_nHor = i;
        m_changed.hor = true;
        Modified();
    });
    connect(m_pVer, &QComboBox::activated, this, [this](int i) {
        m_nVer = i;
        m_changed.ver = true;
        Modified();
    });
    connect(m_pLines, &QLineEdit::textChanged, this, [this] { OnLinesEdited(); });
    connect(m_pLineDis, &QLineEdit::textChanged, this,
            [this] { OnSpacingEdited(m_pLineDis, &m_nLineDis, &m_changed.lineDis); });
    connect(m_pCharDis, &QLineEdit::textChanged, this,
            [this] { OnSpacingEdited(m_pCharDis, &m_nCharDis, &m_changed.charDis); });
    // Just marks the edit. Whether the text names a font is settled in ApplyToColumns, once typing
    // is over.
    connect(m_pFace, &QComboBox::currentTextChanged, this, [this] {
        if (m_bSetting)
            return;
        m_changed.face = true;
        Modified();
    });
    connect(m_pSize, &QComboBox::currentTextChanged, this, [this] {
        if (m_bSetting)
            return;
        // A text that gives no positive size, as can happen halfway through typing, leaves the
        // last good size in place.
        const int size = m_pSize->GetSize();
        if (size > 0) {
            m_nFontSize = size;
            m_changed.size = true;
            Modified();
        }
    });
    connect(m_pColor, &QPushButton::clicked, this, [this] { OnColorButton(); });
    // Each row ties a box to its page value and to its mark in m_changed. The auto-size box is
    // connected on its own below, because switching it on must also clear the justify setting.
    ConnectToggles({{m_pBold, &m_nBold, &m_changed.bold},
                    {m_pItalic, &m_nItalic, &m_changed.italic},
                    {m_pUnderline, &m_nUnderline, &m_changed.underline},
                    {m_pJustify, &m_nJustify, &m_changed.justify},
                    {m_pThousands, &m_nThousands, &m_changed.thousands},
                    {m_pCurrency, &m_nCurrency, &m_changed.currency}},
                   [this] { Modified(); });
    connect(m_pAutoSize, &QCheckBox::clicked, this, [this] { OnAutoSize(); });
    ConnectDirection(m_pHoriz, m_pVert, &m_nDirection, &m_changed.direction, [this] { Modified(); });
    connect(m_pDecimals, &QComboBox::activated, this, [this](int i) {
        m_nDecimals = i;
        m_changed.decimals = true;
        Modified();
    });
    connect(m_pRounding, &QComboBox::activated, this, [this](int i) {
        m_nRounding = i;
        m_changed.rounding = true;
        Modified();
    });
    // Unlike activated, this signal also comes when code changes the current row, hence the
    // m_bSetting test.
    connect(m_pCurrencyKind, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_bSetting)
            return;
        m_nCurrencyKind = row;
        m_changed.currencyKind = true;
        Modified();
    });
}

BOOL CPropBook2::OnInitDialog()
{
    // New controls at every run of the sheet, filled from the page's fields.
    BuildControls();
    CDrawBookPropSheet* sheet = Sheet();
    FillControls(sheet ? sheet->GetBook() : nullptr);
    SetModified(FALSE);
    return TRUE;
}

// Covers the controls that are read and shown as a whole. The number boxes, the font controls and
// the three-state boxes are missing here because their handlers and LoadColumns keep them in step.
// Showing the fields can raise change signals, so that direction should go through Show.
void CPropBook2::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, m_pAutoCellSize, m_bAutoCellSize);
    DDX_Check(pDX, m_pFit, m_bFit);
    DDX_CBIndex(pDX, m_pRounding, m_nRounding);
    DDX_CBIndex(pDX, m_pColumn, m_nColumnSel);
    DDX_CBIndex(pDX, m_pHor, m_nHor);
    DDX_CBIndex(pDX, m_pVer, m_nVer);
    DDX_CBIndex(pDX, m_pDecimals, m_nDecimals);
    if (pDX->m_bSaveAndValidate) {
        m_nCurrencyKind = m_pCurrencyKind->currentRow();
        m_strRowHeight = m_pRowHeight->Text();
        m_strWidth = m_pWidth->Text();
    } else {
        m_pCurrencyKind->setCurrentRow(m_nCurrencyKind);
        m_pRowHeight->SetText(m_strRowHeight);
        m_pWidth->SetText(m_strWidth);
    }
}

// Puts m_bSetting back to what it was rather than to false, so it can be called while a caller
// holds the flag raised.
void CPropBook2::Show()
{
    const bool setting = m_bSetting;
    m_bSetting = true;
    UpdateData(FALSE);
    m_bSetting = setting;
}

// Item 0 stands for all columns and carries 0; the others carry the column number. With columns 1
// and 3 shown the data are 0, 1, 3, so index 2 means column 3. The choice goes back to item 0,
// because an old index may mean another column after the list has changed.
void CPropBook2::FillColumnList()
{
    m_bSetting = true;
    m_pColumn->clear();
    m_pColumn->addItem(QStringLiteral("全体"), 0);
    if (CDrawBookPropSheet* sheet = Sheet())
        for (const auto& c : sheet->m_columns)
            m_pColumn->addItem(ColumnLetters(c->nColumn - 1), c->nColumn);
    m_nColumnSel = 0;
    m_bSetting = false;
}

void CPropBook2::FillControls(CDrawBook* pBook)
{
    m_bSetting = true;
    FillColumnList();
    m_pFace->SetTextLimit(32);
    m_pFace->FillFontList();
    m_pSize->SetTextLimit(4);
    m_pSize->FillSizeList(kStandardFace);
    m_pCurrencyKind->addItems({QStringLiteral("¥1234"), QStringLiteral("$1234"), QStringLiteral("￡1234")});
    m_bSetting = false;
    // LoadColumns returns early when no column is shown, so the fields are shown and the control
    // states set here as well.
    LoadColumns();
    Show();
    UpdateControlStates();
    m_bLoaded = pBook != nullptr;
}

// Chooses which records are edited and reads them into the fields and controls. Without records
// m_editedColumns stays empty, which makes ApplyToColumns do nothing, and the fields keep their
// values.
void CPropBook2::LoadColumns()
{
    CDrawBookPropSheet* sheet = Sheet();
    m_editedColumns.clear();
    if (!sheet || sheet->m_columns.empty())
        return;
    // A chosen column that no longer has a record falls back to all columns.
    const int chosen = m_nColumnSel > 0 ? m_pColumn->itemData(m_nColumnSel).toInt() : 0;
    if (chosen > 0 && sheet->FindColumn(chosen))
        m_editedColumns.push_back(chosen);
    else
        for (const auto& c : sheet->m_columns)
            m_editedColumns.push_back(c->nColumn);
    const std::vector<BookColumn*> records = EditedRecords();
    const BookColumn& first = *records.front();

    // These three are compared by hand, since common gives an int with -1 for a mix. A face counts
    // as shared when both its name without the @ and its character set agree.
    bool sameWidth = true, sameColor = true, sameFace = true;
    for (const BookColumn* c : records) {
        sameWidth = sameWidth && c->dWidth == first.dWidth;
        sameColor = sameColor && c->color == first.color;
        sameFace = sameFace && faceWithoutPrefix(c->logfont) == faceWithoutPrefix(first.logfont) &&
                   c->logfont.lfCharSet == first.logfont.lfCharSet;
    }
    // A shared width of 12.5 is shown as 12.50; differing widths leave the box empty.
    m_strWidth = sameWidth ? QString::asprintf("%.2f", first.dWidth) : QString();
    m_nHor = common(records, [](const BookColumn& c) { return c.nHor; });
    m_nVer = common(records, [](const BookColumn& c) { return c.nVer; });
    m_color = sameColor ? first.color : kBookMixedColor;
    // The locals keep -1 so that a mix shows as an empty box, while the fields are raised to 0 for
    // the spins and for UpdateControlStates. Line counts of 1 and 2 thus leave the box empty and
    // m_nLines at 0.
    const int lines = common(records, [](const BookColumn& c) { return c.nLine; });
    const int lineDis = common(records, [](const BookColumn& c) { return c.nLineDis; });
    const int charDis = common(records, [](const BookColumn& c) { return c.nCharDis; });
    m_nLines = std::max(lines, 0);
    m_nLineDis = std::max(lineDis, 0);
    m_nCharDis = std::max(charDis, 0);
    m_nAutoSize = common(records, [](const BookColumn& c) { return c.bAutoSize ? 1 : 0; });
    // Weights from FW_BOLD up count as bold. The exact weight stays in the record unless the box
    // is toggled.
    m_nBold = common(records, [](const BookColumn& c) { return c.logfont.lfWeight >= FW_BOLD ? 1 : 0; });
    m_nItalic = common(records, [](const BookColumn& c) { return c.logfont.lfItalic ? 1 : 0; });
    m_nUnderline = common(records, [](const BookColumn& c) { return c.logfont.lfUnderline ? 1 : 0; });
    m_nJustify = common(records, [](const BookColumn& c) { return c.bSame ? 1 : 0; });
    // A set bHoriz gives 1, which checks m_pVert further down and goes with the @ face in
    // ApplyToColumns. Keep this pairing in mind, as the field's name suggests the reverse.
    m_nDirection = common(records, [](const BookColumn& c) { return c.bHoriz ? 1 : 0; });
    // A LOGFONT height may be negative, so the size is taken without its sign.
    m_nFontSize = common(records, [](const BookColumn& c) { return int(std::abs(c.logfont.lfHeight)); });
    m_nDecimals = common(records, [](const BookColumn& c) { return c.nDecimals; });
    m_nRounding = common(records, [](const BookColumn& c) { return c.nRoundMode; });
    m_nCurrency = common(records, [](const BookColumn& c) { return c.bCurrency ? 1 : 0; });
    m_nCurrencyKind = common(records, [](const BookColumn& c) { return c.nCurrency; });
    m_nThousands = common(records, [](const BookColumn& c) { return c.bThousands ? 1 : 0; });

    m_bSetting = true;
    m_pLines->setText(numberText(lines));
    m_pLineDis->setText(numberText(lineDis));
    m_pCharDis->setText(numberText(charDis));
    SetSpinPosition(m_pLines, m_nLines);
    SetSpinPosition(m_pLineDis, m_nLineDis);
    SetSpinPosition(m_pCharDis, m_nCharDis);
    // The size list depends on the face, so it is refilled when the records share one. For
    // differing faces the name is left blank.
    if (sameFace) {
        const QString face = faceWithoutPrefix(first.logfont);
        m_pFace->SelectFont(face, first.logfont.lfCharSet);
        m_pSize->FillSizeList(face);
    } else {
        m_pFace->SetComboText(QString(), TRUE);
    }
    m_pSize->SetSize(m_nFontSize);
    m_pColor->m_color = m_color;
    m_pColor->update();
    ShowCheck(m_pAutoSize, m_nAutoSize);
    ShowCheck(m_pBold, m_nBold);
    ShowCheck(m_pItalic, m_nItalic);
    ShowCheck(m_pUnderline, m_nUnderline);
    ShowCheck(m_pJustify, m_nJustify);
    ShowCheck(m_pThousands, m_nThousands);
    ShowCheck(m_pCurrency, m_nCurrency);
    // Qt does not let the checked button of an exclusive group be unchecked. Exclusivity is lifted
    // for a moment so that a mixed direction of -1 can leave both buttons off.
    m_pHoriz->setAutoExclusive(false);
    m_pVert->setAutoExclusive(false);
    m_pHoriz->setChecked(m_nDirection == 0);
    m_pVert->setChecked(m_nDirection == 1);
    m_pHoriz->setAutoExclusive(true);
    m_pVert->setAutoExclusive(true);
    m_bSetting = false;

    // Filling the controls is no edit, so every mark starts cleared and an untouched page writes
    // nothing back.
    m_changed = Changed();
    SetModified(FALSE);
    Show();
    UpdateControlStates();
}

// Enables each control from the current fields. A mixed value of -1 fails the tests for 0 and for
// 1 alike. With one line and auto size and justify both off, justify, font size and character
// spacing are open and line spacing is closed. With 0 lines, auto size and justify are closed and
// character spacing is open.
void CPropBook2::UpdateControlStates()
{
    // Nothing to enable before BuildControls has made the controls.
    if (!m_pLines)
        return;
    const bool freeCells = m_bAutoCellSize != 1;
    m_pWidth->setEnabled(freeCells);
    m_pRowHeight->setEnabled(freeCells);
    m_pFit->setEnabled(freeCells);
    m_pAutoSize->setEnabled(m_nLines > 0);
    m_pJustify->setEnabled(m_nLines == 1 && m_nAutoSize == 0);
    m_pSize->setEnabled(m_nAutoSize == 0);
    m_pLineDisBox->setEnabled(m_nAutoSize == 0 && m_nLines != 1);
    m_pCharDisBox->setEnabled(m_nLines == 0 || m_nJustify == 0);
    // Justified text fills the cell along its writing direction, so the alignment in that
    // direction is closed: left-right for horizontal writing, up-down for vertical.
    m_pHor->setEnabled(!(m_nDirection == 0 && m_nJustify == 1));
    m_pVer->setEnabled(!(m_nDirection == 1 && m_nJustify == 1));
    m_pCurrencyKind->setEnabled(m_nCurrency == 1);
}

void CPropBook2::Modified()
{
    SetModified();
    UpdateControlStates();
}

// The order matters. UpdateData picks up the new choice, but m_editedColumns still names the old
// columns, so ApplyToColumns writes the pending edits to those. LoadColumns then moves to the new
// choice and clears the marks; run first, it would drop the edits.
void CPropBook2::OnColumnChosen()
{
    UpdateData(TRUE);
    const int chosen = m_nColumnSel;
    ApplyToColumns();
    m_nColumnSel = chosen;
    LoadColumns();
    UpdateControlStates();
    m_pColor->update();
}

// Sets the mark as well, so that the records lose the setting at the next apply even if they
// differed before.
void CPropBook2::ClearJustify()
{
    m_nJustify = 0;
    ShowCheck(m_pJustify, 0);
    m_changed.justify = true;
}

// Takes the line count as it is typed. Empty text is passed over, since it means either a mix or a
// box cleared for typing.
void CPropBook2::OnLinesEdited()
{
    if (m_bSetting)
        return;
    const QString text = m_pLines->text();
    if (text.isEmpty())
        return;
    const int v = qBound(0, LeadingInt(text), kMaxLines);
    // Zero lines are refused while auto size is on, because UpdateControlStates would disable the
    // auto-size box and it could not be switched off. Typing 0 over 2 puts 2 back, with the flag
    // raised so that the correction is not handled as another edit.
    if (v == 0 && m_nAutoSize == 1) {
        m_bSetting = true;
        m_pLines->setText(QString::number(m_nLines));
        SetSpinPosition(m_pLines, m_nLines);
        m_bSetting = false;
        return;
    }
    m_nLines = v;
    m_changed.lines = true;
    // Justify is offered for a single line, so any other count switches it off.
    if (m_nLines != 1)
        ClearJustify();
    Modified();
}

// Shared by the line and character spacing boxes, which pass their own value and mark. An entry of
// 1200 is stored as 999, and this handler leaves the box's text alone.
void CPropBook2::OnSpacingEdited(CDigitEdit* pEdit, int* pValue, bool* pFlag)
{
    if (m_bSetting || pEdit->text().isEmpty())
        return;
    // The spins go further than a record takes.
    *pValue = qBound(0, LeadingInt(pEdit->text()), kMaxSpacing);
    *pFlag = true;
    Modified();
}

// Justify needs auto size off, so switching auto size on clears it.
void CPropBook2::OnAutoSize()
{
    ToggleCheck(m_pAutoSize, &m_nAutoSize, &m_changed.autoSize);
    if (m_nAutoSize == 1)
        ClearJustify();
    Modified();
}

void CPropBook2::OnColorButton()
{
    // Both callbacks, a menu entry and a freely picked colour, end in SetColor, so either way the
    // colour is marked as changed.
    RunColorMenu(m_pColor, [this](UINT nId) { SetColorFromMenu(nId); }, [this](COLORREF c) { SetColor(c); });
}

void CPropBook2::SetColorFromMenu(UINT nId)
{
    SetColor(CColorMenu::GetColor(nId));
}

void CPropBook2::SetColor(COLORREF color)
{
    m_color = color;
    // The field and its mark are set even when the button does not exist yet.
    if (m_pColor) {
        m_pColor->m_color = color;
        m_pColor->repaint();
    }
    m_changed.color = true;
    Modified();
}

BOOL CPropBook2::OnSetActive()
{
    if (m_bLoaded) {
        // The first page may have added or removed columns meanwhile.
        FillColumnList();
        // Puts the reset choice into the box, since OnColumnChosen begins by reading it back. The
        // records are then loaded again, so that columns added or removed meanwhile are taken into
        // account.
        Show();
        OnColumnChosen();
    }
    return TRUE;
}

BOOL CPropBook2::OnKillActive()
{
    // Pending changes go to their records now, before the first page can
    // remove any of them.
    UpdateData(TRUE);
    ApplyToColumns();
    return TRUE;
}

void CPropBook2::OnOK()
{
    // Catches the edits made since the last change of column or page. They go into the sheet's
    // records.
    ApplyToColumns();
}

// Writes just the marked fields, to every edited record. If two columns differ in width and the
// user toggles bold, both get the new weight and each keeps its own width.
void CPropBook2::ApplyToColumns()
{
    const std::vector<BookColumn*> records = EditedRecords();
    if (records.empty())
        return;
    // Brings in the latest texts, such as the width, which is turned into a number below.
    UpdateData(TRUE);
    // A face typed into the box counts only when it names an entry.
    const CFontEntry* entry = nullptr;
    // A name without an entry leaves the pointer null, and the records then keep their face,
    // character set and pitch.
    if (m_changed.face) {
        const QString typed = m_pFace->currentText();
        m_pFace->SetComboText(typed, FALSE);
        entry = m_pFace->EntryNamed(m_pFace->currentText());
    }
    for (BookColumn* c : records) {
        if (m_changed.width)
            c->dWidth = CHundredthsField::Number(m_strWidth);
        if (m_changed.lines)
            c->nLine = m_nLines;
        // The values that can still be -1 for a mix are tested before writing, so that a record
        // never receives -1 as a setting.
        if (m_changed.hor && m_nHor >= 0)
            c->nHor = m_nHor;
        if (m_changed.ver && m_nVer >= 0)
            c->nVer = m_nVer;
        if (m_changed.color)
            c->color = m_color;
        // Must come before the face is written, because that step reads bHoriz to decide on the @.
        // The old prefix is removed first, so a face that already has one does not get a second.
        if (m_changed.direction && m_nDirection >= 0) {
            c->bHoriz = m_nDirection == 1;
            const QString face = faceWithoutPrefix(c->logfont);
            SetFaceName(c->logfont, c->bHoriz ? QStringLiteral("@") + face : face);
        }
        if (m_changed.justify)
            c->bSame = m_nJustify == 1;
        if (m_changed.lineDis)
            c->nLineDis = m_nLineDis;
        if (m_changed.charDis)
            c->nCharDis = m_nCharDis;
        if (m_changed.autoSize)
            c->bAutoSize = m_nAutoSize == 1;
        if (m_changed.size && m_nFontSize > 0)
            c->logfont.lfHeight = m_nFontSize;
        // Character set and pitch belong to the face and are taken from the same entry, so the
        // three stay consistent.
        if (entry) {
            SetFaceName(c->logfont, c->bHoriz ? QStringLiteral("@") + entry->strFaceName : entry->strFaceName);
            c->logfont.lfCharSet = entry->nCharSet;
            c->logfont.lfPitchAndFamily = entry->nPitchAndFamily;
        }
        // A toggled box leaves one of two weights, so any finer weight in the record is replaced.
        if (m_changed.bold)
            c->logfont.lfWeight = m_nBold == 1 ? FW_BOLD : FW_NORMAL;
        if (m_changed.italic)
            c->logfont.lfItalic = m_nItalic == 1;
        if (m_changed.underline)
            c->logfont.lfUnderline = m_nUnderline == 1;
        if (m_changed.decimals && m_nDecimals >= 0)
            c->nDecimals = m_nDecimals;
        if (m_changed.rounding && m_nRounding >= 0)
            c->nRoundMode = m_nRounding;
        if (m_changed.currency)
            c->bCurrency = m_nCurrency == 1;
        if (m_changed.thousands)
            c->bThousands = m_nThousands == 1;
        if (m_changed.currencyKind && m_nCurrencyKind >= 0)
            c->nCurrency = m_nCurrencyKind;
    }
    // With the marks cleared, another call writes nothing until the next edit. This lets the
    // column switch, the page switch and OK all call here without harm.
    m_changed = Changed();
    SetModified(FALSE);
    UpdateControlStates();
}
