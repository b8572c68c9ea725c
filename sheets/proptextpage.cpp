/*
 * Lets the user edit the text attributes of one or many CDrawRect objects and writes each change
 * into them at once. LoadFromObjects() reduces the selection to one value per attribute,
 * ShowValues() puts those values into the controls, and a user action stores its value in a
 * member, sets its flag in m_marks and ends in Changed(), which refreshes the enabled states and
 * calls ApplyToObjects(). m_bSetting has to be true while code fills a text, number, face or size
 * control, or the change would be taken for user input. BuildControls() has to run before anything
 * that touches a control.
 */
#include "sheets/proptextpage.h"
#include <QColorDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include "app/layboardapp.h"
#include "app/layboarddoc.h"
#include "objects/dates.h"
#include "objects/drawrect.h"
#include "platform/msgbox.h"
#include "resources/resource.h"
#include "sheets/fontcontrols.h"
#include "sheets/propsheets.h"

namespace {
// Counted in UTF-16 units of the box's plain text, where a line break is one unit.
constexpr int kMaxText = 2000;
// Suggestions only: the size box is editable and takes other sizes too.
const int kFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};


// A leading "@" on a Windows face name selects the font's variant for vertical writing. The page
// shows and compares names without it, and ApplyToObjects() puts it back from the object's
// direction.
QString faceWithoutPrefix(const LOGFONT& lf)
{
    QString face = GetFaceName(lf);
    if (face.startsWith(u'@'))
        face.remove(0, 1);
    return face;
}

// Agreement of one attribute over the list: the first object's value, else -1.
template <class F>
int common(const QList<CDrawRect*>& objs, F value)
{
    // The list must not be empty; LoadFromObjects() returns before its first call if it is. For
    // weights 1, 1, 0 the result is -1, so -1 cannot be told apart from an attribute whose real
    // value is -1.
    const int v = value(objs.first());
    for (CDrawRect* o : objs)
        if (value(o) != v)
            return -1;
    return v;
}
}  // namespace

// Column 0 gives "A", 25 "Z", 26 "AA" (26 / 26 - 1 = 0, 26 % 26 = 0) and 27 "AB". The two letters
// reach as far as column 701, "ZZ".
QString ColumnLetters(int c)
{
    if (c < 26)
        return QString(QChar(u'A' + c));
    return QString(QChar(u'A' + c / 26 - 1)) + QChar(u'A' + c % 26);
}

CPropTextPage::CPropTextPage() : CDrawPropPage(1059, QStringLiteral("文字")) {}

