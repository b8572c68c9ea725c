/*
 * Lets the user edit the starting attributes for new text objects and stores them in the profile's
 * Environ section. LoadDefaults fills the members, OnInitDialog and ShowMembers copy them to the
 * controls, and ReadControls copies them back after a click or an edit, so that
 * UpdateControlStates can decide from the members which controls are usable. OnOK makes the
 * checked exchange, and RunAttrDefaultsDialog saves the result only after it succeeds. Two values
 * take another way: the colour lives in the colour button itself, and the fixed texts belong to
 * the document instead of the profile.
 */
#include "sheets/attrdefaultsdlg.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include "app/fixworddlg.h"
#include "app/fontbar.h"
#include "app/layboardapp.h"
#include "app/layboarddoc.h"
#include "objects/dates.h"
#include "objects/drawobj.h"
#include "objects/services.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "resources/resource.h"
#include "sheets/colorctrls.h"
#include "sheets/numedits.h"
#include "sheets/drawproppage.h"
#include "sheets/fontcontrols.h"

namespace {
// Profile section shared by the reads in LoadDefaults and the writes in SaveDefaults; a value
// saved under another section would not be found again.
const QString kEnviron = QStringLiteral("Environ");
const QString kDefaultFace = QStringLiteral("ＭＳ Ｐゴシック");

// A face or size box by its text.
void DDX_ComboText(CDataExchange* pDX, CBarComboBox* combo, QString& value)
{
    if (pDX->m_bSaveAndValidate) {
        combo->GetComboText(value);
    } else {
        // Going to the control, the box is written only if its text differs, so a repeated
        // ShowMembers leaves an unchanged face or size box untouched.
        QString shown;
        combo->GetComboText(shown);
        if (shown != value)
            combo->SetComboText(value, TRUE);
    }
}

// A whole number in lo..hi, or the value unchanged.
void readNumber(const QLineEdit* edit, int lo, int hi, int& value)
{
    // An empty box or text such as "2x" makes toInt fail, and a number outside the range is
    // ignored too, so the caller keeps the last good number while the user is still typing.
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    if (ok && v >= lo && v <= hi)
        value = v;
}
}  // namespace

