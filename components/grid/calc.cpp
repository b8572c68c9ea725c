/*
 * Turns formula text into postfix steps and computes them with a value stack. A recursive-descent
 * parser appends each operand before its operator, so precedence and parentheses are settled at
 * compile time and evaluation is a single pass over the steps. Referenced rows are recorded while
 * parsing, but their values are fetched through the caller's function only during evaluation. Two
 * separate helpers convert between plain number texts and doubles; the one that reads shares its
 * digit scan with the parser.
 */
#include "components/grid/calc.h"
#include <QString>
#include <charconv>
#include <cmath>
#include <string>

namespace {
// Parentheses nest at most this deep; deeper text is refused rather than
// risking the stack.
constexpr int kMaxDepth = 200;

// Where the digits (with at most one point) that start at i end; i itself
// when they hold no digit.
qsizetype decimalEnd(QStringView text, qsizetype i)
{
    const qsizetype start = i;
    bool point = false, digit = false;
    for (; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (ch >= u'0' && ch <= u'9')
            digit = true;
        else if (ch == u'.' && !point)
            point = true;
        else
            break;
    }
    return digit ? i : start;
}
}  // namespace

// Each level of the grammar calls the next tighter one: expr, term, unary, primary, and back to
// expr inside parentheses. Steps go straight into the formula passed in, so a failed run leaves
// partial output that compile has to clear.
class CalcParser {
public:
    CalcParser(QStringView text, CalcFormula& out) : m_text(text), m_out(out) {}

    bool run()
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == u'=')
            ++m_pos;
        if (!expr(0))
            return false;
        skipBlanks();
        // Text left over after a complete expression is an error: "1 2" stops at the 2 and fails.
        return m_pos == m_text.size();
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == u' ' || m_text[m_pos] == u'\t'))
            ++m_pos;
    }
    // At the end of the text this gives a null QChar, which matches no operator, so callers need
    // no bounds check of their own.
    QChar peek()
    {
        skipBlanks();
        return m_pos < m_text.size() ? m_text[m_pos] : QChar();
    }
    void put(CalcFormula::Op op, double v = 0) { m_out.m_code.push_back({op, v}); }

    // Operands of the next level joined by a pair of left-associative operators.
    bool binary(int depth, QChar first, CalcFormula::Op firstOp, QChar second, CalcFormula::Op secondOp,
                bool (CalcParser::*operand)(int))
    {
        if (!(this->*operand)(depth))
            return false;
        // Putting the operator out right after its right operand makes the chain left-associative:
        // "8-3-2" becomes 8 3 Sub 2 Sub, which is 3, not 7.
        for (;;) {
            QChar c = peek();
            if (c != first && c != second)
                return true;
            ++m_pos;
            if (!(this->*operand)(depth))
                return false;
            put(c == first ? firstOp : secondOp);
        }
    }

    bool expr(int depth) { return binary(depth, u'+', CalcFormula::Add, u'-', CalcFormula::Sub, &CalcParser::term); }

    bool term(int depth) { return binary(depth, u'*', CalcFormula::Mul, u'/', CalcFormula::Div, &CalcParser::unary); }

    bool unary(int depth)
    {
        // Signs are counted in a loop rather than by recursion, so a long run of them uses no
        // stack. Only the parity matters: "--5" emits no Neg, "---5" emits one.
        int negations = 0;
        for (;;) {
            QChar c = peek();
            if (c == u'-')
                ++negations;
            else if (c != u'+')
                break;
            ++m_pos;
            if (negations > kMaxDepth)
                return false;
        }
        if (!primary(depth))
            return false;
        if (negations % 2)
            put(CalcFormula::Neg);
        return true;
    }

    // Depth grows only here, at an opening parenthesis, because that is the one place where the
    // grammar recurses into itself.
    bool primary(int depth)
    {
        QChar c = peek();
        if (c == u'(') {
            if (depth >= kMaxDepth)
                return false;
            ++m_pos;
            if (!expr(depth + 1))
                return false;
            if (peek() != u')')
                return false;
            ++m_pos;
            return true;
        }
        if (c == u'a' || c == u'A') {
            ++m_pos;
            qsizetype start = m_pos;
            long long row = 0;
            // Digits must follow the letter directly, so "A 5" is refused. The code point test
            // keeps out the non-ASCII digits that isDigit accepts.
            while (m_pos < m_text.size() && m_text[m_pos].isDigit() && m_text[m_pos].unicode() < 128) {
                // The cap keeps a long run of digits from overflowing while staying above the int
                // range, so the test below still sees the row as too large.
                row = std::min<long long>(row * 10 + (m_text[m_pos].unicode() - u'0'), 1LL << 40);
                ++m_pos;
            }
            if (m_pos == start)
                return false;
            int r = row > 0x7FFFFFFF ? -1 : int(row);  // beyond any sheet: a failed reference
            // Rows below 1 still compile: "A0" is a valid formula, but evaluate yields nullopt for
            // it without calling ref.
            put(CalcFormula::Ref, r);
            m_out.m_refs.push_back(r);
            return true;
        }
        // A number: digits with at most one point and at least one digit.
        const qsizetype start = m_pos;
        m_pos = decimalEnd(m_text, m_pos);
        if (m_pos == start)
            return false;
        std::string s = m_text.mid(start, m_pos - start).toString().toStdString();
        double v = 0;
        auto res = std::from_chars(s.data(), s.data() + s.size(), v);
        if (res.ec != std::errc() && res.ec != std::errc::result_out_of_range)
            return false;
        put(CalcFormula::Num, v);
        return true;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
    CalcFormula& m_out;
};

