/*
 * Builds and runs a list of loans with a message column beside it. TLaanListCtrlMng owns one
 * TLaanItemCtrlLink per loan, each tied to a TFrameListItem row in the list panel, plus an
 * optional "+" row and one TFrameItemMsg row per loan in the message panel. Clicks, hovering and
 * keys caught on a hidden focus helper go to the manager, which changes the selection, colours,
 * connector lines and messages and reports through its FOn callbacks. Loan data comes back through
 * setShortInfo and setErrorMsg. The first entry's product group and the import flag choose the
 * layout, and layout changes run between beginUpdate and endUpdate.
 */
#include "app/frame/laan_list.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/config/produkt_liste.h"
#include "app/ui/fmt/numtext.h"
#include "app/ui/qt_text.h"
#include "app/widgets/widget_names.h"

namespace mirvo::frame {
namespace {

using mirvo::widgets::setName;

// Fixed row height shared by loan rows, the "+" row and message rows, so each message lines up
// with its loan; resizePanel also computes the panel height from it.
constexpr int kEntryHeight = 26;
constexpr int kEntrySpacing = 2;
constexpr int kPanelMargin = 4;
// The list panel grows with its rows up to this many, then stops growing.
constexpr int kMaxPanelEntries = 6;

using mirvo::ui::qs;

// Sets the Window colour and turns on auto-fill, since a plain widget or frame does not paint its
// palette background without it.
void fill(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Frames are taken out at once and freed later: the click that removes one
// may still be running in one of its own controls.
void discard(QWidget* w) {
    if (!w) return;
    // Removing it from the layout right away frees its slot before the deferred delete, so the
    // next layout pass no longer spaces it.
    if (QWidget* parent = w->parentWidget(); parent && parent->layout()) parent->layout()->removeWidget(w);
    w->hide();
    w->deleteLater();
}

// Default product-group lookup. With no product setup loaded every ID counts as an installment
// loan; an ID missing from the setup gives pgNone.
TProduktGruppe configGroupOf(int32_t id) {
    if (!ui::config::hasProduktOppsett()) return TProduktGruppe::pgNedbetlaan;
    const ui::config::TProduktOppsett* p = ui::config::produktOppsett().itemById(id);
    return p ? p->produktgruppe() : TProduktGruppe::pgNone;
}

}  // namespace

// Only non-zero rates are written, formatted by writeNumberTrimmed with three decimals. For (0, 0,
// 0) the text stays empty and the result is "0%"; two non-zero rates give the two numbers with one
// "/" between them and "%" after.
QString rateText(double r1, double r2, double r3) {
    QString text;
    for (double r : {r1, r2, r3}) {
        if (r == 0) continue;
        if (!text.isEmpty()) text += '/';
        text += qs(mirvo::ui::fmt::writeNumberTrimmed(r, 3, false));
    }
    return (text.isEmpty() ? QStringLiteral("0") : text) + '%';
}

// Whole-number amount with grouping on, then the ",-" suffix.
QString amountText(double amount) { return qs(mirvo::ui::fmt::writeNumber(amount, 0, true)) + QStringLiteral(",-"); }

// ---- controls ------------------------------------------------------------------

void TLineCtrl::setKind(TKind kind) {
    // Skips the repaint when the kind is unchanged; renewLines and renewMessages set every row's
    // kind on each call.
    if (kind == FKind) return;
    FKind = kind;
    QWidget::update();
}

void TLineCtrl::paintEvent(QPaintEvent*) {
    if (FKind == lkNone) return;
    QPainter p(this);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    const int cx = width() / 2, cy = height() / 2;
    // All lines run through the centre. A selected row's line goes right and down, and each later
    // row gets lkThrough (see renewLines), so one vertical line runs from the selected loan down
    // past the rows below it.
    switch (FKind) {
        case lkSelected:  // a horizontal line to the entry and the lower half of a vertical one
            p.drawLine(cx, cy, width(), cy);
            p.drawLine(cx, cy, cx, height());
            break;
        case lkThrough: p.drawLine(cx, 0, cx, height()); break;
        case lkHorizontal: p.drawLine(0, cy, width(), cy); break;
        case lkNone: break;
    }
}

// Row layout, left to right: connector, number, product, product button, amount, rate, delete
// button, message connector. Only the product label stretches.
TFrameListItem::TFrameListItem(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(kEntryHeight);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    lnItemPoint = new TLineCtrl(this);
    setName(lnItemPoint, "lnItemPoint");
    lnItemPoint->setFixedWidth(10);
    txNr = new QLabel(this);
    setName(txNr, "txNr");
    txNr->setFixedWidth(22);
    txProdukt = new QLabel(this);
    setName(txProdukt, "txProdukt");
    QFont bold = txProdukt->font();
    bold.setBold(true);
    txProdukt->setFont(bold);
    txProdukt->setMinimumWidth(60);
    btnDropDown = new QToolButton(this);
    setName(btnDropDown, "btnDropDown");
    btnDropDown->setArrowType(Qt::DownArrow);
    btnDropDown->setAutoRaise(true);
    btnDropDown->setToolTip(QStringLiteral("Velg produkt"));
    // Neither button takes focus, so keyboard focus stays on the manager's hidden helper and its
    // key handling keeps working.
    btnDropDown->setFocusPolicy(Qt::NoFocus);
    txBelop = new QLabel(this);
    setName(txBelop, "txBelop");
    txBelop->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txBelop->setMinimumWidth(92);
    txRente = new QLabel(this);
    setName(txRente, "txRente");
    txRente->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txRente->setMinimumWidth(70);
    btnDelete = new QToolButton(this);
    setName(btnDelete, "btnDelete");
    btnDelete->setText(QStringLiteral("✕"));
    btnDelete->setAutoRaise(true);
    btnDelete->setToolTip(QStringLiteral("Slett lånet"));
    btnDelete->setFocusPolicy(Qt::NoFocus);
    lnMsg = new TLineCtrl(this);
    setName(lnMsg, "lnMsg");
    lnMsg->setFixedWidth(8);
    h->addWidget(lnItemPoint);
    h->addWidget(txNr);
    h->addWidget(txProdukt, 1);
    h->addWidget(btnDropDown);
    h->addWidget(txBelop);
    h->addWidget(txRente);
    h->addWidget(btnDelete);
    h->addWidget(lnMsg);
    // The click area over the labels; the buttons stay on top of it.
    laListItemWrapper = new QWidget(this);
    setName(laListItemWrapper, "laListItemWrapper");
    laListItemWrapper->setCursor(Qt::PointingHandCursor);
    laListItemWrapper->lower();
    btnDropDown->raise();
    btnDelete->raise();
    // A new row starts in the normal colour; the manager's recolour sets the real colour
    // afterwards.
    setColour(kEntryNormal);
}

void TFrameListItem::setColour(const QColor& colour) {
    FColour = colour;
    fill(this, colour);
}

// With one loan the number, delete button and both connectors are hidden and side margins of 8 and
// 4 take their place. A framework loan shows no rate and gets a wider amount label, 120 instead of
// 92.
void TFrameListItem::arrange(bool several, TProduktGruppe group) {
    const bool ramme = group == TProduktGruppe::pgRammelaan;
    lnItemPoint->setVisible(several);
    txNr->setVisible(several);
    btnDelete->setVisible(several);
    lnMsg->setVisible(several);
    txRente->setVisible(!ramme);
    layout()->setContentsMargins(several ? 0 : 8, 0, several ? 0 : 4, 0);
    txBelop->setMinimumWidth(ramme ? 120 : 92);
}

void TFrameListItem::mousePressEvent(QMouseEvent* e) {
    if (onClick) onClick();
    // Accepting keeps the press from reaching the list panel behind the row.
    e->accept();
}

void TFrameListItem::enterEvent(QEnterEvent* e) {
    QFrame::enterEvent(e);
    if (onEnter) onEnter();
}

void TFrameListItem::leaveEvent(QEvent* e) {
    QFrame::leaveEvent(e);
    if (onLeave) onLeave();
}

void TFrameListItem::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    // The click area is not managed by the layout, so it has to be resized here to keep covering
    // the row.
    laListItemWrapper->setGeometry(rect());
}

TFrameListAdd::TFrameListAdd(QWidget* parent) : QFrame(parent) {
    setName(this, "frameListAdd");
    setFixedHeight(kEntryHeight);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(10, 0, 0, 0);
    pnAddItem = new QFrame(this);
    setName(pnAddItem, "pnAddItem");
    pnAddItem->setFixedWidth(40);
    pnAddItem->setCursor(Qt::PointingHandCursor);
    pnAddItem->setToolTip(QStringLiteral("Legg til lån i saken  (Ctrl+L)"));
    fill(pnAddItem, kEntryNormal);
    pnAddItem->setFrameShape(QFrame::StyledPanel);
    auto* l = new QHBoxLayout(pnAddItem);
    l->setContentsMargins(0, 0, 0, 0);
    auto* plus = new QLabel(QStringLiteral("  +"), pnAddItem);
    QFont f = plus->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    plus->setFont(f);
    l->addWidget(plus);
    h->addWidget(pnAddItem);
    h->addStretch();
}

// Fires on any press inside the row, not only on the "+" box.
void TFrameListAdd::mousePressEvent(QMouseEvent* e) {
    if (onClick) onClick();
    e->accept();
}

TIconPanel::TIconPanel(QWidget* parent) : QWidget(parent) { setFixedWidth(16); }

void TIconPanel::setOk(bool ok) {
    FOk = ok;
    QWidget::update();
}

// Green background with a tick when OK, red with a bold "!" otherwise. With the fixed width 16 and
// a row height of 26, the tick runs (4, 14) → (6, 19.5) → (13, 7.5).
void TIconPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), FOk ? kIconOk : kIconError);
    const double w = width(), h = height(), s = 1.0;
    if (FOk) {
        p.setPen(QPen(Qt::white, 1.3 * s));
        QPainterPath tick;
        tick.moveTo(w / 4, h / 2 + s);
        tick.lineTo(w / 2 - 2 * s, 3 * h / 4);
        tick.lineTo(w - 3 * s, h / 4 + s);
        p.drawPath(tick);
    } else {
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("!"));
    }
}