// Builds the controls and connects their signals, but fills in no values. Handlers that test
// m_bInitialized stay idle until OnInitDialog has filled the lists.
CAttrDefaultsDlg::CAttrDefaultsDlg(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("137"));
    setWindowTitle(QStringLiteral("属性初期値設定"));
    auto* top = new QVBoxLayout(this);

    auto* layout = new QGridLayout;
    top->addLayout(layout);
    m_pHoriz = named(new QRadioButton(QStringLiteral("横書き"), this), 1411);
    m_pVert = named(new QRadioButton(QStringLiteral("縦書き"), this), 1412);
    layout->addWidget(m_pHoriz, 0, 0);
    layout->addWidget(m_pVert, 0, 1);
    m_pHor = HorAlignList(1407, this);
    m_pVer = VerAlignList(1408, this);
    layout->addWidget(new QLabel(QStringLiteral("左右"), this), 0, 2);
    layout->addWidget(m_pHor, 0, 3);
    layout->addWidget(new QLabel(QStringLiteral("上下"), this), 0, 4);
    layout->addWidget(m_pVer, 0, 5);

    // The member keeps the edit, while the grid receives the widget returned by WithSpin.
    // UpdateControlStates therefore reaches the pair through the edit's parentWidget().
    auto numberBox = [this](unsigned id, unsigned spinId, int nMax, CCharFilterEdit** ppEdit) {
        *ppEdit = named(new CDigitEdit(this), id);
        (*ppEdit)->setMaxLength(4);
        return WithSpin(*ppEdit, spinId, 0, nMax, this);
    };
    layout->addWidget(new QLabel(QStringLiteral("行数"), this), 1, 0);
    layout->addWidget(numberBox(1401, 1402, kMaxEnvironLines, &m_pLine), 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("文字間隔"), this), 1, 2);
    layout->addWidget(numberBox(1403, 1404, kMaxEnvironSpacing, &m_pCharDis), 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("行間隔"), this), 1, 4);
    layout->addWidget(numberBox(1405, 1406, kMaxEnvironSpacing, &m_pLineDis), 1, 5);

    m_pSame = named(new QCheckBox(QStringLiteral("均等"), this), 1413);
    m_pTrans = named(new QCheckBox(QStringLiteral("透過"), this), 1291);
    m_pFix = named(new QCheckBox(QStringLiteral("固定"), this), 1090);
    m_pAutoSize = named(new QCheckBox(QStringLiteral("サイズ自動設定"), this), 1414);
    m_pReplace = named(new QCheckBox(QStringLiteral("背景消す"), this), 1142);
    auto* checks = new QHBoxLayout;
    for (QCheckBox* c : {m_pSame, m_pTrans, m_pFix, m_pAutoSize, m_pReplace})
        checks->addWidget(c);
    checks->addStretch();
    top->addLayout(checks);

    auto* fontGroup = new QGroupBox(QStringLiteral("ﾌｫﾝﾄの設定"), this);
    auto* fontGrid = new QGridLayout(fontGroup);
    const FontBoxes boxes = BuildFontBoxes(fontGroup);
    m_pFace = boxes.pFace;
    m_pSize = boxes.pSize;
    // Enter in a box confirms the dialog.
    for (CBarComboBox* box : std::initializer_list<CBarComboBox*>{m_pFace, m_pSize})
        box->m_onEnter = [this] { OnOK(); };
    m_pFace->setMinimumWidth(180);
    m_pSize->setFixedWidth(64);
    m_pColor = BuildFontColorButton(1396, fontGroup, true);
    const auto styles = BuildFontStyleBoxes<QCheckBox>(1397, 1398, 1399, fontGroup);
    m_pBold = styles.pBold;
    m_pItalic = styles.pItalic;
    m_pUnderline = styles.pUnderline;
    fontGrid->addWidget(m_pFace, 0, 0, 1, 3);
    fontGrid->addWidget(m_pSize, 0, 3);
    fontGrid->addWidget(m_pColor, 0, 4);
    fontGrid->addWidget(m_pBold, 1, 0);
    fontGrid->addWidget(m_pItalic, 1, 1);
    fontGrid->addWidget(m_pUnderline, 1, 2);
    top->addWidget(fontGroup);

    auto* dates = new QGridLayout;
    m_pAutoDate = named(new QCheckBox(QStringLiteral("自動日付入力"), this), 1437);
    m_pDateFormat = named(new QComboBox(this), 1033);
    m_pColumn = named(new QComboBox(this), 1036);
    m_pColumn->setEnabled(false);
    dates->addWidget(m_pAutoDate, 0, 0);
    dates->addWidget(m_pDateFormat, 0, 1);
    dates->addWidget(new QLabel(QStringLiteral("DB項目"), this), 0, 2);
    dates->addWidget(m_pColumn, 0, 3);
    dates->setColumnStretch(1, 1);
    top->addLayout(dates);

    auto* fixGroup = new QGroupBox(QStringLiteral("固定文字"), this);
    auto* fixGrid = new QGridLayout(fixGroup);
    m_pFixWord = named(new QLineEdit(fixGroup), 1106);
    m_pAdd = named(new QPushButton(QStringLiteral("追加"), fixGroup), 1149);
    // Push buttons in a QDialog are auto-default and would take over the Enter key on gaining
    // focus. Switching that off here and on the cancel button leaves m_pOk as the default.
    m_pAdd->setAutoDefault(false);
    m_pFixWords = named(new CDelKeyListBox(fixGroup), 1152);
    m_pFixWords->setMaximumHeight(96);
    fixGrid->addWidget(m_pFixWord, 0, 0);
    fixGrid->addWidget(m_pAdd, 0, 1);
    fixGrid->addWidget(m_pFixWords, 1, 0, 1, 2);
    top->addWidget(fixGroup);

    m_pOk = named(new QPushButton(QStringLiteral("設定"), this), IDOK);
    m_pOk->setDefault(true);
    auto* cancel = named(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this), IDCANCEL);
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addWidget(cancel);
    top->addLayout(buttons);

    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The check boxes and radio buttons use clicked, which Qt does not emit for setChecked, so
    // showing the members does not call these handlers. The line edits use textChanged, which
    // fires for program changes as well; m_bShowing exists to filter those out.
    connect(m_pAutoSize, &QCheckBox::clicked, this, [this] { OnAutoSizeClicked(); });
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{m_pHoriz, m_pVert, m_pSame})
        connect(b, &QAbstractButton::clicked, this, [this] { OnStateChanged(); });
    // The line count has its own handler because a change to it can also clear the m_bSame option
    // or be turned back while automatic sizing is on.
    connect(m_pLine, &QLineEdit::textChanged, this, [this] { OnLineChanged(); });
    connect(m_pFixWord, &QLineEdit::textChanged, this, [this] { OnStateChanged(); });
    connect(m_pAutoDate, &QCheckBox::clicked, this, [this] { OnAutoDateClicked(); });
    connect(m_pAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
    m_pFixWords->m_onDeleteKey = [this] { OnDeleteKey(); };
    connect(m_pColor, &QPushButton::clicked, this, [this] { OnColorButton(); });
}