// Creates the controls first and connects them at the end, so filling them here with faces and
// sizes runs none of the handlers.
void CPropTextPage::BuildControls()
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    // A label in column col and its control in col + 1: the calls with 0, 2 and 4 fill six
    // columns, which is why the full-width rows below span 6.
    auto addRow = [&](const QString& label, QWidget* w, int col = 0) {
        grid->addWidget(new QLabel(label, this), row, col);
        grid->addWidget(w, row, col + 1);
    };
    m_pHor = HorAlignList(1268, this);
    m_pVer = VerAlignList(1269, this);
    m_pColumn = named(new QComboBox(this), 1270);
    addRow(QStringLiteral("左右"), m_pHor);
    addRow(QStringLiteral("上下"), m_pVer, 2);
    addRow(QStringLiteral("DB項目"), m_pColumn, 4);
    ++row;

    // An edit and a spin button joined without a gap. The maximum given here has to match the one
    // passed to OnNumberChanged() for the same box: 9999 for the lines, 999 for the two distances.
    auto numberBox = [&](UINT id, UINT spinId, int maxVal, CDigitEdit** ppEdit, QSpinBox** ppSpin) {
        auto* box = new QWidget(this);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        *ppEdit = named(new CDigitEdit(box), id);
        *ppSpin = NewSpinButton(spinId, 0, maxVal, box);
        h->addWidget(*ppEdit);
        h->addWidget(*ppSpin);
        return box;
    };
    addRow(QStringLiteral("行数"), numberBox(1196, 1197, 9999, &m_pLines, &m_pLinesSpin));
    addRow(QStringLiteral("行間隔"), numberBox(1198, 1199, 999, &m_pLineDis, &m_pLineDisSpin), 2);
    addRow(QStringLiteral("文字間隔"), numberBox(1200, 1201, 999, &m_pCharDis, &m_pCharDisSpin), 4);
    ++row;

    m_pFace = named(new QComboBox(this), 1202);
    // Only an editable combo box has a line edit, so this comes before the length limit.
    m_pFace->setEditable(true);
    m_pFace->lineEdit()->setMaxLength(32);
    m_pFace->addItems(QFontDatabase::families());
    m_pSize = named(new QComboBox(this), 1203);
    m_pSize->setEditable(true);
    // The replacement goes in before setMaxLength(), as the limit belongs to the line edit and
    // would be lost with the old one.
    m_pSize->setLineEdit(new CPlainNumEdit(m_pSize));
    m_pSize->lineEdit()->setMaxLength(4);
    for (int s : kFontSizes)
        m_pSize->addItem(QString::number(s));
    m_pColor = BuildFontColorButton(1204, this, true);
    addRow(QStringLiteral("ﾌｫﾝﾄ"), m_pFace);
    addRow(QStringLiteral("ｻｲｽﾞ"), m_pSize, 2);
    addRow(QStringLiteral("Color"), m_pColor, 4);
    ++row;

    auto* checks = new QWidget(this);
    auto* cg = new QGridLayout(checks);
    cg->setContentsMargins(0, 0, 0, 0);
    m_pAutoSize = named(new CThreeStateCheck(QStringLiteral("ｻｲｽﾞ自動設定"), checks), 1205);
    const auto styles = BuildFontStyleBoxes<CThreeStateCheck>(1206, 1207, 1208, checks);
    m_pBold = styles.pBold;
    m_pItalic = styles.pItalic;
    m_pUnderline = styles.pUnderline;
    m_pHoriz = named(new QRadioButton(QStringLiteral("横書き"), checks), 1209);
    m_pVert = named(new QRadioButton(QStringLiteral("縦書き"), checks), 1210);
    m_pSame = named(new CThreeStateCheck(QStringLiteral("均等"), checks), 1211);
    m_pTrans = named(new CThreeStateCheck(QStringLiteral("透明"), checks), 1170);
    m_pReplace = named(new CThreeStateCheck(QStringLiteral("背景消す"), checks), 1302);
    m_pAutoDate = named(new CThreeStateCheck(QStringLiteral("自動日付入力"), checks), 1437);
    QWidget* order[] = {m_pAutoSize, m_pBold, m_pItalic, m_pUnderline, m_pHoriz,
                        m_pVert,     m_pSame, m_pTrans,  m_pReplace,   m_pAutoDate};
    // Two rows of five: entry 7, m_pTrans, lands in row 1, column 2.
    for (int i = 0; i < 10; ++i)
        cg->addWidget(order[i], i / 5, i % 5);
    grid->addWidget(checks, row++, 0, 1, 6);

    m_pText = named(new QPlainTextEdit(this), 1008);
    m_pText->setMinimumHeight(90);
    grid->addWidget(m_pText, row++, 0, 1, 6);
    m_pFixWords = named(new QComboBox(this), 1212);
    m_pDateFormat = named(new QComboBox(this), 1033);
    grid->addWidget(m_pFixWords, row, 0, 1, 3);
    grid->addWidget(m_pDateFormat, row++, 3, 1, 3);

    // QComboBox::activated comes only from the user, not from setCurrentIndex(), so the handlers
    // on this signal need no m_bSetting test. The same holds for clicked on the check boxes.
    connect(m_pHor, &QComboBox::activated, this, [this] {
        m_nHor = m_pHor->currentIndex();
        m_marks.hor = true;
        Changed();
    });
    connect(m_pVer, &QComboBox::activated, this, [this] {
        m_nVer = m_pVer->currentIndex();
        m_marks.ver = true;
        Changed();
    });
    connect(m_pColumn, &QComboBox::activated, this, [this] { OnColumnChanged(); });
    // textChanged also fires for setPlainText(), hence the test.
    connect(m_pText, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_bSetting)
            OnTextChanged();
    });
    connect(m_pLines, &QLineEdit::textChanged, this,
            [this] { OnNumberChanged(m_pLines, &m_strLines, 9999, &m_marks.lines); });
    connect(m_pLineDis, &QLineEdit::textChanged, this,
            [this] { OnNumberChanged(m_pLineDis, &m_strLineDis, 999, &m_marks.lineDis); });
    connect(m_pCharDis, &QLineEdit::textChanged, this,
            [this] { OnNumberChanged(m_pCharDis, &m_strCharDis, 999, &m_marks.charDis); });
    // A spin step only rewrites the edit's text; the edit's own textChanged then runs
    // OnNumberChanged(), so typed and stepped numbers pass the same checks.
    for (auto [spin, edit] : {std::pair{m_pLinesSpin, m_pLines}, std::pair{m_pLineDisSpin, m_pLineDis},
                              std::pair{m_pCharDisSpin, m_pCharDis}})
        connect(spin, &QSpinBox::valueChanged, this, [this, edit = edit](int v) {
            if (!m_bSetting)
                edit->setText(QString::number(v));
        });
    connect(m_pFace, &QComboBox::currentTextChanged, this, [this] {
        if (m_bSetting)
            return;
        m_marks.face = true;
        Changed();
    });
    connect(m_pSize, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (m_bSetting)
            return;
        bool ok = false;
        const int v = t.trimmed().toInt(&ok);
        // An empty, zero or non-numeric size leaves m_nFontSize and its mark alone. Valid sizes
        // apply at each keystroke: typing "12" writes 1 and then 12.
        if (ok && v > 0) {
            m_nFontSize = v;
            m_marks.size = true;
        }
        Changed();
    });
    connect(m_pColor, &QPushButton::clicked, this, [this] { OnColorButton(); });
    connect(m_pAutoSize, &QCheckBox::clicked, this, [this] { OnAutoSizeClicked(); });
    // These boxes change just their own attribute. The automatic size and the automatic date have
    // handlers of their own because they alter other attributes as well.
    ConnectToggles({{m_pBold, &m_nBold, &m_marks.bold},
                    {m_pItalic, &m_nItalic, &m_marks.italic},
                    {m_pUnderline, &m_nUnderline, &m_marks.underline},
                    {m_pSame, &m_nSame, &m_marks.same},
                    {m_pTrans, &m_nTrans, &m_marks.trans},
                    {m_pReplace, &m_nReplace, &m_marks.replace}},
                   [this] { Changed(); });
    connect(m_pAutoDate, &QCheckBox::clicked, this, [this] { OnAutoDateClicked(); });
    ConnectDirection(m_pHoriz, m_pVert, &m_nDirection, &m_marks.direction, [this] { Changed(); });
    // The chosen text goes on a line of its own at the end: "abc" and "xyz" give "abc\nxyz", while
    // an empty box gives just "xyz". The signal is held back during the fill and OnTextChanged()
    // called once by hand, so the length limit applies here too.
    connect(m_pFixWords, &QComboBox::activated, this, [this](int i) {
        QString t = m_pText->toPlainText();
        if (!t.isEmpty() && !t.endsWith(u'\n'))
            t += u'\n';
        t += m_pFixWords->itemText(i);
        m_bSetting = true;
        m_pText->setPlainText(t);
        m_bSetting = false;
        OnTextChanged();
    });
    connect(m_pDateFormat, &QComboBox::activated, this, [this] {
        m_nDateFormat = m_pDateFormat->currentIndex();
        m_marks.dateFormat = true;
        Changed();
    });
}

