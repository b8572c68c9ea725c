/*
 * Edits the settings of one or more selected barcodes on a property page with a live preview.
 * LoadFromObjects copies values the objects share into members, with -1 or an empty text where
 * they differ. Each user change updates a member and sets its flag in m_marks, and OnApply checks
 * the barcodes before writing the marked values, so untouched differences survive. m_bFilling
 * keeps the text and number handlers quiet during loading. The preview is drawn from the members
 * through a temporary barcode, never through the selected objects.
 */
#include "sheets/propbarpage.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>
#include "objects/drawbarcode.h"
#include "platform/dc.h"
#include "platform/gdiobj.h"
#include "platform/msgbox.h"
#include "resources/resource.h"
#include "view/layboardview.h"

namespace {
// These tables and the field list in numberOf share one index order and have to be changed
// together. Index 2, for example, is the line width: edit 1253, range 1 to 20, m_nLineWidth.
const UINT kNumberIds[CPropBarPage::numCount] = {1250, 1107, 1253, 1106, 1246, 1248};
const int kMin[CPropBarPage::numCount] = {0, 0, 1, 0, 0, 0};
const int kMax[CPropBarPage::numCount] = {10, 200, 20, 100, 100, 100};
const char16_t* const kNumberLabels[CPropBarPage::numCount] = {u"ﾌﾚｰﾑ : ", u"高さ :", u"線幅 :", u"上 :", u"下 :", u"左右 :"};

// Gives null for an object that is not a barcode, and callers have to expect that in a mixed
// selection.
CDrawBarcode* barcodeAt(CDrawObjPtrList* pList, int i)
{
    return dynamic_cast<CDrawBarcode*>(pList->at(i));
}

// Returns the field's address so that loading, previewing and applying can all use one index for
// reading and writing.
int* numberOf(CDrawBarcode* b, int i)
{
    int* fields[CPropBarPage::numCount] = {&b->m_nFrame,     &b->m_nBarHeight,    &b->m_nLineWidth,
                                           &b->m_nTopMargin, &b->m_nBottomMargin, &b->m_nSideMargin};
    return fields[i];
}

}  // namespace

CPropBarPage::CPropBarPage() : CDrawPropPage(1062, QStringLiteral("ﾊﾞｰｺｰﾄﾞ")) {}

