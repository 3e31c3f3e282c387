/*
 * Computes new results for RTF field groups. The reader calls computeField for each field.
 * computeFieldLL first replaces nested fields in the instruction by their results through
 * resolveInstruction, reads the instruction with TFieldAnalyzer, and lets an Evaluation produce
 * the command's raw result. It then applies the date, number, case and formatting switches and
 * stores the result as a balanced fldrslt group. FNesting counts evaluations in progress, while
 * FData, filepath and the default formats are shared state that the read and merge entry points
 * set for one document at a time.
 */
#include "app/rtf/fieldcomputer.h"

#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>

#include "app/rtf/fieldanalyzer.h"
#include "app/rtf/fieldexpr.h"
#include "app/rtf/fieldformat.h"
#include "app/rtf/rtfinclude.h"
#include "app/rtf/rtfmerge.h"
#include "common/text/casing.h"
#include "common/text/encoding.h"
#include "common/text/numtext.h"
#include "common/utils/atomic_file.h"
#include "common/utils/error.h"

namespace mirvo::rtf {

using namespace fieldfmt;


namespace {

// Upper-cases byte by byte with upperByte; extensions and private subcommand words go through it
// so that their comparison ignores case.
std::string upper(std::string s) {
    for (char& c : s) c = upperByte(c);
    return s;
}

// Strips every byte up to and including space, control characters too, from both ends; an
// all-blank text gives "".
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

std::string ansi(const std::u16string& s) { return mirvo::text::toCp1252(s); }

double localNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // Days from 1899-12-30 to 1970-01-01 is 25569.
    double offset = static_cast<double>(tm.tm_gmtoff);
    return 25569.0 + (static_cast<double>(t) + offset) / 86400.0;
}

// Typographic quotes in patterns become apostrophes.
std::string patternOf(std::string p) {
    for (char& c : p) {
        auto b = static_cast<unsigned char>(c);
        if (b == 145 || b == 146 || b == 147 || b == 148 || b == 171 || b == 187) c = '\'';
    }
    return p;
}

// Puts "{" in front for every brace closed too many and "}" after for every group left open.
std::string balanceBraces(std::string s) {
    // depth is the running nesting level and lowest its minimum; for "a}b{" depth falls to -1 and
    // ends at 0, so one "{" goes in front and 0 - (-1) = 1 "}" after, giving "{a}b{}".
    int depth = 0, lowest = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\') {
            ++i;  // an escaped brace or backslash is no group
            continue;
        }
        if (s[i] == '{') ++depth;
        else if (s[i] == '}') lowest = std::min(lowest, --depth);
    }
    std::string out(static_cast<size_t>(-lowest), '{');
    out += s;
    out.append(static_cast<size_t>(depth - lowest), '}');
    return out;
}

// The comparison key of an IF or COMPARE operand; keys compare as bytes.
std::string operandKey(const std::string& operand) {
    // Keys start with "a" for negatives, "b" for zero and positives and "c" for texts, so byte
    // order puts all negatives first and all texts last; an empty operand's "c " sorts before
    // texts that start with a printable character.
    if (operand.empty()) return "c ";
    std::optional<double> v = evaluateFieldExpression(operand);
    if (!v) return "c" + operand;  // texts after all numbers
    double x = *v;
    std::string digits = mirvo::text::toUtf8(mirvo::text::fixedText(std::fabs(x), 15, u'.'));
    // A magnitude whose text is longer than 39 bytes is clamped to 39 nines so the padding below
    // never goes negative; all such values compare equal.
    if (digits.size() > 39) digits = std::string(39, '9');
    // A negative value whose text has no non-zero digit is not treated as negative, so -0 gets the
    // same key as 0.
    bool negative = x < 0 && digits.find_first_of("123456789") != std::string::npos;
    if (!negative) return "b" + std::string(39 - digits.size(), ' ') + digits;
    // Negatives: nines' complement of the zero-padded magnitude, so that they order by value.
    std::string padded = std::string(39 - digits.size(), '0') + digits;
    for (char& c : padded)
        if (c >= '0' && c <= '9') c = static_cast<char>('9' - (c - '0'));
    return "a" + padded;
}

