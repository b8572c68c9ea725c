/*
 * Keeps the combo boxes of two toolbars in step with what they control: the face and size of the
 * selected text objects, and the zoom of the layout view. An idle update copies the current state
 * into the boxes while they lack the focus; closing a list, or leaving a box after typing or
 * Enter, applies its text the other way. Font changes are recorded for undo before an object is
 * altered, then the objects are laid out again and the document is marked modified.
 */
#include "app/fontbar.h"
#include <QCollator>
#include <QFontDatabase>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>
#include "app/layboarddoc.h"
#include "app/mainfrm.h"
#include "objects/drawobj.h"
#include "platform/fontmap.h"
#include "platform/gdiobj.h"
#include "platform/msgbox.h"
#include "resources/resource.h"

namespace {
// pFirstIsText reports on the first object of the whole selection, not on the texts returned: a
// shape followed by two texts gives false and a list of two. Without a document or object view the
// list is empty.
QList<CDrawObj*> selectedTexts(CLayboardDoc* doc, bool* pFirstIsText = nullptr)
{
    QList<CDrawObj*> texts;
    const QList<CDrawObj*> selection = doc && doc->m_pObjectView ? doc->m_pObjectView->GetSelectedObjects() : QList<CDrawObj*>();
    if (pFirstIsText)
        *pFirstIsText = !selection.isEmpty() && selection.first()->m_nKind == kindText;
    for (CDrawObj* obj : selection)
        if (obj->m_nKind == kindText)
            texts.append(obj);
    return texts;
}

// The mark of a scalable face in the face list (16 x 15).
QIcon scalableMark()
{
    // Built on first use rather than at program load, because a QPixmap needs the application
    // object to exist.
    static const QIcon icon = [] {
        QPixmap pm(16, 15);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setPen(QColor(0, 0, 128));
        p.drawLine(3, 2, 12, 2);
        p.drawLine(7, 2, 7, 12);
        p.drawLine(8, 2, 8, 12);
        p.drawLine(5, 12, 10, 12);
        return QIcon(pm);
    }();
    return icon;
}

QString withoutVertical(const QString& face)
{
    return face.startsWith(u'@') ? face.mid(1) : face;
}

// The change to the selection as one undo step of the document.
void recordSelection(CLayboardDoc* doc)
{
    // Both callers come here before they touch a font, because the snapshot has to hold the
    // attributes that undo brings back.
    doc->RecordAction(undoAttributes, reinterpret_cast<std::uintptr_t>(doc->SnapshotSelection()));
    auto* group = new CUndoGroup;
    group->append(doc);
    doc->AddUndoGroup(group);
}
} // namespace

// ---------------------------------------------------------------- faces

CFontNameCombo::CFontNameCombo(QWidget* parent) : CBarComboBox(parent)
{
    setObjectName(QString::number(ID_FONT_NAME));
}

void CFontNameCombo::FillFontList(BYTE)
{
    QString kept;
    GetComboText(kept);
    clear();
    m_entries.clear();
    // Every face offered can show Japanese text: the mapped faces and the
    // installed families (the vertical forms are left out by the list).
    for (const QString& face : EnumFontFaces()) {
        CFontEntry e;
        e.strFaceName = face;
        e.nCharSet = 128;
        e.dwFlags = QFontDatabase::isScalable(MapFaceName(face).family) ? 0x200 : 0;
        m_entries.append(e);
    }
    QCollator collator;
    // The entries get their final order before the items are added, because SelectFont uses an
    // index into m_entries as the index of the item.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [&](const CFontEntry& a, const CFontEntry& b) { return collator.compare(a.strFaceName, b.strFaceName) < 0; });
    for (const CFontEntry& e : m_entries) {
        if (e.dwFlags & 0x200)
            addItem(scalableMark(), e.strFaceName);
        else
            addItem(e.strFaceName);
    }
    setCurrentIndex(-1);
    if (!kept.isEmpty())
        SetComboText(kept, FALSE);
}

// The pointer leads into m_entries and is good only until the next FillFontList.
const CFontEntry* CFontNameCombo::EntryNamed(const QString& text) const
{
    for (const CFontEntry& e : m_entries)
        if (e.strFaceName == text)
            return &e;
    return nullptr;
}

