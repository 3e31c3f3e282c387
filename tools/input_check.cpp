/*
 * Checks a NAME=value input text in two ways. It finds the first pair that holds a zero character
 * and builds a message naming that pair's field. It also finds which pair a new calculator refuses
 * when the pairs are fed to it one at a time. Both checks walk the text with forEachPair, so they
 * split it the way the library does. The refusal search opens one calculator per call and
 * terminates it before returning.
 */
#include "tools/input_check.h"

#include "mirvo32.h"

namespace mirvo::tools {

std::optional<std::string> fieldWithZero(std::string_view text) {
    std::optional<std::string> found;
    // A zero character is no separator: it stays inside its pair.
    forEachPair(text, [&](std::string_view pair) {
        // Only the first pair with a zero character counts; once `found` is set, every later pair
        // is skipped.
        if (found || pair.find('\0') == std::string_view::npos) return;
        std::string_view name = pair.substr(0, pair.find('='));
        while (!name.empty() && static_cast<unsigned char>(name.back()) <= ' ') name.remove_suffix(1);
        std::string field(name);
        // The name itself may hold the zero character; show it visibly.
        for (size_t at; (at = field.find('\0')) != std::string::npos;) field.replace(at, 1, "\\0");
        found = std::move(field);
    });
    return found;
}

std::string zeroMessage(std::string_view field) {
    return "Feltet " + std::string(field) + " inneholder et nulltegn (\\0), som ville kuttet inndata";
}

namespace {

template <class Init, class Input, class Terminate>
std::u16string firstRefused(std::u16string_view input, Init init, Input give, Terminate terminate) {
    void* h = init();
    std::u16string refused;
    forEachPair(input, [&](std::u16string_view pair) {
        // All pairs go to the same handle, so a pair that is refused only after the pairs before
        // it is still found; after the first nonzero code, no further pairs are given.
        if (!refused.empty()) return;
        const std::u16string text(pair);
        if (give(h, text.c_str()) != 0) refused = text;
    });
    terminate(h);
    return refused;
}

}  // namespace

std::u16string refusedLoanPair(std::u16string_view input) {
    return firstRefused(input, MVinitialize, MVinput_w, MVterminate);
}

std::u16string refusedFrameworkPair(std::u16string_view input) {
    return firstRefused(input, RLinitialize, RLinput_w, RLterminate);
}

}  // namespace mirvo::tools