// Any operator other than the six listed gives false.
bool compareKeys(const std::string& a, const std::string& op, const std::string& b) {
    if (op == "=") return a == b;
    if (op == "<") return a < b;
    if (op == ">") return a > b;
    if (op == "<=") return a <= b;
    if (op == ">=") return a >= b;
    if (op == "<>") return a != b;
    return false;
}

}  // namespace

// ---- merge data ------------------------------------------------------------

std::optional<std::u16string> TMergeValueMap::getValue(std::u16string_view name) {
    // Names are stored upper-cased, so getValue and setValue meet the same entry whatever case the
    // field uses; a later setValue overwrites the earlier value.
    auto it = FValues.find(mirvo::text::upperCase(name));
    if (it == FValues.end()) return std::nullopt;
    return it->second;
}

void TMergeValueMap::setValue(std::u16string_view name, std::u16string_view value) {
    FValues[mirvo::text::upperCase(name)] = std::u16string(value);
}

// ---- helpers ---------------------------------------------------------------

std::string plainToRtf(std::string_view text) {
    // Each CR, and each LF not preceded by CR, gets a backslash in front, which RTF reads as a
    // paragraph break; in CR LF only the CR is escaped, so the pair gives one break.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\') out += "\\\\";
        else if (c == '\r' || (c == '\n' && (i == 0 || text[i - 1] != '\r'))) out += '\\', out += c;
        else out += c;
    }
    return out;
}

// Reads in 64 KiB chunks and checks the size after each one, so at most one chunk beyond maxBytes
// is read before EFileTooLarge; the message gives maxBytes in whole MB, rounded down.
std::string readWholeFile(const std::filesystem::path& fileName, size_t maxBytes) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw mirvo::utils::EKavelin("Kan ikke lese filen " + fileName.string());
    std::string bytes;
    char chunk[65536];
    // read fails on the last, partial chunk, but gcount still holds its bytes; the next pass reads
    // none and ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, size_t(in.gcount()));
        if (bytes.size() > maxBytes)
            throw EFileTooLarge("Filen " + fileName.string() + " er for stor (mer enn " +
                                std::to_string(maxBytes >> 20) + " MB)");
    }
    // bad() tells a read error apart from the normal end of file, which sets only eof and fail.
    if (in.bad()) throw mirvo::utils::EKavelin("Kan ikke lese filen " + fileName.string());
    return bytes;
}

std::filesystem::path fieldPath(const std::string& name) {
    // The 8-bit name is decoded from Windows-1252 to UTF-8 before the backslashes are swapped, so
    // the path never holds invalid UTF-8 bytes.
    std::string utf8 = mirvo::text::toUtf8(mirvo::text::fromCp1252(name));
    for (char& c : utf8)
        if (c == '\\') c = '/';
    return std::filesystem::path(utf8);
}

// ---- the evaluator ---------------------------------------------------------

TKVFieldComputer::TKVFieldComputer() : Now(localNow) {}
TKVFieldComputer::~TKVFieldComputer() = default;

void TKVFieldComputer::log(std::string_view line) const {
    if (OnLog) OnLog(line);
}

std::string TKVFieldComputer::getMergeValue(const std::string& name) {
    // Without merge data every name yields "", just like an unknown name; values are turned into
    // 8-bit text with toCp1252.
    if (!FData) return {};
    auto v = FData->getValue(mirvo::text::fromCp1252(name));
    return v ? ansi(*v) : std::string();
}

void TKVFieldComputer::setMergeValue(const std::string& name, const std::string& value) {
    // Unlike reading, writing requires merge data, so SET, IFBLANK and VARTEXT make the field fail
    // when none is attached.
    if (!FData) throw mirvo::utils::EKavelin("SetFData Error! IAPPInfo not assigned!");
    FData->setValue(mirvo::text::fromCp1252(name), mirvo::text::fromCp1252(value));
}