void CFontNameCombo::SelectFont(const QString& name, BYTE nCharSet)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        const CFontEntry& e = m_entries[i];
        if (e.strFaceName == name && (nCharSet == 1 || e.nCharSet == nCharSet)) {
            if (currentIndex() != i || IsTyped())
                SetComboText(itemText(i), TRUE);
            return;
        }
    }
    QString shown;
    GetComboText(shown);
    if (shown != name)
        SetComboText(name, TRUE);
}

// ---------------------------------------------------------------- sizes

CFontSizeCombo::CFontSizeCombo(QWidget* parent) : CBarComboBox(parent, true)
{
    setObjectName(QString::number(ID_FONT_SIZE));
}

void CFontSizeCombo::showPopup()
{
    if (m_onDropDown)
        m_onDropDown();
    CBarComboBox::showPopup();
}

void CFontSizeCombo::FillSizeList(const QString& face)
{
    const QString kept = currentText();
    clear();
    if (face.isEmpty())
        return;
    m_nLogPixY = 96;
    for (int s : s_sizes)
        addItem(QString::number(s));
    // Setting index -1 also blanks the edit field, so the kept text goes back in afterwards.
    setCurrentIndex(-1);
    setEditText(kept);
}

void CFontSizeCombo::SetSize(int nSize)
{
    if (nSize != GetSize()) {
        if (nSize < 0)
            SetComboText(QString(), TRUE);
        else
            SetComboText(QString::number(nSize), TRUE);
    }
    // Stored even when the text already matches, since CheckedSize falls back on it after refusing
    // an entry.
    m_nSize = nSize;
}

// Blanks at both ends are dropped first. Blanks alone give -1, abc and 1e2 give -2, -3 gives 0,
// and 10.5 gives 10.
int CFontSizeCombo::GetSize() const
{
    QString text;
    GetComboText(text);
    int i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    text = text.mid(i);
    if (text.isEmpty())
        return -1;
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Only a plain decimal number: no exponent, no blanks inside.
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!ok || !plain.match(text).hasMatch() || !std::isfinite(v))
        return -2;
    if (v < 0)
        return 0;
    return v >= 1e9 ? 1000000000 : int(v);
}

// ---------------------------------------------------------------- bar

CFontBar::CFontBar(QWidget* parent) : QToolBar(parent)
{
    const QFontMetrics fm(font());
    const int charWidth = std::max(1, fm.averageCharWidth());
    CBarComboBox::s_nItemHeight = std::max(1, fm.height());
    m_wndFontName = new CFontNameCombo(this);
    m_wndFontName->setFixedWidth(charWidth * 96 / 2);
    m_wndFontName->SetTextLimit(32);
    m_wndFontSize = new CFontSizeCombo(this);
    m_wndFontSize->setFixedWidth(charWidth * 10);
    m_wndFontSize->SetTextLimit(4);
    m_wndFontName->FillFontList(1);

    // A box hidden with its bar closes its list too: that chooses nothing.
    m_wndFontName->m_onCloseUp = [this] {
        if (isVisible()) {
            ApplyFontName();
            m_wndFontName->ReturnKeyboard();
        }
    };
    // Only an entry typed is applied when the focus leaves a box.
    m_wndFontName->m_onKillFocus = [this] {
        if (isVisible() && (m_wndFontName->IsTyped() || m_wndFontName->m_bEnterPressed))
            ApplyFontName();
    };
    m_wndFontSize->m_onCloseUp = [this] {
        if (isVisible()) {
            ApplyFontSize();
            m_wndFontSize->ReturnKeyboard();
        }
    };
    m_wndFontSize->m_onKillFocus = [this] {
        if (isVisible() && (m_wndFontSize->IsTyped() || m_wndFontSize->m_bEnterPressed))
            ApplyFontSize();
    };
    m_wndFontSize->m_onDropDown = [this] { OnSizeDropDown(); };

    m_idle = StartIdleUpdate(this, [this] { OnUpdateCmdUI(); });
}

void CFontBar::CenterCombos()
{
    // Slots 0 and 2 are the separators kept for the boxes.
    const QList<QAction*> entries = actions();
    // The actions are fetched once, so entries[2] is still the original separator after the first
    // box is inserted. Each box goes in ahead of its separator before that is removed; a bar with
    // fewer than three actions gets the boxes at its end.
    if (entries.size() > 2) {
        insertWidget(entries[0], m_wndFontName);
        insertWidget(entries[2], m_wndFontSize);
        removeAction(entries[0]);
        removeAction(entries[2]);
    } else {
        addWidget(m_wndFontName);
        addWidget(m_wndFontSize);
    }
}