TFrameItemMsg::TFrameItemMsg(QWidget* parent) : QFrame(parent) {
    setFixedHeight(kEntryHeight);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    icon = new TIconPanel(this);
    setName(icon, "iconMsg");
    laMsg = new QLabel(this);
    setName(laMsg, "laMsg");
    laMsg->setWordWrap(false);
    h->addWidget(icon);
    h->addWidget(laMsg, 1);
}

void TFrameItemMsg::setMessage(const QString& message) {
    // An empty message and "OK" both count as success and both display "OK".
    const bool ok = message.isEmpty() || message == QStringLiteral("OK");
    const QString text = ok ? QStringLiteral("OK") : message;
    icon->setOk(ok);
    // The label gets two leading spaces as a gap after the icon; the tooltip holds the text
    // without them.
    laMsg->setText(QStringLiteral("  ") + text);
    laMsg->setToolTip(text);
    fill(this, ok ? kMsgOk : kMsgError);
}

// ---- one entry -------------------------------------------------------------------

TLaanItemCtrlLink::TLaanItemCtrlLink(TLaanListCtrlMng& mng, TFrameListItem* frame) : FMng(mng), FFrame(frame) {
    // Fills the labels at once so a new row shows "0%" and a zero amount before any data arrives.
    updateRates();
    setLaanebelop(0);
}

