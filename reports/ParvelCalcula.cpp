/*
 * Evaluates the text in ParseString in one pass, left to right, and leaves the result in
 * ParseValue. Parse() primes the stack and the first token, then repeats step(), which looks up
 * the state on top of the stack in StateActions and shifts the token, reduces or reports a syntax
 * error. Values are computed during the reductions, so no tree is built. Scanner, parser and
 * reductions share Position, CurrToken, TokenType and the stack, so an object can run only one
 * parse at a time. A syntax error stops the loop, while a failed calculation sets MathError and
 * parsing goes on with 0.
 */
#include "reports/ParvelCalcula.h"

#include <QtGlobal>

#include <array>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// Limits of the 80-bit format: beyond them exp() and x*x overflow.
constexpr long double ExpLimit = 11356.0L;
constexpr long double TrigLimit = 9e18L;
constexpr long double RoundLimit = 1e9L;
// The square of 1e2466 is 1e4932, which the format still holds.
constexpr long double SqrLimit = 1e2466L;
// Further digits are left for the next token: 1E12345 is read as 1E1234, and the 5 then stands
// where an operator is due.
constexpr int MaxExpDigits = 4;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isNameChar(QChar c)
{
    return isLetter(c) || isDigit(c) || c == u'_';
}

// Halves go to the even neighbour whatever rounding mode the FPU happens to be in.
long double roundHalfEven(long double x)
{
    // Since floor() goes down for negative values too, d lies between 0 and 1. For 2.5, f is 2 and
    // even, so the result is 2; for 3.5 it is 4; for -2.5, f is -3 and odd, so the result is -2.
    const long double f = std::floor(x);
    const long double d = x - f;
    if (d < 0.5L)
        return f;
    if (d > 0.5L)
        return f + 1;
    return std::fmod(f, 2.0L) == 0 ? f : f + 1;
}

// Numbers are read with "." as the decimal point whatever locale the process runs in.
long double parseCNumber(const QByteArray &text, bool *overflow)
{
    // Created on the first call and kept for the life of the process. Passing it to strtold_l
    // leaves the process-wide locale untouched.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // A number too large for the format comes back as infinity, which sets the overflow flag; one
    // too small comes back as zero or close to it and is accepted.
    const long double v = strtold_l(text.constData(), nullptr, cLocale);
    *overflow = std::isinf(v);
    return v;
}

// A name added here also needs a branch in applyFunction() and may have at most 5 characters,
// because FuncName keeps one of its 6 bytes for the terminator.
constexpr const char *FunctionNames[] = {"ABS", "ATAN", "COS", "EXP", "LN", "ROUND", "SIN", "SQRT", "SQR", "TRUNC"};

} // namespace

TParvelCalcula::TParvelCalcula(QObject *owner)
    : QObject(owner)
{ }

void TParvelCalcula::Parse()
{
    Position = 1;
    StackTop = 0;
    TokenError = NoError;
    MathError = false;
    ParseError = false;
    m_accepted = false;
    // The bottom entry carries state 0, the start state, so step() and StateAfterReduction() have
    // a state to read before anything is shifted.
    PushToken(TokenRec {});
    TokenType = NextCalcToken();
    // MathError is not tested here: after 1/0 the rest of the text is still checked, and a later
    // syntax error is still reported.
    while (!m_accepted && TokenError == NoError && step()) { }
    // The handler runs before ParseError and ParseValue are updated, so it should rely on the code
    // it is given and on Position.
    if (TokenError != NoError && OnParseError)
        OnParseError(this, TokenError);
    if (MathError || TokenError != NoError) {
        ParseError = true;
        ParseValue = 0;
    } else {
        // On acceptance the top entry is the whole expression in state 1.
        ParseValue = Stack[StackTop - 1].Value;
    }
}

