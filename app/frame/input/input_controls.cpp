/*
 * Builds the editing widgets used by the input windows: masked line edits for text, numbers and
 * dates, a drop-down list, a radio group and a memo. Each widget emits userChanged only for
 * changes the user makes. Its show methods set the FShowing flag around programmatic updates, so
 * the change handlers stay silent while they run. The read-only methods share applyReadonlyLook
 * and readonlyColor, so every widget takes the same greyed background and gives up its Tab stop
 * when read-only.
 */
#include "app/frame/input/input_controls.h"

#include <QAction>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QWheelEvent>
#include <QWidgetAction>

#include <algorithm>

#include "app/ui/fmt/numtext.h"
#include "common/utils/dates.h"
#include "app/ui/qt_text.h"

namespace mirvo::frame::input {

using ui::fmt::readNumber;
using ui::fmt::writeNumberTrimmed;

QColor readonlyColor() { return QColor(231, 239, 245); }

namespace {

using mirvo::ui::qs;

// Read-only controls take no Tab stop; clicking still focuses them so the
// value can be selected and copied.
void applyReadonlyLook(QWidget* w, bool readonly, bool greyed) {
    QPalette p = w->palette();
    // With greyed false a read-only control keeps the white background, so it only loses its Tab
    // stop.
    p.setColor(QPalette::Base, readonly && greyed ? readonlyColor() : QColor(Qt::white));
    w->setPalette(p);
    w->setFocusPolicy(readonly ? Qt::ClickFocus : Qt::StrongFocus);
}

// A small calendar glyph drawn in code, so no picture file is needed.
QIcon calendarIcon() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(70, 90, 120));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(70, 110, 170));
    p.setPen(QColor(120, 120, 120));
    // Draws a grid of 3 rows (y 8, 10, 12) by 4 columns (x 3, 6, 9, 12), giving 12 dots for the
    // days.
    for (int y = 8; y <= 12; y += 2)
        for (int x = 3; x <= 12; x += 3) p.drawPoint(x, y);
    return QIcon(pm);
}

}  // namespace

// ---- TFmtEdit -----------------------------------------------------------------

TFmtEdit::TFmtEdit(QWidget* parent, std::u16string_view mask) : TCustomKavelinEdit(parent, mask) {
    // textChanged also fires for setValue calls, so FShowing separates shown values from typing.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!FShowing) emit userChanged();
    });
}

void TFmtEdit::showText(std::u16string_view value) {
    FShowing = true;
    setValue(value);
    FShowing = false;
}

void TFmtEdit::setReadonlyLook(bool readonly, bool greyed) {
    setReadOnly(readonly);
    // Switching the mask filter off stops it from reshaping keystrokes while the edit is
    // read-only.
    filter().setEnabled(!readonly);
    applyReadonlyLook(this, readonly, greyed);
}

TAlfaEdit::TAlfaEdit(QWidget* parent, int maxLength) : TFmtEdit(parent, u"A") {
    filter().setMaxLength(maxLength);
    // The filter always gets the limit, but the line edit gets one only when it is positive.
    if (maxLength > 0) setMaxLength(maxLength);
}

// ---- TNumEdit -----------------------------------------------------------------

TNumEdit::TNumEdit(QWidget* parent, bool grouping, int decimals, bool allowNegative, bool hideZero, int maxLength)
    : TFmtEdit(parent, u"T0") {
    // The "T0" mask passed to the base class is replaced at once by one built from the grouping,
    // decimals, sign and zero options.
    setMask(ui::fmt::TTextFmt::numEditMask(grouping, decimals, allowNegative ? ui::fmt::TNumAllow::allowAll : ui::fmt::TNumAllow::allowPositiveOnly,
                                  hideZero, 1, u""));
    filter().setMaxLength(maxLength);
}

std::optional<double> TNumEdit::number() const {
    // The const_cast is there because filter() is not const; an empty text returns no number,
    // which callers can tell apart from zero.
    const std::u16string v = const_cast<TNumEdit*>(this)->filter().str();
    if (v.empty()) return std::nullopt;
    return readNumber(v);
}

void TNumEdit::showNumber(double v) {
    // The value text in the application's conventions, then shown in the mask.
    showText(writeNumberTrimmed(v, 10, false));
}

TMalEdit::TMalEdit(QWidget* parent, std::u16string_view mask, int maxLength) : TFmtEdit(parent, mask) {
    if (maxLength > 0) filter().setMaxLength(maxLength);
}

// ---- TDatetimeEdit ------------------------------------------------------------

