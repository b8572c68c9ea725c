#include "platform/numberedit.h"
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <algorithm>
#include "platform/fullwidth.h"

namespace {
bool isDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

bool isControl(QChar ch)
{
    return ch.unicode() < 0x20 || ch.unicode() == 0x7f;
}
}  // namespace

QString CCharFilterEdit::AcceptedInsert(const QString& insert, QString t, int first, int last) const
{
    QString out;
    for (QChar c : insert) {
        const QChar ch = HalfWidth(c);
        if (isControl(ch) || !Accepts(ch, t, first, last))
            return QString();
        t.replace(first, last - first, ch);
        first = last = first + 1;
        out += ch;
    }
    return out;
}

QString CCharFilterEdit::AcceptedInsert(const QString& insert) const
{
    int first = cursorPosition(), last = first;
    if (hasSelectedText()) {
        first = selectionStart();
        last = selectionEnd();
    }
    return AcceptedInsert(insert, text(), first, last);
}

void CCharFilterEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        PasteFiltered(false);
        event->accept();
        return;
    }
    const QString text = event->text();
    // Keys without a printable character (arrows, Home, Delete, backspace,
    // and the editing keys such as select all or undo) work as in any box.
    const bool printable = std::any_of(text.begin(), text.end(), [](QChar ch) { return !isControl(ch); });
    // With Ctrl (and Shift) alone a key inserts nothing even where its event
    // carries a letter.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool shortcut = mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier);
    if (!printable || shortcut) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString accepted = AcceptedInsert(text);
    if (accepted.isEmpty()) {
        event->accept();
        return;
    }
    if (accepted == text) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent half(event->type(), event->key(), event->modifiers(), accepted, event->isAutoRepeat(),
                   ushort(event->count()));
    QLineEdit::keyPressEvent(&half);
    event->setAccepted(half.isAccepted());
}

CCharFilterEdit::State CCharFilterEdit::Current() const
{
    State s;
    s.text = text();
    s.cursor = cursorPosition();
    if (hasSelectedText()) {
        s.selStart = selectionStart();
        s.selLength = selectionLength();
    }
    return s;
}

void CCharFilterEdit::Restore(const State& state)
{
    const QSignalBlocker quiet(this);
    if (text() != state.text)
        setText(state.text);
    if (state.selLength > 0) {
        // The caret stays at the end of the selection where it was.
        if (state.cursor == state.selStart)
            setSelection(state.selStart + state.selLength, -state.selLength);
        else
            setSelection(state.selStart, state.selLength);
    } else {
        setCursorPosition(state.cursor);
    }
}

void CCharFilterEdit::QuietInputMethodEvent(QInputMethodEvent* event)
{
    const QSignalBlocker quiet(this);
    QLineEdit::inputMethodEvent(event);
}

void CCharFilterEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    const int replaceFrom = event->replacementStart(), replaceLength = event->replacementLength();
    if (commit.isEmpty() && replaceLength <= 0) {
        // The composition alone changes: the box shows it (over the selected
        // part, as any box does) but its text stays what it was for anyone
        // reading it, until the commit is judged.
        const bool composing = !event->preeditString().isEmpty();
        if (!m_bComposing && !composing) {
            QLineEdit::inputMethodEvent(event);
            return;
        }
        if (!m_bComposing)
            m_before = Current();
        m_bComposing = composing;
        QuietInputMethodEvent(event);
        // A composition given up puts back the text and the selection.
        if (!composing)
            Restore(m_before);
        event->accept();
        return;
    }
    // A commit, or a deletion by the input method: from the box as it was
    // before the composition.
    const State before = m_bComposing ? m_before : Current();
    if (m_bComposing) {
        QInputMethodEvent end;
        QuietInputMethodEvent(&end);
        Restore(before);
        m_bComposing = false;
    }
    // Where it goes: the selection, or the part the input method replaces
    // around the caret once the selection is gone.
    QString at = before.text;
    int first = before.selLength > 0 ? before.selStart : before.cursor;
    int last = first + before.selLength;
    if (replaceLength > 0) {
        at.remove(first, before.selLength);
        first = std::clamp(first + replaceFrom, 0, int(at.size()));
        last = std::clamp(first + replaceLength, first, int(at.size()));
    }
    const QString accepted = AcceptedInsert(commit, at, first, last);
    if (commit.isEmpty() || !accepted.isEmpty()) {
        const bool composes = !event->preeditString().isEmpty();
        QInputMethodEvent apply(QString(), composes ? QList<QInputMethodEvent::Attribute>() : event->attributes());
        apply.setCommitString(accepted, replaceFrom, replaceLength);
        QLineEdit::inputMethodEvent(&apply);
    }
    // A composition that begins with the commit.
    if (!event->preeditString().isEmpty()) {
        m_before = Current();
        m_bComposing = true;
        QInputMethodEvent next(event->preeditString(), event->attributes());
        QuietInputMethodEvent(&next);
    }
    event->accept();
}