void CPropBarPage::BuildControls()
{
    auto* box = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    m_pData = named(new QLineEdit(this), 1322);
    m_pType = named(new QComboBox(this), 1280);
    // The position in this list is the type number itself, as m_nType is taken from and given to
    // the combo's index.
    for (const char* t : {"CODE39", "JAN13", "JAN8", "NW-7", "ITF"})
        m_pType->addItem(QString::fromLatin1(t));
    m_pStart = named(new QComboBox(this), 1278);
    m_pStop = named(new QComboBox(this), 1279);
    m_pShowText = named(new CThreeStateCheck(QStringLiteral("文字列表示"), this), 1239);
    top->addWidget(new QLabel(QStringLiteral("ﾊﾞｰｺｰﾄﾞ文字列 :"), this), 0, 0);
    top->addWidget(m_pData, 0, 1, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("ﾊﾞｰｺｰﾄﾞの種類 : "), this), 1, 0);
    top->addWidget(m_pType, 1, 1);
    top->addWidget(m_pShowText, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("ｽﾀｰﾄ文字"), this), 2, 0);
    top->addWidget(m_pStart, 2, 1);
    top->addWidget(new QLabel(QStringLiteral("ｽﾄｯﾌﾟ文字"), this), 2, 2);
    top->addWidget(m_pStop, 2, 3);
    box->addLayout(top);

    auto* comments = new QGroupBox(QStringLiteral("ｺﾒﾝﾄ"), this);
    auto* cg = new QGridLayout(comments);
    m_pTopBox = named(new CThreeStateCheck(QStringLiteral("上部のｺﾒﾝﾄ"), comments), 1325);
    m_pTop = named(new QLineEdit(comments), 1008);
    m_pBottomBox = named(new CThreeStateCheck(QStringLiteral("下部のｺﾒﾝﾄ"), comments), 1324);
    m_pBottom = named(new QLineEdit(comments), 1320);
    cg->addWidget(m_pTopBox, 0, 0);
    cg->addWidget(m_pTop, 0, 1);
    cg->addWidget(m_pBottomBox, 1, 0);
    cg->addWidget(m_pBottom, 1, 1);
    box->addWidget(comments);

    auto* sizes = named(new QGroupBox(QStringLiteral("ｻｲｽﾞ/余白"), this), 1434);
    auto* sg = new QGridLayout(sizes);
    for (int i = 0; i < numCount; ++i) {
        m_pNumber[i] = named(new CDigitEdit(sizes), kNumberIds[i]);
        // Three label and edit pairs fill a row: index 4 goes to row 1, with its label in column 2
        // and its edit in column 3.
        sg->addWidget(new QLabel(QString::fromUtf16(kNumberLabels[i]), sizes), i / 3, (i % 3) * 2);
        sg->addWidget(m_pNumber[i], i / 3, (i % 3) * 2 + 1);
        connect(m_pNumber[i], &QLineEdit::textChanged, this, [this, i] { OnNumberChanged(i); });
    }
    m_pWidth = named(new QLabel(QStringLiteral("0"), sizes), 1435);
    sg->addWidget(new QLabel(QStringLiteral("幅 :"), sizes), 2, 0);
    sg->addWidget(m_pWidth, 2, 1);
    box->addWidget(sizes);

    m_pPreview = named(new QLabel(this), 1319);
    m_pPreview->setFixedSize(320, 110);
    m_pPreview->setAutoFillBackground(true);
    QPalette pal = m_pPreview->palette();
    pal.setColor(QPalette::Window, QColor(235, 233, 216));
    m_pPreview->setPalette(pal);
    box->addWidget(m_pPreview);
    box->addStretch();

    for (QLineEdit* e : {m_pData, m_pTop, m_pBottom})
        connect(e, &QLineEdit::textChanged, this, [this] { OnTextChanged(); });
    connect(m_pType, &QComboBox::activated, this, [this] { OnTypeChanged(); });
    connect(m_pStart, &QComboBox::activated, this, [this] {
        m_nStart = m_pStart->currentIndex();
        m_marks.start = TRUE;
        SetModified();
        UpdatePreview();
    });
    connect(m_pStop, &QComboBox::activated, this, [this] {
        m_nStop = m_pStop->currentIndex();
        m_marks.stop = TRUE;
        SetModified();
        UpdatePreview();
    });
    connect(m_pShowText, &QCheckBox::clicked, this, [this] { OnCheckClicked(m_pShowText, &m_nShowText, &m_marks.showText); });
    connect(m_pTopBox, &QCheckBox::clicked, this, [this] { OnCheckClicked(m_pTopBox, &m_nTopShown, &m_marks.topShown); });
    connect(m_pBottomBox, &QCheckBox::clicked, this,
            [this] { OnCheckClicked(m_pBottomBox, &m_nBottomShown, &m_marks.bottomShown); });
}

BOOL CPropBarPage::OnInitDialog()
{
    // The controls have to exist before loading, which writes straight into them.
    BuildControls();
    if (!m_bLoaded) {
        LoadFromObjects(SheetObjects());
        m_bLoaded = TRUE;
    }
    return TRUE;
}

// Refills both lists for a type and resets the choices, to 0 where the type has characters and to
// -1 where it has none. CODE39 has a single entry, so its boxes are filled but stay disabled; only
// NW-7 leaves a choice.
void CPropBarPage::SetupStartStop(int nType)
{
    m_pStart->clear();
    m_pStop->clear();
    QStringList items;
    if (nType == barcodeCode39)
        items = {QStringLiteral("*")};
    else if (nType == barcodeNw7)
        items = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    m_pStart->addItems(items);
    m_pStop->addItems(items);
    m_nStart = m_nStop = items.isEmpty() ? -1 : 0;
    m_pStart->setCurrentIndex(m_nStart);
    m_pStop->setCurrentIndex(m_nStop);
    m_pStart->setEnabled(nType == barcodeNw7);
    m_pStop->setEnabled(nType == barcodeNw7);
}

