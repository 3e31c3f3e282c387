/*
 * Keeps the choice items as one CR-joined string plus a count, and every edit splits it with
 * lines(), changes the vector and joins it back with setLines(). Added or replaced items pass
 * through normalise(), which lets the first item after a clear fix the map kind and rewrites
 * bracket items into the kept "value=text" form. item() splits a kept line back into value and
 * text, and text() rebuilds the outward form with the separator that setText() found.
 * beginUpdate()/endUpdate() hold back FOnChange so a batch of edits notifies once. TChoiceFmt uses
 * the value and text lookups to turn a key into its text and back.
 */
#include "app/ui/fmt/choicelist.h"

#include <algorithm>

#include "common/text/casing.h"

namespace mirvo::ui::fmt {
namespace {

// The lengths must match before the upper-cased forms are compared, so the match ignores case
// only.
bool sameText(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && text::upperCase(a) == text::upperCase(b);
}

std::u16string_view trimBlanks(std::u16string_view s) {
    while (!s.empty() && s.front() == u' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == u' ') s.remove_suffix(1);
    return s;
}

}  // namespace

// FCount, not FChoices, tells an empty list from a list holding one empty item, since both keep an
// empty string; "a\rb" gives {"a", "b"}.
std::vector<std::u16string> TChoiceList::lines() const {
    std::vector<std::u16string> out;
    if (FCount == 0) return out;
    std::u16string_view s = FChoices;
    for (size_t p; (p = s.find(u'\r')) != std::u16string_view::npos; s.remove_prefix(p + 1))
        out.emplace_back(s.substr(0, p));
    out.emplace_back(s);
    return out;
}

// Items are joined with CR between them and none at the end, which is the form lines() splits.
void TChoiceList::setLines(const std::vector<std::u16string>& items) {
    FChoices.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) FChoices += u'\r';
        FChoices += items[i];
    }
    FCount = int(items.size());
    changed();
}

void TChoiceList::changed() {
    if (FUpdating == 0 && FOnChange) FOnChange();
}

// An unmatched endUpdate() is ignored rather than driving the counter below zero; the change is
// reported only when the outermost update ends.
void TChoiceList::endUpdate() {
    if (FUpdating > 0 && --FUpdating == 0) changed();
}

// The map kind is decided only while it is unknown, so the first item after a clear sets it for
// all later ones: "12=a" makes every later item kept as is, even if it has brackets.
std::u16string TChoiceList::normalise(std::u16string_view item) {
    if (FMapKind == TMapKind::mkUnknown) {
        if (item.find(u'=') != std::u16string_view::npos) FMapKind = TMapKind::mkEquals;
        else if (item.find(u'[') != std::u16string_view::npos) FMapKind = TMapKind::mkBrackets;
        else FMapKind = TMapKind::mkNone;
    }
    if (FMapKind == TMapKind::mkBrackets) {
        // The last "[" and the first "]" after it are used: "Pris [kr] [12]" gives "12=Pris [kr]";
        // without a closing bracket the item is kept unchanged.
        size_t open = item.rfind(u'[');
        size_t close = open == std::u16string_view::npos ? open : item.find(u']', open);
        if (close != std::u16string_view::npos) {
            std::u16string out(trimBlanks(item.substr(open + 1, close - open - 1)));
            out += u'=';
            out += trimBlanks(item.substr(0, open));
            return out;
        }
    }
    return std::u16string(item);
}

// An index out of range gives the empty string instead of failing.
std::u16string TChoiceList::operator[](int i) const {
    auto l = lines();
    return i >= 0 && i < int(l.size()) ? l[size_t(i)] : std::u16string();
}

// The line is split at the first "=", so "12=a=b" gives value "12" and text "a=b"; unmapped lists
// and lines without "=" give the whole line as both.
TChoiceList::Item TChoiceList::item(int i) const {
    std::u16string line = (*this)[i];
    size_t eq = line.find(u'=');
    if (FMapKind == TMapKind::mkNone || FMapKind == TMapKind::mkUnknown ||
        eq == std::u16string::npos)
        return {line, line};
    return {line.substr(0, eq), line.substr(eq + 1)};
}

void TChoiceList::add(std::u16string_view item) { insert(FCount, item); }

