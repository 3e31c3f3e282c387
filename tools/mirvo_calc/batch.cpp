#include "tools/mirvo_calc/batch.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <istream>
#include <ostream>
#include <thread>

#include "common/text/encoding.h"
#include "mirvo32.h"

namespace mirvo::tools {

namespace {

// ---- reading one JSON object of name/value pairs ---------------------------

class FlatJsonReader {
public:
    explicit FlatJsonReader(std::string_view s) : FS(s) {}

    // Appends NAME=value; pairs to `out`; false with FError set on bad input.
    bool read(std::string& out) {
        skipSpace();
        if (!take('{')) return fail("forventet \"{\"");
        skipSpace();
        if (take('}')) return atEnd();
        for (;;) {
            std::string name;
            skipSpace();
            if (!readString(name)) return false;
            if (name.empty() || !std::all_of(name.begin(), name.end(), [](unsigned char c) {
                    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
                }))
                return fail("ugyldig feltnavn \"" + name + "\"");
            skipSpace();
            if (!take(':')) return fail("forventet \":\" etter \"" + name + "\"");
            skipSpace();
            std::string value;
            bool present = true;
            if (!readValue(value, present)) return false;
            if (value.find_first_of(";=\r\n") != std::string::npos)
                return fail("verdien til " + name + " inneholder \";\", \"=\" eller linjeskift");
            if (present) out += name + "=" + value + ";";
            skipSpace();
            if (take(',')) continue;
            if (take('}')) return atEnd();
            return fail("forventet \",\" eller \"}\"");
        }
    }

    const std::string& error() const { return FError; }

private:
    bool fail(std::string why) {
        FError = "Ugyldig JSON: " + std::move(why);
        return false;
    }
    bool atEnd() {
        skipSpace();
        return FPos == FS.size() || fail("tekst etter objektet");
    }
    void skipSpace() {
        while (FPos < FS.size() && (FS[FPos] == ' ' || FS[FPos] == '\t' || FS[FPos] == '\r' || FS[FPos] == '\n'))
            ++FPos;
    }
    bool take(char c) {
        if (FPos < FS.size() && FS[FPos] == c) {
            ++FPos;
            return true;
        }
        return false;
    }
    bool readHex4(unsigned& v) {
        if (FS.size() - FPos < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = FS[FPos++];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f') v |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= unsigned(c - 'A' + 10);
            else return false;
        }
        return true;
    }
    bool readString(std::string& out) {
        if (!take('"')) return fail("forventet en tekst i anførselstegn");
        while (FPos < FS.size()) {
            char c = FS[FPos++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return fail("kontrolltegn i tekst");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (FPos >= FS.size()) break;
            char e = FS[FPos++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned cp = 0;
                    if (!readHex4(cp)) return fail("ugyldig \\u-tegn");
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        unsigned low = 0;
                        if (!take('\\') || !take('u') || !readHex4(low) || low < 0xDC00 || low > 0xDFFF)
                            return fail("ugyldig surrogatpar");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp < 0xE000) {
                        return fail("ugyldig surrogatpar");
                    }
                    mirvo::text::appendUtf8(out, char32_t(cp));
                    break;
                }
                default: return fail("ugyldig escape-tegn");
            }
        }
        return fail("tekst uten avsluttende anførselstegn");
    }
    // A JSON number is taken as written: the library reads "." as decimal sign.
    bool readNumber(std::string& out) {
        size_t start = FPos;
        take('-');
        size_t digits = FPos;
        while (FPos < FS.size() && FS[FPos] >= '0' && FS[FPos] <= '9') ++FPos;
        if (FPos == digits) return fail("ugyldig tall");
        if (take('.')) {
            size_t frac = FPos;
            while (FPos < FS.size() && FS[FPos] >= '0' && FS[FPos] <= '9') ++FPos;
            if (FPos == frac) return fail("ugyldig tall");
        }
        if (FPos < FS.size() && (FS[FPos] == 'e' || FS[FPos] == 'E'))
            return fail("tall med eksponent støttes ikke");
        out.assign(FS.substr(start, FPos - start));
        return true;
    }
    bool readWord(std::string_view word) {
        if (FS.substr(FPos, word.size()) != word) return false;
        FPos += word.size();
        return true;
    }
    bool readValue(std::string& out, bool& present) {
        if (FPos >= FS.size()) return fail("mangler verdi");
        char c = FS[FPos];
        if (c == '"') return readString(out);
        if (c == '-' || (c >= '0' && c <= '9')) return readNumber(out);
        if (readWord("true")) return out = "1", true;
        if (readWord("false")) return out = "0", true;
        if (readWord("null")) return present = false, true;
        return fail("ugyldig verdi");
    }

