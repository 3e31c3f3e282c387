/*
 * Drives one edit control through TEditOwner with the editing rules inherited from TTextFilter:
 * typed characters, deletions and calculator results are computed on a copy of the control's text
 * and written back by show(). FText is the filter's copy of that text; show() raises
 * FInPreventChangeEvent so that change() ignores the echo of the filter's own setText. Focus entry
 * and exit swap the text between display and editing form. The calculator hook lives in one
 * function-local static, shared by every filter.
 */
#include "app/ui/fmt/editfilter.h"

#include <algorithm>

namespace mirvo::ui::fmt {
namespace {

// Created on first use and shared by all filters, so installing a hook affects every edit filter
// at once.
TCalculatorHook& calculator() {
    static TCalculatorHook hook;
    return hook;
}

}  // namespace

void installCalculator(TCalculatorHook hook) { calculator() = std::move(hook); }

// Installing an empty function switches the calculator off again.
bool calculatorInstalled() { return bool(calculator()); }

// Several key codes lead to the same operator; codes not listed give no value, so keyDown() lets
// the control have the key.
std::optional<std::u16string> calculatorOperatorForKey(int vk) {
    switch (vk) {
        case 47:
        case 55:
        case 111: return u"/";
        case 106:
        case 191: return u"*";
        case 107:
        case 187: return u"+";
        case 109:
        case 189: return u"-";
        case 123: return u"";
        default: return std::nullopt;
    }
}

// The owner is not owned and is used unchecked in every method, so it must be non-null and outlive
// the filter.
TEditFilter::TEditFilter(TEditOwner* owner) : TTextFilter(u"A"), FOwner(owner) {}

void TEditFilter::show(const std::u16string& text, int selStart, int selLength) {
    FText = text;
    // The flag covers setText and setSelection, so a change() call made by the control during them
    // is ignored.
    FInPreventChangeEvent = true;
    FOwner->setText(text);
    FOwner->setSelection(selStart, selLength);
    FInPreventChangeEvent = false;
}

bool TEditFilter::keyPress(char16_t c) {
    // Control characters (below blank) and a disabled filter leave the key to the control.
    if (!FEnabled || c < u' ') return false;
    std::u16string text = FOwner->text();
    int start = std::clamp(FOwner->selStart(), 0, int(text.size()));
    // The selection is clamped into the text: with "12345", start 3 and length 9, the length
    // becomes 2.
    int len = std::clamp(FOwner->selLength(), 0, int(text.size()) - start);
    std::u16string edited = text;
    int caret = start;
    // A selection is replaced as plain text; reformatting follows the insert.
    if (len > 0) edited.erase(size_t(start), size_t(len));
    if (validateCharInsert(edited, c, caret, FControlLimit)) show(edited, caret);
    // True even when the insert was refused, so the control never inserts the raw character
    // itself.
    return true;
}

// Forward picks the first field in the list that starts after the caret, backward the last that
// ends before it; false lets the control move the caret normally.
bool TEditFilter::moveFillOutField(bool forward) {
    auto fields = fillOutFields(FOwner->text());
    int caret = FOwner->selStart();
    if (forward) {
        for (auto [s, e] : fields)
            if (s > caret) {
                FOwner->setSelection(s, e - s);
                return true;
            }
    } else {
        for (auto it = fields.rbegin(); it != fields.rend(); ++it)
            if (it->second < caret) {
                FOwner->setSelection(it->first, it->second - it->first);
                return true;
            }
    }
    return false;
}

bool TEditFilter::keyDown(TEditKey key, bool shift, bool ctrl, int virtualKey) {
    if (!FEnabled) return false;
    switch (key) {
        case TEditKey::Delete:
        case TEditKey::Backspace: {
            std::u16string text = FOwner->text();
            TEditResult r = deleteChars(text, FOwner->selStart(), FOwner->selLength(),
                                        key == TEditKey::Backspace);
            // Shift+Delete acts as cut: the removed characters go to the clipboard before the text
            // is shown.
            if (key == TEditKey::Delete && shift && !r.removed.empty())
                FOwner->copyToClipboard(r.removed);
            show(r.text, r.caret);
            return true;
        }
        case TEditKey::Enter:
            // The selection collapses to its end, but false still lets the control handle Enter.
            FOwner->setSelection(FOwner->selStart() + FOwner->selLength(), 0);
            return false;
        case TEditKey::Tab:
        case TEditKey::Left:
        case TEditKey::Right:
            if (FKind != TTextFmtKind::fkFillOut) return false;
            {
                bool forward = key == TEditKey::Right || (key == TEditKey::Tab && !shift);
                return moveFillOutField(forward);
            }
        case TEditKey::Other: break;
    }
    // Only numeric filters open the calculator, and only when a hook is installed and the key maps
    // to an operator.
    if (ctrl && isNumber() && calculatorInstalled()) {
        if (auto op = calculatorOperatorForKey(virtualKey)) {
            // FText is refreshed from the control before the displayed number is taken.
            FText = FOwner->text();
            double value = displayedNumber();
            if (calculator()(value, *op)) {
                setDisplayedNumber(value);
                show(FText, int(FText.size()));
            }
            // The key counts as handled whether or not the calculator was confirmed.
            return true;
        }
    }
    return false;
}

void TEditFilter::setFocus() {
    // The limit is taken on each focus entry, since the control's width can change; the default
    // widthInChars() gives 0.
    FControlLimit = FOwner->widthInChars();
    std::u16string text = focusEnterText(FOwner->text());
    if (text != FOwner->text()) show(text, 0);
}

void TEditFilter::killFocus() {
    std::u16string text = focusLeaveText(FOwner->text());
    // When the text needs no change it is still copied into FText.
    if (text != FOwner->text()) show(text, 0);
    else FText = text;
}

void TEditFilter::change() {
    if (FInPreventChangeEvent) return;
    FText = FOwner->text();
}

void TEditFilter::setValue(std::u16string_view value) {
    FControlLimit = FOwner->widthInChars();
    // The value is formatted into FText, which is then written to the control with the caret at
    // its end.
    setStr(value);
    show(FText, int(FText.size()));
}

}  // namespace mirvo::ui::fmt