void CPropBarPage::LoadFromObjects(CDrawObjPtrList* pList)
{
    // The first object is the one the others are compared with, so if it is not a barcode nothing
    // is loaded and the members stay as they are.
    if (!pList || pList->isEmpty() || !barcodeAt(pList, 0))
        return;
    // Only the pointer is kept, for the preview, the check and the apply, so the list has to
    // outlive its use by this page.
    m_pObjects = pList;
    CDrawBarcode* first = barcodeAt(pList, 0);
    // Compares each further object with the first. One object that is not a barcode makes every
    // value count as different; a single barcode always agrees with itself.
    auto same = [&](auto get) {
        for (int i = 1; i < pList->size(); ++i) {
            CDrawBarcode* b = barcodeAt(pList, i);
            if (!b || get(b) != get(first))
                return false;
        }
        return true;
    };
    // Three states: 1 on, 0 off, -1 where the objects differ.
    auto flag = [&](auto get) { return same(get) ? (get(first) ? 1 : 0) : -1; };
    m_bFilling = true;
    // An empty text can mean "different" or really empty. The marks settle it, since a text is
    // written back only after the user has changed it.
    m_strData = same([](CDrawBarcode* b) { return b->m_strData; }) ? first->m_strData : QString();
    m_strTopComment = same([](CDrawBarcode* b) { return b->m_strTopComment; }) ? first->m_strTopComment : QString();
    m_strBottomComment =
        same([](CDrawBarcode* b) { return b->m_strBottomComment; }) ? first->m_strBottomComment : QString();
    m_nType = same([](CDrawBarcode* b) { return b->m_nType; }) ? first->m_nType : -1;
    // A type above the last combo entry cannot be shown, so it is treated like differing types and
    // nothing is selected.
    if (m_nType > barcodeItf)
        m_nType = -1;
    m_nShowText = flag([](CDrawBarcode* b) { return bool(b->m_bShowText); });
    m_nTopShown = flag([](CDrawBarcode* b) { return bool(b->m_bTopComment); });
    m_nBottomShown = flag([](CDrawBarcode* b) { return bool(b->m_bBottomComment); });
    for (int i = 0; i < numCount; ++i) {
        m_nNumber[i] = same([i](CDrawBarcode* b) { return *numberOf(b, i); }) ? *numberOf(first, i) : -1;
        m_pNumber[i]->setText(m_nNumber[i] < 0 ? QString() : QString::number(m_nNumber[i]));
    }
    m_pData->setText(m_strData);
    m_pTop->setText(m_strTopComment);
    m_pBottom->setText(m_strBottomComment);
    m_pType->setCurrentIndex(m_nType);
    // This has to come before the stored characters are read, because it overwrites m_nStart and
    // m_nStop. A result of 0 or more then tells that the type has characters to load.
    SetupStartStop(m_nType);
    if (m_nStart >= 0) {
        m_nStart = same([](CDrawBarcode* b) { return b->m_nStartChar; }) ? first->m_nStartChar : -1;
        m_nStop = same([](CDrawBarcode* b) { return b->m_nStopChar; }) ? first->m_nStopChar : -1;
        // An index the list does not hold (CODE39 has only "*") is its first item.
        if (m_nStart >= m_pStart->count())
            m_nStart = 0;
        if (m_nStop >= m_pStop->count())
            m_nStop = 0;
        m_pStart->setCurrentIndex(m_nStart);
        m_pStop->setCurrentIndex(m_nStop);
    }
    ShowCheck(m_pShowText, m_nShowText);
    ShowCheck(m_pTopBox, m_nTopShown);
    ShowCheck(m_pBottomBox, m_nBottomShown);
    // A comment's text can be edited only when it is shown on all the objects; off and mixed both
    // disable it.
    m_pTop->setEnabled(m_nTopShown == 1);
    m_pBottom->setEnabled(m_nBottomShown == 1);
    // The flag has to be cleared before UpdatePreview, which returns at once while it is set.
    m_bFilling = false;
    m_marks = Marks{};
    SetModified();
    UpdatePreview();
}