void CFontBar::OnUpdateCmdUI()
{
    // Both boxes wait while either has the focus, or an update could overwrite the text being
    // typed.
    if (m_wndFontName->HasFocus() || m_wndFontSize->HasFocus())
        return;
    // The boxes are enabled as the document's update handlers of their ids
    // say, as the buttons of the bar are: no size is picked for a text whose
    // size is automatic.
    CLayboardDoc* doc = Document();
    for (const auto& [box, id] : {std::pair<QWidget*, UINT>{m_wndFontName, ID_FONT_NAME}, {m_wndFontSize, ID_FONT_SIZE}}) {
        CCmdUI ui(id);
        box->setEnabled(doc && doc->OnCmdMsg(id, &ui) && ui.m_bEnabled);
    }
    UpdateFaceFromSelection();
    UpdateSizeFromSelection();
}

// Faces are compared without the leading @, so texts in the vertical and the plain form of one
// face count as alike; differing faces blank the box. If the first selected object is no text, the
// box keeps what it shows.
void CFontBar::UpdateFaceFromSelection()
{
    bool firstIsText = false;
    const QList<CDrawObj*> texts = selectedTexts(Document(), &firstIsText);
    if (!firstIsText)
        return;
    const QString face = withoutVertical(GetFaceName(texts.first()->m_logfont));
    for (CDrawObj* obj : texts)
        if (withoutVertical(GetFaceName(obj->m_logfont)) != face) {
            m_wndFontName->SetComboText(QString(), TRUE);
            return;
        }
    m_wndFontName->SelectFont(face, texts.first()->m_logfont.lfCharSet);
}

void CFontBar::UpdateSizeFromSelection()
{
    bool firstIsText = false;
    const QList<CDrawObj*> texts = selectedTexts(Document(), &firstIsText);
    if (!firstIsText)
        return;
    // Heights are compared with their sign but shown without it: -12 appears as 12, while 12 and
    // -12 together count as different and blank the box.
    const LONG height = texts.first()->m_logfont.lfHeight;
    for (CDrawObj* obj : texts)
        if (obj->m_logfont.lfHeight != height) {
            m_wndFontSize->SetSize(-1);
            return;
        }
    m_wndFontSize->SetSize(int(std::abs(height)));
}

// Text that names no entry changes no font and records no undo step, but the selected texts are
// still laid out again and the in-place editor refreshed.
void CFontBar::ApplyFontName()
{
    CLayboardDoc* doc = Document();
    m_wndFontName->m_bEnterPressed = FALSE;
    QString text;
    m_wndFontName->GetComboText(text);
    m_wndFontName->SetComboText(text, FALSE);
    const QList<CDrawObj*> texts = selectedTexts(doc);
    if (texts.isEmpty())
        return;
    const CFontEntry* entry = m_wndFontName->EntryNamed(text);
    bool change = false;
    // This first pass only compares, so choosing the face the texts already have adds no undo
    // step. With m_bHoriz set, an entry F is compared as @F, the form the second loop stores.
    if (entry)
        for (CDrawObj* obj : texts) {
            const QString face = obj->m_bHoriz && !entry->strFaceName.startsWith(u'@') ? u'@' + entry->strFaceName
                                                                                     : entry->strFaceName;
            change = change || GetFaceName(obj->m_logfont) != face;
        }
    if (change)
        recordSelection(doc);
    for (CDrawObj* obj : texts) {
        if (entry) {
            QString face = entry->strFaceName;
            if (obj->m_bHoriz && !face.startsWith(u'@'))
                face.prepend(u'@');
            // A LOGFONT face name holds 32 characters with its terminating zero, which leaves 31.
            SetFaceName(obj->m_logfont, face.left(31));
            obj->m_logfont.lfCharSet = entry->nCharSet;
            obj->m_logfont.lfPitchAndFamily = entry->nPitchAndFamily;
        }
        obj->RecalcLayout();
        obj->Invalidate();
    }
    if (change)
        doc->SetModifiedFlag();
    RefreshEditor();
}

