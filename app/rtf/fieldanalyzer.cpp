/*
 * Splits an RTF field instruction into tokens and switches. read() walks the instruction's RTF
 * tokens as a small state machine over FTilst. Spaces separate plain tokens, quote characters open
 * and close quoted tokens, a backslash makes the next character literal or starts a switch, and
 * control words are collected as formatting. For each token it keeps parallel entries: the plain
 * text in fqstrings, its RTF source in fmtdstrings and a switch flag in FIsSwitch. The constructor
 * then replaces @-prefixed tokens with merge values when a merger is given, and moves each switch
 * with its following value out of those lists into switches, which the queries search
 * case-insensitively.
 */
#include "app/rtf/fieldanalyzer.h"

#include "app/rtf/fieldformat.h"
#include "app/rtf/rtfparser.h"
#include "app/rtf/rtftokenizer.h"

namespace mirvo::rtf {

namespace {

// The plain double quote (34) and four other single-byte codes count as quote characters.
bool isQuote(unsigned char c) { return c == 34 || c == 147 || c == 148 || c == 171 || c == 187; }

std::string upper(std::string s) {
    for (char& c : s) c = fieldfmt::upperByte(c);
    return s;
}

// Reads the "ffname" of a "formfield" group.
class TFormFieldReader : public TRtfGroupParser {
public:
    std::string ffname;

protected:
    bool beginGroupHandler(TRtfTokenizer& t, bool) override {
        if (!t.token("ffname")) return false;
        TRtfString s;
        s.readRTF(t);
        ffname = s.s;
        return true;
    }
};

}  // namespace

TFieldAnalyzer::TFieldAnalyzer(std::string_view instruction,
                               const std::function<std::string(const std::string&)>& mergeValue) {
    read(instruction);
    // Token 0 is left as it is; any later plain token longer than one character that starts with
    // '@' is replaced, e.g. "@Name" by mergeValue("Name").
    if (mergeValue)
        for (size_t i = 1; i < fqstrings.size(); ++i)
            if (!FIsSwitch[i] && fqstrings[i].size() > 1 && fqstrings[i][0] == '@')
                fqstrings[i] = mergeValue(fqstrings[i].substr(1));
    // Switch tokens take the following plain token as their value.
    for (size_t i = 0; i < fqstrings.size();) {
        if (!FIsSwitch[i] || fqstrings[i].size() < 2) {
            ++i;
            continue;
        }
        // The key is the character after the backslash. The switch is erased first, so i then
        // points at the next token, and that token becomes the value only if it is not a switch
        // itself; e.g. a switch followed by another switch gets an empty value.
        TSwitch sw{fqstrings[i][1], {}};
        auto erase = [&](size_t at) {
            fqstrings.erase(fqstrings.begin() + static_cast<long>(at));
            fmtdstrings.erase(fmtdstrings.begin() + static_cast<long>(at));
            FIsSwitch.erase(FIsSwitch.begin() + static_cast<long>(at));
        };
        erase(i);
        if (i < fqstrings.size() && !FIsSwitch[i]) {
            sw.value = unquoted(static_cast<int>(i));
            erase(i);
        }
        switches.push_back(std::move(sw));
    }
}

void TFieldAnalyzer::beginToken(bool sw) {
    // Formatting met before the first token is kept in leadingfmt.
    if (fqstrings.empty()) leadingfmt = FFmt;
    fqstrings.emplace_back();
    fmtdstrings.push_back(FFmt);
    FIsSwitch.push_back(sw);
}

void TFieldAnalyzer::addChar(char c, std::string_view raw) {
    fqstrings.back().push_back(c);
    fmtdstrings.back().append(raw);
}

void TFieldAnalyzer::read(std::string_view instruction) {
    TRtfTokenizer t(instruction);
    try {
        for (;;) {
            TSymType s = t.read();
            if (s == TSymType::cLeftBrace || s == TSymType::cRightBrace || s == TSymType::ckwAsterisk) {
                FFmt.append(t.raw());
                continue;
            }
            if (s == TSymType::cKeyWord && t.word == "formfield") {
                TFormFieldReader r;
                r.readRTF(t);
                ffname = r.ffname;
                continue;
            }
            // A keyword that specialSymbol maps to a character code is treated as text; a negative
            // result means plain formatting.
            int special = s == TSymType::cKeyWord ? specialSymbol(t) : -1;
            if (s != TSymType::cTekst && special < 0) {
                // A control word: formatting; inside quotes it belongs to the token too.
                if (t.word == "par") teksta += "\r\n";
                FFmt.append(t.raw());
                if (FTilst == inquotedstr) fmtdstrings.back().append(t.raw());
                continue;
            }
            auto c = static_cast<unsigned char>(s == TSymType::cTekst ? t.text : special);
            teksta.push_back(static_cast<char>(c));
            std::string_view raw = t.raw();
            // The character after a backslash starts a switch when it comes between tokens. Inside
            // a token it is added literally, and inside quotes a quote-like character is stored as
            // '"'.
            if (FLiteralPrefix) {
                FLiteralPrefix = false;
                if (FTilst == inimellom) {
                    beginToken(true);
                    fqstrings.back() = std::string("\\") + static_cast<char>(c);
                    continue;
                }
                if (FTilst == inquotedstr && isQuote(c)) c = '"';
                addChar(static_cast<char>(c), raw);
                continue;
            }
            // The backslash itself is never stored in a token.
            if (c == '\\') {
                FLiteralPrefix = true;
                continue;
            }
            if (c == ' ') {
                if (FTilst == inquotedstr) addChar(' ', raw);
                else FTilst = inimellom;
                continue;
            }
            // Whichever quote character is used, the token stores '"' at both ends, which
            // unquoted() relies on.
            if (isQuote(c)) {
                if (FTilst == inquotedstr) {
                    fqstrings.back().push_back('"');
                    FTilst = inimellom;
                } else {
                    beginToken(false);
                    fqstrings.back().push_back('"');
                    FTilst = inquotedstr;
                }
                continue;
            }
            // The first character after a separator starts a new plain token.
            if (FTilst == inimellom) {
                beginToken(false);
                FTilst = insimplestr;
            }
            addChar(static_cast<char>(c), raw);
        }
    } catch (const ERtfSourceEnded&) {
    }
}

// An index out of range gives an empty string. Surrounding quotes are stripped and each doubled
// quote is cut to one; e.g. "a""b" gives a"b. A token that does not start with a quote is returned
// as it is.
std::string TFieldAnalyzer::unquoted(int i) const {
    if (i < 0 || i >= count()) return {};
    const std::string& s = fqstrings[static_cast<size_t>(i)];
    if (s.empty() || s[0] != '"') return s;
    std::string inner = s.substr(1, s.size() >= 2 && s.back() == '"' ? s.size() - 2 : s.size() - 1);
    std::string out;
    for (size_t k = 0; k < inner.size(); ++k) {
        out.push_back(inner[k]);
        if (inner[k] == '"' && k + 1 < inner.size() && inner[k + 1] == '"') ++k;
    }
    return out;
}

std::string TFieldAnalyzer::getswitch(char k, const std::string& def) const {
    for (const auto& s : switches)
        if (fieldfmt::upperByte(s.key) == fieldfmt::upperByte(k)) return s.value.empty() ? def : s.value;
    return def;
}

bool TFieldAnalyzer::hasSwitch(char k) const {
    for (const auto& s : switches)
        if (fieldfmt::upperByte(s.key) == fieldfmt::upperByte(k)) return true;
    return false;
}

bool TFieldAnalyzer::hasSwitchValue(char k, std::string_view v) const {
    for (const auto& s : switches)
        if (fieldfmt::upperByte(s.key) == fieldfmt::upperByte(k) && upper(s.value) == v) return true;
    return false;
}

// Joins the tokens from index from onward. A token that starts with a digit and is 1 to 3 digits
// with a value up to 255 becomes that character code, and with asRTF codes below 32 become hex
// escapes; e.g. token 13 gives \'0d. Quoted tokens start with a quote, so they stay text.
std::string TFieldAnalyzer::getQuote(int from, bool asRTF) const {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (int i = std::max(from, 0); i < count(); ++i) {
        std::string u = unquoted(i);
        const std::string& raw = fqstrings[static_cast<size_t>(i)];
        bool integer = !raw.empty() && raw[0] >= '0' && raw[0] <= '9' && u.size() <= 3;
        for (char c : u) integer = integer && c >= '0' && c <= '9';
        int code = integer ? std::stoi(u) : -1;
        if (code < 0 || code > 255) {
            out += u;
        } else if (asRTF && code < 32) {
            out += "\\'";
            out.push_back(hex[code / 16]);
            out.push_back(hex[code % 16]);
        } else {
            out.push_back(static_cast<char>(code));
        }
    }
    return out;
}

}  // namespace mirvo::rtf
