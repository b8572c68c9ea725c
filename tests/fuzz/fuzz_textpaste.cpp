// fuzz-libs: orv_view
// fuzz-timeout: 30
// (A text of letters no face has is looked for in every face the machine has:
// some seconds under the sanitizers, three times that on a loaded machine.)
// Plain text from the clipboard pasted (Ctrl+V's command) into the in-place text
// editor of a text object on a real layout view. The first byte chooses the
// writing direction (bit 0), fixed lines or free ones (bit 1), how the
// clipboard's bytes read (bit 2: UTF-16 little-endian, else UTF-8) and a
// text near the length limit (bit 3); the next two bytes the selection that
// the paste replaces, the rest is the clipboard's text.
// The paste takes the text's printable units, tabs and surrogates in their
// order, each line break (CR LF, CR or LF) as one CR LF, and nothing else,
// in place of the selection with the caret after it; beyond the length limit
// it is refused with its one message and the text stays. The editor paints,
// its caret stays in its lines, the end of the edit writes the text to the
// object as one undo step, and the undo gives the text back.
#include <QApplication>
#include <QClipboard>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "tests/fuzz/fuzzview.h"
#include "objects/drawrect.h"
#include "resources/resource.h"
#include "view/texteditwnd.h"

namespace {
QStringList g_messages;

CLayboardView* MakeView()
{
    CLayboardView* view = MakeFuzzView(800, 600, qRgb(250, 250, 240), QSize(500, 400));
    SetMessageBoxHook([](const QString& text, UINT) {
        g_messages.append(text);
        return IDOK;
    });
    return view;
}

bool IsBreak(char16_t u)
{
    return u == u'\r' || u == u'\n';
}

bool Kept(char16_t u)
{
    const QChar c(u);
    return u == u'\t' || c.isPrint() || c.isSurrogate();
}

// The units a paste keeps, without the line breaks, and the number of breaks.
WString KeptUnits(const QString& text, int* breaks)
{
    WString out;
    *breaks = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;  // the LF that follows counts the break
        if (IsBreak(u))
            ++*breaks;
        else if (Kept(u))
            out.push_back(u);
    }
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CLayboardView* const g_view = MakeView();
    if (size < 3)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
    const QString clip = (data[0] & 4) ? QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2)
                                       : QString::fromUtf8(bytes);
    WString base(u"あいう\r\nabc ｶﾅ\t漢字");
    if (data[0] & 8)
        base += WString(size_t(kEditTextLimit - 16 - base.size()), u'x');

    auto* obj = new CDrawRect(CRect(40, 40, 300, 160), g_doc);
    if (!g_doc->AddObject(obj))
        abort();
    obj->m_bHoriz = data[0] & 1;
    obj->m_nLine = (data[0] & 2) ? 2 : 0;
    obj->m_logfont.lfHeight = 20;
    obj->SetText(base, FALSE);
    g_view->Select(obj, FALSE);
    g_view->StartDirectEdit(obj);
    CTextEditWnd* ed = g_view->GetEditWnd();
    if (!ed || ed->GetText() != base)
        abort();
    const int n = base.GetLength();
    ed->SetSelection(data[1] % (n + 1), data[2] % (n + 1));
    const int from = std::min(ed->GetAnchorIndex(), ed->GetCaretIndex());
    const int to = std::max(ed->GetAnchorIndex(), ed->GetCaretIndex());

    QApplication::clipboard()->setText(clip);
    g_messages.clear();
    // Ctrl+V's command (a key event would leave Qt a keyboard device that
    // outlives the application at the fuzzer's exit).
    ed->OnCommand(ID_EDITWND_PASTE);
    const WString text = ed->GetText();

    int breaks = 0;
    const WString kept = KeptUnits(clip, &breaks);
    const int pasted = kept.GetLength() + 2 * breaks;
    if (pasted == 0 || n - (to - from) + pasted > kEditTextLimit) {
        // Nothing to take, or refused beyond the limit: the text stays.
        if (text != base || g_messages.size() != (pasted == 0 ? 0 : 1))
            abort();
    } else {
        if (!g_messages.isEmpty() || text.GetLength() != n - (to - from) + pasted)
            abort();
        if (text.Mid(0, from) != base.Mid(0, from) || text.Mid(from + pasted) != base.Mid(to))
            abort();
        const WString in = text.Mid(from, pasted);
        int seen = 0;
        const WString inKept = KeptUnits(QString::fromStdU16String(in), &seen);
        if (inKept != kept || seen != breaks)
            abort();
        for (size_t i = 0; i < in.size(); ++i) {
            const bool cr = in[i] == u'\r', lf = in[i] == u'\n';
            if ((cr && (i + 1 == in.size() || in[i + 1] != u'\n')) || (lf && (i == 0 || in[i - 1] != u'\r')))
                abort();
        }
        if (ed->GetCaretIndex() != from + pasted || ed->GetAnchorIndex() != from + pasted)
            abort();
    }
    const CWStringArray& lines = ed->GetLines();
    if (ed->GetCaretLine() < 0 || (lines.GetSize() > 0 && ed->GetCaretLine() >= lines.GetSize()))
        abort();
    if (ed->GetCaretColumn() < 0 ||
        (ed->GetCaretLine() < lines.GetSize() && ed->GetCaretColumn() > lines[ed->GetCaretLine()].GetLength()))
        abort();
    (void)ed->grab();

    // The end of the edit writes the text to the object; the undo takes it back.
    g_view->EndDirectEdit();
    if (obj->FormatValue() != text)
        abort();
    (void)g_view->grab();
    if (text != base) {
        g_doc->OnEditUndo();
        if (g_doc->GetObjects().size() != 1)
            abort();
        const auto* back = dynamic_cast<const CDrawRect*>(g_doc->GetObjects()[0]);
        if (!back || back->FormatValue() != base)
            abort();
    }
    g_doc->ClearUndoGroups();
    CDrawObj* last = g_doc->GetObjects().isEmpty() ? nullptr : g_doc->GetObjects()[0];
    g_view->Select(nullptr, FALSE);
    if (last) {
        g_doc->RemoveObject(last);
        last->Remove();
    }
    return 0;
}