// Linear search in the manager; -1 once the entry has been removed.
int TLaanItemCtrlLink::indeks() const { return FMng.indexOf(*this); }

void TLaanItemCtrlLink::setProduktGruppe(TProduktGruppe g) {
    FProduktGruppe = g;
    arrange();
}

void TLaanItemCtrlLink::setBeskrivelse(const std::u16string& text) {
    FBeskrivelse = text;
    FFrame->txProdukt->setText(qs(text));
}

void TLaanItemCtrlLink::setLaanebelop(double amount) {
    FLaanebelop = amount;
    FFrame->txBelop->setText(amountText(amount));
}

void TLaanItemCtrlLink::setRentesats(int step, double rate) {
    // step is 1 to 3; at() throws std::out_of_range for any other value.
    FRentesatser.at(size_t(step - 1)) = rate;
    updateRates();
}

void TLaanItemCtrlLink::updateRates() {
    const QString text = rateText(FRentesatser[0], FRentesatser[1], FRentesatser[2]);
    FFrame->txRente->setText(text);
    // Several rates in a smaller font.
    QFont f = FFrame->txBelop->font();
    // The font is taken from the amount label each time, not from the rate label, so repeated
    // calls never shrink it further. With several rates it is 2 px smaller, never below 6 px.
    if (text.contains('/')) f.setPixelSize(std::max(6, QFontInfo(f).pixelSize() - 2));
    FFrame->txRente->setFont(f);
}

