// What the command-line programs check in an input text of NAME=value pairs
// before and after the library reads it: a zero character, which would end
// the text early where it is read as a C string, and, when the library
// refuses the text, which pair it refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mirvo::tools {

// The pairs of an input text as the library splits it: at ";", CR and LF,
// a run of them counting as one.
template <class Char, class Visit>
void forEachPair(std::basic_string_view<Char> text, Visit&& visit) {
    auto isEnd = [](Char c) { return c == Char(';') || c == Char('\r') || c == Char('\n'); };
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && !isEnd(text[end])) ++end;
        if (end > pos) visit(text.substr(pos, end - pos));
        pos = end;
        while (pos < text.size() && isEnd(text[pos])) ++pos;
    }
}

// The field name of the first pair that holds a zero character (the text
// before its "=", or the pair itself without one), or nullopt when there is
// none.
std::optional<std::string> fieldWithZero(std::string_view text);

// The message for a zero character in a field's value, naming the field.
std::string zeroMessage(std::string_view field);

// The pair of `input` that a fresh loan calculator (framework-loan
// calculator) refuses when the pairs are given to it one at a time, or empty
// when each is taken on its own.
std::u16string refusedLoanPair(std::u16string_view input);
std::u16string refusedFrameworkPair(std::u16string_view input);

}  // namespace mirvo::tools