// A preview needs one definite value for each setting, so a single "different" is enough to refuse
// it. The start and stop characters count for CODE39 and NW-7 only, as for the other types they
// are -1 by design.
BOOL CPropBarPage::CanPreview() const
{
    if (m_nType < 0 || m_strData.isEmpty() || m_nShowText < 0 || m_nTopShown < 0 || m_nBottomShown < 0)
        return FALSE;
    for (int v : m_nNumber)
        if (v < 0)
            return FALSE;
    if ((m_nType == barcodeCode39 || m_nType == barcodeNw7) && (m_nStart < 0 || m_nStop < 0))
        return FALSE;
    return m_pObjects && !m_pObjects->isEmpty();
}

void CPropBarPage::FillObject(CDrawBarcode* b) const
{
    // The page has no font setting of its own, so the first object lends its font. CanPreview has
    // already made sure that there is one.
    b->m_logfont = m_pObjects->first()->m_logfont;
    // The preview shows the text at half the font size.
    b->m_logfont.lfHeight /= 2;
    b->m_strData = m_strData;
    b->m_nType = m_nType;
    // Types without start and stop characters hold -1 here, which becomes 0 for the temporary
    // object.
    b->m_nStartChar = qMax(0, m_nStart);
    b->m_nStopChar = qMax(0, m_nStop);
    b->m_bShowText = m_nShowText == 1;
    b->m_bTopComment = m_nTopShown == 1;
    b->m_bBottomComment = m_nBottomShown == 1;
    b->m_strTopComment = m_strTopComment;
    b->m_strBottomComment = m_strBottomComment;
    for (int i = 0; i < numCount; ++i)
        *numberOf(b, i) = m_nNumber[i];
}

void CPropBarPage::UpdatePreview()
{
    if (!m_pPreview || m_bFilling)
        return;
    // Clearing first means that each early return below leaves an empty preview and width 0, not
    // the picture of older settings.
    m_pPreview->clear();
    m_pWidth->setText(QStringLiteral("0"));
    if (!CanPreview())
        return;
    const QSize size = m_pPreview->size();
    CDrawBarcode preview(CRect(0, 0, size.width(), size.height()), nullptr);
    FillObject(&preview);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in this inner block so that it has finished with the image before the
        // pixmap is made from it.
        QPainter painter(&image);
        CDC dc(&painter);
        CBitmap bars;
        if (!preview.RenderBitmap(&dc, &bars))
            return;
        // The width comes from the rendered bars, not from the preview label, whose size is fixed.
        m_pWidth->setText(QString::number(bars.GetBitmapDimension().cx));
        preview.Draw(&dc, FALSE);
    }
    m_pPreview->setPixmap(QPixmap::fromImage(image));
}

// Checks each barcode as it would be after applying, taking the page's value where it is marked
// and the object's own elsewhere. If only the type was changed, each object's own data is tested
// against the new type. The whole list is checked before anything is written, so one failure
// leaves all the objects unchanged.
BOOL CPropBarPage::ValidateData()
{
    if (!m_pObjects || m_pObjects->isEmpty())
        return FALSE;
    for (int i = 0; i < m_pObjects->size(); ++i) {
        CDrawBarcode* b = barcodeAt(m_pObjects, i);
        if (!b)
            continue;
        const QString data = m_marks.data ? m_strData : b->m_strData;
        const int type = m_marks.type ? m_nType : b->m_nType;
        if (!b->IsValidData(type, data))
            return FALSE;
    }
    return TRUE;
}