void TLaanItemCtrlLink::setErrorMsg(const std::u16string& message) {
    // An unchanged message skips rebuilding the whole message column.
    if (message == FErrorMsg) return;
    FErrorMsg = message;
    FMng.renewMessages();
}

void TLaanItemCtrlLink::arrange() { FFrame->arrange(FMng.severalLoansMode(), FProduktGruppe); }

// ---- the list ----------------------------------------------------------------------

TLaanListCtrlMng::TLaanListCtrlMng(QWidget* owner, QFrame* listPanel, QFrame* msgPanel, TGroupOf groupOf)
    : FOwner(owner), FPanelList(listPanel), FPanelMsg(msgPanel), FGroupOf(groupOf ? std::move(groupOf) : configGroupOf) {
    FListLayout = new QVBoxLayout(listPanel);
    FListLayout->setContentsMargins(kPanelMargin, kPanelMargin, kPanelMargin, kPanelMargin);
    FListLayout->setSpacing(kEntrySpacing);
    // The trailing stretch keeps rows packed at the top. Rows are inserted before it by index, so
    // it always stays last.
    FListLayout->addStretch();
    FMsgLayout = new QVBoxLayout(msgPanel);
    FMsgLayout->setContentsMargins(0, kPanelMargin, 2, kPanelMargin);
    FMsgLayout->setSpacing(kEntrySpacing);
    FMsgLayout->addStretch();
    fill(listPanel, kEntryNormal);

    // A transparent, read-only line edit lowered under the rows. It holds the list's keyboard
    // focus: its focus changes drive recolour and its key presses come to eventFilter.
    // listHasFocus means this widget has focus.
    FHiddenFocusHelper = new QLineEdit(listPanel);
    setName(FHiddenFocusHelper, "FHiddenFocusHelper");
    FHiddenFocusHelper->setGeometry(0, 0, 10, 10);
    FHiddenFocusHelper->setFrame(false);
    FHiddenFocusHelper->setReadOnly(true);
    FHiddenFocusHelper->setStyleSheet(QStringLiteral("background: transparent; color: transparent; border: none;"));
    FHiddenFocusHelper->lower();
    FHiddenFocusHelper->installEventFilter(this);
    // The message panel starts hidden; renewMessages decides whether to show it.
    FPanelMsg->hide();
    resizePanel();
}

TLaanListCtrlMng::~TLaanListCtrlMng() {
    // The helper is a child of the list panel, not of this object, so it can outlive the manager;
    // removing the filter stops it sending events here after destruction.
    if (FHiddenFocusHelper) FHiddenFocusHelper->removeEventFilter(this);
}

void TLaanListCtrlMng::setImportMode(bool on) {
    FImportMode = on;
    update();
}

bool TLaanListCtrlMng::severalLoansMode() const {
    // Import mode always forces the one-loan layout. Otherwise an empty list or an installment
    // loan as the first entry gives the several-loans layout; only the first entry's group is
    // checked.
    return !FImportMode && (FItems.empty() || FItems.front()->produktGruppe() == TProduktGruppe::pgNedbetlaan);
}