std::filesystem::path TKVFieldComputer::findIncludeFile(const std::filesystem::path& name) const {
    // Search order: the path as given, then OnFileSearch's answer if it names a regular file, then
    // the bare file name in filepath's folder; directories and missing files never match.
    auto find = [&](const std::filesystem::path& n) -> std::optional<std::filesystem::path> {
        std::error_code ec;
        if (std::filesystem::is_regular_file(n, ec)) return n;
        if (OnFileSearch) {
            std::filesystem::path found = OnFileSearch(n);
            if (!found.empty() && std::filesystem::is_regular_file(found, ec)) return found;
        }
        if (!filepath.empty()) {
            std::filesystem::path inFolder = filepath.parent_path() / n.filename();
            if (std::filesystem::is_regular_file(inFolder, ec)) return inFolder;
        }
        return std::nullopt;
    };
    // File names are case-sensitive here: an extension is also tried in lower case.
    auto findAnyCase = [&](const std::filesystem::path& n) -> std::optional<std::filesystem::path> {
        if (auto f = find(n)) return f;
        std::string ext = n.extension().string();
        for (char& ch : ext) ch = lowerByte(ch);
        // An extension that is already lower case, or absent, gets no second try.
        if (ext == n.extension().string()) return std::nullopt;
        std::filesystem::path lower = n;
        lower.replace_extension(ext);
        return find(lower);
    };
    // A name with an extension that is not found comes back unchanged; a name without one tries
    // ".SP2" and then ".RTF", each also with the lower-case extension, and otherwise comes back
    // without an extension.
    if (name.has_extension()) return findAnyCase(name).value_or(name);
    for (const char* ext : {".SP2", ".RTF"}) {
        std::filesystem::path withExt = name;
        withExt += ext;
        if (auto f = findAnyCase(withExt)) return *f;
    }
    return name;
}

std::string TKVFieldComputer::resolveInstruction(TRtfFileParser& reader, std::string_view instruction) {
    // Copies the instruction raw, token by token, until the tokenizer throws ERtfSourceEnded; only
    // groups whose first keyword (after an optional \*) is field are replaced, by the content of
    // their newly computed fldrslt.
    TRtfTokenizer t(instruction);
    std::string out;
    try {
        for (;;) {
            TSymType s = t.read();
            if (s != TSymType::cLeftBrace) {
                out.append(t.raw());
                continue;
            }
            std::string opening(t.raw());
            s = t.read();
            if (s == TSymType::ckwAsterisk) {
                opening.append(t.raw());
                s = t.read();
            }
            if (s == TSymType::cKeyWord && t.word == "field") {
                TRtfFieldParser nested;
                nested.readRTF(t);
                try {
                    // A missing closing brace at the very end still lets the nested field count.
                    t.read();  // its closing brace
                } catch (const ERtfSourceEnded&) {
                }
                // The nested field runs with fmtnum 0 and its success is ignored: a field that
                // fails, or lies beyond MaxFieldDepth, contributes the result it already had, and
                // one without any result contributes nothing.
                if (FNesting < MaxFieldDepth) computeFieldLL(reader, nested, 0);
                if (!nested.fldrslt.empty()) out += groupContent(nested.fldrslt);
                continue;
            }
            // For any other group, the brace and any \* are copied and the token just read is
            // pushed back, so it passes through the loop again and a field deeper inside is still
            // found.
            out += opening;
            t.pushBack();
        }
    } catch (const ERtfSourceEnded&) {
    }
    return out;
}

std::string TKVFieldComputer::includeText(TRtfFileParser& reader, const std::string& name) {
    // Errors are not thrown: any std::exception is logged, and "ERROR!!! " followed by its message
    // becomes the field result.
    try {
        std::filesystem::path p = fieldPath(name);
        std::string ext = upper(p.extension().string());
        // A name without an extension is read as RTF; ext stays upper-cased even when
        // findIncludeFile matched a lower-case extension.
        if (ext.empty()) {
            p += ".RTF";
            ext = ".RTF";
        }
        std::filesystem::path file = findIncludeFile(p);
        if (ext == ".RTF" || ext == ".KVNK") {
            std::string bytes = readWholeFile(file);
            // The converted RTF is wrapped in braces so that its formatting stays inside one
            // group.
            return "{" + convertIncludedRtf(bytes, reader.F, IncludeHeader) + "}";
        }
        if (ext == ".TXT") {
            std::string bytes = readWholeFile(file);
            std::string out;
            // Tabs become \tab, and LF, CR and CR LF each become one \line; all other bytes are
            // copied unchanged.
            for (size_t i = 0; i < bytes.size(); ++i) {
                char c = bytes[i];
                if (c == '\t') out += "\\tab ";
                else if (c == '\n') out += "\\line ";
                else if (c == '\r') {
                    out += "\\line ";
                    if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
                } else out += c;
            }
            return out;
        }
        if (ext == ".JS") throw EFieldNotSupported("includeText javascript .JS");
        throw mirvo::utils::EKavelin("Ukjent filtype");
    } catch (const std::exception& e) {
        log(std::string("RTF INCLUDETEXT ERR ") + e.what());
        return std::string("ERROR!!! ") + e.what();
    }
}