void CCharFilterEdit::PasteFiltered(bool bSelection)
{
    if (isReadOnly())
        return;
    const QString clip = QGuiApplication::clipboard()->text(bSelection ? QClipboard::Selection : QClipboard::Clipboard);
    const QString accepted = AcceptedInsert(clip);
    if (!accepted.isEmpty())
        insert(accepted);
}

void CCharFilterEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    // The menu's paste goes through the rule as Ctrl+V does.
    if (QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        paste->disconnect();
        connect(paste, &QAction::triggered, this, [this] { PasteFiltered(false); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CCharFilterEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the selection where it is pressed, through
    // the rule there; a refused text moves neither caret nor selection.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        event->accept();
        if (isReadOnly())
            return;
        const int at = cursorPositionAt(event->position().toPoint());
        const QString accepted =
            AcceptedInsert(QGuiApplication::clipboard()->text(QClipboard::Selection), text(), at, at);
        if (accepted.isEmpty())
            return;
        deselect();
        setCursorPosition(at);
        insert(accepted);
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

namespace {
bool dropTaken(CCharFilterEdit* edit, const QMimeData* data, const QPoint& at)
{
    const int pos = edit->cursorPositionAt(at);
    return data && data->hasText() && !edit->AcceptedInsert(data->text(), edit->text(), pos, pos).isEmpty();
}
}  // namespace

void CCharFilterEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (dropTaken(this, event->mimeData(), event->position().toPoint()))
        QLineEdit::dragEnterEvent(event);
    else
        event->ignore();
}

void CCharFilterEdit::dragMoveEvent(QDragMoveEvent* event)
{
    if (dropTaken(this, event->mimeData(), event->position().toPoint()))
        QLineEdit::dragMoveEvent(event);
    else
        event->ignore();
}

void CCharFilterEdit::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasText() || isReadOnly()) {
        event->ignore();
        return;
    }
    const bool move = event->source() == this && event->dropAction() == Qt::MoveAction;
    if (move) {
        QLineEdit::dropEvent(event);
        return;
    }
    // The text goes where it is dropped, through the rule there; a refused
    // one leaves the text and the selection as they were.
    const int at = cursorPositionAt(event->position().toPoint());
    const QString accepted = AcceptedInsert(data->text(), text(), at, at);
    if (accepted.isEmpty()) {
        event->ignore();
        return;
    }
    deselect();
    setCursorPosition(at);
    insert(accepted);
    event->acceptProposedAction();
}

bool CCharFilterEdit::HasPointOutside(const QString& text, int first, int last)
{
    return text.contains(u'.') && !text.mid(first, last - first).contains(u'.');
}

bool CCharFilterEdit::AcceptsDecimal(QChar ch, const QString& text, int first, int last)
{
    return isDigit(ch) || (ch == u'.' && !HasPointOutside(text, first, last));
}

bool CDigitEdit::Accepts(QChar ch, const QString&, int, int) const
{
    return isDigit(ch);
}

bool CDecimalEdit::Accepts(QChar ch, const QString& text, int first, int last) const
{
    return AcceptsDecimal(ch, text, first, last);
}

bool CSignedNumEdit::Accepts(QChar ch, const QString& text, int first, int last) const
{
    if (ch == u'-')
        return first == 0;
    return AcceptsDecimal(ch, text, first, last);
}

bool CPlainNumEdit::Accepts(QChar, const QString&, int, int) const
{
    return true;
}