void TLaanListCtrlMng::beginUpdate() {
    // Calls nest: only the outermost begin stops repainting and only the matching end turns it
    // back on. An end without a begin is ignored.
    if (FUpdating++ == 0) {
        FPanelList->setUpdatesEnabled(false);
        FPanelMsg->setUpdatesEnabled(false);
    }
}

void TLaanListCtrlMng::endUpdate() {
    if (FUpdating > 0 && --FUpdating == 0) {
        FPanelList->setUpdatesEnabled(true);
        FPanelMsg->setUpdatesEnabled(true);
    }
}

namespace {
// Scope guard that pairs beginUpdate and endUpdate on every exit path, including the early return
// in renewMessages.
struct TUpdate {
    TLaanListCtrlMng& m;
    explicit TUpdate(TLaanListCtrlMng& mng) : m(mng) { m.beginUpdate(); }
    ~TUpdate() { m.endUpdate(); }
};
}  // namespace

void TLaanListCtrlMng::clear() {
    TUpdate u(*this);
    // Cleared first so no hover pointer refers to an entry that is about to be freed.
    FHovered = nullptr;
    for (auto& item : FItems) discard(item->frame());
    FItems.clear();
    FSelectedIndex = -1;
    // The "+" row goes too, so after clear the list has no rows at all and resizePanel reserves
    // one row's height.
    showAddEntry(false);
    renewMessages();
    resizePanel();
}

TLaanItemCtrlLink& TLaanListCtrlMng::addItem() {
    TLaanItemCtrlLink* entry;
    {
        TUpdate u(*this);
        // The "+" row is dropped first so the new row can go at index size-1, right after the
        // existing rows; update() below puts "+" back after it when the mode allows.
        showAddEntry(false);
        auto* frame = new TFrameListItem(FPanelList);
        setName(frame, ("listItem" + std::to_string(++FCurrentRandomNameIndex)).c_str());
        // Entries are held through unique_ptr, so their addresses stay fixed while the vector
        // grows or shrinks; the lambdas below and FHovered depend on that.
        FItems.push_back(std::make_unique<TLaanItemCtrlLink>(*this, frame));
        entry = FItems.back().get();
        FListLayout->insertWidget(int(FItems.size()) - 1, frame);
        frame->txNr->setText(QStringLiteral("%1 :").arg(FItems.size()));
        frame->onClick = [this, entry] { clicked(*entry); };
        frame->onEnter = [this, entry] { hovered(entry); };
        frame->onLeave = [this] { hovered(nullptr); };
        QObject::connect(frame->btnDropDown, &QToolButton::clicked, this, [this, entry] { openProductChoice(*entry); });
        QObject::connect(frame->btnDelete, &QToolButton::clicked, this, [this, entry] { deleteItem(*entry); });
        entry->arrange();
        frame->show();
        recolour();
        // FOnAddItem runs once the row is laid out and in the list, so the handler can read its
        // index and set its data.
        if (FOnAddItem) FOnAddItem(*entry);
        update();
        renewMessages();
        resizePanel();
    }
    // Selection waits until the update guard has closed, so the panels can repaint before
    // FOnFocusItem runs. Only the first entry of an empty selection is selected automatically.
    if (FSelectedIndex < 0) selectIndex(indexOf(*entry));
    return *entry;
}

int TLaanListCtrlMng::indexOf(const TLaanItemCtrlLink& entry) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == &entry) return int(i);
    return -1;
}

TLaanItemCtrlLink* TLaanListCtrlMng::selectedItem() const {
    return FSelectedIndex >= 0 && FSelectedIndex < count() ? FItems[size_t(FSelectedIndex)].get() : nullptr;
}

void TLaanListCtrlMng::setSelectedItem(TLaanItemCtrlLink* entry) { selectIndex(entry ? indexOf(*entry) : -1); }