// Invalid data keeps the sheet open with the message, so what was typed is
// not lost and nothing is written.
BOOL CPropBarPage::OnApply()
{
    if (!ValidateData()) {
        AfxMessageBox(IDS_BARCODE_INVALID, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (m_pObjects)
        ApplyToObjects(m_pObjects);
    SetModified(FALSE);
    return TRUE;
}

// Writes marked values only, and skips a marked value that is still -1, so a setting that differs
// between objects is not flattened by accident. Objects that are not barcodes are passed over.
void CPropBarPage::ApplyToObjects(CDrawObjPtrList* pList)
{
    for (int i = 0; i < pList->size(); ++i) {
        CDrawBarcode* b = barcodeAt(pList, i);
        if (!b)
            continue;
        // Called while the object still has its old settings, and again once the new ones are in.
        b->Invalidate();
        if (m_marks.data)
            b->m_strData = m_strData;
        if (m_marks.type && m_nType >= 0)
            b->m_nType = m_nType;
        if (m_marks.bottomComment)
            b->m_strBottomComment = m_strBottomComment;
        for (int k = 0; k < numCount; ++k)
            if (m_marks.number[k] && m_nNumber[k] >= 0)
                *numberOf(b, k) = m_nNumber[k];
        if (m_marks.bottomShown && m_nBottomShown >= 0)
            b->m_bBottomComment = m_nBottomShown == 1;
        if (m_marks.topShown && m_nTopShown >= 0)
            b->m_bTopComment = m_nTopShown == 1;
        if (m_marks.showText && m_nShowText >= 0)
            b->m_bShowText = m_nShowText == 1;
        if (m_marks.topComment)
            b->m_strTopComment = m_strTopComment;
        // After a change to JAN13, for example, the mark is set but m_nStart is -1, so the object
        // keeps its earlier start character.
        if (m_marks.start && m_nStart >= 0)
            b->m_nStartChar = m_nStart;
        if (m_marks.stop && m_nStop >= 0)
            b->m_nStopChar = m_nStop;
        // Comes after all the fields are written and before the second Invalidate, so that drawing
        // asked for from there on starts from the new settings.
        b->DropBitmap();
        b->Invalidate();
    }
    // With the marks cleared, a second apply writes only what is changed after this one.
    m_marks = Marks{};
}

void CPropBarPage::OnTextChanged()
{
    if (m_bFilling)
        return;
    // All three edits share this handler, and comparing with the stored texts tells which one
    // changed. The comparisons therefore have to come before the texts are stored below.
    if (m_pData->text() != m_strData)
        m_marks.data = TRUE;
    if (m_pTop->text() != m_strTopComment)
        m_marks.topComment = TRUE;
    if (m_pBottom->text() != m_strBottomComment)
        m_marks.bottomComment = TRUE;
    m_strData = m_pData->text();
    m_strTopComment = m_pTop->text();
    m_strBottomComment = m_pBottom->text();
    SetModified();
    UpdatePreview();
}

void CPropBarPage::OnTypeChanged()
{
    const int old = m_nType;
    m_nType = m_pType->currentIndex();
    // Choosing the same type again must not reach SetupStartStop, which would throw away the
    // chosen start and stop characters.
    if (old == m_nType)
        return;
    m_marks.type = TRUE;
    SetupStartStop(m_nType);
    // The reset choices belong to the new type, so they are marked too: going from CODE39 to NW-7
    // also writes index 0, "A", for both unless the user picks others.
    m_marks.start = m_marks.stop = TRUE;
    SetModified();
    UpdatePreview();
}

void CPropBarPage::OnNumberChanged(int nIndex)
{
    if (m_bFilling)
        return;
    const QString text = m_pNumber[nIndex]->text();
    // An emptied box keeps the last number and sets no mark, so the user can clear it and type a
    // new one.
    if (text.isEmpty())
        return;
    m_marks.number[nIndex] = TRUE;
    m_nNumber[nIndex] = qBound(kMin[nIndex], LeadingInt(text), kMax[nIndex]);
    // Puts the accepted number back into the edit: 15 for the frame becomes "10", and "007"
    // becomes "7". setText enters this handler once more, but the text then matches and the
    // nesting ends there.
    if (QString::number(m_nNumber[nIndex]) != text)
        m_pNumber[nIndex]->setText(QString::number(m_nNumber[nIndex]));
    SetModified();
    UpdatePreview();
}

// The new state comes from the stored value, not from the box, whose three-state click order could
// stop at the partial state. Mixed (-1) and off both turn on, and on turns off, so a click never
// leads back to mixed.
void CPropBarPage::OnCheckClicked(QCheckBox* box, int* pValue, BOOL* pMark)
{
    *pValue = *pValue == 1 ? 0 : 1;
    ShowCheck(box, *pValue);
    *pMark = TRUE;
    // Both edits are refreshed whichever box was clicked, since the three check boxes share this
    // handler.
    m_pTop->setEnabled(m_nTopShown == 1);
    m_pBottom->setEnabled(m_nBottomShown == 1);
    SetModified();
    UpdatePreview();
}
