#pragma once
// Edit boxes that take only the characters of a number: whole numbers,
// decimals, signed decimals, and the calculation expression's characters.
// Every text that comes in from the user (typed, committed by the input
// method, pasted, dropped) is tested character by character where it goes;
// full-width forms count as the characters they stand for, and a text with
// any character the box does not take is dropped whole. The editing keys
// (select all, copy, cut, paste, undo) work as in any box; text the program
// sets is not tested.
#include <QLineEdit>
#include <functional>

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

class QSpinBox;
class CCharFilterEdit;

// A spin button for an edit beside it: only its arrows show, and it is as
// wide as the style needs to draw both of them whole.
QSpinBox* NewSpinButton(unsigned nSpinId, int nMin, int nMax, QWidget* parent);

// The edit with its spin button beside it, in a box of their own (enable the
// box to enable both). The spin writes its position into the edit as its
// text; SetSpinPosition puts it where the edit's value is without echo.
QWidget* WithSpin(QLineEdit* pEdit, unsigned nSpinId, int nMin, int nMax, QWidget* parent);
void SetSpinPosition(QLineEdit* pEdit, int nValue);
// The spin that WithSpin put beside the edit (NULL without one).
QSpinBox* SpinOf(QLineEdit* pEdit);

class CCharFilterEdit : public QLineEdit {
public:
    explicit CCharFilterEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
    // Whether the character may replace the part first..last of the text.
    virtual bool Accepts(QChar ch, const QString& text, int first, int last) const = 0;
    // The text as the box takes it where the selection is: its full-width
    // forms made half-width; empty when a character of it is not taken.
    QString AcceptedInsert(const QString& insert) const;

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
    // Pastes the clipboard's text (or the selection's, with the middle
    // button) when the box takes it.
    void PasteFiltered(bool bSelection);
};

class CDigitEdit : public CCharFilterEdit {
public:
    using CCharFilterEdit::CCharFilterEdit;
    bool Accepts(QChar ch, const QString& text, int first, int last) const override;
};

class CDecimalEdit : public CCharFilterEdit {
public:
    using CCharFilterEdit::CCharFilterEdit;
    bool Accepts(QChar ch, const QString& text, int first, int last) const override;
};

class CSignedNumEdit : public CCharFilterEdit {
public:
    using CCharFilterEdit::CCharFilterEdit;
    bool Accepts(QChar ch, const QString& text, int first, int last) const override;
};

class CNumExprEdit : public CCharFilterEdit {
public:
    using CCharFilterEdit::CCharFilterEdit;
    bool Accepts(QChar ch, const QString& text, int first, int last) const override;
};

// A decimal box of 0.00 to 999.00 whose spin counts hundredths and does not
// write the box itself: a step shows the new number with two decimals and
// goes through the box's rule. Typed text whose number lies outside the
// range puts the previous number back.
class CHundredthsField : public QWidget {
public:
    CHundredthsField(unsigned nEditId, unsigned nSpinId, QWidget* parent = nullptr);
    // Shows the program's text (no notification); the spin follows.
    void SetText(const QString& text);
    QString Text() const { return m_pEdit->text(); }
    // The number at the start of a text, as the boxes read it (0 without one).
    static double Number(const QString& text);

    CDecimalEdit* m_pEdit;
    QSpinBox* m_pSpin;
    // The user changed the number, by typing or stepping.
    std::function<void()> m_onChanged;

private:
    void OnEdited();
    double m_dLast = 0.0;
    bool m_bSetting = false;
};
