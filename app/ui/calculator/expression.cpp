/*
 * Evaluates a prepared UTF-16 arithmetic text to a double by splitting it one precedence level at
 * a time. getValue resets the shared state, and the work then runs through evalFull, evalOr,
 * evalAnd, evalCompare, evalSum, operand and atom. atom calls back into evalFull for parenthesised
 * groups, function arguments and merged values. Every fault goes through fail, which throws
 * EExpressionError carrying the kind's prefix text followed by the whole stored expression.
 * DepthGuard objects in evalFull, evalCompare and operand count nesting in FDepth across the
 * recursion.
 */
#include "app/ui/calculator/expression.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "common/text/encoding.h"

namespace mirvo::ui::calculator {
namespace {

constexpr char16_t kDot = u'\u2022';  // "•", the calculator's multiplication sign
// The limit on FDepth. Each parenthesis level passes through both evalFull and evalCompare, so
// plain nesting adds two levels per group. For example, 99 nested groups reach 200 and still
// evaluate, while 100 nested groups throw TooDeep.
constexpr int kMaxDepth = 200;

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// These characters end a name in atom. Digits, "." and "!" are not among them, so "A1.B" or "AX2"
// is read as one name.
bool isOperatorChar(char16_t c) {
    switch (c) {
        case u'+': case u'-': case u'*': case u'/': case u'^': case u'(': case u')':
        case u'<': case u'>': case u'=': case u'&': case u'|': case u';': case kDot:
            return true;
        default: return false;
    }
}

// Index of the ")" closing the "(" at `open`, or the text's end when none does.
size_t matching(std::u16string_view s, size_t open) {
    // Expects s[open] to be "(". For example, "(1+2" has no closing ")" and gives 4, so the
    // caller's slice runs to the end of the text.
    int depth = 0;
    for (size_t i = open; i < s.size(); ++i) {
        if (s[i] == u'(') ++depth;
        else if (s[i] == u')' && --depth == 0) return i;
    }
    return s.size();
}

// The text cut at every top-level occurrence of `sep`.
std::vector<std::u16string_view> splitTopLevel(std::u16string_view s, char16_t sep) {
    // Empty parts are kept: "1||2" gives "1", "", "2". An empty part later evaluates to 0.
    std::vector<std::u16string_view> parts;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'(') ++depth;
        else if (s[i] == u')') --depth;
        else if (s[i] == sep && depth == 0) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last part is pushed whatever happens, so the result holds at least one element, and a
    // size of 1 means no separator was found.
    parts.push_back(s.substr(start));
    return parts;
}

// fail appends the full expression to this prefix.
std::u16string errorText(TExprErrorKind kind) {
    switch (kind) {
        case TExprErrorKind::Unbalanced: return u"KavExpr - Unballanced parantees in ";
        case TExprErrorKind::DivisionByZero: return u"KavExpr - Divisjon med null i ";
        case TExprErrorKind::Overflow: return u"KavExpr - For stort tall i ";
        case TExprErrorKind::InvalidOperation: return u"KavExpr - Ugyldig regneoperasjon i ";
        case TExprErrorKind::InvalidNumber: return u"KavExpr - Ugyldig tall i ";
        case TExprErrorKind::TooDeep: return u"KavExpr - For mange nivåer i ";
    }
    // Reached only for a kind value outside the listed enumerators.
    return u"KavExpr - ";
}

}  // namespace

EExpressionError::EExpressionError(TExprErrorKind kind, std::u16string message)
    : EKavelin(std::move(message)), FKind(kind) {}

// For example, " 1 234,5 x 2" becomes "1234.5X2". The upper-casing lets function names match in
// any case and turns "x" into the "X" that evalSum reads as multiplication.
std::u16string prepareExpression(std::u16string_view text) {
    std::u16string out;
    for (char16_t c : text) {
        if (c == u' ' || c == u'\t' || c == u'\u00A0' || c == u'\u202F') continue;
        if (c == u',') c = u'.';
        else if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
        out += c;
    }
    return out;
}

// Counts nesting so that deep or self-referring input ends in an error, not
// in a stack overflow.
struct TExpressionLL::DepthGuard {
    TExpressionLL& e;
    explicit DepthGuard(TExpressionLL& owner) : e(owner) {
        // A throw from a constructor skips the destructor, so the increment is undone here before
        // fail throws.
        if (++e.FDepth > kMaxDepth) {
            --e.FDepth;
            e.fail(TExprErrorKind::TooDeep);
        }
    }
    ~DepthGuard() { --e.FDepth; }
};

void TExpressionLL::fail(TExprErrorKind kind) const {
    // The message holds the whole stored expression, not the sub-text that failed.
    throw EExpressionError(kind, errorText(kind) + FExpression);
}

// Every arithmetic result passes through here. For example, (-8)^0.5 gives NaN and becomes
// InvalidOperation, and an infinite product becomes Overflow.
double TExpressionLL::checked(double v) {
    if (std::isnan(v)) fail(TExprErrorKind::InvalidOperation);
    if (std::isinf(v)) fail(TExprErrorKind::Overflow);
    return v;
}