// m_bLoaded turns true only after the load, and ApplyToObjects() does nothing before that. When
// the values were loaded earlier, the new controls just show the members.
BOOL CPropTextPage::OnInitDialog()
{
    BuildControls();
    if (!m_bLoaded) {
        LoadFromObjects(SheetObjects());
        m_bLoaded = TRUE;
    } else {
        ShowValues();
    }
    return TRUE;
}

// Finds the list entry for an object's stored pattern, or -1. An exact match counts at once only
// among the first five entries. Otherwise the first entry that GetDateFormatEra() renders to the
// same text wins, so a pattern stored at position 7 can come back as a lower index that looks the
// same.
int CPropTextPage::DateFormatIndex(const QString& pattern) const
{
    const QStringList formats = GetObjectServices()->GetDateFormats();
    const int direct = int(formats.indexOf(pattern));
    if (direct >= 0 && direct < 5)
        return direct;
    const QString sample = GetDateFormatEra(pattern);
    for (int i = 0; i < formats.size(); ++i)
        if (GetDateFormatEra(formats[i]) == sample)
            return i;
    return -1;
}

// Reads the selection into the members and controls without writing to the objects. Entries that
// are not CDrawRect are skipped, and with none left the page keeps its earlier values. The list
// pointer is kept in m_pObjects for later changes, so the list has to outlive its use by the page.
void CPropTextPage::LoadFromObjects(CDrawObjPtrList* pList)
{
    if (!pList || pList->isEmpty())
        return;
    m_pObjects = pList;
    QList<CDrawRect*> objs;
    for (CDrawObj* o : *pList)
        if (auto* r = dynamic_cast<CDrawRect*>(o))
            objs.append(r);
    if (objs.isEmpty())
        return;
    m_bSetting = true;
    CLayboardDoc* doc = Document();

    // Fixed texts and recent input (the last 5 and the last 15).
    m_pFixWords->clear();
    if (doc) {
        // With 8 fixed texts the copy starts at 3 and takes entries 3 to 7; with 3 of them qMax
        // keeps the start at 0 and takes them all.
        m_pFixWords->addItems(doc->m_fixWords.mid(qMax<qsizetype>(0, doc->m_fixWords.size() - 5)));
        m_pFixWords->addItems(doc->m_inputHistory.mid(qMax<qsizetype>(0, doc->m_inputHistory.size() - 15)));
    }
    m_pFixWords->setCurrentIndex(-1);
    m_pColumn->clear();
    // This entry takes index 0, so m_nColumn 0 means no column and m_nColumn n means table column
    // n - 1.
    m_pColumn->addItem(QStringLiteral("なし"));
    if (CObjectTable* table = doc ? doc->GetObjectTable() : nullptr)
        for (int c = 0; c < table->GetColCount(); ++c)
            m_pColumn->addItem(ColumnLetters(c));
    m_pDateFormat->clear();
    // The index chosen here is later used on GetDateFormats() in ApplyToObjects(), so the
    // displayed list has to keep the same order and length.
    if (CLayboardApp* app = GetLayboardApp())
        m_pDateFormat->addItems(app->GetDateFormatDisplayList());
    else
        for (const QString& f : GetObjectServices()->GetDateFormats())
            m_pDateFormat->addItem(GetDateFormatEra(f));

    CDrawRect* first = objs.first();
    m_nHor = common(objs, [](CDrawRect* o) { return o->m_nHor; });
    m_nVer = common(objs, [](CDrawRect* o) { return o->m_nVer; });
    m_nColumn = common(objs, [](CDrawRect* o) { return o->m_nColumn; });
    const int lines = common(objs, [](CDrawRect* o) { return o->m_nLine; });
    const int lineDis = common(objs, [](CDrawRect* o) { return o->m_nLineDis; });
    const int charDis = common(objs, [](CDrawRect* o) { return o->m_nCharDis; });
    // A mixed value shows as an empty box, and ApplyToObjects() does not write an empty number.
    m_strLines = lines >= 0 ? QString::number(lines) : QString();
    m_strLineDis = lineDis >= 0 ? QString::number(lineDis) : QString();
    m_strCharDis = charDis >= 0 ? QString::number(charDis) : QString();
    // A LOGFONT height may be negative, which selects by character height instead of cell height;
    // the box shows the bare number.
    m_nFontSize = common(objs, [](CDrawRect* o) { return int(std::abs(o->m_logfont.lfHeight)); });
    m_color = first->m_color;
    m_nAutoSize = common(objs, [](CDrawRect* o) { return o->m_bAutoSize ? 1 : 0; });
    // Weights from 700 up count as bold, so an object at 600 shows the box unticked.
    m_nBold = common(objs, [](CDrawRect* o) { return o->m_logfont.lfWeight >= 700 ? 1 : 0; });
    m_nItalic = common(objs, [](CDrawRect* o) { return o->m_logfont.lfItalic ? 1 : 0; });
    m_nUnderline = common(objs, [](CDrawRect* o) { return o->m_logfont.lfUnderline ? 1 : 0; });
    m_nReplace = common(objs, [](CDrawRect* o) { return o->m_bReplace ? 1 : 0; });
    m_nTrans = common(objs, [](CDrawRect* o) { return o->m_bTrans ? 1 : 0; });
    m_nSame = common(objs, [](CDrawRect* o) { return o->m_bSame ? 1 : 0; });
    m_nAutoDate = common(objs, [](CDrawRect* o) { return o->m_bAutoDateView ? 1 : 0; });
    // m_bHoriz true goes with direction 1, the vertical button, in spite of its name.
    // ApplyToObjects() uses the same mapping.
    m_nDirection = common(objs, [](CDrawRect* o) { return o->m_bHoriz ? 1 : 0; });
    bool sameText = true, sameFormat = true, sameFace = true, sameColor = true;
    const QString face = faceWithoutPrefix(first->m_logfont);
    for (CDrawRect* o : objs) {
        sameText = sameText && o->m_text == first->m_text;
        sameFormat = sameFormat && o->m_strDateFormat == first->m_strDateFormat;
        sameColor = sameColor && o->m_color == first->m_color;
        // "@" and letter case make no difference between faces, but a different character set
        // does, even under the same name.
        sameFace = sameFace && faceWithoutPrefix(o->m_logfont).compare(face, Qt::CaseInsensitive) == 0 &&
                   o->m_logfont.lfCharSet == first->m_logfont.lfCharSet;
    }
    m_text = sameText ? first->m_text : WString();
    m_nDateFormat = sameFormat ? DateFormatIndex(first->m_strDateFormat) : -1;
    m_pFace->setEditText(sameFace ? face : QString());
    if (!sameColor)
        m_color = first->m_color;

    ShowValues();
    m_pText->setFocus();
    // With everything selected, the first key typed replaces the whole text.
    m_pText->selectAll();
    m_bSetting = false;
    // Nothing is written at load: the marks start clear.
    m_marks = Marks();
    UpdateControlStates();
}

