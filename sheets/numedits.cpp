#include "sheets/numedits.h"
#include <QKeyEvent>

namespace {
constexpr QChar kBackspace(u'\b');

bool isDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}
}  // namespace

void CCharFilterEdit::keyPressEvent(QKeyEvent* event)
{
    // The clipboard and undo keys arrive as control characters, which no box
    // takes.
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Undo) ||
        event->matches(QKeySequence::Redo)) {
        event->accept();
        return;
    }
    const QString text = event->text();
    // Keys without a character (arrows, Delete, Home) move and delete as usual.
    if (text.isEmpty() || event->key() == Qt::Key_Backspace) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    for (QChar ch : text)
        if (ch != kBackspace && (ch.unicode() < 0x20 || ch.unicode() == 0x7f || !Accepts(ch))) {
            event->accept();
            return;
        }
    QLineEdit::keyPressEvent(event);
}

void CCharFilterEdit::GetSel(int* pFirst, int* pLast) const
{
    if (hasSelectedText()) {
        *pFirst = selectionStart();
        *pLast = selectionEnd();
    } else {
        *pFirst = *pLast = cursorPosition();
    }
}

bool CCharFilterEdit::HasPointOutsideSelection() const
{
    int first, last;
    GetSel(&first, &last);
    const QString t = text();
    return t.contains(u'.') && !t.mid(first, last - first).contains(u'.');
}

bool CDigitEdit::Accepts(QChar ch) const
{
    return isDigit(ch);
}

bool CCharFilterEdit::AcceptsDecimal(QChar ch) const
{
    return isDigit(ch) || (ch == u'.' && !HasPointOutsideSelection());
}

bool CDecimalEdit::Accepts(QChar ch) const
{
    return AcceptsDecimal(ch);
}

bool CSignedNumEdit::Accepts(QChar ch) const
{
    if (ch == u'-') {
        int first, last;
        GetSel(&first, &last);
        return first == 0;
    }
    return AcceptsDecimal(ch);
}

bool CNumExprEdit::Accepts(QChar ch) const
{
    return isDigit(ch) || QStringLiteral("n().*+-/").contains(ch);
}

int LeadingInt(const QString& text)
{
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long v = 0;
    for (; i < text.size() && text[i].isDigit() && v < 1000000; ++i)
        v = v * 10 + text[i].digitValue();
    return int(negative ? -v : v);
}