std::string TKVFieldComputer::includePicture(const std::string& name) {
    // In merge mode the field is written back as an INCLUDEPICTURE field with an empty result, the
    // name passed through plainToRtf, so no file is read.
    if (!DoIncludePictures)
        return "{\\literal\\field{\\*\\fldinst INCLUDEPICTURE " + plainToRtf(name) + " \\\\d }{\\fldrslt }}";
    // Read errors propagate up to computeFieldLL, which then leaves the field's result unchanged.
    std::filesystem::path file = findIncludeFile(fieldPath(name));
    std::string bytes = readWholeFile(file);
    std::string ext = upper(file.extension().string());
    std::string out = "{\\pict";
    // An extension outside this list gets no picture-type keyword.
    if (ext == ".DIB") out += "\\dibitmap0";
    else if (ext == ".BMP") out += "\\wbitmap0";
    else if (ext == ".WMF") out += "\\wmetafileext";
    else if (ext == ".EMF") out += "\\emfblip";
    else if (ext == ".PNG") out += "\\pngblip";  // pictures the surface can draw
    else if (ext == ".JPG" || ext == ".JPEG") out += "\\jpegblip";
    out += ' ';
    static const char hex[] = "0123456789ABCDEF";
    out.reserve(out.size() + bytes.size() * 2 + 1);
    // Each byte becomes two upper-case hex digits, high nibble first.
    for (unsigned char b : bytes) out += hex[b >> 4], out += hex[b & 15];
    return out + "}";
}

// One evaluation: the analysed instruction and the command's raw result.
class TKVFieldComputer::Evaluation {
public:
    // Holds only references: computeFieldLL keeps the computer, reader and analyzer alive while
    // the evaluation runs on its stack.
    Evaluation(TKVFieldComputer& c, TRtfFileParser& reader, const TFieldAnalyzer& fa, int fmtnum, std::string resolved)
        : FComputer(c), FReader(reader), FAnalyzer(fa), FFmtNum(fmtnum), FResolved(std::move(resolved)) {}

    // Set by date commands, so computeFieldLL does not read their result back as a date for \@ a
    // second time.
    bool dateCommand = false;
    // Set for the page, section and page-count keywords, so the leading formatting is kept as with
    // \* CHARFORMAT.
    bool charformat = false;