// Out-of-range indexes, including -1, leave the selection as it was.
void TLaanListCtrlMng::selectIndex(int index) {
    if (index < 0 || index >= count()) return;
    // Focus goes to the helper before recolour, so the selected row can take the focused colour at
    // once. A hidden panel is skipped.
    if (FPanelList->isVisible()) FHiddenFocusHelper->setFocus(Qt::OtherFocusReason);
    FSelectedIndex = index;
    recolour();
    renewLines();
    if (FOnFocusItem) FOnFocusItem(*FItems[size_t(index)]);
    renewMessages();
}

void TLaanListCtrlMng::clicked(TLaanItemCtrlLink& entry) {
    const int i = indexOf(entry);
    // A second click on the already selected row opens the product menu, but only while the list
    // has keyboard focus; any other click just selects.
    if (i == FSelectedIndex && listHasFocus()) openProductChoice(entry);
    else selectIndex(i);
}

bool TLaanListCtrlMng::listHasFocus() const { return FHiddenFocusHelper->hasFocus(); }

void TLaanListCtrlMng::recolour() {
    const bool focus = listHasFocus();
    for (size_t i = 0; i < FItems.size(); ++i) {
        TLaanItemCtrlLink* e = FItems[i].get();
        QColor c = kEntryNormal;
        // The hovered row always gets the focused colour. The selected row gets it only while the
        // list has focus and nothing is hovered. Example: selected 0 with focus, hovering 2 gives
        // row 2 the focused colour and row 0 the selected colour.
        if (e == FHovered) c = kEntryFocused;
        else if (int(i) == FSelectedIndex) c = focus && !FHovered ? kEntryFocused : kEntrySelected;
        e->frame()->setColour(c);
    }
}

void TLaanListCtrlMng::hovered(TLaanItemCtrlLink* entry) {
    FHovered = entry;
    recolour();
}

void TLaanListCtrlMng::deleteItem(TLaanItemCtrlLink& entry) {
    const int index = indexOf(entry);
    if (index < 0) return;
    const int oldSelected = FSelectedIndex;
    // The handler runs while the entry is still in the list, so its index and data can still be
    // read there.
    if (FOnDeleteItem) FOnDeleteItem(entry);
    {
        TUpdate u(*this);
        if (FHovered == &entry) FHovered = nullptr;
        discard(entry.frame());
        FItems.erase(FItems.begin() + index);
        renumber();
        // Cleared so that addItem on an empty list selects the new entry, and so no stale index
        // points at a shifted entry.
        FSelectedIndex = -1;
    }
    if (FItems.empty()) {
        addItem();  // selects the new entry
    } else {
        // Keeps the same loan selected when possible. Example: selected 3, delete 1 → 2, the same
        // loan. Selected 3 is itself deleted from four loans → 3 clamped to 2, the new last row.
        int next = oldSelected;
        if (index < oldSelected) --next;
        selectIndex(std::clamp(next, 0, count() - 1));
    }
    update();
    renewMessages();
    resizePanel();
}

void TLaanListCtrlMng::renumber() {
    for (size_t i = 0; i < FItems.size(); ++i) FItems[i]->frame()->txNr->setText(QStringLiteral("%1 :").arg(i + 1));
}

// The "+" row goes after the loan rows and before the stretch. Repeated calls with the same value
// do nothing.
void TLaanListCtrlMng::showAddEntry(bool on) {
    if (on && !FAddFrame) {
        FAddFrame = new TFrameListAdd(FPanelList);
        // addItem only selects when nothing is selected, so the new entry is selected here
        // explicitly.
        FAddFrame->onClick = [this] { setSelectedItem(&addItem()); };
        FListLayout->insertWidget(int(FItems.size()), FAddFrame);
        FAddFrame->show();
    } else if (!on && FAddFrame) {
        discard(FAddFrame);
        FAddFrame = nullptr;
    }
}

// Reapplies the current mode everywhere: the "+" row, each row's layout, connector lines, messages
// and panel height.
void TLaanListCtrlMng::update() {
    TUpdate u(*this);
    const bool several = severalLoansMode();
    showAddEntry(several);
    for (auto& e : FItems) e->arrange();
    renewLines();
    renewMessages();
    resizePanel();
}