TParvelCalcula::TokenTypes TParvelCalcula::NextCalcToken()
{
    const int len = ParseString.size();
    // Only the space character is skipped; a tab ends up as Bad.
    while (Position <= len && ParseString.at(Position - 1) == u' ')
        ++Position;
    TokenLen = 0;
    if (Position > len)
        return EOL;
    const QChar c = ParseString.at(Position - 1);
    // Position and TokenLen stay as they are, so a syntax error raised on this token points at the
    // "!" itself.
    if (c == u'!')
        return ERR;
    if (isDigit(c) || c == u'.')
        return scanNumber();
    if (isLetter(c)) {
        // Position is 1-based and at() is 0-based, so at(end) is the character after the one at
        // position end. For "A1+" at position 1, end stops at 2, the name is "A1" and Position
        // becomes 3.
        int end = Position;
        while (end < len && isNameChar(ParseString.at(end)))
            ++end;
        // Upper case makes function names and MOD independent of case; OnGetVar therefore receives
        // variable names in upper case.
        const QString name = ParseString.mid(Position - 1, end - Position + 1).toUpper();
        TokenLen = name.size();
        Position = end + 1;
        if (MatchFunctionName(name))
            return Func;
        if (name == u"MOD")
            return Modu;
        return ReadVariableValue(name);
    }
    // Unknown characters are consumed like operators, so that stepping back by TokenLen lands on
    // them.
    TokenLen = 1;
    ++Position;
    switch (c.unicode()) {
    case u'+':
        return Plus;
    case u'-':
        return Minus;
    case u'*':
        return Times;
    case u'/':
        return Divide;
    case u'^':
        return Expo;
    case u'(':
        return OParen;
    case u')':
        return CParen;
    default:
        return Bad;
    }
}

// A number that begins with a digit takes every following digit and point (a second point
// then makes it malformed); one that begins with a point stops at the next point.
TParvelCalcula::TokenTypes TParvelCalcula::scanNumber()
{
    const int len = ParseString.size();
    const int start = Position - 1;
    const bool leadingPoint = ParseString.at(start) == u'.';
    int i = start;
    int points = 0;
    int firstBadPoint = -1;
    // "1.2.3" is taken whole, with the second point at index 3 recorded as the bad one, so
    // Position becomes 4. In ".5.3" the scan stops after ".5" and ".3" is a token of its own.
    while (i < len && (isDigit(ParseString.at(i)) || (ParseString.at(i) == u'.' && !(leadingPoint && points > 0)))) {
        if (ParseString.at(i) == u'.' && ++points == 2)
            firstBadPoint = i;
        ++i;
    }
    if (leadingPoint && i == 1 && start == 0) {
        // A point alone at the very start of the text is no number.
        TokenLen = 1;
        Position = 2;
        return Bad;
    }
    int badAt = firstBadPoint;
    if (i < len && ParseString.at(i).toUpper() == u'E') {
        ++i;
        if (i < len && (ParseString.at(i) == u'+' || ParseString.at(i) == u'-'))
            ++i;
        int digits = 0;
        while (i < len && isDigit(ParseString.at(i)) && digits < MaxExpDigits) {
            ++i;
            ++digits;
        }
        // An exponent without digits is malformed: for "1E+" the error position is 4, just behind
        // the sign. An earlier second point takes precedence.
        if (digits == 0 && badAt < 0)
            badAt = i;
    }
    QByteArray text = ParseString.mid(start, i - start).toLatin1();
    if (leadingPoint)
        text.prepend('0');
    bool overflow = false;
    if (badAt < 0)
        CurrToken.Value = parseCNumber(text, &overflow);
    // TokenError is set right here, so Parse() leaves its loop before step() sees the Bad token
    // and the position is not moved back again.
    if (badAt >= 0 || overflow) {
        MathError = true;
        TokenError = BadNumber;
        Position = (badAt >= 0 ? badAt : start) + 1;
        return Bad;
    }
    TokenLen = i - start;
    Position = i + 1;
    return Num;
}

bool TParvelCalcula::MatchFunctionName(const QString &name)
{
    for (const char *f : FunctionNames) {
        if (name == QLatin1StringView(f)) {
            // At most 5 characters are copied, so the last byte stays zero. strncpy also pads with
            // zeros, which removes the rest of a longer name left by an earlier token.
            std::strncpy(CurrToken.FuncName, f, sizeof CurrToken.FuncName - 1);
            return true;
        }
    }
    return false;
}

