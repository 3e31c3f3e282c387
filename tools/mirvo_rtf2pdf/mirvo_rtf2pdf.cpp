// mirvo-rtf2pdf: converts an RTF document to a PDF file (or prints it) with
// the application's document engine, without a display.
#include <QGuiApplication>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/rtf/documentbuilder.h"
#include "app/rtf/fieldcomputer.h"
#include "app/rtf/rtfparser.h"
#include "common/text/encoding.h"
#include "tools/cli.h"
#include "common/utils/private_temp.h"

namespace {

namespace fs = std::filesystem;
using mirvo::rtf::TMergeValueMap;
using mirvo::text::fromUtf8;
using mirvo::text::toUtf8;

// The help text describes both forms of use: an input and a PDF file, or an input and --skriver.
constexpr char kHelp[] =
    "Bruk: mirvo-rtf2pdf [valg] INNDATA.rtf UTDATA.pdf\n"
    "      mirvo-rtf2pdf [valg] --skriver NAVN INNDATA.rtf\n"
    "\n"
    "Leser et RTF-dokument med Mirvos dokumentmotor (felt, tabeller, sidetall,\n"
    "tegninger) og skriver det som PDF-fil, eller sender det til en skriver.\n"
    "PDF-filen skrives helt eller ikke i det hele tatt; mappen lages ved behov.\n"
    "Programmet trenger ingen skjerm.\n"
    "\n"
    "Valg:\n"
    "  -f, --flett FIL     fletter felt (MERGEFIELD) med verdier fra FIL: én\n"
    "                      verdi per linje som navn=verdi (UTF-8; mellomrom rundt\n"
    "                      navn og verdi fjernes); tomme linjer og linjer som\n"
    "                      begynner med # hoppes over\n"
    "  -s, --skriver NAVN  skriver dokumentet ut på skriveren NAVN i stedet for\n"
    "                      å lage en PDF-fil\n"
    "  -h, --help          viser denne hjelpeteksten\n"
    "      --version       viser programversjonen\n"
    "\n"
    "Ved feil skrives en melding på standard feil, og programmet avslutter med\n"
    "kode 1 (2 ved feil bruk).\n";

constexpr mirvo::tools::TCli kCli{"mirvo-rtf2pdf", kHelp};

// File names are shown between « and » in every message.
std::string quoted(const fs::path& p) { return "«" + p.string() + "»"; }

// Failures with the message the user sees.
struct EToolError {
    std::string message;
};

// A file that must exist and be readable.
void checkReadable(const fs::path& p) {
    // Existence is checked first so that a missing file gets its own message; a directory or a
    // file that cannot be opened gets the "cannot read" message.
    std::error_code ec;
    if (!fs::exists(p, ec)) throw EToolError{"Finner ikke filen " + quoted(p) + "."};
    std::ifstream in(p, std::ios::binary);
    if (fs::is_directory(p, ec) || !in) throw EToolError{"Kan ikke lese filen " + quoted(p) + "."};
}

// Only spaces and tabs are trimmed, from both ends; text made only of them gives "", and "  a b
// \t" gives "a b".
std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Merge files hold a few name=value lines; anything near this size is not one
// (and a device such as /dev/zero would never end).
constexpr size_t kMaxMergeFile = size_t(16) << 20;

// The whole merge file, refused when it is larger than kMaxMergeFile.
std::string readMergeBytes(const fs::path& p) {
    checkReadable(p);
    try {
        // readWholeFile stops at the limit and throws EFileTooLarge instead of reading on, which
        // is what makes an endless device safe to name here.
        return mirvo::rtf::readWholeFile(p, kMaxMergeFile);
    } catch (const mirvo::rtf::EFileTooLarge&) {
        throw EToolError{"Flettefilen " + quoted(p) + " er for stor (mer enn " + std::to_string(kMaxMergeFile >> 20) +
                         " MB)."};
    } catch (const std::exception&) {
        // Any other read error is reduced to the plain "cannot read" message.
        throw EToolError{"Kan ikke lese filen " + quoted(p) + "."};
    }
}

// Reads name=value lines into the merge data.
void readMergeFile(const fs::path& p, TMergeValueMap& data) {
    std::istringstream in(readMergeBytes(p));
    std::string line;
    // Line numbers in messages count from 1 and include blank and comment lines, so they match
    // what an editor shows.
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A UTF-8 byte order mark is removed, and only at the start of the first line.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        // Strips the '\r' of a CRLF line ending, so Windows files read the same way.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        // Blank lines are skipped, and so are lines whose first non-blank character is '#'; a '#'
        // later in the line is kept as data.
        if (first == std::string::npos || line[first] == '#') continue;
        // The line is split at the first '=', so the value may itself contain '=': "url = a=b"
        // gives the name "url" and the value "a=b".
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            throw EToolError{"Linje " + std::to_string(number) + " i flettefilen " + quoted(p) +
                             " mangler «=» (navn=verdi)."};
        std::string name = trimmed(line.substr(first, eq - first));
        if (name.empty())
            throw EToolError{"Linje " + std::to_string(number) + " i flettefilen " + quoted(p) + " mangler navn."};
        std::string text = trimmed(line.substr(eq + 1));
        std::u16string value = fromUtf8(text);
        // Only the value is checked for UTF-8 by a round trip; an invalid value names its line
        // number in the message.
        if (toUtf8(value) != text)
            throw EToolError{"Linje " + std::to_string(number) + " i flettefilen " + quoted(p) + " er ikke UTF-8."};
        data.setValue(fromUtf8(name), value);
    }
}

