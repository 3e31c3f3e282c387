/*
 * Evaluates field expressions as numbers by recursive descent: comparison calls sum, sum calls
 * term, term calls factor, and factor reaches numbers, brackets, signs and named functions, which
 * read their own argument lists. One Parser holds the text, the read position, a depth counter and
 * the decimal separator. The separator is fixed by the first number written with a fraction and
 * then governs every later number. Every failure is thrown as EExprError and turned into an empty
 * result by evaluateFieldExpression, which also rejects infinite and NaN values.
 */
#include "app/rtf/fieldexpr.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace mirvo::rtf {

namespace {

// Carries no data; every parse or arithmetic failure throws it, and only evaluateFieldExpression
// catches it.
struct EExprError {};

// Deeper brackets or nested functions than this make the expression fail
// instead of exhausting the stack.
constexpr int MaxDepth = 64;
// Room for arguments of one function call; further arguments are read but dropped.
constexpr size_t MaxArgs = 50;

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

class Parser {
public:
    explicit Parser(std::string_view s) : FText(s) {}

    // At most one comparison per level; operators are tried in the listed order, so "<=", ">=" and
    // "<>" are matched before "<" and ">". A true comparison gives 1, a false one 0.
    double comparison() {
        Depth d(*this);
        double a = sum();
        static const char* ops[] = {"=", "<=", ">=", "<>", ">", "<"};
        for (const char* op : ops) {
            std::string_view o(op);
            if (FText.substr(FPos, o.size()) == o) {
                FPos += o.size();
                blanks();
                double b = sum();
                bool r = o == "=" ? a == b : o == "<=" ? a <= b : o == ">=" ? a >= b : o == "<>" ? a != b
                       : o == ">" ? a > b : a < b;
                return r ? 1 : 0;
            }
        }
        return a;
    }
    void blanks() {
        while (FPos < FText.size() && FText[FPos] == ' ') ++FPos;
    }

private:
    // Both comparison and factor count, so each bracket level costs two: the innermost factor
    // inside n brackets sits at depth 2n + 2, and 32 brackets already exceed 64.
    struct Depth {
        explicit Depth(Parser& p) : p(p) {
            if (++p.FDepth > MaxDepth) throw EExprError{};
        }
        ~Depth() { --p.FDepth; }
        Parser& p;
    };

    // Blanks after a matched character are skipped, so callers never meet leading spaces.
    bool eat(char c) {
        if (FPos < FText.size() && FText[FPos] == c) {
            ++FPos;
            blanks();
            return true;
        }
        return false;
    }

    double sum() {
        double v = term();
        for (;;) {
            if (eat('+')) v += term();
            else if (eat('-')) v -= term();
            else return v;
        }
    }

    double term() {
        double v = factor();
        for (;;) {
            if (eat('*')) v *= factor();
            else if (eat('/')) {
                double d = factor();
                // Division by zero fails the whole expression.
                if (d == 0) throw EExprError{};
                v /= d;
            } else return v;
        }
    }

    double factor() {
        Depth d(*this);
        if (FPos >= FText.size()) throw EExprError{};
        char c = FText[FPos];
        if (isDigit(c)) return number();
        if (eat('(')) {
            double v = comparison();
            eat(')');
            return v;
        }
        // Unary signs recurse into factor, so each one also counts toward the depth limit.
        if (eat('-')) return -factor();
        if (eat('+')) return factor();
        if (isLetter(c)) return function();
        throw EExprError{};
    }

    // Digits, optionally the decimal separator and more digits. Inside an
    // argument list "1,2" followed by the same separator is two arguments.
    double number(std::vector<double>* args = nullptr) {
        // Without an argument list, "1,5" gives 1.5 and fixes ',' as the separator, after which
        // '.' no longer starts a fraction. In SUM(1,2,3) the 2 is followed by ',' again, so 1 and
        // 2 become separate arguments, '.' becomes the separator and function reads 3, giving 6;
        // SUM(1,5) gives 1.5.
        size_t start = FPos;
        while (FPos < FText.size() && isDigit(FText[FPos])) ++FPos;
        std::string digits(FText.substr(start, FPos - start));
        std::string frac;
        if (FPos + 1 < FText.size() && (FText[FPos] == ',' || FText[FPos] == '.') && isDigit(FText[FPos + 1]) &&
            (FSep == 0 || FSep == FText[FPos])) {
            char found = FText[FPos];
            size_t fs = FPos + 1;
            size_t fe = fs;
            while (fe < FText.size() && isDigit(FText[fe])) ++fe;
            if (FSep == 0 && args && fe < FText.size() && FText[fe] == found) {
                // Two arguments separated by the character; "." becomes the separator.
                args->push_back(toNumber(digits, ""));
                FSep = '.';
                FPos = fs;
                size_t bs = FPos;
                while (FPos < FText.size() && isDigit(FText[FPos])) ++FPos;
                double second = toNumber(std::string(FText.substr(bs, FPos - bs)), "");
                blanks();
                return second;
            }
            if (FSep == 0) FSep = found;
            frac.assign(FText.substr(fs, fe - fs));
            FPos = fe;
        }
        blanks();
        return toNumber(digits, frac);
    }

    static double toNumber(const std::string& digits, const std::string& frac) {
        // Digits accumulate left to right, and each fraction digit adds a tenth of the previous
        // place: "3" and "25" give 3 + 0.2 + 0.05.
        double v = 0;
        for (char c : digits) v = v * 10 + (c - '0');
        double scale = 0.1;
        for (char c : frac) v += (c - '0') * scale, scale /= 10;
        return v;
    }

