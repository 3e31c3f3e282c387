/*
 * Converts enum values to and from the texts stored in the files, and reads and writes integers
 * and "a,b" pairs. Also wraps reading and writing of XML child elements and attributes. Missing or
 * unreadable input never throws: it gives zero, the first enum value, false or an empty text.
 */
#include "app/ui/config/oppsett_types.h"

#include "common/text/casing.h"

#include <array>
#include <charconv>

namespace mirvo::ui::config {
namespace {

// Position i in each table must match enum value i, because toText indexes the table by the value
// and fromTable returns the position as the value.
constexpr std::array<std::u16string_view, 12> kKindTexts = {
    u"none", u"text", u"num", u"masked", u"datetime", u"period", u"dropdown", u"radiogroup", u"yesno", u"memo",
    u"spacedline", u"panel"};
constexpr std::array<std::u16string_view, 5> kStateTexts = {u"none", u"disabled", u"hide", u"readonly", u"input"};
constexpr std::array<std::u16string_view, 2> kFlowTexts = {u"auto", u"newline"};
constexpr std::array<std::u16string_view, 2> kWndTexts = {u"Std", u"ChangesArr"};
constexpr std::array<std::u16string_view, 2> kAlignTexts = {u"left", u"right"};

// Comparison is exact, so case matters. Unknown text falls back to value 0, for example "Text"
// gives the kind "none".
template <class E, size_t N>
E fromTable(const std::array<std::u16string_view, N>& table, std::u16string_view text) {
    for (size_t i = 0; i < N; ++i)
        if (table[i] == text) return static_cast<E>(i);
    return static_cast<E>(0);
}

// Treats every character up to and including the space, control characters included, as a blank.
std::u16string_view trimBlanks(std::u16string_view s) {
    while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
    while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
    return s;
}

}  // namespace

std::u16string_view toText(TCtrlKind v) { return kKindTexts[static_cast<size_t>(v)]; }
std::u16string_view toText(TCtrlState v) { return kStateTexts[static_cast<size_t>(v)]; }
std::u16string_view toText(TFlowKind v) { return kFlowTexts[static_cast<size_t>(v)]; }
std::u16string_view toText(TWndKind v) { return kWndTexts[static_cast<size_t>(v)]; }
std::u16string_view toText(TAlignment v) { return kAlignTexts[static_cast<size_t>(v)]; }
TCtrlKind ctrlKindOf(std::u16string_view text) { return fromTable<TCtrlKind>(kKindTexts, text); }
TCtrlState ctrlStateOf(std::u16string_view text) { return fromTable<TCtrlState>(kStateTexts, text); }
TFlowKind flowKindOf(std::u16string_view text) { return fromTable<TFlowKind>(kFlowTexts, text); }
TWndKind wndKindOf(std::u16string_view text) { return fromTable<TWndKind>(kWndTexts, text); }
TAlignment alignmentOf(std::u16string_view text) { return fromTable<TAlignment>(kAlignTexts, text); }

// Only 1 and 2 name a group; any other number gives pgNone.
TProduktGruppe produktGruppeOf(int32_t number) {
    if (number == 1) return TProduktGruppe::pgNedbetlaan;
    if (number == 2) return TProduktGruppe::pgRammelaan;
    return TProduktGruppe::pgNone;
}

std::u16string_view produktGruppeStr(TProduktGruppe g) {
    switch (g) {
        case TProduktGruppe::pgNedbetlaan: return u"Nedbetalingslån";
        case TProduktGruppe::pgRammelaan: return u"Rammekreditt";
        default: return u"";
    }
}

bool hasChoices(TCtrlKind kind) {
    return kind == TCtrlKind::ckDropDown || kind == TCtrlKind::ckRadioGroup || kind == TCtrlKind::ckYesNo;
}

// Any failure gives 0: a non-ASCII character, an empty text, a lone "+", trailing characters or a
// value outside int32. For example " +42 " becomes "+42", start is 1 and the result is 42, while
// "12a" gives 0.
int32_t parseInt(std::u16string_view text) {
    text = trimBlanks(text);
    std::string ascii;
    for (char16_t c : text) {
        if (c > 0x7F) return 0;
        ascii.push_back(static_cast<char>(c));
    }
    size_t start = (!ascii.empty() && ascii[0] == '+') ? 1 : 0;
    int32_t v = 0;
    auto [end, ec] = std::from_chars(ascii.data() + start, ascii.data() + ascii.size(), v);
    if (ec != std::errc() || end != ascii.data() + ascii.size() || ascii.size() == start) return 0;
    return v;
}

// 24 characters hold any int64: 19 digits, a sign, and room to spare.
std::u16string formatInt(int64_t v) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::u16string(buf, end);
}

// Only the first comma splits the text. "380,0" gives {380, 0}, "7" gives {7, 0}, and "1,2,3"
// gives {1, 0} because "2,3" fails to parse.
std::pair<int32_t, int32_t> parsePair(std::u16string_view text) {
    size_t comma = text.find(u',');
    if (comma == std::u16string_view::npos) return {parseInt(text), 0};
    return {parseInt(text.substr(0, comma)), parseInt(text.substr(comma + 1))};
}

std::u16string formatPair(int32_t a, int32_t b) { return formatInt(a) + u"," + formatInt(b); }

// A missing child reads as an empty text.
std::u16string childText(const xml::TXMLElement& e, std::u16string_view name) {
    const xml::TXMLElement* c = e.findChild(name);
    return c ? c->valueText() : std::u16string();
}

// Only "True" compared through sameText, or "1", gives true; a missing child is false.
bool childBool(const xml::TXMLElement& e, std::u16string_view name) {
    std::u16string t(trimBlanks(childText(e, name)));
    return sameText(t, u"True") || t == u"1";
}

int32_t childInt(const xml::TXMLElement& e, std::u16string_view name) { return parseInt(childText(e, name)); }

std::u16string attribText(const xml::TXMLElement& e, std::u16string_view name) {
    return e.getAttrib(name).value_or(std::u16string());
}

// Matches the name exactly and keeps document order.
std::vector<const xml::TXMLElement*> childrenNamed(const xml::TXMLElement& e, std::u16string_view name) {
    std::vector<const xml::TXMLElement*> out;
    for (size_t i = 0; i < e.childCount(); ++i) {
        const xml::TXMLElement& c = e.getChildByIndex(i);
        if (c.name() == name) out.push_back(&c);
    }
    return out;
}

// Each call adds a new child element, even when one with this name already exists.
void writeChild(xml::TXMLElement& e, std::u16string_view name, std::u16string_view value) {
    xml::TXMLElement& c = e.getList(name).add();
    c.setValue(value);
    // The reader drops leading white space of a text and turns CR LF into
    // LF; a CDATA section keeps such a value exactly as it is.
    bool fragile = !value.empty() && (value.front() <= u' ' || value.find(u'\r') != std::u16string_view::npos);
    // A value that contains "]]>" stays plain text, since a CDATA section cannot hold that
    // sequence. A value such as " a" is written as CDATA.
    if (fragile && value.find(u"]]>") == std::u16string_view::npos) c.setCData(true);
}

// Writes the texts that childBool reads back as true or false.
void writeBool(xml::TXMLElement& e, std::u16string_view name, bool value) {
    writeChild(e, name, value ? u"True" : u"False");
}

}  // namespace mirvo::ui::config