void TChoiceList::insert(int index, std::u16string_view item) {
    auto l = lines();
    // An out-of-range index is clamped, so -5 inserts at the start and a large index appends.
    index = std::clamp(index, 0, int(l.size()));
    l.insert(l.begin() + index, normalise(item));
    setLines(l);
}

void TChoiceList::remove(int index) {
    auto l = lines();
    if (index < 0 || index >= int(l.size())) return;
    l.erase(l.begin() + index);
    setLines(l);
}

void TChoiceList::put(int index, std::u16string_view item) {
    auto l = lines();
    if (index < 0 || index >= int(l.size())) return;
    l[size_t(index)] = normalise(item);
    setLines(l);
}

// Both kinds go back to unknown, so the next item added decides the map kind afresh.
void TChoiceList::clear() {
    FMapKind = TMapKind::mkUnknown;
    FItemSepKind = TItemSepKind::isUnknown;
    setLines({});
}

int TChoiceList::indexOfValue(std::u16string_view value) const {
    for (int i = 0; i < FCount; ++i)
        if (sameText(item(i).value, value)) return i;
    return -1;
}

int TChoiceList::indexOfText(std::u16string_view t) const {
    for (int i = 0; i < FCount; ++i)
        if (sameText(item(i).text, t)) return i;
    return -1;
}

// Value and text are both tried on each item before moving on, so the first item matching either
// wins.
int TChoiceList::indexOf(std::u16string_view s) const {
    for (int i = 0; i < FCount; ++i) {
        Item it = item(i);
        if (sameText(it.value, s) || sameText(it.text, s)) return i;
    }
    return -1;
}

// Lists not read by setText(), or read with CR, are joined with CR; bracket lists turn
// "12=Månedlig" back into "Månedlig [12]".
std::u16string TChoiceList::text() const {
    std::u16string out;
    auto l = lines();
    for (size_t i = 0; i < l.size(); ++i) {
        if (i) out += FItemSepKind == TItemSepKind::isBackslash ? u'\\' : u'\r';
        if (FMapKind == TMapKind::mkBrackets && l[i].find(u'=') != std::u16string::npos) {
            Item it = item(int(i));
            out += it.text + u" [" + it.value + u"]";
        } else {
            out += l[i];
        }
    }
    return out;
}

void TChoiceList::setText(std::u16string_view t) {
    // The update bracket makes the clear and all adds below report a single change at the end.
    beginUpdate();
    clear();
    char16_t sep = 0;
    // CR takes precedence over backslash, so a text holding both is split at CR only and keeps its
    // backslashes inside the items.
    if (t.find(u'\r') != std::u16string_view::npos) {
        FItemSepKind = TItemSepKind::isCR;
        sep = u'\r';
    } else if (t.find(u'\\') != std::u16string_view::npos) {
        FItemSepKind = TItemSepKind::isBackslash;
        sep = u'\\';
    }
    if (!t.empty()) {
        std::u16string_view s = t;
        while (true) {
            size_t p = sep ? s.find(sep) : std::u16string_view::npos;
            std::u16string_view part = s.substr(0, p);
            // With CR LF line ends each part after a CR starts with LF, which is dropped here.
            if (!part.empty() && part.front() == u'\n') part.remove_prefix(1);  // CR LF
            if (p == std::u16string_view::npos) {
                if (!part.empty()) add(part);  // no empty item after a final separator
                break;
            }
            add(part);
            s.remove_prefix(p + 1);
        }
    }
    endUpdate();
}

// The key is tried as a value first, then as a text, so with "12=Månedlig" both "12" and
// "Månedlig" show "Månedlig"; an unknown key is shown unchanged.
std::u16string TChoiceFmt::getMaskedStr(std::u16string_view key) const {
    int i = FItems.indexOfValue(key);
    if (i < 0) i = FItems.indexOfText(key);
    return i < 0 ? std::u16string(key) : FItems.item(i).text;
}

// The reverse order of lookups means a text that equals some other item's value still maps to its
// own item's value.
std::u16string TChoiceFmt::getUnmaskedStr(std::u16string_view t) const {
    int i = FItems.indexOfText(t);
    if (i < 0) i = FItems.indexOfValue(t);
    return i < 0 ? std::u16string(t) : FItems.item(i).value;
}

}  // namespace mirvo::ui::fmt
