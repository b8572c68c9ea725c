#pragma once
// The one edit box for every number the user types. A rule says which
// characters a box takes where they go; every text that comes in from the
// user (typed, committed by the input method, pasted, dropped) is tested
// character by character at the place it replaces. Full-width forms count as
// the characters they stand for, and a text with any character the box does
// not take is dropped whole, leaving the text and the selection as they
// were. A composition is no part of the box's text until it is committed:
// the box tells no change while it composes, and judges the commit against
// the text and selection from before the composition. The editing keys
// (select all, copy, cut, paste, undo) work as in any box; text the program
// sets is not tested.
#include <QLineEdit>

class CCharFilterEdit : public QLineEdit {
public:
    explicit CCharFilterEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
    // Whether the character may replace the part first..last of the text.
    virtual bool Accepts(QChar ch, const QString& text, int first, int last) const = 0;
    // The text as the box takes it where the selection is: its full-width
    // forms made half-width; empty when a character of it is not taken.
    QString AcceptedInsert(const QString& insert) const;
    // The same for the part first..last of the text.
    QString AcceptedInsert(const QString& insert, QString text, int first, int last) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // A '.' stands in the text outside the part first..last that a new one replaces.
    static bool HasPointOutside(const QString& text, int first, int last);
    // A digit, or a '.' while the text keeps no other.
    static bool AcceptsDecimal(QChar ch, const QString& text, int first, int last);

private:
    // The text, the selection and the caret as they were before a composition.
    struct State {
        QString text;
        int selStart = -1, selLength = 0, cursor = 0;
    };
    State Current() const;
    // Puts the state back without telling anyone: nothing changed for them.
    void Restore(const State& state);
    // Hands the event to the box without telling its changes.
    void QuietInputMethodEvent(QInputMethodEvent* event);
    // Pastes the clipboard's text (or the selection's, with the middle
    // button) when the box takes it.
    void PasteFiltered(bool bSelection);

    bool m_bComposing = false;
    State m_before;
};

// '0'..'9' only.
class CDigitEdit : public CCharFilterEdit {
public:
    using CCharFilterEdit::CCharFilterEdit;
    bool Accepts(QChar ch, const QString& text, int first, int last) const override;
};

// Digits and one '.'.
class CDecimalEdit : public CCharFilterEdit {
public:
    using CCharFilterEdit::CCharFilterEdit;
    bool Accepts(QChar ch, const QString& text, int first, int last) const override;
};

// Digits, one '.', and '-' at the start.
class CSignedNumEdit : public CCharFilterEdit {
public:
    using CCharFilterEdit::CCharFilterEdit;
    bool Accepts(QChar ch, const QString& text, int first, int last) const override;
};

// A plain edit that takes a number: every character goes in (its data
// exchange judges the number), full-width ones as the ASCII they stand for.
class CPlainNumEdit : public CCharFilterEdit {
public:
    using CCharFilterEdit::CCharFilterEdit;
    bool Accepts(QChar ch, const QString& text, int first, int last) const override;
};