// m_nDateFormat is an index into this list, while the profile stores the format text. LoadDefaults
// and GetEntries both translate through here, so the order must not change while the dialog is
// open.
QStringList CAttrDefaultsDlg::DateFormats() const
{
    if (CLayboardApp* app = GetLayboardApp())
        return app->m_dateFormats;
    return GetObjectServices()->GetDateFormats();
}

// Must run before DoModal, since OnInitDialog shows whatever the members hold. The colour goes
// straight into the button, as no exchange routine carries it.
void CAttrDefaultsDlg::LoadDefaults()
{
    const EnvironTextDefaults env = GetEnvironTextDefaults();
    m_nHoriz = env.nHoriz;
    m_nHor = env.nHor;
    m_nVer = env.nVer;
    m_pColor->m_color = env.color;
    m_nLine = env.nLine;
    m_bSame = env.bSame;
    m_bTrans = env.bTrans;
    m_nCharDis = env.nCharDis;
    m_nLineDis = env.nLineDis;
    m_bFix = GetEnvironFlag("Fix", 0);
    m_strFontName = GetProfileString(kEnviron, QStringLiteral("FontName"), kDefaultFace);
    // The size is kept as text because its box is editable; GetEntries turns it back into a number
    // for saving.
    m_strFontSize = QString::asprintf("%d", GetProfileInt(kEnviron, QStringLiteral("FontSize"), 20));
    m_bBold = env.bBold;
    m_bItalic = env.bItalic;
    m_bUnderline = env.bUnderline;
    m_bAutoSize = env.bAutoSize;
    m_bReplace = env.bReplace;
    m_bAutoDateView = GetEnvironFlag("AutoDateView", 0);
    const QString format = GetProfileString(kEnviron, QStringLiteral("DateFormat"), QStringLiteral("yyyy"));
    // A stored format that is no longer in the list gives -1 from indexOf, which becomes 0 and so
    // selects the first format.
    m_nDateFormat = qMax(0, int(DateFormats().indexOf(format)));
}

// Pairs each profile key with its current value. The keys must match the ones read by
// LoadDefaults, or a saved value is lost at the next opening.
QList<CAttrDefaultsDlg::Entry> CAttrDefaultsDlg::GetEntries() const
{
    const QStringList formats = DateFormats();
    // With no row selected the index is -1, and "yyyy" is saved, the same fallback LoadDefaults
    // uses for a missing entry.
    const QString format =
        m_nDateFormat >= 0 && m_nDateFormat < formats.size() ? formats[m_nDateFormat] : QStringLiteral("yyyy");
    return {
        {"Horiz", m_nHoriz},
        {"Hor", m_nHor},
        {"Ver", m_nVer},
        {"Color", int(GetColor())},
        {"Line", m_nLine},
        {"Same", m_bSame},
        {"Trans", m_bTrans},
        {"CharDis", m_nCharDis},
        {"LineDis", m_nLineDis},
        {"Fix", m_bFix},
        {"FontName", m_strFontName},
        {"FontSize", LeadingNumber(m_strFontSize)},
        {"Bold", m_bBold},
        {"Italic", m_bItalic},
        {"Underline", m_bUnderline},
        {"AutoSize", m_bAutoSize},
        {"Replace", m_bReplace},
        {"AutoDateView", m_bAutoDateView},
        {"DateFormat", format},
    };
}