// Copies the members into the controls. The face is not among them: LoadFromObjects() fills that
// box itself.
void CPropTextPage::ShowValues()
{
    // The old flag is restored at the end rather than cleared, because LoadFromObjects() calls
    // this with the flag already set and needs it to stay set.
    const bool setting = m_bSetting;
    m_bSetting = true;
    m_pHor->setCurrentIndex(m_nHor);
    m_pVer->setCurrentIndex(m_nVer);
    m_pColumn->setCurrentIndex(m_nColumn);
    m_pDateFormat->setCurrentIndex(m_nDateFormat);
    const QString text = CStringFromWString(m_text);
    // setPlainText() resets the cursor and the undo history, so an equal text is left alone.
    if (m_pText->toPlainText() != text)
        m_pText->setPlainText(text);
    m_strPrevText = text;
    for (auto [edit, spin, value] : {std::tuple{m_pLines, m_pLinesSpin, &m_strLines},
                                     std::tuple{m_pLineDis, m_pLineDisSpin, &m_strLineDis},
                                     std::tuple{m_pCharDis, m_pCharDisSpin, &m_strCharDis}}) {
        edit->setText(*value);
        // An empty number puts the spin button at 0. Its handler is held back by m_bSetting, so
        // that 0 does not get into the empty edit.
        spin->setValue(value->toInt());
    }
    m_pSize->setEditText(m_nFontSize > 0 ? QString::number(m_nFontSize) : QString());
    m_pColor->m_color = m_color;
    m_pColor->update();
    ShowCheck(m_pAutoSize, m_nAutoSize);
    ShowCheck(m_pBold, m_nBold);
    ShowCheck(m_pItalic, m_nItalic);
    ShowCheck(m_pUnderline, m_nUnderline);
    ShowCheck(m_pReplace, m_nReplace);
    ShowCheck(m_pTrans, m_nTrans);
    ShowCheck(m_pSame, m_nSame);
    ShowCheck(m_pAutoDate, m_nAutoDate);
    // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
    // lifted while both are set. A mixed direction of -1 then leaves both buttons off.
    m_pHoriz->setAutoExclusive(false);
    m_pVert->setAutoExclusive(false);
    m_pHoriz->setChecked(m_nDirection == 0);
    m_pVert->setChecked(m_nDirection == 1);
    m_pHoriz->setAutoExclusive(true);
    m_pVert->setAutoExclusive(true);
    m_bSetting = setting;
}