// A found variable is returned as Num, so the grammar treats it like a literal. Without a handler,
// or for an unknown name, Bad makes the parser report a syntax error at the start of the name. The
// handler must not call Parse() on this object, since that would reset the stack in use.
TParvelCalcula::TokenTypes TParvelCalcula::ReadVariableValue(const QString &name)
{
    if (!OnGetVar)
        return Bad;
    long double value = 0;
    bool found = false;
    OnGetVar(this, name, value, found);
    if (!found)
        return Bad;
    CurrToken.Value = value;
    return Num;
}

void TParvelCalcula::PushToken(const TokenRec &token)
{
    // The start entry and open parentheses take up room as well. A number in 12 nested pairs just
    // fits: 1 + 12 + the value + the closing parenthesis is 15. With 13 pairs the first closing
    // parenthesis finds the stack full.
    if (StackTop == StackSize) {
        TokenError = StackFull;
        return;
    }
    Stack[StackTop++] = token;
}

TParvelCalcula::TokenRec TParvelCalcula::PopToken()
{
    Q_ASSERT(StackTop > 0);
    return StackTop > 0 ? Stack[--StackTop] : TokenRec {};
}

void TParvelCalcula::ShiftState(quint8 state)
{
    // The state is stored with the token, so popping entries uncovers the state that was current
    // before them.
    CurrToken.State = state;
    PushToken(CurrToken);
    if (TokenError != NoError) {
        // The token that found no room is the one to point at.
        Position -= TokenLen;
        return;
    }
    TokenType = NextCalcToken();
}

void TParvelCalcula::syntaxError(int code)
{
    TokenError = code;
    // The scanner already stands behind the token. At the end of the text TokenLen is 0, so
    // Position stays one past the last character.
    Position -= TokenLen;
}

void TParvelCalcula::internalFault(const char *text)
{
    // The tables never lead here; end the parse as an error rather than trust the stack.
    qWarning("TParvelCalcula: %s", text);
    // TokenError is left alone, so Parse() ends with ParseError set and the value 0 but does not
    // call OnParseError.
    MathError = true;
    m_accepted = true;
}

namespace {

// One parser state: the state to shift to for each token (0 = none), else the production it
// reduces, else the syntax error it reports.
struct StateAction
{
    quint8 state;
    std::array<std::pair<TParvelCalcula::TokenTypes, quint8>, 4> shifts; // target 0 ends the list
    int reduce;
    int error;
};

using T = TParvelCalcula;
// A minus leads to state 5, whose own row has no minus: "2^-1" parses, "--2" reports
// OperandExpected.
constexpr std::array<std::pair<T::TokenTypes, quint8>, 4> OperandShifts
    = {{{T::Num, 10}, {T::Func, 11}, {T::Minus, 5}, {T::OParen, 9}}};

// Precedence lies in which rows shift before they reduce. States 2, 21 and 22 hold a term and take
// * or / first, so an addition waits until the term is complete. State 4 likewise takes ^ before
// its value moves on.
constexpr StateAction StateActions[] = {
    {0, OperandShifts, 0, T::OperandExpected},
    {9, OperandShifts, 0, T::OperandExpected},
    {12, OperandShifts, 0, T::OperandExpected},
    {13, OperandShifts, 0, T::OperandExpected},
    {14, OperandShifts, 0, T::OperandExpected},
    {15, OperandShifts, 0, T::OperandExpected},
    {16, OperandShifts, 0, T::OperandExpected},
    {20, OperandShifts, 0, T::OperandExpected},
    {40, OperandShifts, 0, T::OperandExpected},
    {1, {{{T::Plus, 12}, {T::Minus, 13}}}, 0, T::OperatorExpected},
    {2, {{{T::Times, 14}, {T::Divide, 15}}}, 3, 0},
    {21, {{{T::Times, 14}, {T::Divide, 15}}}, 1, 0},
    {22, {{{T::Times, 14}, {T::Divide, 15}}}, 2, 0},
    {3, {{{T::Modu, 40}}}, 6, 0},
    {4, {{{T::Expo, 16}}}, 8, 0},
    {5, {{{T::Num, 10}, {T::Func, 11}, {T::OParen, 9}}}, 0, T::OperandExpected},
    {6, {}, 10, 0},
    {7, {}, 13, 0},
    {8, {}, 12, 0},
    {10, {}, 15, 0},
    {11, {{{T::OParen, 20}}}, 0, T::OParenExpected},
    {17, {}, 9, 0},
    {19, {{{T::Plus, 12}, {T::Minus, 13}, {T::CParen, 27}}}, 0, T::CParenExpected},
    {23, {}, 4, 0},
    {24, {}, 5, 0},
    {25, {}, 7, 0},
    {26, {}, 11, 0},
    {27, {}, 14, 0},
    {28, {{{T::Plus, 12}, {T::Minus, 13}, {T::CParen, 29}}}, 0, T::CParenExpected},
    {29, {}, 16, 0},
    {80, {}, 100, 0},
};

// Must name the same states as the rows that use OperandShifts, because StateAfterReduction()
// relies on it to place a finished operand.
bool isOperandState(int s)
{
    return s == 0 || s == 9 || (s >= 12 && s <= 16) || s == 20 || s == 40;
}

} // namespace