// An invalid formula holds no steps and no references, whatever was parsed before the error.
CalcFormula CalcFormula::compile(QStringView text)
{
    CalcFormula f;
    CalcParser p(text, f);
    f.m_valid = p.run();
    if (!f.m_valid) {
        f.m_code.clear();
        f.m_refs.clear();
    }
    return f;
}

// The stack cannot run empty, because a valid formula has the operands of every operator ahead of
// it. ref is called once per Ref step, so "A1+A1" asks for row 1 twice.
std::optional<double> CalcFormula::evaluate(const RefFn& ref) const
{
    if (!m_valid)
        return std::nullopt;
    std::vector<double> stack;
    stack.reserve(m_code.size());
    for (const Step& s : m_code) {
        switch (s.op) {
        case Num:
            stack.push_back(s.value);
            break;
        case Ref: {
            std::optional<double> v = s.value >= 1 ? ref(int(s.value)) : std::nullopt;
            if (!v)
                return std::nullopt;
            stack.push_back(*v);
            break;
        }
        case Neg:
            stack.back() = -stack.back();
            break;
        default: {
            // The right operand is on top. It is copied before the pop, while the left one is
            // changed in place and becomes the result: 8 2 Div leaves 4.
            double b = stack.back();
            stack.pop_back();
            double& a = stack.back();
            if (s.op == Add)
                a += b;
            else if (s.op == Sub)
                a -= b;
            else if (s.op == Mul)
                a *= b;
            else {
                if (b == 0)
                    return std::nullopt;
                a /= b;
            }
        }
        }
    }
    if (stack.size() != 1 || !std::isfinite(stack.back()))
        return std::nullopt;
    return stack.back();
}

std::optional<double> ParseCalcNumber(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0, n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype digits = i;
    i = decimalEnd(text, i);
    if (i == digits)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        qsizetype k = j;
        while (k < n && text[k].unicode() >= u'0' && text[k].unicode() <= u'9')
            ++k;
        // An exponent mark needs digits after it: "1e+5" passes, "1e" and "1e+" do not.
        if (k == j)
            return std::nullopt;
        i = k;
    }
    if (i != n)
        return std::nullopt;
    std::string s = text.toString().toStdString();
    const char* b = s.data();
    // from_chars accepts a leading minus but no plus, so the plus is stepped over.
    if (*b == '+')
        ++b;
    double v = 0;
    auto res = std::from_chars(b, s.data() + s.size(), v);
    // Values outside the range of a double, such as "1e999", are refused.
    if (res.ec != std::errc() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString FormatCalcNumber(double v)
{
    if (v == 0)
        return QStringLiteral("0");  // no "-0"
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so the length comes from the returned pointer.
    return QString::fromLatin1(buf, int(res.ptr - buf));
}