void CFontBar::RefreshEditor()
{
    if (CFrameLayoutView* view = m_viewSource ? m_viewSource() : nullptr)
        view->RefreshDirectEdit();
}

// Starts from GetSize and falls back on m_nSize for text it refuses. With m_nSize 12, abc brings
// the number message and returns 12; 1200 brings the range message, returns 12 and puts 12 back in
// the box. An empty box returns -1 without a message. bFlagMessage decides whether the frame's
// flag is set as well.
int CFontBar::CheckedSize(bool bFlagMessage)
{
    int size = m_wndFontSize->GetSize();
    if (size == -2) {
        AfxMessageBox(IDS_BAD_NUMBER, MB_ICONINFORMATION);
        size = m_wndFontSize->m_nSize;
        if (bFlagMessage && m_pComboMessageShown)
            *m_pComboMessageShown = TRUE;
    }
    QString text;
    m_wndFontSize->GetComboText(text);
    if ((size < 1 || size > 999) && !text.isEmpty()) {
        AfxMessageBox(IDS_FONT_SIZE_RANGE, MB_ICONINFORMATION);
        size = m_wndFontSize->m_nSize;
        if (bFlagMessage && m_pComboMessageShown)
            *m_pComboMessageShown = TRUE;
        // The refused entry gives way to the size shown before.
        m_wndFontSize->SetComboText(size > 0 ? QString::number(size) : QString(), TRUE);
    }
    return size;
}

void CFontBar::ApplyFontSize()
{
    CLayboardDoc* doc = Document();
    // Cleared before CheckedSize, whose message box can take the focus and so run m_onKillFocus,
    // which reads this flag.
    m_wndFontSize->m_bEnterPressed = FALSE;
    const int size = CheckedSize(true);
    if (size <= 0)
        return;
    const QList<CDrawObj*> texts = selectedTexts(doc);
    bool change = false;
    for (CDrawObj* obj : texts)
        change = change || obj->m_logfont.lfHeight != size;
    if (!change)
        return;
    recordSelection(doc);
    for (CDrawObj* obj : texts) {
        obj->m_logfont.lfHeight = size;
        obj->RecalcLayout();
        obj->Invalidate();
    }
    doc->SetModifiedFlag();
    RefreshEditor();
}

void CFontBar::OnSizeDropDown()
{
    // The size is read before FillSizeList clears the box, and SetSize shows it again afterwards.
    // A face that is not in the face box leaves the list empty.
    const int size = CheckedSize(false);
    QString face;
    m_wndFontName->GetComboText(face);
    m_wndFontSize->FillSizeList(m_wndFontName->EntryNamed(face) ? face : QString());
    m_wndFontSize->SetSize(size);
}

// ---------------------------------------------------------------- image bar

CImageToolBar::CImageToolBar(QWidget* parent) : QToolBar(parent)
{
    const QFontMetrics fm(font());
    m_wndZoom = new CBarComboBox(this, true);
    m_wndZoom->setObjectName(QString::number(IDC_IMAGE_ZOOM));
    m_wndZoom->setFixedWidth(15 * std::max(1, fm.averageCharWidth()));
    m_wndZoom->clear();
    for (int p : s_zoomPresets)
        m_wndZoom->addItem(QStringLiteral("%1%").arg(p));
    m_wndZoom->setCurrentIndex(-1);
    m_wndZoom->m_onCloseUp = [this] {
        if (isVisible())
            OnZoomChosen();
    };
    // The focus only passing through the box (nothing typed, no Enter), or
    // the bar going away, leaves the zoom as it is.
    m_wndZoom->m_onKillFocus = [this] {
        if (!isVisible() || (!m_wndZoom->IsTyped() && !m_wndZoom->m_bEnterPressed))
            UpdateZoomText();
        else
            OnZoomChosen();
    };
    m_idle = StartIdleUpdate(this, [this] { OnUpdateCmdUI(); });
}

void CImageToolBar::PositionCombo()
{
    const QList<QAction*> entries = actions();
    if (entries.size() > 5) {
        insertWidget(entries[5], m_wndZoom);
        removeAction(entries[5]);
    } else {
        addWidget(m_wndZoom);
    }
}

