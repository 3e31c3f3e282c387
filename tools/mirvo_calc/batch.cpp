#include "tools/mirvo_calc/batch.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <istream>
#include <ostream>
#include <thread>

#include <nlohmann/json.hpp>

#include "common/text/encoding.h"
#include "mirvo32.h"
#include "tools/input_check.h"

namespace mirvo::tools {

namespace {

using TJson = nlohmann::ordered_json;

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// ---- reading one JSON object of name/value pairs ---------------------------

// A JSON number as the library reads it: plain decimal digits. The parser
// has checked the text; an exponent moves the decimal point, exactly.
std::optional<std::string> plainDecimal(std::string_view raw) {
    const size_t e = raw.find_first_of("eE");
    if (e == std::string_view::npos) return std::string(raw);
    int exponent = 0;
    std::string_view expText = raw.substr(e + 1);
    if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
    auto [end, ec] = std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    if (ec != std::errc() || end != expText.data() + expText.size() || exponent < -40 || exponent > 40)
        return std::nullopt;
    std::string_view mantissa = raw.substr(0, e);
    std::string sign;
    if (mantissa.front() == '-') sign = "-", mantissa.remove_prefix(1);
    const size_t dot = mantissa.find('.');
    std::string digits(mantissa.substr(0, dot));
    if (dot != std::string_view::npos) digits += mantissa.substr(dot + 1);
    const long point = long(dot == std::string_view::npos ? mantissa.size() : dot) + exponent;
    std::string intPart, fraction;
    if (point <= 0) {
        fraction = std::string(size_t(-point), '0') + digits;
    } else if (size_t(point) >= digits.size()) {
        intPart = digits + std::string(size_t(point) - digits.size(), '0');
    } else {
        intPart = digits.substr(0, size_t(point));
        fraction = digits.substr(size_t(point));
    }
    intPart.erase(0, std::min(intPart.find_first_not_of('0'), intPart.size()));
    if (intPart.empty()) intPart = "0";
    return sign + intPart + (fraction.empty() ? "" : "." + fraction);
}

// The parser's complaint in Norwegian, with where it was found.
std::string parseErrorText(std::size_t position, const std::string& lastToken, const std::string& what) {
    static const std::pair<std::string_view, std::string_view> kKinds[] = {
        {"ill-formed UTF-8", "ugyldig UTF-8"},
        {"missing closing quote", "tekst uten avsluttende anførselstegn"},
        {"surrogate", "ugyldig surrogatpar"},
        {"control character", "kontrolltegn i tekst"},
        {"must be followed by 4 hex digits", "ugyldig \\u-tegn"},
        {"after backslash", "ugyldig escape-tegn"},
        {"unexpected end of input", "uventet slutt på linjen"},
        {"expected end of input", "tekst etter objektet"},
        {"invalid BOM", "ugyldig byte order mark"},
        {"invalid number", "ugyldig tall"},
        {"number literal", "ugyldig tall (ledende null eller tall uten skilletegn)"},
        {"invalid literal", "ugyldig verdi"},
    };
    std::string why = "syntaksfeil";
    for (const auto& [english, norsk] : kKinds)
        if (what.find(english) != std::string::npos) {
            why = norsk;
            break;
        }
    std::string text = "Ugyldig JSON: " + why + " ved tegn " + std::to_string(position);
    if (!lastToken.empty() && lastToken.size() <= 40 && why != "ugyldig UTF-8") text += " («" + lastToken + "»)";
    return text;
}

// Turns the pairs of one flat object into NAME=value; text, in order (a
// name that comes twice gives two pairs, as in an input text).
class TPairCollector {
public:
    bool null() { return value(std::nullopt); }
    bool boolean(bool b) { return value(std::string(b ? "1" : "0")); }
    bool number_integer(std::int64_t n) { return value(std::to_string(n)); }
    bool number_unsigned(std::uint64_t n) { return value(std::to_string(n)); }
    bool number_float(double, const std::string& raw) {
        std::optional<std::string> plain = plainDecimal(raw);
        if (!plain) return fail("tallet til " + FName + " er utenfor området");
        return value(std::move(*plain));
    }
    bool string(std::string& s) {
        if (s.find('\0') != std::string::npos) return refuse(zeroMessage(FName));
        if (s.find_first_of(";=\r\n") != std::string::npos)
            return fail("verdien til " + FName + " inneholder \";\", \"=\" eller linjeskift");
        return value(std::move(s));
    }
    bool binary(TJson::binary_t&) { return fail("ugyldig verdi"); }
    bool start_object(std::size_t) {
        if (FDepth++ == 0) return true;
        return fail("verdien til " + FName + " er et objekt");
    }
    bool end_object() {
        --FDepth;
        return true;
    }
    bool start_array(std::size_t) {
        return fail(FDepth == 0 ? std::string("forventet \"{\"") : "verdien til " + FName + " er en liste");
    }
    bool end_array() { return true; }
    bool key(std::string& name) {
        if (name.find('\0') != std::string::npos) return refuse(zeroMessage("\\0"));
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](unsigned char c) {
                return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
            }))
            return fail("ugyldig feltnavn \"" + name + "\"");
        FName = std::move(name);
        return true;
    }
    bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception& e) {
        FError = parseErrorText(position, lastToken, e.what());
        return false;
    }

    std::string& text() { return FText; }
    const std::string& error() const { return FError; }