    std::string run() {
        // Dispatches on the command word by exact string match; an unknown command throws EKavelin
        // with an empty message, and computeFieldLL then keeps the old result.
        std::string cmd = FAnalyzer.command();
        const TDocInfoRec& info = FReader.F.info;
        auto infoText = [&](const std::u16string TDocInfoRec::*field) {
            if (!info.present) throw mirvo::utils::EKavelin("Ingen info-gruppe");
            return plainToRtf(ansi(info.*field));
        };
        auto infoTime = [&](double TDocInfoRec::*field) {
            // A negative time means the information group lacks that date.
            if (!info.present || info.*field < 0) throw mirvo::utils::EKavelin("Ingen info-gruppe");
            return dateFormat(info.*field);
        };
        if (cmd == "TIME") {
            dateCommand = true;
            // Without \@, TIME uses hh:nn and ignores the default date format.
            return FAnalyzer.hasSwitch('@') ? dateFormat(FComputer.Now()) : formatDateTime(FComputer.Now(), "hh:nn");
        }
        if (cmd == "DATE") return dateCommand = true, dateFormat(FComputer.Now());
        if (cmd == "CREATEDATE") return dateCommand = true, infoTime(&TDocInfoRec::creatim);
        if (cmd == "SAVEDATE") return dateCommand = true, infoTime(&TDocInfoRec::revtim);
        if (cmd == "PRINTDATE") return dateCommand = true, infoTime(&TDocInfoRec::printim);
        if (cmd == "IF" || cmd == "COMPARE") return condition(cmd == "IF");
        if (cmd == "QUOTE") {
            // A top-level QUOTE (fmtnum 1) gives the joined text as it is; a nested one comes back
            // quoted with inner quotes doubled, e.g. ab"c becomes "ab""c", so the enclosing
            // instruction reads it as one token.
            std::string q = FAnalyzer.getQuote(1, true);
            if (FFmtNum != 0) return q;
            std::string out = "\"";
            for (char ch : q) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            return out + "\"";
        }
        if (cmd == "INCLUDETEXT") return FComputer.includeText(FReader, FAnalyzer.unquoted(1));
        if (cmd == "INCLUDEPICTURE") return FComputer.includePicture(FAnalyzer.unquoted(1));
        if (cmd == "PRIVATE") return privateCommand();
        if (cmd == "PAGE") return charformat = true, "\\chpgn ";
        if (cmd == "SECTION") return charformat = true, "\\sectnum ";
        if (cmd == "NUMPAGES") return charformat = true, "\\numpages ";
        if (cmd == "AUTHOR") return infoText(&TDocInfoRec::author);
        if (cmd == "COMMENTS") return infoText(&TDocInfoRec::comment);
        if (cmd == "KEYWORDS") return infoText(&TDocInfoRec::keywords);
        if (cmd == "SUBJECT") return infoText(&TDocInfoRec::subject);
        if (cmd == "TITLE") return infoText(&TDocInfoRec::title);
        if (cmd == "DOCPROPERTY") return infoText(&TDocInfoRec::doccomm);
        if (cmd == "FILLIN") throw EFieldNotSupported("Rtf field: FILLIN");
        if (cmd == "FORMTEXT" || cmd == "FORMCHECKBOX") {
            // A form field without a name from a formfield group gives an empty result.
            if (FAnalyzer.ffname.empty()) return {};
            return FComputer.VisFeltNamn ? plainToRtf(FAnalyzer.ffname) : plainToRtf(FComputer.getMergeValue(FAnalyzer.ffname));
        }
        if (cmd == "MERGEFIELD") {
            std::string name = FAnalyzer.unquoted(1);
            if (FComputer.VisFeltNamn) return plainToRtf(name);
            return mergeValueAsRtf(FComputer.getMergeValue(name));
        }
        if (cmd == "=") throw EFieldNotSupported("Rtf beregne uttrykk vha scriptbehandling!");
        throw mirvo::utils::EKavelin("");
    }

    std::string dateFormat(double t) const {
        // Pattern source order: the field's \@ switch, then the document default from FMTS, then
        // dd.mm.yyyy.
        std::string p = FAnalyzer.getswitch('@');
        if (p.empty()) p = FComputer.DefaultDateFormat;
        if (p.empty()) p = "dd.mm.yyyy";
        return plainToRtf(formatDateTime(t, patternOf(p)));
    }

private:
    std::string mergeValueAsRtf(std::string v) {
        // A value starting with @ is replaced once by the value of the name after it. A value
        // starting with \rtf is taken as RTF: the prefix, one version digit 0 to 3 and one space
        // are removed, so "\rtf1 {\b x}" gives "{\b x}". Any other value is escaped as plain text.
        if (v.empty()) return {};
        if (v[0] == '@') v = FComputer.getMergeValue(v.substr(1));
        if (v.rfind("\\rtf", 0) == 0) {
            size_t at = 4;
            if (at < v.size() && v[at] >= '0' && v[at] <= '3') ++at;
            if (at < v.size() && v[at] == ' ') ++at;
            return v.substr(at);
        }
        return plainToRtf(v);
    }

