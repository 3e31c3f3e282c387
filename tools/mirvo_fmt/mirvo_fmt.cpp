// mirvo-fmt: shows how an input field's mask displays a value, with the
// application's own format code.
#include <cctype>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/fmt/fmterror.h"
#include "app/ui/fmt/masktext.h"
#include "app/ui/fmt/numtext.h"
#include "app/ui/fmt/textfmt.h"
#include "common/text/encoding.h"
#include "tools/cli.h"

namespace {

using mirvo::ui::fmt::TTextFmt;
using mirvo::ui::fmt::TTextFmtKind;
using mirvo::text::fromUtf8;
using mirvo::text::toUtf8;

// The help text is printed by kCli.help(); failure exits with 1 and wrong use with 2.
constexpr char kHelp[] =
    "Bruk: mirvo-fmt [valg] MASKE VERDI\n"
    "\n"
    "Skriver visningsteksten til VERDI under MASKE (UTF-8), slik et\n"
    "inndatafelt i Mirvo viser den.\n"
    "\n"
    "MASKE  for eksempel \"T0\" (heltall med tusenskille), \"N2-\" (to desimaler,\n"
    "       begge fortegn), \"T2;100;%\" (andel vist i prosent), \"##.##\"\n"
    "       (tegnmaske), \"{0123456789}######\" (maske med tillatte tegn),\n"
    "       \"DD.MM.YYYY\" (dato) eller \"__ år  __ mnd\" (periode).\n"
    "VERDI  verditeksten, for eksempel \"1234567\" eller \"0,05\".\n"
    "\n"
    "Valg:\n"
    "  -u, --uformater  gjør motsatt: leser en vist tekst tilbake til verditekst\n"
    "  -h, --help       viser denne hjelpeteksten\n"
    "      --version    viser programversjonen\n"
    "\n"
    "Ved ugyldig maske eller verdi skrives en feilmelding på standard feil, og\n"
    "programmet avslutter med kode 1 (2 ved feil bruk).\n";

constexpr mirvo::tools::TCli kCli{"mirvo-fmt", kHelp};

// An argument as UTF-16; no value when it is not valid UTF-8.
bool readArgument(const std::string& arg, std::u16string& out) {
    out = fromUtf8(arg);
    // Invalid bytes do not survive conversion to UTF-16 and back, so a mismatch marks the input as
    // invalid.
    return toUtf8(out) == arg;
}

// The first character of a value that a character mask can neither place
// nor find among its literals; 0 when there is none.
char16_t strayCharacter(const TTextFmt& fmt, std::u16string_view value) {
    // A character counts as stray only when the mask's filter would not keep it and it also does
    // not appear among the mask's own characters.
    mirvo::ui::fmt::MaskParts parts = mirvo::ui::fmt::splitMask(fmt.mask());
    for (char16_t c : value)
        if (!mirvo::ui::fmt::filterKeepsInValue(parts, c) && parts.mask.find(c) == std::u16string::npos)
            return c;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool unformat = false;
    // After "--" every argument is positional, so a value such as "-abc" can still be given.
    bool moreOptions = true;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (moreOptions && a == "--") {
            moreOptions = false;
        } else if (moreOptions && mirvo::tools::TCli::isHelpOption(a)) {
            return kCli.help();
        } else if (moreOptions && mirvo::tools::TCli::isVersionOption(a)) {
            return kCli.version();
        } else if (moreOptions && (a == "-u" || a == "--uformater")) {
            unformat = true;
        } else if (moreOptions && a.size() > 1 && a[0] == '-' && !std::isdigit(static_cast<unsigned char>(a[1]))) {
            return kCli.wrongUse("ukjent valg " + a);
        } else {
            args.push_back(a);
        }
    }
    // Exactly one mask and one value must remain after the options are read.
    if (args.size() != 2) return kCli.wrongUse("ventet to argumenter: MASKE og VERDI");

    std::u16string mask, value;
    // Invalid UTF-8 is reported as a failure (exit 1), not as wrong use.
    if (!readArgument(args[0], mask)) return kCli.failure("masken er ikke gyldig UTF-8");
    if (!readArgument(args[1], value)) return kCli.failure("verdien er ikke gyldig UTF-8");

    TTextFmt fmt;
    try {
        // setMask throws EFmtError for a mask it cannot parse, and its text is added to the
        // message.
        fmt.setMask(mask);
    } catch (const mirvo::ui::fmt::EFmtError& e) {
        return kCli.failure("ugyldig maske \"" + args[0] + "\": " + e.what());
    }

    std::u16string result;
    if (unformat) {
        // Reading back turns the displayed text into value text; for a number format the result
        // must then parse as a number.
        result = fmt.getUnmaskedStr(value);
        if (fmt.isNumber() && !result.empty() && !mirvo::ui::fmt::tryReadNumber(result))
            return kCli.failure("\"" + args[1] + "\" er ikke et tall");
    } else {
        // The formats read a bad number as 0; here that is an error.
        if (fmt.isNumber() && !value.empty() && !mirvo::ui::fmt::tryReadNumber(value))
            return kCli.failure("\"" + args[1] + "\" er ikke et tall");
        // Only character masks and date masks are checked for characters they cannot place, since
        // getMaskedStr would otherwise just format the value anyway.
        if (fmt.kind() == TTextFmtKind::fkMasked || fmt.kind() == TTextFmtKind::fkDatetime) {
            if (char16_t c = strayCharacter(fmt, value))
                return kCli.failure("tegnet \"" + toUtf8(std::u16string(1, c)) + "\" passer ikke i masken \"" +
                               args[0] + "\"");
        }
        result = fmt.getMaskedStr(value);
    }
    std::cout << toUtf8(result) << '\n';
    return 0;
}