// A reduction keeps the current token, which is then looked up again in the new state. In 1+2*3
// the 2 reaches state 21 and * is shifted; 2*3 becomes 6, again in state 21, and at the end of the
// text production 1 adds the 1 to give 7.
bool TParvelCalcula::step()
{
    const quint8 state = Stack[StackTop - 1].State;
    // The whole input read after an expression is accepted; "!" where an operand is due ends
    // the parse as an error.
    if (state == 1 && TokenType == EOL) {
        m_accepted = true;
        return true;
    }
    if (isOperandState(state) && TokenType == ERR) {
        MathError = true;
        m_accepted = true;
        return true;
    }
    for (const StateAction &action : StateActions) {
        if (action.state != state)
            continue;
        for (const auto &[token, target] : action.shifts) {
            // Plus has the enum value 0, so the unused entries of a row look like Plus; only their
            // target 0 tells them apart.
            if (target != 0 && token == TokenType) {
                ShiftState(target);
                return true;
            }
        }
        if (action.reduce)
            ReduceProduction(action.reduce);
        else
            syntaxError(action.error);
        return true;
    }
    internalFault("Bad token state");
    return false;
}

// Gives the state for a reduced value from the state now on top, so it has to run after the
// production's entries are popped and before the result is pushed. A sum, for example, becomes
// state 1 at the start, 19 inside parentheses and 28 as a function's argument. -1 means the
// combination cannot occur.
int TParvelCalcula::StateAfterReduction(int production) const
{
    const int s = Stack[StackTop - 1].State;
    const bool operandState = isOperandState(s);
    if (production <= 3) {
        return s == 0 ? 1 : s == 9 ? 19 : s == 20 ? 28 : -1;
    }
    if (production <= 6) {
        return s == 0 || s == 9 || s == 20 ? 2 : s == 12 ? 21 : s == 13 ? 22 : -1;
    }
    if (production == 7 || production == 8 || production == 100) {
        switch (s) {
        case 0:
        case 9:
        case 12:
        case 13:
        case 20:
            return 3;
        case 14:
            return 23;
        case 15:
            return 24;
        // Powers group to the right: the operand behind ^ first becomes state 4, where a further ^
        // is shifted before this state is reached, so 2^3^2 is 2^(3^2).
        case 16:
            return 25;
        case 40:
            return 80;
        default:
            return -1;
        }
    }
    if (production <= 10)
        return operandState ? 4 : -1;
    if (production <= 12)
        return operandState ? 6 : s == 5 ? 17 : -1;
    if (production <= 16)
        return operandState || s == 5 ? 8 : -1;
    return -1;
}

// A result the 80-bit format cannot hold (an overflowing product or sum) is a domain error,
// not an infinity that would print as garbage.
long double TParvelCalcula::checked(long double value)
{
    if (!std::isfinite(value)) {
        MathError = true;
        return 0;
    }
    return value;
}