// The type held in each entry picks the profile call: FontName and DateFormat are strings, the
// rest are written as integers. A new text entry must therefore hold a QString, or it would be
// stored through toInt().
void CAttrDefaultsDlg::SaveDefaults() const
{
    for (const Entry& e : GetEntries()) {
        const QString key = QString::fromLatin1(e.key);
        if (e.value.typeId() == QMetaType::QString)
            WriteProfileString(kEnviron, key, e.value.toString());
        else
            WriteProfileInt(kEnviron, key, e.value.toInt());
    }
}

int CAttrDefaultsDlg::DoModal()
{
    // Runs before exec() so that the lists and values are in place when the dialog appears.
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

BOOL CAttrDefaultsDlg::OnInitDialog()
{
    m_pFace->SetTextLimit(32);
    m_pSize->SetTextLimit(4);
    m_pFace->FillFontList(1);
    // The sizes are those of the default face, whatever face is stored.
    m_pSize->FillSizeList(kDefaultFace);

    m_pFixWords->clear();
    if (m_pDoc)
        m_pFixWords->addItems(m_pDoc->m_fixWords);

    // Rows must follow the order of DateFormats(), because the selected row number is used as an
    // index into it. The list is filled before UpdateData, which selects the row.
    m_pDateFormat->clear();
    if (CLayboardApp* app = GetLayboardApp())
        m_pDateFormat->addItems(app->GetDateFormatDisplayList());
    else
        for (const QString& f : DateFormats())
            m_pDateFormat->addItem(GetDateFormatEra(f));

    m_bInitialized = TRUE;
    // Can precede UpdateData because it looks at the members, not at the controls.
    UpdateControlStates();
    // Writing the line count fires textChanged. Without this flag OnLineChanged would call
    // ReadControls in the middle of the exchange and overwrite members not yet shown, such as
    // m_bSame, with the old state of their controls.
    m_bShowing = true;
    UpdateData(this, FALSE);
    m_pFace->SelectFont(m_strFontName, 128);
    m_bShowing = false;
    return TRUE;
}

// Serves both directions: m_bSaveAndValidate is true when the controls are read for OnOK and false
// when the members are shown. A new field needs a line here and one in ReadControls.
void CAttrDefaultsDlg::DoDataExchange(CDataExchange* pDX)
{
    // The button order sets the numbers: 0 for m_pHoriz and 1 for m_pVert, the same as in
    // ReadControls and UpdateControlStates.
    DDX_Radio(pDX, {m_pHoriz, m_pVert}, m_nHoriz);
    DDX_CBIndex(pDX, m_pHor, m_nHor);
    DDX_CBIndex(pDX, m_pVer, m_nVer);
    DDX_CBIndex(pDX, m_pColumn, m_nColumn);
    DDX_Text(pDX, m_pLine, m_nLine);
    // Each range check comes right after the exchange of its own field, the order MFC-style data
    // exchange expects.
    DDV_MinMaxInt(pDX, m_nLine, 0, kMaxEnvironLines);
    DDX_Check(pDX, m_pSame, m_bSame);
    DDX_Check(pDX, m_pTrans, m_bTrans);
    DDX_Text(pDX, m_pCharDis, m_nCharDis);
    DDV_MinMaxInt(pDX, m_nCharDis, 0, kMaxEnvironSpacing);
    DDX_Text(pDX, m_pLineDis, m_nLineDis);
    DDV_MinMaxInt(pDX, m_nLineDis, 0, kMaxEnvironSpacing);
    DDX_Check(pDX, m_pFix, m_bFix);
    DDX_ComboText(pDX, m_pFace, m_strFontName);
    DDX_ComboText(pDX, m_pSize, m_strFontSize);
    DDX_Check(pDX, m_pBold, m_bBold);
    DDX_Check(pDX, m_pItalic, m_bItalic);
    DDX_Check(pDX, m_pUnderline, m_bUnderline);
    DDX_Check(pDX, m_pAutoSize, m_bAutoSize);
    DDX_Check(pDX, m_pReplace, m_bReplace);
    DDX_Check(pDX, m_pAutoDate, m_bAutoDateView);
    DDX_CBIndex(pDX, m_pDateFormat, m_nDateFormat);
    DDX_Text(pDX, m_pFixWord, m_strFixWord);
    // Spin positions are set only on the way to the controls, from the same members as the texts
    // beside them.
    if (!pDX->m_bSaveAndValidate)
        for (auto [edit, value] : {std::pair{m_pLine, m_nLine}, std::pair{m_pCharDis, m_nCharDis},
                                   std::pair{m_pLineDis, m_nLineDis}})
            SetSpinPosition(edit, value);
}

// Reads the controls without the range checks of DoDataExchange, so it can run on every keystroke:
// an unfinished number leaves its member as it was instead of refusing the input.
void CAttrDefaultsDlg::ReadControls()
{
    if (m_pHoriz->isChecked())
        m_nHoriz = 0;
    else if (m_pVert->isChecked())
        m_nHoriz = 1;
    m_nHor = m_pHor->currentIndex();
    m_nVer = m_pVer->currentIndex();
    readNumber(m_pLine, 0, kMaxEnvironLines, m_nLine);
    readNumber(m_pCharDis, 0, kMaxEnvironSpacing, m_nCharDis);
    readNumber(m_pLineDis, 0, kMaxEnvironSpacing, m_nLineDis);
    m_bSame = m_pSame->isChecked();
    m_bTrans = m_pTrans->isChecked();
    m_bFix = m_pFix->isChecked();
    m_pFace->GetComboText(m_strFontName);
    m_pSize->GetComboText(m_strFontSize);
    m_bBold = m_pBold->isChecked();
    m_bItalic = m_pItalic->isChecked();
    m_bUnderline = m_pUnderline->isChecked();
    m_bAutoSize = m_pAutoSize->isChecked();
    m_bReplace = m_pReplace->isChecked();
    m_bAutoDateView = m_pAutoDate->isChecked();
    m_nDateFormat = m_pDateFormat->currentIndex();
    m_strFixWord = m_pFixWord->text();
}

// Call it after changing members in a handler; the changes would otherwise be undone by the next
// ReadControls, which takes the controls as the truth.
void CAttrDefaultsDlg::ShowMembers()
{
    m_bShowing = true;
    // An emptied line count stays empty while a new one is typed.
    const bool keepLine = m_pLine->text().isEmpty();
    UpdateData(this, FALSE);
    if (keepLine)
        m_pLine->clear();
    m_bShowing = false;
}

// Works from the members alone, so handlers call ReadControls first. For example, with m_nLine 1,
// m_bSame set, m_nHoriz 0 and the other options off, m_pSame and m_pVer are enabled, while the
// character spacing, the line spacing and m_pHor are disabled.
void CAttrDefaultsDlg::UpdateControlStates()
{
    const int line = m_nLine;
    // Disabling the parent widget also disables its children, so the edit is greyed together with
    // what shares its parent.
    m_pLine->parentWidget()->setEnabled(!m_bAutoDateView);
    m_pAutoSize->setEnabled(line > 0);
    m_pSame->setEnabled(line == 1 && !m_bAutoSize);
    m_pSize->setEnabled(!m_bAutoSize);
    m_pLineDis->parentWidget()->setEnabled(!m_bAutoSize && line != 1);
    m_pCharDis->parentWidget()->setEnabled(!(m_bSame && line == 1));
    m_pHor->setEnabled(!(m_bSame && m_nHoriz == 0));
    m_pVer->setEnabled(!(m_bSame && m_nHoriz == 1));
    m_pDateFormat->setEnabled(m_bAutoDateView);
    m_pFixWord->setEnabled(!m_bAutoDateView);
    m_pFixWords->setEnabled(!m_bAutoDateView);
}

void CAttrDefaultsDlg::OnStateChanged()
{
    if (!m_bInitialized || m_bShowing)
        return;
    ReadControls();
    UpdateControlStates();
}

void CAttrDefaultsDlg::OnAutoSizeClicked()
{
    if (!m_bInitialized)
        return;
    ReadControls();
    // m_pSame is disabled while automatic sizing is on, so its tick is cleared rather than left
    // set in a box the user cannot reach. Switching automatic sizing off clears it too.
    m_bSame = FALSE;
    ShowMembers();
    UpdateControlStates();
}

void CAttrDefaultsDlg::OnLineChanged()
{
    if (!m_bInitialized || m_bShowing)
        return;
    // Saved before ReadControls overwrites it. With automatic sizing on and 2 lines, typing 0 sets
    // m_nLine to 0; the next test restores 2 and ShowMembers puts it back in the box.
    const int previous = m_nLine;
    ReadControls();
    if (m_nLine == 0 && m_bAutoSize)
        m_nLine = previous;
    // m_bSame applies to exactly one line, matching the condition that enables its box.
    if (m_nLine != 1)
        m_bSame = FALSE;
    ShowMembers();
    UpdateControlStates();
}

void CAttrDefaultsDlg::OnAutoDateClicked()
{
    ReadControls();
    // An automatic date takes one line, and UpdateControlStates then disables the line box, so the
    // count is set here. Unticking the option leaves the count at 1.
    if (m_bAutoDateView)
        m_nLine = 1;
    ShowMembers();
    UpdateControlStates();
}

void CAttrDefaultsDlg::OnAdd()
{
    if (!m_bInitialized)
        return;
    // Must come before the clear below, which empties the box and, through textChanged and
    // OnStateChanged, m_strFixWord as well.
    ReadControls();
    AppendUniqueEntry(m_pFixWords, m_strFixWord, kMaxFixWords);
    m_pFixWord->clear();
    m_pFixWord->setFocus();
}

void CAttrDefaultsDlg::OnDeleteKey()
{
    if (!m_bInitialized)
        return;
    const int row = m_pFixWords->currentRow();
    // A list can have a current row that is not selected; the key then deletes nothing. takeItem
    // hands the item over to the caller, so it has to be deleted here.
    if (row >= 0 && m_pFixWords->currentItem()->isSelected())
        delete m_pFixWords->takeItem(row);
    ReadControls();
}

void CAttrDefaultsDlg::OnColorButton()
{
    // The menu reports either a command id, which SetColorFromMenu translates, or a colour value
    // for SetColor. Both end in the button's m_color, which GetEntries reads when saving.
    RunColorMenu(m_pColor, [this](UINT nId) { SetColorFromMenu(nId); }, [this](COLORREF c) { SetColor(c); });
}

void CAttrDefaultsDlg::SetColorFromMenu(UINT nId)
{
    m_pColor->m_color = CColorMenu::GetColor(nId);
    m_pColor->repaint();
}

void CAttrDefaultsDlg::SetColor(COLORREF color)
{
    m_pColor->m_color = color;
    m_pColor->repaint();
}

COLORREF CAttrDefaultsDlg::GetColor() const
{
    return m_pColor->m_color;
}

void CAttrDefaultsDlg::OnOK()
{
    // The fixed texts change only once every value has been accepted, so a
    // refused value followed by Cancel leaves them as they were.
    if (!UpdateData(this, TRUE))
        return;
    // A size of 0 would make every new text object invisible.
    const int size = LeadingNumber(m_strFontSize);
    if (size < kMinEnvironFontSize || size > kMaxEnvironFontSize) {
        AfxMessageBox(IDS_FONT_SIZE_RANGE, MB_OK | MB_ICONINFORMATION);
        // Focus and selection go to the refused size, so typing replaces it; the dialog stays open
        // and the document is still unchanged.
        m_pSize->setFocus();
        m_pSize->lineEdit()->selectAll();
        return;
    }
    // The list box is the working copy of the fixed texts; without a document its changes are
    // dropped.
    if (m_pDoc)
        m_pDoc->m_fixWords = ListEntries(m_pFixWords);
    QDialog::accept();
}

// Loads, runs and then saves only on IDOK. The dialog is a local object, so the application's
// pointer to it is valid only during DoModal and is cleared before this function returns.
void RunAttrDefaultsDialog(CLayboardApp* pApp, CLayboardDoc* pDoc)
{
    CAttrDefaultsDlg dlg;
    dlg.m_pDoc = pDoc;
    dlg.LoadDefaults();
    if (pApp)
        pApp->m_pAttrDefaultsDlg = &dlg;
    const int result = dlg.DoModal();
    if (pApp)
        pApp->m_pAttrDefaultsDlg = nullptr;
    if (result == IDOK)
        dlg.SaveDefaults();
}