    std::string condition(bool isIf) {
        // Tokens 1 and 3 are the operands and token 2 the operator, compared through operandKey;
        // COMPARE gives "1" or "0", and IF gives token 4 when true and token 5 when false, or ""
        // when that token is absent.
        std::string op = FAnalyzer.unquoted(2);
        std::string k1 = operandKey(FAnalyzer.unquoted(1)), k3 = operandKey(FAnalyzer.unquoted(3));
        bool holds = compareKeys(k1, op, k3);
        FComputer.log(k1 + " " + op + " " + k3 + (holds ? " ja" : " nei"));
        if (!isIf) return holds ? "1" : "0";
        int index = holds ? 4 : 5;
        // With a format or picture switch the chosen branch is taken as plain unquoted text;
        // otherwise it keeps the formatting written with it.
        bool plain = FAnalyzer.hasSwitchValue('*', "CHARFORMAT") || FAnalyzer.hasSwitchValue('*', "MERGEFORMAT") ||
                     FAnalyzer.hasSwitch('#') || FAnalyzer.hasSwitch('@');
        std::string r;
        if (plain) r = FAnalyzer.unquoted(index);
        else if (index < FAnalyzer.count()) r = FAnalyzer.fmtdstrings[static_cast<size_t>(index)];
        FComputer.log("IF-result: " + r);
        return r;
    }

    std::string privateCommand() {
        // Only PRIVATE $$SC sub ... with at least three tokens acts; $$SC and the subcommand
        // compare ignoring case, and an unknown subcommand gives an empty result.
        if (FAnalyzer.count() < 3 || upper(FAnalyzer.unquoted(1)) != "$$SC") return {};
        std::string sub = upper(FAnalyzer.unquoted(2));
        if (sub == "FMTS") {
            // Both defaults are replaced, so an FMTS without \# or \@ clears that default for the
            // rest of the document.
            FComputer.DefaultNumberFormat = FAnalyzer.getswitch('#');
            FComputer.DefaultDateFormat = FAnalyzer.getswitch('@');
            return {};
        }
        if (sub == "DATA" || sub == "SQL") throw EFieldNotSupported("rtf field: DATA / SQL");
        if (sub == "VARTEXT") return varText(), std::string();
        if (sub == "INCLUDETEXT") {
            std::string out;
            // Every token from index 3 names a file; their texts are joined in order.
            for (int i = 3; i < FAnalyzer.count(); ++i) out += FComputer.includeText(FReader, FAnalyzer.unquoted(i));
            return out;
        }
        if (sub == "INCLUDEPICTURE") return FComputer.includePicture(FAnalyzer.unquoted(3));
        if (sub == "SET") {
            FComputer.setMergeValue(FAnalyzer.unquoted(3), FAnalyzer.getQuote(4, false));
            return {};
        }
        if (sub == "IFBLANK") {
            // The value is set only when the current one is empty or all blanks.
            if (trim(FComputer.getMergeValue(FAnalyzer.unquoted(3))).empty()) FComputer.setMergeValue(FAnalyzer.unquoted(3), FAnalyzer.getQuote(4, false));
            return {};
        }
        if (sub == "SCRIPT") throw EFieldNotSupported("Privatefield SCRIPT");
        if (sub == "JSCRIPT" || sub == "VBSCRIPT") throw EFieldNotSupported("Privatefield JSCRIPT / VBSCRIPT");
        if (sub == "USEPAGESIZE") return "\\uselogicalpagesize1 ";
        return {};
    }

