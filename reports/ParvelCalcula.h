#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Evaluates the arithmetic of formula cells and running sums: a table-driven shift-reduce
// parser over + - * / ^ MOD, parentheses, unary minus, the functions ABS ATAN COS EXP LN
// ROUND SIN SQRT SQR TRUNC and names answered by OnGetVar.
//
// Precision: every value is a long double, which on the x86-64 targets we build for is the
// 80-bit extended format templates were designed around (64-bit mantissa, exponent range
// about 1e±4932). A decimal type would change the results of division and of the
// transcendental functions, and the range limits below (EXP up to 11356, SQR up to 1e2466)
// are the limits of exactly this format. Halves round to the even neighbour (ROUND and the
// operands of MOD), as the formulas always have.
class TParvelCalcula : public QObject
{
    Q_OBJECT

public:
    // Supplies the value of a name that is not a function; Found stays false for unknown names.
    using TGetVarEvent
        = std::function<void(TParvelCalcula *sender, const QString &varName, long double &value, bool &found)>;
    // Told the code of a syntax error (1 and 3-7) after a failed parse.
    using TParseErrorEvent = std::function<void(TParvelCalcula *sender, int parseError)>;

    enum TokenTypes { Plus, Minus, Times, Divide, Expo, OParen, CParen, Num, Func, EOL, Bad, ERR, Modu };

    // Syntax error codes (TokenError). Code 2 is never produced.
    enum : int {
        NoError = 0,
        StackFull = 1,
        OperandExpected = 3,
        OperatorExpected = 4,
        OParenExpected = 5,
        CParenExpected = 6,
        BadNumber = 7
    };

    static constexpr int StackSize = 15;

    explicit TParvelCalcula(QObject *owner = nullptr);

    QString ParseString;
    TGetVarEvent OnGetVar;
    TParseErrorEvent OnParseError;

    // 1-based position in ParseString; after an error it points at the offending token.
    int Position = 1;
    bool ParseError = false;
    // The result; 0 after any error.
    long double ParseValue = 0;

    void Parse();

    int tokenError() const { return TokenError; }
    bool mathError() const { return MathError; }

protected:
    struct TokenRec
    {
        quint8 State = 0;
        long double Value = 0;
        char FuncName[6] = {};
    };

    TokenRec CurrToken;
    bool MathError = false;
    TokenRec Stack[StackSize];
    int StackTop = 0;
    int TokenError = NoError;
    int TokenLen = 0;
    TokenTypes TokenType = EOL;

    TokenTypes NextCalcToken();
    void PushToken(const TokenRec &token);
    TokenRec PopToken();
    void ShiftState(quint8 state);
    void ReduceProduction(int production);
    int StateAfterReduction(int production) const;
    bool MatchFunctionName(const QString &name);
    TokenTypes ReadVariableValue(const QString &name);

private:
    TokenTypes scanNumber();
    long double applyFunction(const TokenRec &func, long double x);
    long double checked(long double value);
    // Runs the action of the top state; false when parsing has ended.
    bool step();
    void syntaxError(int code);
    void internalFault(const char *text);
    bool m_accepted = false;
};
