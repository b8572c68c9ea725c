/*
 * Finds and renumbers the field references of a calculation expression, and formats number texts
 * for display. Both reference functions cut the expression at its first NUL before they search it,
 * so an n in the padding is not seen. The display path reads the value, sets aside the sign and
 * leading zeros, and puts them back before the formatted number when the format allows it.
 */
#include "objects/calcexpr.h"
#include <climits>
#include <cmath>
#include "objects/numtext.h"

QString ExpressionText(const QString& expr)
{
    const qsizetype nul = expr.indexOf(QChar(0));
    return nul < 0 ? expr : expr.left(nul);
}

std::vector<UINT> ParseFieldRefs(const QString& expr)
{
    const QString e = ExpressionText(expr);
    std::vector<UINT> refs;
    for (qsizetype p = e.indexOf(u'n'); p >= 0; p = e.indexOf(u'n', p + 1)) {
        // Capped after each digit, so v * 10 + 9 stays far inside long long however many digits
        // follow.
        long long v = 0;
        for (qsizetype i = p + 1; i < e.size() && e[i] >= u'0' && e[i] <= u'9'; ++i)
            v = std::min<long long>(v * 10 + (e[i].unicode() - u'0'), INT_MAX);
        refs.push_back(UINT(v));
    }
    return refs;
}

QString RenumberFieldRefs(const QString& expr, int nOld, int nNew)
{
    QString e = ExpressionText(expr);
    if (e.isEmpty())
        return expr;
    const QString s = QStringLiteral("n%1").arg(nOld);
    const QString t = QStringLiteral("n%1").arg(nNew);
    qsizetype start = 0;
    for (;;) {
        const qsizetype p = e.indexOf(s, start);
        if (p < 0)
            break;
        const qsizetype end = p + s.size();
        // With nOld 1, the n1 in n12 is followed by a digit and is passed over.
        if (end < e.size() && e[end] >= u'0' && e[end] <= u'9') {
            start = end;
            continue;
        }
        e.replace(p, s.size(), t);
        // The search goes on behind the new text, so a replacement is not matched again, even when
        // nOld equals nNew.
        start = p + t.size();
    }
    return e;
}

WString FormatNumberDisplay(const WString& text, const NumberFormatSpec& format, double* pValue, BOOL* pFormatted)
{
    if (pFormatted)
        *pFormatted = FALSE;
    if (pValue)
        *pValue = 0;
    if (!IsNumericTextW(text))
        return text;
    // A number text is ASCII digits, one point and a sign; read it in the C
    // locale whatever the user's locale is.
    const double v = QString::fromStdU16String(text).toDouble();
    if (pValue)
        *pValue = v;

    // The sign and the leading zeros.
    int i = v < 0 ? 1 : 0;
    while (i < text.GetLength() && (text[size_t(i)] == u'0' || text[size_t(i)] == u'\uFF10'))
        ++i;
    WString lead = text.Mid(0, i);
    if (std::fabs(v) < 1.0) {
        // One zero belongs to the number itself (0.5, -0.5).
        if (v < 0 ? lead.GetLength() > 1 : !lead.empty())
            lead.pop_back();
    }
    const size_t dot = text.find(u'.');
    // The count takes in the sign and the leading zeros.
    const int p = dot == WString::npos ? text.GetLength() : int(dot);
    if (p >= 15)
        return text;

    WString d = FormatNumber(v, format.nDecimals, format.nRoundMode, format.bThousands, format.bCurrency, format.nCurrency);
    if (!format.bThousands && !format.bCurrency && v != 0) {
        // lead already holds the sign: -007 gives lead -00, and a formatted -7 adds just its 7.
        if (v < 0)
            d = lead + d.Mid(1);
        else
            d = lead + d;
    }
    if (pFormatted)
        *pFormatted = TRUE;
    return d;
}