// Turns the view's ratio into a whole percentage without the fraction: 2/3 gives 200 / 3 = 66. The
// product is formed in 64 bits so that a large numerator cannot overflow. On FALSE neither output
// is written.
BOOL CImageToolBar::Percent(int* pPercent, BOOL* pFitPage) const
{
    CLayboardDoc* doc = m_docSource ? m_docSource() : nullptr;
    CFrameLayoutView* view = m_viewSource ? m_viewSource() : nullptr;
    if (!doc || !doc->GetImage() || !view)
        return FALSE;
    int num = 1, den = 1;
    BOOL fit = FALSE;
    view->GetZoom(&num, &den, &fit);
    *pPercent = den > 0 ? int(qint64(num) * 100 / den) : 100;
    if (pFitPage)
        *pFitPage = fit;
    return TRUE;
}

void CImageToolBar::SetPercent(int nPercent)
{
    if (CFrameLayoutView* view = m_viewSource ? m_viewSource() : nullptr)
        view->ApplyBarZoom(nPercent, 100);
}

void CImageToolBar::UpdateZoomText()
{
    int percent = 0;
    if (!Percent(&percent))
        return;
    const QString text = QStringLiteral("%1%").arg(percent);
    QString shown;
    m_wndZoom->GetComboText(shown);
    if (shown != text)
        m_wndZoom->SetComboText(text, TRUE);
}

void CImageToolBar::OnUpdateCmdUI()
{
    CLayboardDoc* doc = m_docSource ? m_docSource() : nullptr;
    m_wndZoom->setEnabled(doc && doc->GetImage());
    if (!m_wndZoom->HasFocus())
        UpdateZoomText();
}

void CImageToolBar::ZoomIn()
{
    int percent = 0;
    if (!Percent(&percent) || percent >= 200)
        return;
    // The presets run from large to small, so searching from the back finds the nearest one above:
    // 66 goes to 100.
    for (int i = 6; i >= 0; --i)
        if (s_zoomPresets[i] > percent) {
            SetPercent(s_zoomPresets[i]);
            UpdateZoomText();
            return;
        }
}

void CImageToolBar::ZoomOut()
{
    int percent = 0;
    if (!Percent(&percent) || percent < 6)
        return;
    // From the front, the first smaller preset is the nearest one below: 66 goes to 50. The test
    // above stops at 5, the last preset.
    for (int p : s_zoomPresets)
        if (p < percent) {
            SetPercent(p);
            UpdateZoomText();
            return;
        }
}

void CImageToolBar::OnZoomChosen()
{
    // A message box of this handler takes the focus: no second round.
    int percent = 0;
    BOOL fitPage = FALSE;
    if (m_bApplying || !Percent(&percent, &fitPage))
        return;
    // Held until after the last UpdateZoomText, so a focus change caused by the message box
    // returns at the test above.
    m_bApplying = true;
    auto refuse = [this] {
        m_wndZoom->m_bEnterPressed = FALSE;
        AfxMessageBox(IDS_IMAGE_ZOOM_RANGE, MB_ICONINFORMATION);
        if (m_pComboMessageShown)
            *m_pComboMessageShown = TRUE;
    };
    QString text;
    m_wndZoom->GetComboText(text);
    if (text.trimmed().isEmpty()) {
        refuse();
    } else {
        const QString trimmed = text.trimmed();
        // A minus sign is split off before LeadingNumber and applied to its result, so -50 turns
        // negative and is refused below.
        const int value = trimmed.startsWith(u'-') ? -LeadingNumber(trimmed.mid(1)) : LeadingNumber(trimmed);
        // Only 5 to 200 is applied. In whole-page mode, a value outside that range but within 0 to
        // 1000 is dropped without a message unless Enter was pressed: 3% passes quietly, but 3%
        // with Enter is refused.
        if (value >= 5 && value <= 200) {
            SetPercent(value);
            if (auto* view = dynamic_cast<CView*>(m_viewSource ? m_viewSource() : nullptr))
                m_wndZoom->ReturnKeyboardOr(view->GetWidget());
        } else if (!fitPage || m_wndZoom->m_bEnterPressed || value < 0 || value > 1000) {
            refuse();
        }
    }
    m_wndZoom->m_bEnterPressed = FALSE;
    UpdateZoomText();
    m_bApplying = false;
}
