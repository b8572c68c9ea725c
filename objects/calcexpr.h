#pragma once
// Calculation expressions of text objects and the display of number texts.
// An expression is digits and ".", field references "n" followed by a field
// number, the operators * / + - and parentheses; it ends at its first NUL
// (older documents pad it with NULs). The document evaluates it (the
// calculation sheet's own evaluator, with "n" read as "a"); here the
// references are collected and renumbered.
#include <QString>
#include <vector>
#include "objects/wstring.h"
#include "platform/wintypes.h"

// The expression as every reader sees it: cut at its first NUL.
QString ExpressionText(const QString& expr);

// The field numbers referred to, in order of appearance, repeats kept; an "n"
// without digits gives 0. A digit run beyond the int range gives the largest
// int (no field has such a number, so the reference finds nothing).
std::vector<UINT> ParseFieldRefs(const QString& expr);

// Rewrites every reference to field nOld as a reference to nNew; a reference
// to a longer number that begins with the same digits is left alone.
QString RenumberFieldRefs(const QString& expr, int nOld, int nNew);

// The number format of a text object.
struct NumberFormatSpec {
    int nDecimals = 4;
    int nRoundMode = 0;
    BOOL bThousands = FALSE;
    BOOL bCurrency = FALSE;
    int nCurrency = 0;
};

// The display of a number text: formatted as the number format says, the leading zeros
// (and sign) kept when neither separators nor a currency sign are asked for.
// Text that is not a number, and a number with 15 or more characters before
// its point, comes back unchanged and *pFormatted (when given) is FALSE.
// *pValue receives the text's value.
WString FormatNumberDisplay(const WString& text, const NumberFormatSpec& format, double* pValue = nullptr,
                            BOOL* pFormatted = nullptr);
