/*
 * Connects a QLineEdit to an edit filter that owns typing rules: key presses are turned into
 * filter calls, and the filter reads and writes text, selection and clipboard back through the
 * TOwner adapter. Ctrl keys are turned into Windows key codes so the filter can start the
 * calculator, and Tab is caught early so the filter can move between parts of a field first.
 */
#include "app/frame/kavelin_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

namespace mirvo::frame {

std::optional<int> windowsKeyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
    bool keypad = modifiers & Qt::KeypadModifier;
    switch (qtKey) {
        case Qt::Key_Slash: return keypad ? 111 : 47;
        // Shift+7 on a Norwegian keyboard yields "/", which the Key_Slash case handles; a keypad 7
        // has no code.
        case Qt::Key_7: return keypad ? std::nullopt : std::optional<int>(55);
        case Qt::Key_Asterisk: return keypad ? 106 : 191;
        case Qt::Key_Apostrophe: return 191;
        case Qt::Key_Plus: return keypad ? 107 : 187;
        case Qt::Key_Question:
        case Qt::Key_Equal: return 187;  // the "+" key with Shift; US layouts: "= +"
        case Qt::Key_Minus: return keypad ? 109 : 189;
        case Qt::Key_Underscore: return 189;
        case Qt::Key_F12: return 123;
        default: return std::nullopt;
    }
}

TCustomKavelinEdit::TCustomKavelinEdit(QWidget* parent, std::u16string_view mask)
    : QLineEdit(parent) {
    FFilter.setMask(mask);
    // textEdited fires only for edits QLineEdit makes itself, such as a paste, so the filter hears
    // about those and not about its own setText calls.
    connect(this, &QLineEdit::textEdited, this, [this] { FFilter.change(); });
}

void TCustomKavelinEdit::setMask(std::u16string_view mask) {
    FFilter.setMask(mask);
    if (isNumber()) setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

bool TCustomKavelinEdit::openCalculator(std::u16string_view initialOp) {
    QString before = text();
    // With no operator the F12 code is sent.
    int vk = 123;
    if (initialOp == u"/") vk = 111;
    else if (initialOp == u"*") vk = 106;
    else if (initialOp == u"+") vk = 107;
    else if (initialOp == u"-") vk = 109;
    FFilter.keyDown(ui::fmt::TEditKey::Other, false, true, vk);
    // A calculator result equal to the old text also returns false.
    return text() != before;
}

void TCustomKavelinEdit::keyPressEvent(QKeyEvent* event) {
    Qt::KeyboardModifiers mods = event->modifiers();
    bool ctrl = mods & Qt::ControlModifier;
    bool shift = mods & Qt::ShiftModifier;
    if (ctrl) {
        if (auto vk = windowsKeyCode(event->key(), mods))
            if (FFilter.keyDown(ui::fmt::TEditKey::Other, shift, true, *vk)) return event->accept();
        // Ctrl keys the filter does not map or declines fall back to the line edit.
        return QLineEdit::keyPressEvent(event);  // copy, paste, select all
    }
    ui::fmt::TEditKey key = ui::fmt::TEditKey::Other;
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: key = ui::fmt::TEditKey::Enter; break;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: key = ui::fmt::TEditKey::Tab; break;
        case Qt::Key_Left: key = ui::fmt::TEditKey::Left; break;
        case Qt::Key_Right: key = ui::fmt::TEditKey::Right; break;
        case Qt::Key_Delete: key = ui::fmt::TEditKey::Delete; break;
        case Qt::Key_Backspace: key = ui::fmt::TEditKey::Backspace; break;
        default: break;
    }
    if (key != ui::fmt::TEditKey::Other) {
        // Backtab is passed as Shift+Tab.
        if (FFilter.keyDown(key, shift || event->key() == Qt::Key_Backtab, false)) return event->accept();
        return QLineEdit::keyPressEvent(event);
    }
    QString typed = event->text();
    if (typed.size() == 1 && typed.at(0).isPrint() && !(mods & (Qt::AltModifier | Qt::MetaModifier))) {
        // Printable characters without Alt or Meta never reach QLineEdit; the filter decides what
        // text, if any, appears.
        FFilter.keyPress(typed.at(0).unicode());
        return event->accept();
    }
    QLineEdit::keyPressEvent(event);
}

bool TCustomKavelinEdit::event(QEvent* event) {
    // Tab moves between the number parts of a fill-out field before it leaves the control.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // QWidget::event uses Tab and Backtab for focus changes before keyPressEvent sees them, so
        // the filter gets them here; when it declines, focus moves as usual.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !(key->modifiers() & Qt::ControlModifier) &&
            FFilter.keyDown(ui::fmt::TEditKey::Tab, key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier), false))
            return true;
    }
    return QLineEdit::event(event);
}

void TCustomKavelinEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    FFilter.setFocus();
}

void TCustomKavelinEdit::focusOutEvent(QFocusEvent* event) {
    // The filter leaves focus before the base handles focus-out.
    FFilter.killFocus();
    QLineEdit::focusOutEvent(event);
}

std::u16string TCustomKavelinEdit::TOwner::text() const { return e->text().toStdU16String(); }

void TCustomKavelinEdit::TOwner::setText(const std::u16string& text) { e->setText(QString::fromStdU16String(text)); }

int TCustomKavelinEdit::TOwner::selStart() const {
    // With no selection the start is the cursor position and the length is 0.
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

int TCustomKavelinEdit::TOwner::selLength() const { return e->hasSelectedText() ? int(e->selectedText().size()) : 0; }

void TCustomKavelinEdit::TOwner::setSelection(int start, int length) {
    if (length > 0) e->setSelection(start, length);
    else e->setCursorPosition(start);
}

void TCustomKavelinEdit::TOwner::copyToClipboard(const std::u16string& text) {
    QApplication::clipboard()->setText(QString::fromStdU16String(text));
}

int TCustomKavelinEdit::TOwner::widthInChars() const {
    int avg = e->fontMetrics().averageCharWidth();
    // Average width plus one pixel per character, minus one: a 100-pixel area with a 7-pixel
    // average gives 100 / 8 - 1 = 11; a zero average gives 0.
    return avg > 0 ? e->contentsRect().width() / (avg + 1) - 1 : 0;
}

}  // namespace mirvo::frame
