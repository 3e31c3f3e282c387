// mirvo-expr: evaluates an arithmetic expression as the pocket calculator
// does, and prints its value with a decimal comma.
#include <iostream>
#include <string>

#include "app/ui/calculator/expression.h"
#include "app/ui/fmt/numtext.h"
#include "common/text/encoding.h"
#include "tools/cli.h"

namespace {

// The help text is printed by kCli.help() and states the exit codes: 1 for a bad expression, 2 for
// wrong use.
constexpr char kHelp[] =
    "Bruk: mirvo-expr UTTRYKK\n"
    "      mirvo-expr --help | --version\n"
    "\n"
    "Regner ut UTTRYKK og skriver verdien med desimalkomma, for eksempel\n"
    "  mirvo-expr \"2(3+4)\"        gir 14\n"
    "  mirvo-expr \"1,5+1\"         gir 2,5\n"
    "  mirvo-expr \"MAX(3;9;4)\"    gir 9\n"
    "\n"
    "Regnearter: + - * x / ^, parenteser, sammenligninger (= <> < <= > >=),\n"
    "& og |, og funksjonene IF, MIN, MAX, MINMAX og POW (argumenter skilles\n"
    "med \";\"). Flere argumenter settes sammen med mellomrom.\n"
    "\n"
    "Ved feil i uttrykket skrives en feilmelding på standard feil, og\n"
    "programmet avslutter med kode 1 (2 ved feil bruk).\n";

constexpr mirvo::tools::TCli kCli{"mirvo-expr", kHelp};

}  // namespace

int main(int argc, char** argv) {
    std::string text;
    // All arguments are joined with single spaces, so `mirvo-expr 2 + 3` evaluates "2 + 3".
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Help and version are recognised only as the first argument; later on they become part of
        // the expression.
        if (i == 1 && mirvo::tools::TCli::isHelpOption(a)) {
            return kCli.help();
        }
        if (i == 1 && mirvo::tools::TCli::isVersionOption(a)) {
            return kCli.version();
        }
        if (!text.empty()) text += ' ';
        text += a;
    }
    // This is also reached when every argument is an empty string, because nothing is added and no
    // space is inserted.
    if (text.empty()) {
        return kCli.wrongUse("uttrykk mangler");
    }
    std::u16string expr = mirvo::text::fromUtf8(text);
    // Invalid UTF-8 does not come back byte for byte after the round trip, so any mismatch rejects
    // the input.
    if (mirvo::text::toUtf8(expr) != text) {
        return kCli.wrongUse("uttrykket er ikke gyldig UTF-8");
    }
    try {
        mirvo::ui::calculator::TExpression e;
        e.setExpression(expr);
        double v = e.getValue();
        std::cout << mirvo::text::toUtf8(mirvo::ui::fmt::writeNumberTrimmed(v, 10, false)) << '\n';
        return 0;
    } catch (const mirvo::ui::calculator::EExpressionError& err) {
        // An expression error becomes a failure with the calculator's own message, written to
        // standard error.
        return kCli.failure(mirvo::text::toUtf8(err.message()));
    }
}