long double TParvelCalcula::applyFunction(const TokenRec &func, long double x)
{
    const QLatin1StringView name(func.FuncName);
    // Records the failure and passes the test on, so the function is not called outside its range
    // and 0 stands in for its result.
    auto domain = [this](bool ok) {
        if (!ok)
            MathError = true;
        return ok;
    };
    if (name == "ABS")
        return std::fabs(x);
    if (name == "ATAN")
        return std::atan(x);
    if (name == "COS")
        return domain(std::fabs(x) <= TrigLimit) ? std::cos(x) : 0;
    if (name == "SIN")
        return domain(std::fabs(x) <= TrigLimit) ? std::sin(x) : 0;
    // The lower bound is an error too: EXP(-12000) fails instead of giving 0.
    if (name == "EXP")
        return domain(x >= -ExpLimit && x <= ExpLimit) ? std::exp(x) : 0;
    if (name == "LN")
        return domain(x > 0) ? std::log(x) : 0;
    if (name == "ROUND")
        return domain(std::fabs(x) <= RoundLimit) ? roundHalfEven(x) : 0;
    if (name == "TRUNC")
        return domain(std::fabs(x) <= RoundLimit) ? std::trunc(x) : 0;
    if (name == "SQRT")
        return domain(x >= 0) ? std::sqrt(x) : 0;
    if (name == "SQR")
        return domain(std::fabs(x) <= SqrLimit) ? x * x : 0;
    internalFault("Invalid reduction");
    return 0;
}

void TParvelCalcula::ReduceProduction(int production)
{
    TokenRec result;
    switch (production) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 7:
    case 100: {
        // Entries come off in reverse, the right operand first; subtraction, division, power and
        // MOD depend on this order.
        const TokenRec right = PopToken();
        PopToken();
        const TokenRec left = PopToken();
        const long double l = left.Value, r = right.Value;
        if (production == 1) {
            result.Value = l + r;
        } else if (production == 2) {
            result.Value = l - r;
        } else if (production == 4) {
            result.Value = l * r;
        } else if (production == 5) {
            if (r == 0)
                MathError = true;
            else
                result.Value = l / r;
        } else if (production == 7) {
            // The power is computed as exp(ln(l) * r), so a left side of zero or below is a domain
            // error even for whole exponents. Unary minus binds tighter than ^, which makes -2^2
            // such a case.
            const long double e = l > 0 ? std::log(l) * r : 0;
            if (l <= 0 || e < -ExpLimit || e > ExpLimit)
                MathError = true;
            else
                result.Value = std::exp(e);
        } else {
            // Both sides are rounded before the remainder is taken: 7.5 MOD 2.5 becomes 8 MOD 2,
            // which is 0. A divisor of 0.4 rounds to 0 and is an error. The sign follows the left
            // side: -7 MOD 4 is -3.
            const long double divisor = roundHalfEven(r);
            if (divisor == 0)
                MathError = true;
            else
                result.Value = std::fmod(roundHalfEven(l), divisor);
        }
        break;
    }
    case 3:
    case 6:
    case 8:
    case 10:
    case 12:
    case 15:
        // These productions only rename a single entry: the value passes through and just the
        // state changes.
        result = PopToken();
        break;
    case 9:
        result = PopToken();
        PopToken();
        result.Value = -result.Value;
        break;
    case 14:
        PopToken();
        result = PopToken();
        PopToken();
        break;
    case 16: {
        PopToken();
        const TokenRec arg = PopToken();
        PopToken();
        const TokenRec func = PopToken();
        result.Value = applyFunction(func, arg.Value);
        break;
    }
    default:
        internalFault("Invalid reduction");
        return;
    }
    // Literals and variables pass here as well, so an infinite value or NaN supplied by OnGetVar
    // becomes a domain error.
    result.Value = checked(result.Value);
    const int state = StateAfterReduction(production);
    if (state < 0) {
        internalFault("Invalid reduction");
        return;
    }
    result.State = quint8(state);
    result.FuncName[0] = 0;
    // There is room for this push, since each production above has popped at least one entry.
    PushToken(result);
}