// Gives -1 for an empty box, which also stands for a mixed selection; 0 is a valid number of
// lines.
int CPropTextPage::LinesValue() const
{
    bool ok = false;
    const int v = m_strLines.toInt(&ok);
    return ok ? v : -1;
}

// Derives the enabled states from the members alone. A mixed value of -1 fails tests such as
// m_nAutoSize == 0, so controls depending on it are disabled. Example: 1 line, no automatic size,
// m_nSame 1 and direction 0 disable the line distance, the character distance and the horizontal
// alignment, but leave the vertical alignment enabled.
void CPropTextPage::UpdateControlStates()
{
    if (!m_pText)
        return;
    const int lines = LinesValue();
    const bool noDate = m_nAutoDate == 0;
    m_pColumn->setEnabled(noDate);
    m_pLines->setEnabled(noDate);
    m_pLinesSpin->setEnabled(noDate);
    m_pLineDis->setEnabled(m_nAutoSize == 0 && lines != 1);
    m_pLineDisSpin->setEnabled(m_pLineDis->isEnabled());
    m_pCharDis->setEnabled(lines == 0 || (m_nSame == 0 && lines >= 1));
    m_pCharDisSpin->setEnabled(m_pCharDis->isEnabled());
    m_pSize->setEnabled(m_nAutoSize == 0);
    m_pAutoSize->setEnabled(lines > 0);
    m_pSame->setEnabled(lines == 1 && m_nAutoSize == 0);
    m_pHor->setEnabled(!(m_nSame == 1 && m_nDirection == 0));
    m_pVer->setEnabled(!(m_nSame == 1 && m_nDirection == 1));
    m_pText->setEnabled(noDate);
    m_pFixWords->setEnabled(noDate);
    m_pDateFormat->setEnabled(m_nAutoDate == 1);
}

