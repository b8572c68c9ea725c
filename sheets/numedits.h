#pragma once
// Edit boxes that take only the characters of a number as they are typed:
// whole numbers, decimals, signed decimals, and the calculation expression's
// characters. Control characters other than backspace are dropped, so the
// copy, cut, paste and undo keys do nothing in them; text the program sets
// is not tested.
#include <QLineEdit>

// A control of a page, found by its id as its object name.
template <class W>
W* named(W* w, unsigned id)
{
    w->setObjectName(QString::number(id));
    return w;
}

// The leading whole number of a box's text (an optional sign, then digits;
// 0 without digits).
int LeadingInt(const QString& text);

class CCharFilterEdit : public QLineEdit {
public:
    explicit CCharFilterEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
    // Whether the typed character may go into the box as it stands now.
    virtual bool Accepts(QChar ch) const = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The first and last position of the selection (the caret twice without one).
    void GetSel(int* pFirst, int* pLast) const;
    // A '.' stands in the text outside the selection that a new one replaces.
    bool HasPointOutsideSelection() const;
    // A digit, or a '.' while the text keeps no other.
    bool AcceptsDecimal(QChar ch) const;
};

class CDigitEdit : public CCharFilterEdit {
public:
    using CCharFilterEdit::CCharFilterEdit;
    bool Accepts(QChar ch) const override;
};

class CDecimalEdit : public CCharFilterEdit {
public:
    using CCharFilterEdit::CCharFilterEdit;
    bool Accepts(QChar ch) const override;
};

class CSignedNumEdit : public CCharFilterEdit {
public:
    using CCharFilterEdit::CCharFilterEdit;
    bool Accepts(QChar ch) const override;
};

class CNumExprEdit : public CCharFilterEdit {
public:
    using CCharFilterEdit::CCharFilterEdit;
    bool Accepts(QChar ch) const override;
};