void TLaanListCtrlMng::renewLines() {
    const bool several = severalLoansMode();
    for (int i = 0; i < count(); ++i) {
        TLineCtrl::TKind k = TLineCtrl::lkNone;
        // In the one-loan layout, or with no selection, every connector is empty. Example: four
        // rows with 1 selected give none, selected, through, through.
        if (several && FSelectedIndex >= 0) {
            if (i == FSelectedIndex) k = TLineCtrl::lkSelected;
            else if (i > FSelectedIndex) k = TLineCtrl::lkThrough;
        }
        FItems[size_t(i)]->frame()->lnItemPoint->setKind(k);
    }
}

void TLaanListCtrlMng::resizePanel() {
    // Rows count the loans plus the "+" row, at least 1 and at most kMaxPanelEntries. Three loans
    // with "+" give 4 rows: 8 + 104 + 6 + 2 = 120 px; ten loans cap at 6 rows: 8 + 156 + 10 + 2 =
    // 176 px.
    const int rows = std::min(kMaxPanelEntries, std::max(1, count() + (FAddFrame ? 1 : 0)));
    FPanelList->setFixedHeight(2 * kPanelMargin + rows * kEntryHeight + (rows - 1) * kEntrySpacing + 2);
}

void TLaanListCtrlMng::setMultiCalculationEnabled(bool on) {
    // With multi-calculation off, only the selected entry's message is shown; this flag therefore
    // changes which messages appear.
    if (on == FMultiCalculationEnabled) return;
    FMultiCalculationEnabled = on;
    renewMessages();
}

TFrameItemMsg* TLaanListCtrlMng::messageFrame(int index) const {
    return index >= 0 && index < int(FMsgFrames.size()) ? FMsgFrames[size_t(index)] : nullptr;
}

void TLaanListCtrlMng::renewMessages() {
    TUpdate u(*this);
    const bool several = severalLoansMode();
    // A message is shown for every entry in multi-calculation mode, otherwise only for the
    // selected one.
    auto shown = [this](int i) { return FMultiCalculationEnabled || i == FSelectedIndex; };
    bool anyError = false;
    for (int i = 0; i < count(); ++i) {
        const std::u16string& m = FItems[size_t(i)]->errorMsg();
        anyError |= shown(i) && !m.empty() && m != u"OK";
    }
    // The column shows in the one-loan layout, or when any shown message is an error. Example:
    // several loans, multi off, an error on entry 0 while entry 1 is selected with "OK" keeps the
    // panel hidden.
    const bool visible = anyError || !several;
    FPanelMsg->setVisible(visible);
    if (!visible) {
        for (auto& e : FItems) e->frame()->lnMsg->setKind(TLineCtrl::lkNone);
        return;
    }
    // Message rows are trimmed or added until there is exactly one per loan, in the same order, so
    // row i belongs to loan i.
    while (int(FMsgFrames.size()) > count()) {
        discard(FMsgFrames.back());
        FMsgFrames.pop_back();
    }
    while (int(FMsgFrames.size()) < count()) {
        auto* f = new TFrameItemMsg(FPanelMsg);
        setName(f, ("frameMsg" + std::to_string(FMsgFrames.size() + 1)).c_str());
        FMsgLayout->insertWidget(int(FMsgFrames.size()), f);
        FMsgFrames.push_back(f);
    }
    for (int i = 0; i < count(); ++i) {
        TFrameItemMsg* f = FMsgFrames[size_t(i)];
        f->setMessage(qs(FItems[size_t(i)]->errorMsg()));
        // A hidden frame keeps its row so the messages stay beside their loans.
        QSizePolicy sp = f->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        f->setSizePolicy(sp);
        f->setVisible(shown(i));
        FItems[size_t(i)]->frame()->lnMsg->setKind(several && shown(i) ? TLineCtrl::lkHorizontal : TLineCtrl::lkNone);
    }
}