double TExpressionLL::getValue() {
    // Both values are reset so the same object can be evaluated again after an earlier call threw.
    FUnbalanced = false;
    FDepth = 0;
    double v = evalFull(FExpression);
    // Checked only after a complete evaluation, so any arithmetic error found earlier takes
    // precedence over Unbalanced.
    if (FUnbalanced) fail(TExprErrorKind::Unbalanced);
    return v;
}

double TExpressionLL::evalFull(std::u16string_view s) {
    DepthGuard guard(*this);
    // A ")" that closes no group of this text ends it.
    int depth = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'(') ++depth;
        else if (s[i] == u')' && depth-- == 0) {
            FUnbalanced = true;
            s = s.substr(0, i);
            break;
        }
    }
    return evalOr(s);
}

double TExpressionLL::evalOr(std::u16string_view s) {
    auto parts = splitTopLevel(s, u'|');
    // With no "|", the value passes through unchanged instead of being reduced to 0 or 1.
    if (parts.size() == 1) return evalAnd(s);
    for (auto p : parts)
        if (evalAnd(p) != 0) return 1;  // the rest is not evaluated
    return 0;
}

double TExpressionLL::evalAnd(std::u16string_view s) {
    auto parts = splitTopLevel(s, u'&');
    if (parts.size() == 1) return evalCompare(s);
    for (auto p : parts)
        if (evalCompare(p) == 0) return 0;
    return 1;
}

// The first top-level comparison operator splits the text. The left side is evaluated as a sum and
// the right side recursively, so chains group to the right. For example, "1<2<3" is 1<(2<3), which
// is 1<1 and gives 0.
double TExpressionLL::evalCompare(std::u16string_view s) {
    DepthGuard guard(*this);
    int depth = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        if (c == u'(') ++depth;
        else if (c == u')') --depth;
        if (depth != 0) continue;
        char16_t next = i + 1 < s.size() ? s[i + 1] : 0;
        std::u16string_view op;
        // Two-character operators are tested first so that "<=" is not taken as "<" followed by
        // "=...". "!" counts only as part of "!=".
        if ((c == u'<' && (next == u'>' || next == u'=')) || (c == u'>' && next == u'=') ||
            (c == u'!' && next == u'='))
            op = s.substr(i, 2);
        else if (c == u'<' || c == u'>' || c == u'=')
            op = s.substr(i, 1);
        else
            continue;
        double l = evalSum(s.substr(0, i));
        double r = evalCompare(s.substr(i + op.size()));
        bool res = op == u"=" ? l == r
                 : op == u"<>" || op == u"!=" ? l != r
                 : op == u"<" ? l < r
                 : op == u"<=" ? l <= r
                 : op == u">" ? l > r
                 : l >= r;
        return res ? 1 : 0;
    }
    return evalSum(s);
}

// Walks the text left to right. term holds the running product of the current term, and sum holds
// the folded total. A "+" or "-" folds term into sum with the previous sign. For example, "-5"
// folds 0, then term 5 is subtracted, giving -5.
double TExpressionLL::evalSum(std::u16string_view s) {
    double sum = 0, term = 0;
    char16_t sign = u'+';
    bool haveTerm = false;
    size_t i = 0;
    auto fold = [&] { sum = checked(sign == u'+' ? sum + term : sum - term); };
    while (i < s.size()) {
        char16_t c = s[i];
        if (c == u'+' || c == u'-') {
            fold();
            sign = c;
            term = 0;
            haveTerm = false;
            ++i;
            continue;
        }
        // "X" multiplies only after an operand: "2X3" gives 6. At the start of a term, "X" is read
        // as a name.
        bool mulOp = c == u'*' || c == kDot || c == u'/' || c == u'^' || (haveTerm && c == u'X');
        if (mulOp) {
            ++i;
            // operand reads its own leading signs and a "^" chain. So "2*3^2" gives 2*9=18, and
            // "2^3^2" gives pow(2, 9)=512. With nothing left, atom returns 0, so "5*" gives 0 and
            // "5/" raises DivisionByZero.
            double v = operand(s, i);
            if (c == u'/') {
                // Tested before dividing, so 1/0 is reported as DivisionByZero rather than as
                // Overflow from checked.
                if (v == 0) fail(TExprErrorKind::DivisionByZero);
                term = checked(term / v);
            } else if (c == u'^') {
                // pow(0, negative) is infinite, so it is named DivisionByZero here instead of
                // Overflow.
                if (term == 0 && v < 0) fail(TExprErrorKind::DivisionByZero);
                term = checked(std::pow(term, v));
            } else {
                term = checked(term * v);
            }
            haveTerm = true;
            continue;
        }
        // An operand right after another one multiplies it: 2(3+4), (1+2)(3+4).
        double v = atom(s, i);
        term = haveTerm ? checked(term * v) : v;
        haveTerm = true;
    }
    fold();
    return sum;
}