private:
    bool value(std::optional<std::string> v) {
        if (FDepth != 1) return fail("forventet \"{\"");
        if (v) FText += FName + "=" + *v + ";";
        return true;
    }
    bool fail(std::string why) {
        FError = "Ugyldig JSON: " + std::move(why);
        return false;
    }
    // Valid JSON that the library must not be given.
    bool refuse(std::string why) {
        FError = std::move(why);
        return false;
    }

    int FDepth = 0;
    std::string FName;
    std::string FText;
    std::string FError;
};

// ---- writing the answer ------------------------------------------------------

// A raw result that is a number, as a JSON number: the library writes its
// raw numbers without grouping and with the decimal sign the input decided
// ("," unless the first decimal number of the input used "."), so a single
// "," is the decimal sign. Null when the text is not such a number.
TJson jsonNumberOf(std::string text) {
    size_t comma = text.find(',');
    if (comma != std::string::npos && text.find(',', comma + 1) == std::string::npos) text[comma] = '.';
    if (text.empty()) return nullptr;
    const char* first = text.data();
    const char* last = first + text.size();
    const size_t digits = text[0] == '-' ? 1 : 0;
    // The shape of a JSON number: no "+", no leading zeros, digits on both
    // sides of the point.
    if (digits >= text.size() || text[digits] < '0' || text[digits] > '9' ||
        (text[digits] == '0' && digits + 1 < text.size() && text[digits + 1] != '.') || text.back() == '.')
        return nullptr;
    if (text.find('.') == std::string::npos) {
        std::int64_t n = 0;
        auto [end, ec] = std::from_chars(first, last, n);
        if (ec == std::errc() && end == last) return n;
    }
    double d = 0;
    auto [end, ec] = std::from_chars(first, last, d, std::chars_format::fixed);
    if (ec == std::errc() && end == last) return d;
    return nullptr;
}

std::string dumped(const TJson& j) { return j.dump(-1, ' ', false, TJson::error_handler_t::replace); }

std::string errorLine(const uint32_t* code, std::string_view message, std::string_view field = {}) {
    TJson out = TJson::object();
    out["feilkode"] = code ? TJson(*code) : TJson(nullptr);
    out["feilmelding"] = message;
    if (!field.empty()) out["felt"] = field;
    return dumped(out);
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
    if (line.starts_with(kBom)) line.remove_prefix(kBom.size());
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        error = "Tom inndatalinje";
        return std::nullopt;
    }
    line.remove_prefix(first);
    if (line.front() != '{') {
        if (std::optional<std::string> field = fieldWithZero(line)) {
            error = zeroMessage(*field);
            return std::nullopt;
        }
        return mirvo::text::fromUtf8(line);
    }
    TPairCollector pairs;
    if (!TJson::sax_parse(line.begin(), line.end(), &pairs)) {
        error = pairs.error();
        return std::nullopt;
    }
    return mirvo::text::fromUtf8(pairs.text());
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
    if (uint32_t code = MVinput_w(calc.handle(), input->c_str()))
        return {errorLine(&code, libraryError(code), mirvo::text::toUtf8(refusedLoanPair(*input)))};
    TJson out = TJson::object();
    for (const std::string& id : options.results) {
        std::u16string_view value;
        if (uint32_t code = getResult(calc.handle(), mirvo::text::fromUtf8(id), options, value))
            return {errorLine(&code, id + ": " + libraryError(code))};
        std::string text = mirvo::text::toUtf8(value);
        TJson number = options.formatted || text.empty() ? TJson(nullptr) : jsonNumberOf(text);
        out[id] = number.is_null() ? TJson(std::move(text)) : std::move(number);
    }
    return {dumped(out), false};
}

// The bytes of input lines in a block when lines are limited.
constexpr size_t kBlockBytes = size_t(8) << 20;

// std::getline with a limit: a line longer than `limit` bytes (0: none)
// is read to its end but not kept (`cut` set).
bool readLine(std::istream& in, std::string& line, size_t limit, bool& cut) {
    cut = false;
    if (limit == 0) return static_cast<bool>(std::getline(in, line));
    line.clear();
    std::streambuf* buf = in.rdbuf();
    for (;;) {
        const std::streambuf::int_type c = buf->sbumpc();
        if (std::streambuf::traits_type::eq_int_type(c, std::streambuf::traits_type::eof())) {
            in.setstate(std::ios::eofbit);
            if (line.empty() && !cut) {
                in.setstate(std::ios::failbit);
                return false;
            }
            return true;
        }
        const char ch = std::streambuf::traits_type::to_char_type(c);
        if (ch == '\n') return true;
        if (cut) continue;
        if (line.size() >= limit) {
            cut = true;
            line.clear();
            line.shrink_to_fit();
            continue;
        }
        line.push_back(ch);
    }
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
    std::vector<char> tooLong;
    std::vector<TAnswer> answers;
    std::string line;
    bool more = true;
    while (more) {
        lines.clear();
        tooLong.clear();
        bool cut = false;
        // With a line limit a block is also bounded in bytes, so that long
        // lines cannot fill a whole block.
        size_t bytes = 0;
        while (lines.size() < block && (options.maxLineBytes == 0 || bytes < kBlockBytes) &&
               (more = readLine(in, line, options.maxLineBytes, cut))) {
            bytes += line.size();
            lines.push_back(line);
            tooLong.push_back(cut);
        }
        if (lines.empty()) break;
        answers.assign(lines.size(), TAnswer());
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < lines.size();)
                answers[i] = tooLong[i] ? TAnswer{errorLine(nullptr, "Linjen er for lang (høyst " +
                                                                     std::to_string(options.maxLineBytes) + " byte)")}
                                        : answerOf(lines[i], options);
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
