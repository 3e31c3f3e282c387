/*
 * Builds the keyword index: letters are ordered with orderOf, search-word lists are split, and
 * each word is filed under its letter group and keyword, with keywords numbered across all groups
 * in order so that the "keyptr:" numbers written by indexHtml are the same ones keyword and
 * numberOf resolve.
 */
#include "app/help/help_index.h"

#include "app/help/help_cfg.h"
#include "app/help/help_page.h"
#include "common/text/casing.h"

#include <algorithm>
#include <string>

namespace mirvo::help {
namespace {

using mirvo::text::upperChar;

// The place of a letter in the Norwegian alphabet: Æ, Ø and Å follow Z.
char32_t orderOf(char16_t c) {
    char16_t u = upperChar(c);
    switch (u) {
        case u'Æ': return u'Z' + 1;
        case u'Ø': return u'Z' + 2;
        case u'Å': return u'Z' + 3;
        // Letters below Æ keep their own upper-case code and every code from Æ upward moves up by
        // three, so 'b' orders as 'B' (0x42) while Æ, Ø and Å come right after Z.
        default: return u < u'Æ' ? u : char32_t(u) + 3;
    }
}

bool sameIgnoringCase(std::u16string_view a, std::u16string_view b) {
    // Two words are the same when neither sorts before the other, so "Lån" and "LÅN" match.
    return !lessIgnoringCase(a, b) && !lessIgnoringCase(b, a);
}

std::u16string withNbsp(std::u16string_view word) {
    std::u16string out;
    for (char16_t c : word) {
        // Spaces become &nbsp; so a keyword of several words stays on one line of the index.
        if (c == u' ')
            out += u"&nbsp;";
        else
            out += c;
    }
    return out;
}

std::u16string numberText(int n) {
    // to_string yields only ASCII digits and a minus sign, so widening each byte gives the same
    // text.
    std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

}  // namespace

bool lessIgnoringCase(std::u16string_view a, std::u16string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char16_t x, char16_t y) { return orderOf(x) < orderOf(y); });
}

std::vector<std::u16string> splitKeyWords(std::u16string_view text) {
    std::vector<std::u16string> out;
    size_t start = 0;
    // Running up to start == size also takes the piece after the last separator; "Rente, lån;;"
    // gives "Rente" and "lån", the empty pieces being left out.
    while (start <= text.size()) {
        size_t end = text.find_first_of(u";,", start);
        if (end == std::u16string_view::npos) end = text.size();
        std::u16string_view w = text.substr(start, end - start);
        while (!w.empty() && w.front() <= u' ') w.remove_prefix(1);
        while (!w.empty() && w.back() <= u' ') w.remove_suffix(1);
        if (!w.empty()) out.emplace_back(w);
        start = end + 1;
    }
    return out;
}

TKeyWordsMng::TKeyWordsMng(const THelpCfgItem& root) {
    for (THelpCfgItem* t = root.firstChild(); t; t = t->next())
        for (const std::u16string& w : splitKeyWords(t->keyWords())) file(w, t);
}

void TKeyWordsMng::file(std::u16string_view word, THelpCfgItem* topic) {
    // The word must not be empty, which splitKeyWords ensures; groups stay sorted by orderOf, and
    // a new letter gets its group inserted at its place.
    const char16_t letter = upperChar(word.front());
    auto g = std::lower_bound(FItems.begin(), FItems.end(), letter,
                              [](const TKeyWordAlfabethicTopLevel& x, char16_t c) { return orderOf(x.FChr) < orderOf(c); });
    if (g == FItems.end() || g->FChr != letter) g = FItems.insert(g, TKeyWordAlfabethicTopLevel{letter, {}});
    auto k = std::lower_bound(g->FItems.begin(), g->FItems.end(), word,
                              [](const TKeyword& x, std::u16string_view w) { return lessIgnoringCase(x.FKeyWord, w); });
    // The first spelling met stays the keyword's text; a later word differing only in case adds
    // its topic there, and each topic is listed once.
    if (k == g->FItems.end() || !sameIgnoringCase(k->FKeyWord, word))
        k = g->FItems.insert(k, TKeyword{std::u16string(word), {}});
    if (std::find(k->FItems.begin(), k->FItems.end(), topic) == k->FItems.end()) k->FItems.push_back(topic);
}

const TKeyword* TKeyWordsMng::keyword(int number) const {
    if (number < 0) return nullptr;
    for (const auto& g : FItems) {
        // Numbers run through the groups in order: with groups of 3 and 2 keywords, 4 gives 4 − 3
        // = 1, the second group's second keyword.
        if (size_t(number) < g.FItems.size()) return &g.FItems[size_t(number)];
        number -= int(g.FItems.size());
    }
    return nullptr;
}

int TKeyWordsMng::numberOf(std::u16string_view word) const {
    int n = 0;
    for (const auto& g : FItems)
        for (const auto& k : g.FItems) {
            if (sameIgnoringCase(k.FKeyWord, word)) return n;
            ++n;
        }
    return -1;
}

std::u16string TKeyWordsMng::indexHtml() const {
    std::u16string out(pageStyle());
    int n = 0;
    for (const auto& g : FItems) {
        out += u"<style>ul { list-style-type: none; }.</style><h2>";
        out += g.FChr;
        out += u"</h2><ul>";
        // n counts in the same order that keyword walks, so each link's number leads back to this
        // keyword.
        for (const auto& k : g.FItems) out += u"<li>" + link(u"keyptr:" + numberText(n++), withNbsp(k.FKeyWord)) + u"</li>";
        out += u"</ul>";
    }
    return out;
}

std::u16string TKeyWordsMng::keywordHtml(const TKeyword& k) const {
    std::u16string out(pageStyle());
    out += link(u"index:0", u"Tilbake til indeksoversikt");
    out += u"<br><br><br><h3>" + k.FKeyWord + u"</h3>";
    for (const THelpCfgItem* t : k.FItems) out += link(u"goto:" + t->id(), t->title()) + u"<br>";
    return out;
}

}  // namespace mirvo::help
