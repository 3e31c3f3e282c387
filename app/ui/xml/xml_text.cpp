/*
 * Turns XML text and file bytes into tokens, decoded values and Unicode text, and turns values
 * back into escaped text and bytes. TXMLScanner walks a view of the text with one position,
 * returning comments, CDATA sections, tags and text runs in order. decodeEntities and escapeValue
 * undo and apply character references in values. decodeXmlFile and firstInvalidByte examine the
 * raw bytes with the same UTF-8 checks to choose or verify an encoding. Failures are thrown as
 * exceptions.
 */
#include "app/ui/xml/xml_text.h"

#include "app/ui/xml/xml_errors.h"
#include "common/text/casing.h"
#include "common/text/encoding.h"
#include "common/utils/error.h"
#include "common/utils/file_utils.h"

namespace mirvo::ui::xml {
namespace {

// Matched after a '!' inside a tag; once found, only "]]>" ends the token, so a '>' inside the
// section does not.
constexpr std::u16string_view kCDataStart = u"[CDATA[";
constexpr size_t kExcerptLength = 30;

std::u16string_view excerptAt(std::u16string_view text, size_t pos) {
    return text.substr(pos, kExcerptLength);
}

// "&#...;" at s[0]; the code point and the length of the reference.
std::optional<std::pair<char32_t, size_t>> numericReference(std::u16string_view s) {
    // Starts after "&#", which the caller has checked. Example "&#x41;": 'x' sets base 16 and i=3,
    // the digits 4 and 1 give 0x41, the ';' at index 5 ends the loop, and the result is {65, 6}.
    size_t i = 2;
    unsigned base = 10;
    if (i < s.size() && (s[i] == u'x' || s[i] == u'X')) {
        base = 16;
        ++i;
    }
    size_t digitsStart = i;
    char32_t cp = 0;
    for (; i < s.size() && s[i] != u';'; ++i) {
        char16_t c = s[i];
        unsigned d;
        if (c >= u'0' && c <= u'9') d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
        else return std::nullopt;
        cp = cp * base + d;
        // Checked after each digit, so a long run of digits stops before cp can overflow.
        if (cp > 0x10FFFF) return std::nullopt;
    }
    // A missing ';', no digits ("&#;") or the value zero gives no reference, and decodeEntities
    // keeps the '&' as text.
    if (i >= s.size() || i == digitsStart || cp == 0) return std::nullopt;
    return std::pair{cp, i + 1};
}

// The offset of the first byte that does not begin a valid UTF-8 sequence.
std::optional<size_t> invalidUtf8At(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length: 1, 2, 3 or 4, or 0 for a continuation byte or a
        // higher lead byte.
        size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        // Lead bytes 0xC0 and 0xC1 are refused, as is a sequence cut off by the end. Example
        // "A\xC3\xA9": 'A' takes one byte, 0xC3 takes two with 0xA9 as its continuation, and none
        // is returned.
        if (n == 0 || (n == 2 && b < 0xC2) || i + n > s.size()) return i;
        // Each following byte must match 10xxxxxx; the offset reported is that of the lead byte.
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return i;
        i += n;
    }
    return std::nullopt;
}

bool isValidUtf8(std::string_view s) { return !invalidUtf8At(s); }

// Whether the bytes start with an XML declaration that names UTF-8.
bool declaresUtf8(std::string_view b) {
    // Only white space may come before "<?xml", so a file that starts with a byte-order mark
    // counts as having no declaration.
    size_t start = b.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || b.substr(start, 5) != "<?xml") return false;
    size_t end = b.find("?>", start);
    if (end == std::string_view::npos) return false;
    // Upper-casing lets encoding="utf-8" match too; "UTF-8" anywhere between "<?xml" and "?>"
    // counts.
    std::u16string decl = text::upperCase(text::fromCp1252(b.substr(start, end - start)));
    return decl.find(u"UTF-8") != std::u16string::npos;
}

}  // namespace

void TXMLScanner::skipBlanks() {
    while (FPos < FText.size() && isBlankChar(FText[FPos])) ++FPos;
}

std::optional<std::u16string_view> TXMLScanner::next() {
    skipBlanks();
    if (FPos >= FText.size()) return std::nullopt;
    const size_t start = FPos;
    if (FText[start] != u'<') {
        // Text runs up to the next "<" (or the end); blanks inside and at the
        // end belong to it.
        size_t i = start;
        for (; i < FText.size() && FText[i] != u'<'; ++i)
            if (FText[i] == u'>') raiseSyntax(excerptAt(FText, i));
        FPos = i;
        return FText.substr(start, i - start);
    }
    size_t end;
    if (FText.substr(start, 4) == u"<!--") {
        size_t close = FText.find(u"-->", start + 4);
        // The whole "<!--...-->" is one token, so tags inside a comment are never returned as
        // tags.
        if (close == std::u16string_view::npos) throw mirvo::utils::EKavelin("Kommentar i xml er ikke avsluttet");
        end = close + 3;
    } else {
        size_t i = start + 1;
        end = FText.size();  // an unterminated tag runs to the end of the input
        // The first '>' ends the tag, whether or not it stands inside quotes.
        for (; i < FText.size(); ++i) {
            if (FText[i] == u'>') {
                end = i + 1;
                break;
            }
            if (FText[i] == u'!' && FText.substr(i + 1, kCDataStart.size()) == kCDataStart) {
                size_t close = FText.find(u"]]>", i + 1 + kCDataStart.size());
                if (close == std::u16string_view::npos) raiseSyntax(excerptAt(FText, i));
                end = close + 3;
                break;
            }
        }
    }
    std::u16string_view token = FText.substr(start, end - start);
    while (!token.empty() && isBlankChar(token.back())) token.remove_suffix(1);
    FPos = end;
    skipBlanks();
    return token;
}

