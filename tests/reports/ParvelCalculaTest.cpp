/*
 * Checks the expression calculator through its public members: first a table of expressions with
 * the value, error flag, error code and position expected for each, then names whose values come
 * from a callback. The table rows run one after another through a single calculator, so state left
 * from one row would show in the next. Errors come in two sorts: a syntax error has a nonzero code
 * and reaches OnParseError, while a domain error such as 1/0 sets the error flag with code 0 and
 * no callback.
 */
#include "reports/ParvelCalcula.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Error rows carry value 0, and it is compared too: a failed parse has to leave 0 in ParseValue.
struct CalcCase
{
    const char *why;
    QString text;
    long double value; // expected value when ok
    int code; // TokenError: 0 for a value or a domain error
    int position; // expected Position after a syntax error; 0 = not checked
    bool error; // ParseError
};

// nested(2) gives ((1)). The value is 1 at any depth, so depth alone decides whether a row fails.
QString nested(int depth)
{
    return QString(depth, u'(') + u'1' + QString(depth, u')');
}

// powerChain(3) gives 1^1^1. Since ^ groups from the right, no power can be worked out before the
// last operand is read, and the waiting operands fill the stack.
QString powerChain(int operands)
{
    QStringList ones(operands, QStringLiteral("1"));
    return ones.join(u'^');
}

// longSum(3) gives 1+1+1. Unlike a chain of ^, each sum can be reduced before the next term is
// read.
QString longSum(int terms)
{
    QStringList ones(terms, QStringLiteral("1"));
    return ones.join(u'+');
}

constexpr long double Pi = 3.141592653589793238462643383279502884L;

// Positions count from 1, and an error at the end of the text points one past it: "1+" fails at 3.
// In 10-4-3+8/4/2 the left grouping gives 3 + 1 = 4. In -2^2 the base is -2, a domain error like
// the zero base above it.
const CalcCase Cases[] = {
    // Precedence and associativity
    {"* before +", "1+2*3", 7, 0, 0, false},
    {"parentheses first", "(1+2)*3", 9, 0, 0, false},
    {"^ is right-associative", "2^3^2", 512, 0, 0, false},
    {"negative exponent", "2^-1", 0.5L, 0, 0, false},
    {"- and / left-associative", "10-4-3+8/4/2", 4, 0, 0, false},
    {"blanks between tokens ignored", "  1 +  2 * 3  ", 7, 0, 0, false},
    {"minus before parentheses", "-(1+2)*2", -6, 0, 0, false},
    {"minus before a function", "-ABS(-3)", -3, 0, 0, false},
    {"lower-case function name", "sqrt(16)+sqr(3)", 13, 0, 0, false},
    {"SQR is not SQRT", "SQR(4)", 16, 0, 0, false},
    {"trigonometry in radians", "ATAN(1)*4+COS(0)-SIN(0)", Pi + 1, 0, 0, false},
    {"EXP and LN", "LN(EXP(2))", 2, 0, 0, false},
    {"numbers: point first, exponent", ".5+1+2E3+2.5e-1", 2001.75L, 0, 0, false},
    {"exponent stops after four digits", "1E00012", 0, 4, 7, true},
    {"long left-assoc chain keeps the stack flat", longSum(200), 200, 0, 0, false},
    // MOD: operands rounded half to even, sign of the dividend, binds tighter than * /
    {"MOD", "7 MOD 3", 1, 0, 0, false},
    {"MOD keeps the dividend's sign", "-7 MOD 3", -1, 0, 0, false},
    {"7.5 rounds to 8", "7.5 MOD 2", 0, 0, 0, false},
    {"6.5 rounds to 6", "6.5 MOD 4", 2, 0, 0, false},
    {"MOD then *", "7 MOD 3 * 2", 2, 0, 0, false},
    {"MOD after * needs its own term", "2 * 7 MOD 3", 0, 4, 7, true},
    {"MOD left-associative", "17 MOD 7 MOD 2", 1, 0, 0, false},
    {"divisor rounding to 0", "5 MOD 0.4", 0, 0, 0, true},
    {"MOD without left operand", "MOD 3", 0, 3, 1, true},
    // ROUND and TRUNC
    {"ROUND half to even (down)", "ROUND(2.5)", 2, 0, 0, false},
    {"ROUND half to even (up)", "ROUND(3.5)", 4, 0, 0, false},
    {"ROUND negative half", "ROUND(-2.5)", -2, 0, 0, false},
    {"TRUNC toward zero", "TRUNC(-2.7)", -2, 0, 0, false},
    {"ROUND beyond 1e9", "ROUND(1E10)", 0, 0, 0, true},
    // Domain errors: the parse runs on, the result is an error and 0
    {"division by zero", "1/0", 0, 0, 0, true},
    {"LN(0)", "LN(0)", 0, 0, 0, true},
    {"SQRT of negative", "SQRT(-1)", 0, 0, 0, true},
    {"zero base of ^", "0^2", 0, 0, 0, true},
    {"unary minus binds tighter than ^", "-2^2", 0, 0, 0, true},
    {"^ beyond the exponent range", "10^5000", 0, 0, 0, true},
    {"EXP beyond 11356", "EXP(11357)", 0, 0, 0, true},
    {"SIN beyond 9e18", "SIN(1E19)", 0, 0, 0, true},
    {"overflowing product", "1E4000*1E4000", 0, 0, 0, true},
    {"domain error inside a sum", "1+1/0+2", 0, 0, 0, true},
    {"! ends the parse as an error", "!", 0, 0, 0, true},
    // Syntax errors with the position of the offending token
    {"empty text", "", 0, 3, 1, true},
    {"operator at the end", "1+", 0, 3, 3, true},
    {"no unary plus", "+1", 0, 3, 1, true},
    {"no double minus", "--1", 0, 3, 2, true},
    {"unknown name, no handler", "FOO", 0, 3, 1, true},
    {"unknown name after an operator", "1+FOO", 0, 3, 3, true},
    {"unknown name after an operand", "2 FOO", 0, 4, 3, true},
    {"tab is not a blank", "1\t+2", 0, 4, 2, true},
    {"! after an operand", "1!", 0, 4, 2, true},
    {"two numbers", "1 2", 0, 4, 3, true},
    {"function without (", "ABS 3", 0, 5, 5, true},
    {"unclosed parenthesis", "(1+2", 0, 6, 5, true},
    {"operand inside parentheses", "(1 2)", 0, 6, 4, true},
    {"operand inside a function call", "ABS(1 2)", 0, 6, 7, true},
    {"second decimal point", "1.2.3", 0, 7, 4, true},
    {"exponent without digits", "1E", 0, 7, 3, true},
    {"exponent sign without digits", "1E+", 0, 7, 4, true},
    {"number beyond the format", "1E5000", 0, 7, 1, true},
    {"point alone at the start", ". 5", 0, 3, 1, true},
    // A stack of 15 entries: 12 levels of parentheses fit, 13 need a 16th entry at the first ")"
    {"nesting of 12", nested(12), 1, 0, 0, false},
    {"nesting of 13 overflows at the first )", nested(13), 0, 1, 15, true},
    {"nesting of 14 overflows at the number", nested(14), 0, 1, 15, true},
    {"^ chain of 7 operands fits", powerChain(7), 1, 0, 0, false},
    {"^ chain of 8 operands overflows at the last", powerChain(8), 0, 1, 15, true},
};