    // PRIVATE $$SC VARTEXT name rich text: stores the rich text under the name.
    void varText() {
        // Walks the resolved instruction: blanks (space, \par, \line) separate words, and the
        // fourth word is the name. From the blank after the name on, every raw token is collected;
        // formatting tokens met earlier are collected too. The stored value starts with \rtf1, so
        // mergeValueAsRtf later returns it as RTF.
        TRtfTokenizer t(FResolved);
        int words = 0;
        bool inWord = false, after = false;
        std::string name, collected;
        try {
            for (;;) {
                TSymType s = t.read();
                if (after) {
                    collected.append(t.raw());
                    continue;
                }
                // ch is the character of a text token or special-symbol keyword; a negative value
                // marks a token that is neither.
                int ch = s == TSymType::cTekst ? t.text : s == TSymType::cKeyWord ? specialSymbol(t) : -1;
                bool blank = ch == ' ' || t.token("par") || t.token("line");
                if (blank) {
                    // The first blank after the fourth word switches to collecting.
                    if (inWord && words == 4) after = true;
                    inWord = false;
                    continue;
                }
                if (ch >= 145 && ch <= 148 && s == TSymType::cKeyWord) continue;  // quotes are passed over
                if (ch >= 0) {
                    if (!inWord) inWord = true, ++words;
                    if (words == 4) name.push_back(static_cast<char>(ch));
                    continue;
                }
                collected.append(t.raw());
            }
        } catch (const ERtfSourceEnded&) {
        }
        // Without a name nothing is stored.
        if (name.empty()) return;
        FComputer.setMergeValue(name, "\\rtf1 " + collected);
    }

    TKVFieldComputer& FComputer;
    TRtfFileParser& FReader;
    const TFieldAnalyzer& FAnalyzer;
    int FFmtNum;
    std::string FResolved;
};

bool TKVFieldComputer::computeField(TRtfFileParser& reader, TRtfFieldParser& field) {
    // Fields met by the reader in the text are top-level, fmtnum 1.
    return computeFieldLL(reader, field, 1);
}