    std::string_view FS;
    size_t FPos = 0;
    std::string FError;
};

// ---- writing the answer ------------------------------------------------------

void appendJsonString(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// True when the text is a number as JSON writes it, so it can stand bare.
bool isJsonNumber(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    if (i >= s.size()) return false;
    if (s[i] == '0') {
        ++i;
    } else if (s[i] >= '1' && s[i] <= '9') {
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    } else {
        return false;
    }
    if (i < s.size() && s[i] == '.') {
        size_t frac = ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        if (i == frac) return false;
    }
    return i == s.size();
}

// A raw result that is a number, as JSON writes it: the library writes its
// raw numbers without grouping and with the decimal sign the input decided
// ("," unless the first decimal number of the input used "."), so a single
// "," is the decimal sign. Empty when the text is not such a number.
std::string jsonNumberOf(std::string text) {
    size_t comma = text.find(',');
    if (comma != std::string::npos && text.find(',', comma + 1) == std::string::npos) text[comma] = '.';
    return isJsonNumber(text) ? text : std::string();
}

std::string errorLine(const uint32_t* code, std::string_view message) {
    std::string out = "{\"feilkode\": ";
    out += code ? std::to_string(*code) : "null";
    out += ", \"feilmelding\": ";
    appendJsonString(out, message);
    out += '}';
    return out;
}

std::string libraryError(uint32_t code) {
    char16_t buf[1024] = {};
    MVgeterror_w(uint16_t(code), buf, 1024);
    std::string text = mirvo::text::toUtf8(buf);
    return text.empty() ? "Feil nr. " + std::to_string(code) : text;
}

// One loan calculator, freed when it goes out of scope.
class Calculator {
public:
    Calculator() : FH(MVinitialize()) {}
    ~Calculator() { MVterminate(FH); }
    Calculator(const Calculator&) = delete;
    Calculator& operator=(const Calculator&) = delete;
    void* handle() const { return FH; }

private:
    void* FH;
};

// The result buffer of a worker thread: kept between loans, grown when a
// report may have been cut short (the library keeps 1,000 characters in
// reserve and ends a report that does not fit after its last whole item).
thread_local std::u16string tResult;
constexpr size_t kFirstCapacity = 4096;
constexpr size_t kReportReserve = 1000;
constexpr size_t kLongestLine = 256;
constexpr size_t kMaxCapacity = size_t(1) << 26;

uint32_t getResult(void* h, const std::u16string& id, const TBatchOptions& o, std::u16string_view& value) {
    if (tResult.size() < kFirstCapacity) tResult.assign(kFirstCapacity, u'\0');
    for (;;) {
        const uint32_t cap = uint32_t(tResult.size());
        tResult[0] = u'\0';
        uint32_t code = o.formatted ? MVgetfmtresult_w(h, id.c_str(), o.funcParam, tResult.data(), cap)
                                    : MVgetresult_w(h, id.c_str(), o.funcParam, tResult.data(), cap);
        if (code != 0) return code;
        size_t len = std::char_traits<char16_t>::length(tResult.data());
        // A report that ends within a line of the writer's reserve may have
        // been cut short after its last whole line: ask again with room to
        // spare. (Scalars are far shorter than the first capacity.)
        bool mayBeCut = len + kReportReserve + kLongestLine >= cap;
        if (!mayBeCut || cap >= kMaxCapacity) {
            value = std::u16string_view(tResult.data(), len);
            return 0;
        }
        tResult.assign(size_t(cap) * 4, u'\0');
    }
}

}  // namespace

std::optional<std::u16string> batchInput(std::string_view line, std::string& error) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        error = "Tom inndatalinje";
        return std::nullopt;
    }
    line.remove_prefix(first);
    if (line.front() != '{') return mirvo::text::fromUtf8(line);
    FlatJsonReader reader(line);
    std::string text;
    if (!reader.read(text)) {
        error = reader.error();
        return std::nullopt;
    }
    return mirvo::text::fromUtf8(text);
}

namespace {

struct TAnswer {
    std::string json;
    bool failed = true;
};

TAnswer answerOf(std::string_view line, const TBatchOptions& options) {
    std::string why;
    std::optional<std::u16string> input = batchInput(line, why);
    if (!input) return {errorLine(nullptr, why)};
    Calculator calc;
    if (uint32_t code = MVinput_w(calc.handle(), input->c_str())) return {errorLine(&code, libraryError(code))};
    std::string out = "{";
    for (size_t i = 0; i < options.results.size(); ++i) {
        const std::string& id = options.results[i];
        std::u16string_view value;
        if (uint32_t code = getResult(calc.handle(), mirvo::text::fromUtf8(id), options, value))
            return {errorLine(&code, id + ": " + libraryError(code))};
        if (i) out += ", ";
        appendJsonString(out, id);
        out += ": ";
        std::string text = mirvo::text::toUtf8(value);
        std::string number = options.formatted ? std::string() : jsonNumberOf(text);
        if (!number.empty()) out += number;
        else appendJsonString(out, text);
    }
    out += '}';
    return {std::move(out), false};
}

}  // namespace

std::string calculateBatchLine(std::string_view line, const TBatchOptions& options) {
    return answerOf(line, options).json;
}

TBatchSummary runBatch(std::istream& in, std::ostream& out, const TBatchOptions& options, std::ostream* progress) {
    unsigned jobs = options.jobs ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    const size_t block = std::max<size_t>(1, options.blockLines);
    TBatchSummary summary;
    std::vector<std::string> lines;
    std::vector<TAnswer> answers;
    std::string line;
    bool more = true;
    while (more) {
        lines.clear();
        while (lines.size() < block && (more = static_cast<bool>(std::getline(in, line)))) lines.push_back(line);
        if (lines.empty()) break;
        answers.assign(lines.size(), TAnswer());
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < lines.size();)
                answers[i] = answerOf(lines[i], options);
        };
        const unsigned n = unsigned(std::min<size_t>(jobs, lines.size()));
        std::vector<std::thread> workers;
        workers.reserve(n ? n - 1 : 0);
        for (unsigned t = 1; t < n; ++t) workers.emplace_back(work);
        work();
        for (std::thread& t : workers) t.join();
        for (const TAnswer& a : answers) {
            summary.failed += a.failed;
            out << a.json << '\n';
        }
        out.flush();
        summary.loans += lines.size();
        if (progress) *progress << "\rmirvo-calc: " << summary.loans << " lån beregnet" << std::flush;
    }
    if (progress && summary.loans) *progress << '\n';
    return summary;
}

}  // namespace mirvo::tools