TEST(ParvelCalcula, CasesTable)
{
    TParvelCalcula calc;
    // -1 stands for "no callback came" and differs from 0, the code of a parse without a syntax
    // error.
    int reportedCode = -1;
    calc.OnParseError = [&](TParvelCalcula *, int code) { reportedCode = code; };
    for (const CalcCase &c : Cases) {
        SCOPED_TRACE(std::string(c.why) + ": " + c.text.toStdString());
        // Without this reset a code reported for an earlier row would be taken for this row's.
        reportedCode = -1;
        calc.ParseString = c.text;
        calc.ParseValue = 99; // must be reset by every parse
        calc.Parse();
        EXPECT_EQ(calc.ParseError, c.error);
        EXPECT_EQ(calc.tokenError(), c.code);
        // Rows with code 0 expect the callback to stay silent, including domain errors, where
        // ParseError is true.
        EXPECT_EQ(reportedCode, c.code == 0 ? -1 : c.code);
        if (c.position) {
            EXPECT_EQ(calc.Position, c.position);
        }
        // The margin grows with the expected value, about 5.12e-13 for 512; the constant keeps it
        // above zero when 0 is expected.
        const long double tolerance = std::fabs(c.value) * 1e-15L + 1e-18L;
        EXPECT_LE(std::fabs(calc.ParseValue - c.value), tolerance) << double(calc.ParseValue);
    }
}

TEST(ParvelCalcula, VariablesComeFromTheHandler)
{
    TParvelCalcula calc;
    QStringList asked;
    calc.OnGetVar = [&](TParvelCalcula *, const QString &name, long double &value, bool &found) {
        asked << name;
        // The name arrives in upper case although the text says price_1. For other names found is
        // left alone, and the parse then fails at the name.
        if (name == u"PRICE_1") {
            value = 2.5L;
            found = true;
        }
    };
    calc.ParseString = QStringLiteral("price_1*4");
    calc.Parse();
    EXPECT_FALSE(calc.ParseError);
    EXPECT_EQ(double(calc.ParseValue), 10.0);
    EXPECT_EQ(asked, QStringList {QStringLiteral("PRICE_1")});

    calc.ParseString = QStringLiteral("1+QTY");
    calc.Parse();
    EXPECT_TRUE(calc.ParseError);
    EXPECT_EQ(calc.tokenError(), int(TParvelCalcula::OperandExpected));
    EXPECT_EQ(calc.Position, 3);
}

} // namespace
