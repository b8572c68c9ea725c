#pragma once
// The formula evaluator of the calculation sheet: numbers, + - * /,
// parentheses, unary minus and references A k to the cell of column 1,
// row k. Nothing else is evaluated: no functions, no names, no other text.
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

class CalcFormula {
public:
    // Compiles the text; an empty formula or a syntax error gives an invalid
    // formula. A leading "=" is allowed; blanks are ignored.
    static CalcFormula compile(QStringView text);

    bool isValid() const { return m_valid; }
    // The rows that the formula refers to, in order, repeats kept.
    const std::vector<int>& references() const { return m_refs; }

    // The value, asking ref for the value of each referenced row; nullopt on a
    // failed reference, a division by zero or a result that is not finite.
    using RefFn = std::function<std::optional<double>(int row)>;
    std::optional<double> evaluate(const RefFn& ref) const;

private:
    enum Op : unsigned char { Num, Ref, Neg, Add, Sub, Mul, Div };
    struct Step {
        Op op;
        double value;  // Num: the number; Ref: the row
    };
    friend class CalcParser;

    std::vector<Step> m_code;  // postfix
    std::vector<int> m_refs;
    bool m_valid = false;
};

// A text read as a number: optional blanks and sign, digits with at most one
// point and at least one digit, an optional exponent. Other text gives nullopt.
std::optional<double> ParseCalcNumber(QStringView text);

// The shortest text that reads back as exactly the same double.
QString FormatCalcNumber(double v);