TDatetimeEdit::TDatetimeEdit(QWidget* parent, std::u16string_view pattern) : TFmtEdit(parent, pattern) {
    // Literals are kept, so the value carries its separators and can be parsed with the same mask.
    filter().setSaveLiterals(true);
    FCalendarAction = addAction(calendarIcon(), QLineEdit::TrailingPosition);
    FCalendarAction->setToolTip(QStringLiteral("Velg dato i kalender"));
    connect(FCalendarAction, &QAction::triggered, this, &TDatetimeEdit::openCalendar);
}

void TDatetimeEdit::setCalendarEnabled(bool on) {
    FCalendarEnabled = on;
    // The calendar button shows only when enabled and the edit is not read-only; openCalendar
    // checks the same two conditions.
    FCalendarAction->setVisible(on && !isReadOnly());
}

void TDatetimeEdit::showDate(std::u16string_view text) {
    finans::Datorec d;
    // A non-empty text that does not parse with the mask clears the field rather than showing it;
    // an empty text is shown as empty.
    if (!text.empty() && !utils::strTilDato(text, filter().mask(), d)) return showText(u"");
    showText(text);
}

bool TDatetimeEdit::fullyEdited() const {
    const std::u16string t = text().toStdU16String();
    finans::Datorec d;
    // Only a text of 8 or 10 characters that parses with the mask and is a valid date counts as
    // fully edited.
    return (t.size() == 8 || t.size() == 10) &&
           utils::strTilDato(t, const_cast<TDatetimeEdit*>(this)->filter().mask(), d) && utils::okdato(d);
}

void TDatetimeEdit::openCalendar() {
    if (!FCalendarEnabled || isReadOnly()) return;
    auto* menu = new QMenu(this);
    // The menu deletes itself, and the calendar it owns, when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto* calendar = new QCalendarWidget(menu);
    calendar->setObjectName(QStringLiteral("kalender"));
    calendar->setGridVisible(true);
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    finans::Datorec d;
    // The calendar opens on the date already typed when that date is valid.
    if (utils::strTilDato(text().toStdU16String(), filter().mask(), d) && utils::okdato(d))
        calendar->setSelectedDate(QDate(d.year(), d.month(), d.day()));
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(calendar);
    menu->addAction(action);
    connect(calendar, &QCalendarWidget::clicked, this, [this, menu](QDate date) {
        const auto picked = finans::Datorec::ymd(date.year(), date.month(), date.day());
        // setValue runs without FShowing, so picking a date raises userChanged like typing does.
        setValue(utils::datostr(picked, filter().mask()));  // a user change
        menu->close();
    });
    menu->popup(mapToGlobal(QPoint(0, height())));
}

// ---- TDropDownMenuEdit --------------------------------------------------------

TDropDownMenuEdit::TDropDownMenuEdit(QWidget* parent) : QComboBox(parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!FShowing) emit userChanged();
    });
}

void TDropDownMenuEdit::setChoices(const std::vector<std::u16string>& lines) {
    // The selected value is kept so the refilled list can select it again. If it is gone,
    // indexOfValue is expected to give -1 and the list is left with no selection.
    const std::u16string selected = selectedValue();
    FShowing = true;
    FChoices.clear();
    for (const auto& l : lines) FChoices.add(l);
    clear();
    for (int i = 0; i < FChoices.count(); ++i) addItem(qs(FChoices.item(i).text));
    setCurrentIndex(FChoices.indexOfValue(selected));
    FShowing = false;
}

std::u16string TDropDownMenuEdit::selectedValue() const {
    const int i = currentIndex();
    // An index outside the choices, including -1 for no selection, yields an empty value.
    return i < 0 || i >= FChoices.count() ? std::u16string() : FChoices.item(i).value;
}

void TDropDownMenuEdit::showValue(std::u16string_view value) {
    // A value is looked up among the values first, then among the shown texts.
    int i = FChoices.indexOfValue(value);
    if (i < 0) i = FChoices.indexOfText(value);
    FShowing = true;
    setCurrentIndex(i);
    FShowing = false;
}

void TDropDownMenuEdit::setReadonly(bool readonly, bool greyed) {
    FReadonly = readonly;
    applyReadonlyLook(this, readonly, greyed);
    QPalette p = palette();
    p.setColor(QPalette::Button, readonly && greyed ? readonlyColor() : QColor(Qt::white));
    setPalette(p);
}

void TDropDownMenuEdit::showPopup() {
    if (FReadonly) return;
    // FOnDropDown can refill the choices just before the list opens; a read-only list never opens.
    if (FOnDropDown) FOnDropDown();
    QComboBox::showPopup();
}