    // A numeric argument: a comparison, with the two-argument rule for numbers.
    void argument(std::vector<double>& args) {
        // When the leading number is not a split pair, the position is rewound so the whole
        // argument is read as a comparison, e.g. 1+2.
        blanks();
        size_t save = FPos;
        if (FPos < FText.size() && isDigit(FText[FPos])) {
            std::vector<double> extra;
            double v = number(&extra);
            if (!extra.empty()) {
                push(args, extra.front());
                push(args, v);
                return;
            }
            FPos = save;
        }
        push(args, comparison());
    }
    static void push(std::vector<double>& args, double v) {
        if (args.size() < MaxArgs) args.push_back(v);
    }

    double function() {
        // Names are letters only and are compared upper-cased; a name followed directly by a digit
        // or underscore fails.
        size_t start = FPos;
        while (FPos < FText.size() && isLetter(FText[FPos])) ++FPos;
        std::string name;
        for (size_t i = start; i < FPos; ++i) name.push_back(upper(FText[i]));
        if (FPos < FText.size() && (isDigit(FText[FPos]) || FText[FPos] == '_')) throw EExprError{};
        blanks();
        if (name == "TRUE") return 1;
        if (name == "FALSE") return 0;
        bool opened = false;
        double v;
        // These four take one argument with optional brackets, so ABS -3 gives 3; SIGN of 0 fails,
        // and NOT gives 1 only for a value within 1e-32 of zero.
        if (name == "ABS" || name == "INT" || name == "SIGN" || name == "NOT") {
            opened = eat('(');
            double x = comparison();
            if (name == "ABS") v = std::fabs(x);
            else if (name == "INT") v = std::trunc(x);
            else if (name == "NOT") v = std::fabs(x) > 1e-32 ? 0 : 1;
            else {
                if (x == 0) throw EExprError{};
                v = x / std::fabs(x);
            }
        } else {
            static const char* known[] = {"ROUND", "AND", "OR", "IF", "SUM", "PRODUCT", "AVERAGE",
                                          "MAX", "MIN", "COUNT", "MOD"};
            bool ok = false;
            for (const char* k : known) ok = ok || name == k;
            // An unknown name fails; the known ones take arguments separated by ';' or ','.
            if (!ok) throw EExprError{};
            opened = eat('(');
            std::vector<double> a;
            argument(a);
            while (eat(';') || eat(',')) argument(a);
            v = apply(name, a);
        }
        if (opened) eat(')');
        return v;
    }

    static double apply(const std::string& name, const std::vector<double>& a) {
        auto need = [&](size_t n) {
            if (a.size() < n) throw EExprError{};
        };
        // nearbyint follows the current rounding mode, round half to even by default, so
        // ROUND(2.5;0) gives 2; more than 15 places either way fails.
        if (name == "ROUND") {
            need(2);
            double n = std::nearbyint(a[1]);
            if (std::fabs(n) > 15) throw EExprError{};
            double f = std::pow(10.0, n);
            return std::nearbyint(a[0] * f) / f;
        }
        // AND and OR give 1 when the product or sum lies beyond 1e-32 from zero, else that product
        // or sum itself; AND(-1;1) is 1.
        if (name == "AND") {
            need(2);
            double p = a[0] * a[1];
            return std::fabs(p) > 1e-32 ? 1 : p;
        }
        if (name == "OR") {
            need(2);
            double p = a[0] + a[1];
            return std::fabs(p) > 1e-32 ? 1 : p;
        }
        // Only a condition above 1e-32 picks the second argument; a negative one picks the third.
        if (name == "IF") {
            need(3);
            return a[0] > 1e-32 ? a[1] : a[2];
        }
        // The remainder keeps the dividend's sign: MOD(-7;3) is -7 - (-2 × 3) = -1.
        if (name == "MOD") {
            need(2);
            if (a[1] == 0) throw EExprError{};
            return a[0] - std::trunc(a[0] / a[1]) * a[1];
        }
        // Counts the arguments kept, at least one, since one argument is always read.
        if (name == "COUNT") return static_cast<double>(a.size());
        need(1);
        // MAX and MIN start from the first argument, PRODUCT from 1, and SUM and AVERAGE from 0.
        double r = name == "PRODUCT" ? 1 : name == "MAX" || name == "MIN" ? a[0] : 0;
        for (double x : a) {
            if (name == "SUM" || name == "AVERAGE") r += x;
            else if (name == "PRODUCT") r *= x;
            else if (name == "MAX") r = std::max(r, x);
            else if (name == "MIN") r = std::min(r, x);
        }
        if (name == "AVERAGE") r /= static_cast<double>(a.size());
        return r;
    }

    std::string_view FText;
    size_t FPos = 0;
    int FDepth = 0;
    char FSep = 0;  // decimal separator, 0 while undetermined
};

}  // namespace

std::optional<double> evaluateFieldExpression(std::string_view text) {
    // Leading blanks are skipped; any EExprError, and any infinite or NaN value, gives nothing.
    try {
        Parser p(text);
        p.blanks();
        double v = p.comparison();
        if (!std::isfinite(v)) return std::nullopt;
        return v;
    } catch (const EExprError&) {
        return std::nullopt;
    }
}

}  // namespace mirvo::rtf