// The common end of the handlers: they set their member and mark first, since ApplyToObjects()
// writes marked attributes and then clears most marks.
void CPropTextPage::Changed()
{
    UpdateControlStates();
    ApplyToObjects(m_pObjects);
}

void CPropTextPage::OnTextChanged()
{
    const QString text = m_pText->toPlainText();
    // A text that is too long is refused as a whole, not cut: the last accepted one returns with
    // the cursor at its end. m_bSetting keeps setPlainText() from entering this method again.
    if (text.size() > kMaxText) {
        AfxMessageBox(IDS_TEXT_TOO_LONG, MB_OK | MB_ICONEXCLAMATION);
        m_bSetting = true;
        m_pText->setPlainText(m_strPrevText);
        m_pText->moveCursor(QTextCursor::End);
        m_bSetting = false;
        return;
    }
    m_strPrevText = text;
    // Objects hold line breaks as "\r\n". The limit was checked before this step, so 2000 units
    // with 10 breaks are stored as 2010.
    m_text = WStringFromCString(QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    m_marks.text = true;
    // Must come before Changed(): while m_nLastEdited is 2, ApplyToObjects() does not write the
    // text and sets the column to 0.
    if (CDrawTextPropSheet* sheet = TextSheet())
        sheet->m_nLastEdited = 1;
    Changed();
}

void CPropTextPage::OnNumberChanged(CDigitEdit* edit, QString* pPrevious, int nMax, bool* pMark)
{
    if (m_bSetting)
        return;
    const QString text = edit->text();
    // An empty box is accepted as a step on the way to a new number, but is neither marked nor
    // written.
    if (text.isEmpty()) {
        *pPrevious = text;
        UpdateControlStates();
        return;
    }
    // Digits past what an int holds are past the box's range too.
    bool number = false;
    const int v = text.toInt(&number);
    // Going from "123" to "1234" in a box with maximum 999 puts "123" back. Zero lines are refused
    // while the automatic size is on, as that setting is offered only for more than 0 lines.
    const bool refused = !number || v > nMax || (edit == m_pLines && v == 0 && m_nAutoSize == 1);
    if (refused) {
        m_bSetting = true;
        edit->setText(*pPrevious);
        m_bSetting = false;
        return;
    }
    *pPrevious = text;
    *pMark = true;
    // m_pSame is enabled only for exactly one line. Any other number therefore clears the
    // attribute here, or it would stay set behind a disabled box.
    if (edit == m_pLines && v != 1 && m_nSame != 0) {
        m_nSame = 0;
        ShowCheck(m_pSame, 0);
        m_marks.same = true;
    }
    Changed();
}

void CPropTextPage::OnAutoSizeClicked()
{
    ToggleCheck(m_pAutoSize, &m_nAutoSize, &m_marks.autoSize);
    // The automatic size disables m_pSame, so its attribute is cleared along with it.
    if (m_nAutoSize == 1) {
        m_nSame = 0;
        ShowCheck(m_pSame, 0);
        m_marks.same = true;
    }
    Changed();
}

// Choosing a column also brings in the text of that cell in the table's current row. That path
// ends in OnTextChanged(), which applies text and column together. Without a table, or with "なし",
// the present text stays and only the column is written.
void CPropTextPage::OnColumnChanged()
{
    m_nColumn = m_pColumn->currentIndex();
    m_marks.column = true;
    CLayboardDoc* doc = Document();
    CObjectTable* table = doc ? doc->GetObjectTable() : nullptr;
    if (m_nColumn > 0 && table && m_nColumn <= table->GetColCount()) {
        m_bSetting = true;
        m_pText->setPlainText(CStringFromWString(table->GetCurrentRowCell(m_nColumn - 1)).replace(
            QStringLiteral("\r\n"), QStringLiteral("\n")));
        m_bSetting = false;
        OnTextChanged();
        return;
    }
    Changed();
}

void CPropTextPage::OnAutoDateClicked()
{
    // A mixed state of -1 turns on at the first click.
    m_nAutoDate = m_nAutoDate == 1 ? 0 : 1;
    ShowCheck(m_pAutoDate, m_nAutoDate);
    m_marks.autoDate = true;
    if (m_nAutoDate == 1) {
        // An automatic date takes one line and no column. The number is set silently and marked by
        // hand, so that nothing is written until all parts are in place.
        m_bSetting = true;
        m_strLines = QStringLiteral("1");
        m_pLines->setText(m_strLines);
        m_bSetting = false;
        m_marks.lines = true;
        // setCurrentIndex() does not emit activated, so OnColumnChanged() is called directly. At
        // index 0 it goes straight to Changed(), which writes the date, line and column marks in
        // one go.
        m_pColumn->setCurrentIndex(0);
        OnColumnChanged();
        return;
    }
    Changed();
}

void CPropTextPage::OnColorButton()
{
    // The menu answers with either a command id or a colour value; both callbacks end in
    // SetColor().
    RunColorMenu(m_pColor, [this](UINT nId) { SetColorFromMenu(nId); }, [this](COLORREF c) { SetColor(c); });
}

void CPropTextPage::SetColor(COLORREF color)
{
    m_color = color;
    m_pColor->m_color = color;
    m_pColor->update();
    m_marks.color = true;
    Changed();
}

void CPropTextPage::SetColorFromMenu(UINT nId)
{
    SetColor(CColorMenu::GetColor(nId));
}

// Ignored before the controls exist and for objects outside the page's list. Only the shown text
// changes: m_nFontSize and the size mark stay as they were, so the number is not written back as a
// user's choice.
void CPropTextPage::SetFontSize(CDrawObj* pObj, int nHeight)
{
    if (!m_pSize || !m_pObjects || !m_pObjects->contains(pObj))
        return;
    m_bSetting = true;
    m_pSize->setEditText(QString::number(nHeight));
    m_bSetting = false;
}

// When m_nLastEdited is 2, ApplyToObjects() drops the column and does not write the text, so the
// page empties its own copies to match. Nothing is written here; the marks wait for the next
// ApplyToObjects().
BOOL CPropTextPage::OnSetActive()
{
    CDrawTextPropSheet* sheet = TextSheet();
    if (sheet && sheet->m_nLastEdited == 2) {
        if (m_nColumn > 0) {
            m_nColumn = 0;
            m_marks.column = true;
        }
        if (!m_text.empty()) {
            m_text = WString();
            m_marks.text = true;
        }
        ShowValues();
    }
    return TRUE;
}

void CPropTextPage::OnOK()
{
    // Comes first, because this call may itself write a marked text and set m_bTextApplied.
    ApplyToObjects(m_pObjects);
    // The page applies the text at every keystroke; only the text as it is
    // confirmed is typed input, not each state on the way to it.
    CLayboardDoc* doc = Document();
    if (m_bTextApplied && doc)
        doc->AddToInputHistory(m_text);
    // A second confirmation without a new edit then adds nothing to the history.
    m_bTextApplied = false;
}

// Writes the marked attributes into each CDrawRect of the list, lays it out again, then clears the
// marks. Mixed values still at -1 and empty numbers are passed over. The order inside the loop
// matters: the column comes before the text, and the direction before the face.
void CPropTextPage::ApplyToObjects(CDrawObjPtrList* pList)
{
    if (!m_bLoaded || !pList || pList->isEmpty())
        return;
    const int lastEdited = TextSheet() ? TextSheet()->m_nLastEdited : -1;
    const QStringList formats = GetObjectServices()->GetDateFormats();
    const QString faceText = m_pFace->currentText();
    // The face box reports each keystroke, so half-typed names arrive here as well.
    const bool faceKnown = m_pFace->findText(faceText, Qt::MatchExactly) >= 0;
    bool boundTextSet = false;
    for (CDrawObj* o : *pList) {
        auto* obj = dynamic_cast<CDrawRect*>(o);
        if (!obj)
            continue;
        // Invalidated before the changes and again after RecalcLayout(), since the new layout may
        // cover a different area.
        obj->Invalidate();
        if (m_marks.lines && LinesValue() >= 0)
            obj->m_nLine = LinesValue();
        if (m_marks.hor && m_nHor >= 0)
            obj->m_nHor = m_nHor;
        if (m_marks.ver && m_nVer >= 0)
            obj->m_nVer = m_nVer;
        if (lastEdited == 2)
            obj->SetColumn(0);
        else if (m_marks.column && m_nColumn >= 0)
            obj->SetColumn(m_nColumn);
        if (m_marks.text && lastEdited != 2) {
            // A text entered on this page replaces a calculated one, so the expression does not
            // stay beside it.
            obj->m_strExpression.clear();
            obj->m_strSpare.clear();
            obj->SetText(m_text, TRUE);
            m_bTextApplied = true;
            // Reads the column after SetColumn() above, so a column chosen in this same change
            // already counts.
            boundTextSet = boundTextSet || obj->m_nColumn > 0;
        }
        if (m_marks.color)
            obj->m_color = m_color;
        if (m_marks.direction && m_nDirection >= 0) {
            obj->m_bHoriz = m_nDirection == 1;
            const QString face = faceWithoutPrefix(obj->m_logfont);
            // The "@" was stripped first, so repeated writes do not pile up prefixes. This matters
            // because the direction mark stays set and the step runs again at later changes.
            SetFaceName(obj->m_logfont, obj->m_bHoriz ? QStringLiteral("@") + face : face);
        }
        if (m_marks.same)
            obj->m_bSame = m_nSame == 1;
        if (m_marks.lineDis && !m_strLineDis.isEmpty())
            obj->m_nLineDis = m_strLineDis.toInt();
        if (m_marks.charDis && !m_strCharDis.isEmpty())
            obj->m_nCharDis = m_strCharDis.toInt();
        if (m_marks.trans)
            obj->m_bTrans = m_nTrans == 1;
        if (m_marks.autoSize)
            obj->m_bAutoSize = m_nAutoSize == 1;
        if (m_marks.replace)
            obj->m_bReplace = m_nReplace == 1;
        if (m_marks.autoDate)
            obj->m_bAutoDateView = m_nAutoDate == 1;
        // The index came from the displayed list, so it is checked against the patterns before
        // use.
        if (m_marks.dateFormat && m_nDateFormat >= 0 && m_nDateFormat < formats.size())
            obj->m_strDateFormat = formats[m_nDateFormat];
        // Written as a positive height; LoadFromObjects() takes the absolute value, so either sign
        // reads back as the same size.
        if (m_marks.size && m_nFontSize > 0)
            obj->m_logfont.lfHeight = m_nFontSize;
        // A face that names no entry of the list leaves the objects' faces.
        if (m_marks.face && faceKnown && !faceText.isEmpty())
            SetFaceName(obj->m_logfont, obj->m_bHoriz ? QStringLiteral("@") + faceText : faceText);
        // Written only after a click, so that a mixed selection keeps its
        // own weights and styles when another attribute changes.
        if (m_marks.bold && m_nBold >= 0)
            obj->m_logfont.lfWeight = m_nBold == 1 ? 700 : 400;
        if (m_marks.italic && m_nItalic >= 0)
            obj->m_logfont.lfItalic = m_nItalic == 1;
        if (m_marks.underline && m_nUnderline >= 0)
            obj->m_logfont.lfUnderline = m_nUnderline == 1;
        obj->RecalcLayout();
        obj->Invalidate();
    }
    CLayboardDoc* doc = Document();
    // Called once, after the whole loop, and only if a text went into an object tied to a column.
    if (boundTextSet && doc)
        doc->ApplyRecord(CRecordCells::All());
    // The direction, the automatic date and its format stay marked once set.
    const Marks kept = m_marks;
    // Cleared so that the next change does not write these attributes again, for instance over a
    // size set on the object in the meantime.
    m_marks = Marks();
    m_marks.autoDate = kept.autoDate;
    m_marks.dateFormat = kept.dateFormat;
    m_marks.direction = kept.direction;
    SetModified(TRUE);
}