bool TKVFieldComputer::computeFieldLL(TRtfFileParser& reader, TRtfFieldParser& field, int fmtnum) {
    // Order: resolve nested fields, analyse, run the command, then reformat for \@, format numbers
    // for \#, apply the case switches and carried formatting. fldrslt is assigned only at the end,
    // so any failure except ERTFBreak returns false and leaves the old result in place.
    ++FNesting;
    // The guard lowers FNesting on every exit, exceptions included, so resolveInstruction's depth
    // check stays correct.
    struct Leave {
        int& n;
        ~Leave() { --n; }
    } leave{FNesting};
    try {
        // Kept for \* MERGEFORMAT, which reuses the leading formatting of the old result.
        std::string oldResult = field.fldrslt;
        std::string resolved = resolveInstruction(reader, groupContent(field.fldinst));
        std::function<std::string(const std::string&)> merge;
        // Without merge data the analyzer gets no lookup, so @name tokens are not replaced.
        if (FData) merge = [this](const std::string& n) { return getMergeValue(n); };
        TFieldAnalyzer fa(resolved, merge);

        enum { none, charformat, mergeformat } carry = none;
        if (fa.hasSwitchValue('*', "CHARFORMAT")) carry = charformat;
        else if (fa.hasSwitchValue('*', "MERGEFORMAT")) carry = mergeformat;

        Evaluation ev(*this, reader, fa, fmtnum, resolved);
        std::string result = ev.run();
        if (ev.charformat) carry = charformat;

        // A result not produced by a date command is read back as a date for \@; when it cannot be
        // read the field becomes empty, and a blank result is left alone.
        if (!ev.dateCommand && fa.hasSwitch('@') && !trim(result).empty()) {
            std::optional<double> when = readDateTime(result);
            result = when ? ev.dateFormat(*when) : std::string();
        }
        std::string numberPattern = fa.getswitch('#');
        // \# on a blank result yields "0", so an empty merge value is still formatted by the
        // number pattern.
        if (fa.hasSwitch('#') && trim(result).empty()) result = "0";
        if (numberPattern.empty()) numberPattern = DefaultNumberFormat;
        if (!numberPattern.empty()) {
            // A result that is not a number is kept as it is; the first character of the \d switch
            // overrides DecimalSeparator.
            if (std::optional<double> v = readNumber(result)) {
                std::string d = fa.getswitch('d');
                char sep = d.empty() ? DecimalSeparator : d[0];
                if (auto formatted = formatNumber(*v, patternOf(numberPattern), sep)) result = *formatted;
            }
        }
        // The first of CAPS, UPPER, LOWER and FIRSTCAP that is present wins.
        TCaseMode mode = fa.hasSwitchValue('*', "CAPS")      ? TCaseMode::caps
                         : fa.hasSwitchValue('*', "UPPER")   ? TCaseMode::upper
                         : fa.hasSwitchValue('*', "LOWER")   ? TCaseMode::lower
                         : fa.hasSwitchValue('*', "FIRSTCAP") ? TCaseMode::firstcap
                                                              : TCaseMode::none;
        result = convertCase(result, mode);

        // CHARFORMAT prepends the formatting that came before the instruction's first token;
        // MERGEFORMAT takes it from the old result instead and does nothing when there was none.
        if (carry == charformat) result = fa.leadingfmt + result;
        else if (carry == mergeformat && !oldResult.empty()) result = TFieldAnalyzer(groupContent(oldResult)).leadingfmt + result;

        // balanceBraces keeps an unbalanced result from closing or opening groups outside fldrslt.
        field.fldrslt = "{\\fldrslt " + balanceBraces(result) + "}";
        return true;
    } catch (const ERTFBreak&) {
        // ERTFBreak goes on to the caller; every other exception means only that this field could
        // not be computed.
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- reading documents -----------------------------------------------------

void TKVFieldComputer::startDocument() {
    DefaultNumberFormat.clear();
    DefaultDateFormat.clear();
}

std::unique_ptr<TDocument> TKVFieldComputer::readRTFFile(const std::filesystem::path& fileName, bool metaOnly) {
    startDocument();
    // filepath is set before parsing so that includes can be searched in the document's folder.
    filepath = fileName;
    std::string bytes = readWholeFile(fileName);
    return TRtfDocumentParser::loadRTFDocument(bytes, metaOnly, this);
}

std::unique_ptr<TDocument> TKVFieldComputer::readRTFFile(const std::filesystem::path& fileName,
                                                         TMergeValueSource& data, bool metaOnly) {
    // The guard clears FData on every exit, so the merge data never outlives this read.
    FData = &data;
    struct Clear {
        TMergeValueSource*& d;
        ~Clear() { d = nullptr; }
    } clear{FData};
    return readRTFFile(fileName, metaOnly);
}

std::unique_ptr<TDocument> TKVFieldComputer::readRTFStream(std::string_view rtf) {
    startDocument();
    // A read without merge data drops any source left from earlier.
    FData = nullptr;
    return TRtfDocumentParser::loadRTFDocument(rtf, false, this);
}

std::unique_ptr<TDocument> TKVFieldComputer::readRTFStream(std::string_view rtf, TMergeValueSource& data) {
    startDocument();
    FData = &data;
    struct Clear {
        TMergeValueSource*& d;
        ~Clear() { d = nullptr; }
    } clear{FData};
    return TRtfDocumentParser::loadRTFDocument(rtf, false, this);
}

std::u16string TKVFieldComputer::flettRTFFelt(const std::filesystem::path& source, const std::filesystem::path& dest,
                                              TMergeValueSource* data) {
    // The guard restores DoIncludePictures, clears FData and logs the last step on every exit,
    // exceptions included.
    log("RTF FlettRTFFelt 0");
    startDocument();
    struct Finally {
        TKVFieldComputer& c;
        bool pictures;
        ~Finally() {
            c.FData = nullptr;
            c.DoIncludePictures = pictures;
            c.log("RTF FlettRTFFelt 4");
        }
    } fin{*this, DoIncludePictures};
    TRtfFileSettings settings;
    std::string body;
    TRTFFletteReader reader(settings, *this, body);
    // Pictures stay INCLUDEPICTURE fields in the merged copy.
    DoIncludePictures = false;
    log("RTF FlettRTFFelt 1");
    // The source is found by the include rules, and filepath points at it so that its own includes
    // are searched beside it.
    std::filesystem::path file = findIncludeFile(source);
    filepath = file;
    FData = data;
    std::string bytes = readWholeFile(file);
    TRtfTokenizer t(bytes);
    reader.loadRTFDocument(t);
    log("RTF FlettRTFFelt 2");
    // Written only after the whole document has been read, so a failure while reading writes
    // nothing to dest.
    mirvo::utils::writeFileAtomic(dest, reader.writeToStream(body));
    log("RTF FlettRTFFelt 3");
    // The title comes from the information group; without one the result is empty.
    return settings.info.present ? settings.info.title : std::u16string();
}

}  // namespace mirvo::rtf