void TDropDownMenuEdit::keyPressEvent(QKeyEvent* e) {
    // A read-only list ignores every key except Tab and Backtab, so focus can still move past it.
    if (FReadonly && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab) return e->ignore();
    QComboBox::keyPressEvent(e);
}

void TDropDownMenuEdit::wheelEvent(QWheelEvent* e) {
    // Scrolling the input area must not change choices under the mouse.
    if (FReadonly || !hasFocus()) return e->ignore();
    QComboBox::wheelEvent(e);
}

// ---- TRadioGroupEdit ----------------------------------------------------------

TRadioGroupEdit::TRadioGroupEdit(QWidget* parent, const std::vector<std::u16string>& lines, int maxColumns)
    : QWidget(parent), FGroup(new QButtonGroup(this)) {
    for (const auto& l : lines) FChoices.add(l);
    // The column count is the number of choices capped at maxColumns, and at least 1. For example,
    // 5 choices with maxColumns 3 give 3 columns: buttons 0 to 2 on row 0 and buttons 3 and 4 on
    // row 1.
    FColumns = std::clamp(FChoices.count(), 1, std::max(1, maxColumns));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 0, 2, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(0);
    for (int i = 0; i < FChoices.count(); ++i) {
        auto* b = new QRadioButton(qs(FChoices.item(i).text), this);
        b->setObjectName(QStringLiteral("valg") + QString::number(i));
        b->setAccessibleName(b->text());
        // Each button's ID is its index, so checkedId() indexes FChoices directly.
        FGroup->addButton(b, i);
        grid->addWidget(b, i / FColumns, i % FColumns);
    }
    connect(FGroup, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // idToggled fires for the button that was unchecked as well; only the newly checked one
        // raises userChanged.
        if (checked && !FShowing) emit userChanged();
    });
}

std::u16string TRadioGroupEdit::selectedValue() const {
    const int i = FGroup->checkedId();
    return i < 0 ? std::u16string() : FChoices.item(i).value;
}

void TRadioGroupEdit::showValue(std::u16string_view value) {
    int i = FChoices.indexOfValue(value);
    if (i < 0) i = FChoices.indexOfText(value);
    FShowing = true;
    if (i >= 0) {
        FGroup->button(i)->setChecked(true);
    } else if (QAbstractButton* b = FGroup->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted while it is cleared.
        FGroup->setExclusive(false);
        b->setChecked(false);
        FGroup->setExclusive(true);
    }
    FShowing = false;
}

void TRadioGroupEdit::setReadonly(bool readonly, bool greyed) {
    setAutoFillBackground(readonly && greyed);
    QPalette p = palette();
    p.setColor(QPalette::Window, readonly && greyed ? readonlyColor() : p.color(QPalette::Window));
    setPalette(p);
    for (QAbstractButton* b : FGroup->buttons()) {
        // Buttons that ignore the mouse cannot be toggled by clicking while read-only.
        b->setAttribute(Qt::WA_TransparentForMouseEvents, readonly);
        b->setFocusPolicy(readonly ? Qt::NoFocus : Qt::StrongFocus);
    }
}

// ---- TMemoEdit ------------------------------------------------------------------

TMemoEdit::TMemoEdit(QWidget* parent, int maxLength) : QPlainTextEdit(parent), FMaxLength(maxLength) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(1);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (FMaxLength > 0 && toPlainText().size() > FMaxLength) {
            // Pasted text beyond the limit is cut.
            FShowing = true;
            QTextCursor c = textCursor();
            setPlainText(toPlainText().left(FMaxLength));
            // The cursor is placed at the end of the kept text.
            c.setPosition(FMaxLength);
            setTextCursor(c);
            FShowing = false;
        }
        if (!FShowing) emit userChanged();
    });
}

void TMemoEdit::showText(std::u16string_view text) {
    // An unchanged text is not set again, because setPlainText would move the cursor and clear the
    // undo history.
    if (value() == text) return;
    FShowing = true;
    setPlainText(qs(text));
    FShowing = false;
}

void TMemoEdit::setReadonly(bool readonly, bool greyed) {
    setReadOnly(readonly);
    applyReadonlyLook(this, readonly, greyed);
}

void TMemoEdit::keyPressEvent(QKeyEvent* e) {
    const bool typing = !e->text().isEmpty() && e->text().at(0).isPrint();
    // At the limit, printable keys are dropped unless a selection would be replaced. Keys such as
    // Enter pass through, and the textChanged handler cuts any excess.
    if (typing && FMaxLength > 0 && toPlainText().size() >= FMaxLength && !textCursor().hasSelection()) return;
    QPlainTextEdit::keyPressEvent(e);
}

}  // namespace mirvo::frame::input