double TExpressionLL::operand(std::u16string_view s, size_t& i) {
    DepthGuard guard(*this);
    bool negative = false;
    while (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative ^= s[i++] == u'-';
    double v = atom(s, i);
    if (i < s.size() && s[i] == u'^') {
        ++i;
        // The recursion makes "^" group to the right. Each step holds its own DepthGuard, so very
        // long chains end in TooDeep.
        double e = operand(s, i);
        if (v == 0 && e < 0) fail(TExprErrorKind::DivisionByZero);
        v = checked(std::pow(v, e));
    }
    return negative ? -v : v;
}

double TExpressionLL::atom(std::u16string_view s, size_t& i) {
    // An empty operand counts as 0.
    if (i >= s.size()) return 0;
    if (s[i] == u'(') {
        size_t close = matching(s, i);
        // An unclosed "(" takes the rest of the text, so "2*(3+4" gives 14 without an Unbalanced
        // error.
        double v = evalFull(s.substr(i + 1, close - i - 1));
        i = std::min(close + 1, s.size());
        return v;
    }
    if (isDigit(s[i]) || s[i] == u'.') {
        size_t start = i;
        while (i < s.size() && (isDigit(s[i]) || s[i] == u'.')) ++i;
        // The run holds only digits and dots, so "1.2.3" reaches number whole and is rejected
        // there.
        return number(s.substr(start, i - start));
    }
    // A name: at least one character, so every step moves on.
    size_t start = i++;
    while (i < s.size() && !isOperatorChar(s[i])) ++i;
    std::u16string_view name = s.substr(start, i - start);
    // A function name is recognised only when "(" follows it directly. Upper case is enough
    // because the text was prepared.
    if (i < s.size() && s[i] == u'(' &&
        (name == u"IF" || name == u"MIN" || name == u"MAX" || name == u"POW" || name == u"MINMAX")) {
        size_t close = matching(s, i);
        std::u16string_view args = s.substr(i + 1, close - i - 1);
        i = std::min(close + 1, s.size());
        return function(name, args);
    }
    while (i < s.size() && s[i] == u'(') i = std::min(matching(s, i) + 1, s.size());
    return merge(s.substr(start, i - start));
}

double TExpressionLL::number(std::u16string_view run) {
    // The run holds only ASCII digits and dots, so narrowing each char16_t to char keeps its
    // value.
    std::string ascii(run.begin(), run.end());
    if (std::count(ascii.begin(), ascii.end(), '.') > 1 || ascii == ".")
        fail(TExprErrorKind::InvalidNumber);
    // ".5" becomes "0.5" before parsing.
    if (ascii.front() == '.') ascii.insert(ascii.begin(), '0');
    double v = 0;
    auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    // A literal outside the range of double, such as a number with hundreds of digits, is reported
    // as Overflow.
    if (res.ec == std::errc::result_out_of_range) fail(TExprErrorKind::Overflow);
    if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size())
        fail(TExprErrorKind::InvalidNumber);
    return v;
}

double TExpressionLL::function(std::u16string_view name, std::u16string_view argText) {
    // Missing arguments count as 0, and an empty argument text gives one empty argument. So
    // "MAX()" gives 0.
    auto args = splitTopLevel(argText, u';');
    // Arguments are evaluated only when asked for. For example, "IF(1;2;1/0)" gives 2 and never
    // divides.
    auto arg = [&](size_t k) { return k < args.size() ? evalFull(args[k]) : 0.0; };
    if (name == u"IF") return arg(0) != 0 ? arg(1) : arg(2);
    if (name == u"MIN" || name == u"MAX") {
        double best = arg(0);
        for (size_t k = 1; k < args.size(); ++k) {
            double v = arg(k);
            best = name == u"MIN" ? std::min(best, v) : std::max(best, v);
        }
        return best;
    }
    if (name == u"MINMAX") {
        double x = arg(0), lo = arg(1), hi = arg(2);
        // This clamps x into [lo, hi]: "MINMAX(15;0;10)" gives 10. When lo exceeds hi, hi wins.
        return std::min(std::max(x, lo), hi);
    }
    // All five function names reach function, so this final branch handles POW.
    double a = arg(0), b = arg(1);  // POW
    if (a == 0 && b < 0) fail(TExprErrorKind::DivisionByZero);
    return checked(std::pow(a, b));
}

double TExpressionLL::merge(std::u16string_view name) {
    // Without a handler, or with an empty answer, a name counts as 0.
    if (!FOnMerge) return 0;
    std::u16string answer = FOnMerge(name);
    if (answer.empty()) return 0;
    // As an expression text: decimal commas and grouping blanks are allowed.
    std::u16string prepared = prepareExpression(answer);
    // The answer may itself be a formula. Names that refer to each other recurse until DepthGuard
    // throws TooDeep.
    return evalFull(prepared);
}

}  // namespace mirvo::ui::calculator
