#pragma once
// The attribute pages' number boxes (the platform's number edits, and the
// calculation expression's characters) and the spin buttons beside them.
#include <QLineEdit>
#include "platform/numberedit.h"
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

// Digits and the characters of a calculation expression.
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