// Product lines come as "ID=text"; lines without "=" are skipped. The entry's current product is
// checked in the menu.
void TLaanListCtrlMng::openProductChoice(TLaanItemCtrlLink& entry) {
    if (indexOf(entry) != FSelectedIndex) setSelectedItem(&entry);
    std::vector<std::u16string> lines;
    if (FOnGetProductList) FOnGetProductList(lines);
    QMenu menu(FOwner);
    menu.setObjectName(QStringLiteral("pmProdukter"));
    for (const std::u16string& line : lines) {
        const size_t eq = line.find(u'=');
        if (eq == std::u16string::npos) continue;
        const int32_t id = ui::config::parseInt(line.substr(0, eq));
        QAction* a = menu.addAction(qs(line.substr(eq + 1)));
        a->setData(id);
        a->setCheckable(true);
        a->setChecked(id == entry.produktID());
    }
    // Set while the menu's modal loop runs, so Space on the helper cannot open a second menu.
    FChoiceOpen = true;
    QToolButton* button = entry.frame()->btnDropDown;
    QAction* chosen = menu.exec(button->mapToGlobal(QPoint(0, button->height())));
    FChoiceOpen = false;
    // The entry may have been deleted while the menu was open, so the product is taken only if it
    // is still in the list; indexOf compares addresses only.
    if (chosen && indexOf(entry) >= 0) chooseProduct(entry, chosen->data().toInt());
}

void TLaanListCtrlMng::chooseProduct(TLaanItemCtrlLink& entry, int32_t produktID) {
    // A refusal leaves the entry untouched and sends no FOnItemChanged.
    if (FOnCanChooseProduct && !FOnCanChooseProduct(produktID)) return;
    const TProduktGruppe group = FGroupOf(produktID);
    entry.setProduktID(produktID);
    entry.setProduktGruppe(group);
    // Changing the first entry's group can switch between the one-loan and several-loans layouts,
    // so the whole list is rearranged before the owner is told.
    update();
    if (FOnItemChanged) FOnItemChanged(produktID, entry);
}

void TLaanListCtrlMng::setShortInfo(int index, const TShortInfo& info) {
    if (index < 0 || index >= count()) return;
    TLaanItemCtrlLink& e = getItem(index);
    const bool groupChanged = e.produktGruppe() != info.produktgruppe;
    e.setProduktID(info.produktID);
    e.setProduktGruppe(info.produktgruppe);
    e.setBeskrivelse(info.beskrivelse);
    e.setLaanebelop(info.belop);
    e.setRentesats(1, info.rente1);
    e.setRentesats(2, info.rente2);
    e.setRentesats(3, info.rente3);
    // Only the first entry's group decides the mode; each entry already rearranged itself in
    // setProduktGruppe. An out-of-range index is ignored.
    if (groupChanged && index == 0) update();
}

void TLaanListCtrlMng::setErrorMsg(int index, const std::u16string& message) {
    if (index >= 0 && index < count()) getItem(index).setErrorMsg(message);
}

bool TLaanListCtrlMng::eventFilter(QObject* watched, QEvent* event) {
    // Only the hidden focus helper is watched. Focus changes recolour and pass on; handled keys
    // return true so the line edit never sees them.
    if (watched != FHiddenFocusHelper) return false;
    switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut: recolour(); return false;
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(event);
            TLaanItemCtrlLink* sel = selectedItem();
            if (k->key() == Qt::Key_Up) {
                if (FSelectedIndex > 0) selectIndex(FSelectedIndex - 1);
            } else if (k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier)) {
                if (sel) openProductChoice(*sel);
            } else if (k->key() == Qt::Key_Down) {
                if (FSelectedIndex + 1 < count()) selectIndex(FSelectedIndex + 1);
            } else if (k->key() == Qt::Key_Space) {
                if (sel && !FChoiceOpen) openProductChoice(*sel);
            } else if (k->key() == Qt::Key_Delete) {
                // Delete works only in the several-loans layout, where the delete buttons are
                // visible too.
                if (sel && severalLoansMode()) deleteItem(*sel);
            } else {
                return false;
            }
            return true;
        }
        default: return false;
    }
}

}  // namespace mirvo::frame
