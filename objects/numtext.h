#pragma once
// Number texts: display text of a double with decimals, rounding, thousands
// separators and a currency sign; tests and clean-up of typed number texts;
// rounding of doubles to integers. Rounding decides on the decimal text of
// the value (written with five decimals), never on the double's own digits.
#include <QString>
#include "objects/wstring.h"
#include "platform/wintypes.h"

// 0 to 3 decimals; 4 is automatic (three, then trailing zeros and a dangling
// point removed).
enum NumberDecimals { ndZero = 0, ndOne = 1, ndTwo = 2, ndThree = 3, ndAuto = 4 };
enum RoundingMode { rmRoundHalfUp = 0, rmTruncate = 1, rmRoundUp = 2 };
// -1 stands for no sign.
enum CurrencyKind { ckNone = -1, ckYen = 0, ckDollar = 1, ckPound = 2 };

// Empty for a rounding mode other than 0, 1 or 2. A value that is not finite
// is written as 0.
WString RoundNumberText(double value, int nDecimals, int nRoundMode);
WString FormatNumber(double value, int nDecimals, int nRoundMode, BOOL bThousands, BOOL bCurrency, int nCurrency);
WString InsertThousandsSeparators(WString text);
// Empty for an unknown kind.
WString PrefixCurrencySign(WString text, int nCurrency);

// Digits with at most one point and at least one digit, and a minus sign only
// in front: "1.2.3", "." and "-" are not numbers.
BOOL IsNumericTextW(const WString& text);
BOOL IsNumericText(const QString& text);

// A typed number made ready for evaluation: line breaks, "$", ",", the pound,
// yen and full-width comma signs dropped; full-width digits and full stop made
// ASCII.
WString NormalizeNumberText(const WString& text);

QString TrimZeros(QString text);
QString TrimZerosKeepDecimal(QString text);

// Half away from zero (2.5 -> 3, -2.5 -> -3); values beyond the int range
// are held at its ends.
int RoundToInt(double x);
long RoundHalfAway(double x);
double Sign(double x);