// The PDF replaces whatever file its name gives: it may not be one of the
// files being read.
void checkNotAnInput(const fs::path& output, std::initializer_list<const fs::path*> inputs) {
    // Null entries, such as a merge file that was not given, are skipped.
    for (const fs::path* input : inputs) {
        std::error_code ec;
        // equivalent compares file identity, so a hard link or another path to the input is
        // caught; when the output does not exist yet, ec is set and the result is false, so a new
        // file passes.
        if (input && fs::equivalent(*input, output, ec))
            throw EToolError{"PDF-filen " + quoted(output) + " er den samme filen som " + quoted(*input) +
                             ", som da ville blitt overskrevet. Velg et annet navn for PDF-filen."};
    }
}

// Fonts and painters need a GUI application; without a display it runs offscreen.
void useOffscreenWithoutDisplay() {
    // A platform the user has already chosen is left unchanged.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    // Without either display variable, the offscreen platform is chosen so that QGuiApplication
    // can start without a display.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<fs::path> mergeFile;
    std::optional<std::string> printer;
    std::vector<std::string> args;
    bool moreOptions = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the option's value and advances i past it; there is no value
        // when the option is the last argument.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (moreOptions && a == "--") {
            moreOptions = false;
        } else if (moreOptions && (mirvo::tools::TCli::isHelpOption(a) || a == "--hjelp")) {
            return kCli.help();
        } else if (moreOptions && mirvo::tools::TCli::isVersionOption(a)) {
            return kCli.version();
        } else if (moreOptions && (a == "-f" || a == "--flett")) {
            auto v = value();
            if (!v) return kCli.wrongUse(a + " mangler filnavn.");
            mergeFile = fs::path(*v);
        } else if (moreOptions && (a == "-s" || a == "--skriver")) {
            auto v = value();
            // An empty printer name is refused, just like a missing one.
            if (!v || v->empty()) return kCli.wrongUse(a + " mangler skrivernavn.");
            printer = *v;
        } else if (moreOptions && a.size() > 1 && a[0] == '-') {
            return kCli.wrongUse("Ukjent valg " + a + ".");
        } else {
            args.push_back(a);
        }
    }
    // Printing needs only the RTF file; a PDF needs both the input and the output.
    size_t wanted = printer ? 1 : 2;
    if (args.size() != wanted)
        return kCli.wrongUse(printer ? "Oppgi én RTF-fil når dokumentet skal til en skriver."
                                : "Oppgi en RTF-fil og en PDF-fil.");

    // This must run before QGuiApplication is constructed, because the platform is chosen at that
    // moment.
    useOffscreenWithoutDisplay();
    mirvo::utils::keepLibrariesOutOfAnUnsafeTmpdir();
    QGuiApplication app(argc, argv);

    fs::path input(args[0]);
    try {
        TMergeValueMap data;
        // The merge file is read and checked before the RTF input, so its errors are reported
        // first.
        if (mergeFile) readMergeFile(*mergeFile, data);
        checkReadable(input);
        // A null map means no merging at all, which is not the same as merging with an empty map.
        TMergeValueMap* merge = mergeFile ? &data : nullptr;
        if (printer) {
            mirvo::rtf::TRtfDocumentBuilder builder;
            builder.overrideOptions().setPrinterName(fromUtf8(*printer));
            builder.printRTFFile(input, merge);
        } else {
            fs::path output(args[1]);
            // The output is compared with both the RTF input and the merge file, so neither can be
            // overwritten.
            checkNotAnInput(output, {&input, mergeFile ? &*mergeFile : nullptr});
            try {
                mirvo::rtf::TRtfToPDF::makeFileFrom(input, output, merge);
            } catch (const mirvo::rtf::ERtfError& e) {
                throw EToolError{"Filen " + quoted(input) + " er ikke et gyldig RTF-dokument (" + e.what() + ")."};
            } catch (const mirvo::rtf::EPrinterNotFound&) {
                // Rethrown unchanged so that the outer handler reports the missing printer and the
                // std::exception catch below does not hide it.
                throw;
            } catch (const mirvo::rtf::EFileTooLarge& e) {
                // A size error already has its own message; only a full stop is added.
                throw EToolError{std::string(e.what()) + "."};
            } catch (const std::exception& e) {
                // Any remaining error while making the PDF is reported against the output file.
                throw EToolError{"Kan ikke skrive PDF-filen " + quoted(output) + ": " + e.what()};
            }
        }
    } catch (const EToolError& e) {
        return kCli.failure(e.message);
    } catch (const mirvo::rtf::EPrinterNotFound&) {
        // The printer name comes from the option; value_or only guards against it being absent.
        return kCli.failure("Finner ikke skriveren «" + printer.value_or("") + "».");
    } catch (const mirvo::rtf::ERtfError& e) {
        // Reached by RTF errors from the printer path, since the PDF path has already turned its
        // own into EToolError.
        return kCli.failure("Filen " + quoted(input) + " er ikke et gyldig RTF-dokument (" + e.what() + ").");
    } catch (const std::exception& e) {
        // Any other error, mostly from printing, gets a general message.
        return kCli.failure(std::string("Utskriften feilet: ") + e.what());
    }
    return 0;
}
