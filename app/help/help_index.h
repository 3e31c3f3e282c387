// The keyword index of the help texts: every search word of every topic,
// filed under the upper-case form of its first letter, letters and words
// sorted ignoring case (Norwegian order: Æ, Ø, Å after Z). A word met in
// several topics leads to all of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mirvo::help {

class THelpCfgItem;

struct TKeyword {
    std::u16string FKeyWord;            // the word as first met
    std::vector<THelpCfgItem*> FItems;  // the topics that carry it, not owned
};

struct TKeyWordAlfabethicTopLevel {
    char16_t FChr = 0;              // the group's letter
    std::vector<TKeyword> FItems;  // sorted ignoring case
};

class TKeyWordsMng {
public:
    // Files the search words of every topic below the root, depth first.
    explicit TKeyWordsMng(const THelpCfgItem& root);

    const std::vector<TKeyWordAlfabethicTopLevel>& groups() const { return FItems; }
    // The keyword of a "keyptr:" number of the index page; none when the
    // number names no keyword.
    const TKeyword* keyword(int number) const;
    // The number of a keyword (ignoring case); -1 when there is none.
    int numberOf(std::u16string_view word) const;

    // The index page and the page of one keyword.
    std::u16string indexHtml() const;
    std::u16string keywordHtml(const TKeyword& k) const;

private:
    void file(std::u16string_view word, THelpCfgItem* topic);

    std::vector<TKeyWordAlfabethicTopLevel> FItems;
};

// The search words of a list: split at ";" and ",", trimmed, empty ones left out.
std::vector<std::u16string> splitKeyWords(std::u16string_view text);

// Less-than ignoring case, in Norwegian alphabetic order.
bool lessIgnoringCase(std::u16string_view a, std::u16string_view b);

}  // namespace mirvo::help
