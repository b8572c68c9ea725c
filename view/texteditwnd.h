#pragma once
// The in-place text editor: a bordered child window laid over a text object
// on the layout view, showing the edited text laid out and drawn by the text
// object's own rules at the view's zoom, with a caret, a selection, the keys,
// the clipboard, its context menu and the input method's composition. It
// keeps its own copy of the text; the view writes it to the object when the
// edit ends.
#include <QColor>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>
#include <QWidget>
#include "objects/drawrect.h"
#include "objects/wstring.h"

class CLayboardView;
class QKeyEvent;
class QMenu;

constexpr int kEditTextLimit = 2000;

class CTextEditWnd : public QWidget {
public:
    explicit CTextEditWnd(CLayboardView* pView, QWidget* parent);
    ~CTextEditWnd() override = default;

    // Takes the object's layout settings; with bReload also its displayed
    // text, the caret at its end.
    void Attach(CDrawRect* pObj, BOOL bReload);
    CDrawRect* GetObject() const { return m_pObj; }
    WString GetText() const { return m_text; }
    // Refused (with the message) beyond the limit; FALSE then.
    BOOL SetText(const WString& text);
    BOOL ReplaceSelection(const WString& text);

    // --- geometry ---
    void LayoutLines();
    void UpdateCaret(BOOL bKeepLineColumn);
    int IndexFromLineColumn() const;
    void CaretFromPoint(int x, int y);
    // The caret, and the anchor with it, at a point in client pixels.
    void PlaceCaretAt(QPoint p);
    // The caret's point in image pixels (its top-left corner).
    CPoint GetCaretPoint() const { return m_ptCaret; }
    int GetCaretIndex() const { return m_nCaret; }
    int GetAnchorIndex() const { return m_nAnchor; }
    int GetCaretLine() const { return m_nCaretLine; }
    int GetCaretColumn() const { return m_nCaretCol; }
    void SetSelection(int nAnchor, int nCaret);
    BOOL HasSelection() const;
    // The display lines of the last layout.
    const CWStringArray& GetLines() const { return m_layout.m_lines; }
    int GetFontHeight() const { return m_layout.m_logfont.lfHeight; }
    const LOGFONT& GetFont() const { return m_layout.m_logfont; }
    const QString& GetPreedit() const { return m_preedit; }
    // The caret in client pixels of the editor.
    QRect CaretRect() const;
    // What the input method is told of as its cursor, in client pixels: the
    // caret, or inside a composition the composition's own cursor; moved
    // right by the font height in vertical writing.
    QRect InputCursorRect() const;

    // --- the editor's own commands ---
    void OnCommand(UINT id);
    // The context menu with its items enabled for the current state.
    QMenu* CreateContextMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // A measuring context mapped as the view draws: image pixels in, client
    // pixels of the editor out.
    void PrepareDC(CDC* pDC) const;
    // Line and column of a text index.
    void LineColumnOf(int index, int* pLine, int* pCol) const;
    int IndexOf(int line, int col) const;
    int Pitch() const { return m_layout.m_logfont.lfHeight + m_layout.m_nLineSpacing; }
    BOOL Vertical() const { return m_layout.m_bHoriz == 1; }
    BOOL FixedLines() const { return m_layout.m_nLine > 0; }
    void StepBack();
    void StepForward();
    void MoveLine(int nDir);
    void DeleteForward();
    void Backspace();
    void Copy();
    void Paste();
    void InsertTyped(const WString& text);
    CPoint ClientToImage(QPoint p) const;
    // The boxes of the text from index from to index to, one for each line.
    void ForEachRangeBox(CDC* pDC, int from, int to, const std::function<void(const CRect&)>& fn);
    // A key the editor takes before the frame's shortcuts.
    static bool IsEditorKey(const QKeyEvent* event);
    // The I-beam of the writing direction.
    void ShowTextCursor();
    // The top-left corner of the caret at a line and column, image pixels.
    CPoint PointOf(int line, int col);
    // The font height at the zoom, client pixels.
    int ClientFontHeight() const;
    // The caret's bar at a point (image pixels), len client pixels long.
    QRect CaretBar(CPoint pt, int len) const;
    // Runs fn with the composition laid out in the text in place of the
    // selection.
    void WithComposition(const std::function<void()>& fn);
    // Inside WithComposition: the box of the text widened as far as the
    // composed lines run, where the object would cut them (m_rcComposed).
    void WidenForComposition();
    // The editor as large as the composition's box needs, over the view.
    void FitToComposition();
    int CompositionStart() const;
    // Where the composition's cursor stands, and the composed line's font.
    void PlaceCompositionCaret();
    void TellInputMethod();

    CLayboardView* m_pView;
    CDrawRect* m_pObj = nullptr;
    // A detached text object holding the edited object's settings: its layout
    // and drawing are the editor's.
    CDrawRect m_layout;
    WString m_text;
    CPoint m_ptCaret{0, 0};
    int m_nCaret = 0;
    int m_nAnchor = 0;
    int m_nCaretLine = 0;
    int m_nCaretCol = 0;
    BOOL m_bContextMenu = FALSE;
    BOOL m_bAttached = FALSE;
    BOOL m_bDragSelecting = FALSE;
    // The caret blinks while the editor has the focus, shown again at every
    // move.
    QTimer m_blink;
    bool m_bCaretOn = true;
    // The input method's composition: its text, its cursor and the formats
    // of its segments (relative to the composition).
    struct PreeditFormat {
        int start = 0, length = 0;
        QColor background, foreground;
        bool underline = false;
        QColor underlineColor;
    };
    QString m_preedit;
    int m_nPreeditCursor = 0;
    bool m_bPreeditCursorShown = true;
    std::vector<PreeditFormat> m_preeditFormats;
    CPoint m_ptComposed{0, 0};
    // The composition's box, image pixels; the editor's place on the object
    // while it has grown over its neighbours for the composition (null else).
    CRect m_rcComposed;
    QRect m_rcHome;
    int m_nComposedHeight = 1;
};