std::u16string decodeEntities(std::u16string_view s) {
    if (s.find(u'&') == std::u16string_view::npos) return std::u16string(s);
    static constexpr std::pair<std::u16string_view, char16_t> kNamed[] = {
        {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != u'&') {
            out += s[i++];
            continue;
        }
        std::u16string_view rest = s.substr(i);
        bool done = false;
        // Example "a &amp; &foo;" gives "a & &foo;": the unknown name keeps its '&', and the rest
        // is copied one character at a time.
        for (auto [name, ch] : kNamed) {
            if (rest.starts_with(name)) {
                out += ch;
                i += name.size();
                done = true;
                break;
            }
        }
        if (done) continue;
        if (rest.starts_with(u"&#")) {
            if (auto ref = numericReference(rest)) {
                // i then skips the whole reference, including its ';'.
                text::appendUtf16(out, ref->first);
                i += ref->second;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

std::u16string escapeValue(std::u16string_view s, bool latin1Only) {
    std::u16string out;
    out.reserve(s.size() + s.size() / 8);
    for (size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        switch (c) {
        case u'&': out += u"&amp;"; continue;
        case u'<': out += u"&lt;"; continue;
        case u'>': out += u"&gt;"; continue;
        case u'"': out += u"&quot;"; continue;
        case u'\'': out += u"&apos;"; continue;
        // CR LF and a lone CR both become one LF; advancing i skips the LF of a pair.
        case u'\r':
            out += u'\n';
            if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
            continue;
        default: break;
        }
        // Latin-1 characters stay as they are; C1 controls and anything above U+00FF become
        // decimal references.
        if (latin1Only && ((c >= 0x80 && c < 0xA0) || c > 0xFF)) {
            char32_t cp = c;
            // Example U+1F600 stored as D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 128512,
            // written "&#128512;". A surrogate without a partner is written as a reference to its
            // own value.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
                cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00);
                ++i;
            }
            out += u"&#";
            for (char d : std::to_string(unsigned(cp))) out += char16_t(d);
            out += u';';
            continue;
        }
        out += c;
    }
    return out;
}

std::string encodeText(std::u16string_view s, TXMLEncoding enc) {
    switch (enc) {
    case TXMLEncoding::encUTF8: return text::toUtf8(s);
    // ISO-8859 files are written with the Windows-1252 mapping.
    case TXMLEncoding::encISO8859: return text::toCp1252(s);
    }
    throw mirvo::utils::EKavelin("Not supported! (XML Encoding!)");
}

std::u16string decodeXmlFile(std::string_view bytes) {
    bool hasBom = bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
    // Any byte-order mark hands the choice to decodeTextFile. A file that declares UTF-8 but holds
    // invalid bytes goes there as well.
    if (!hasBom && declaresUtf8(bytes) && isValidUtf8(bytes)) return text::fromUtf8(bytes);
    return utils::decodeTextFile(bytes);
}

std::optional<TInvalidByte> firstInvalidByte(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return std::nullopt;
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        // Offsets count from the start of the file. A bad byte at 2 after the three-byte mark is
        // reported at 5.
        if (auto at = invalidUtf8At(bytes.substr(3))) return TInvalidByte{*at + 3, "UTF-8"};
        return std::nullopt;
    }
    if (declaresUtf8(bytes)) {
        if (auto at = invalidUtf8At(bytes)) return TInvalidByte{*at, "UTF-8"};
        return std::nullopt;
    }
    // The explicit length makes the view hold exactly these five bytes.
    const size_t at = bytes.find_first_of(std::string_view("\x81\x8D\x8F\x90\x9D", 5));
    if (at != std::string_view::npos) return TInvalidByte{at, "Windows-1252"};
    return std::nullopt;
}

EXMLRoot::EXMLRoot(std::u16string_view name)
    : EXML("Finner ikke rotelementet \"" + text::toUtf8(name) + "\"") {}

void raiseSyntax(std::u16string_view excerpt) {
    // shownLines turns the lone \r into a line break when this text appears in a message box.
    throw mirvo::utils::EKavelin("Ikke gyldig xml syntax: \r---> " + text::toUtf8(excerpt));
}

void raiseInvalidName(std::u16string_view name) {
    throw mirvo::utils::EKavelin("Ikke gyldig XML elementnavn (" + text::toUtf8(name) + ")");
}

}  // namespace mirvo::ui::xml
