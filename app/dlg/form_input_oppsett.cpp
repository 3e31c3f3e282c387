/*
 * Builds the input-window editor: a tabbed dialog whose pages each edit a working copy of one
 * window of a product, plus two small dialogs for choosing what to insert or delete. Each page
 * copies its window in putList, draws it through a designing-mode view, maps every drawn content
 * panel back to its element so clicks and focus reach the right configuration object, and rebuilds
 * that view after each insert, move, delete or attribute change. The focused configuration pointer
 * is the page's shared state: colouring, button states and the attribute editor all follow from
 * it, and it is looked up again after each rebuild. The dialog validates every page on OK, and
 * commit then copies the changed working copies into the product.
 */
#include "app/dlg/form_input_oppsett.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/dlg/dialog_buttons.h"
#include "app/dlg/read_only_banner.h"
#include "app/frame/frame_input_attr.h"
#include "app/frame/input/input_wnd.h"
#include "app/ui/config/input_attr_format.h"
#include "app/ui/config/input_oppsett.h"
#include "app/ui/config/produkt_oppsett.h"
#include "app/ui/qt_text.h"
#include "app/ui/xml/xml_doc.h"
#include "app/widgets/msgbox.h"
#include "app/widgets/widget_names.h"
#include "common/utils/app_mng.h"
#include "common/utils/error.h"

namespace mirvo::dlg {

using mirvo::ui::qs;
using ui::config::TInputElementAltOppsettListe;
using ui::config::TInputElementOppsett;
using ui::config::TInputOppsett;
using ui::config::TSkilleElementOppsett;
using ui::config::TSkjermElementOppsett;

namespace {

// Colours of the setup view.
const QColor kFocused(0xFF, 0xD9, 0x40);
// Background for the other fields of the focused field's place, used only when that place holds
// more than one field.
const QColor kAlternative(0xFF, 0xFB, 0xF0);
// Background of every field that is neither focused nor in the focused place.
const QColor kUnfocused(0xE7, 0xEF, 0xF5);
// Background of a separator that is not focused.
const QColor kSeparator(0xCE, 0xDE, 0xEC);

// Text for the delete question: a field gives its label text, and any other element gives the
// fixed word for a separator.
QString describe(const TSkjermElementOppsett& e) {
    if (auto* f = dynamic_cast<const TInputElementOppsett*>(&e)) return qs(f->labelText());
    return QStringLiteral("Skillelinje");
}

// Joins the label texts of a place's fields in order, so labels "A" and "B" give "A / B"; an empty
// place gives an empty string.
QString describePlace(const TInputElementAltOppsettListe& place) {
    QStringList parts;
    for (size_t i = 0; i < place.count(); ++i) parts << qs(place[i].labelText());
    return parts.join(QStringLiteral(" / "));
}

// Appends the IDs of each field of each place and of each separator, in window order; ids is not
// cleared first and repeated IDs are kept.
void allIDs(const TInputOppsett& window, std::vector<std::u16string>& ids) {
    for (size_t i = 0; i < window.count(); ++i) {
        if (auto* p = window.place(i))
            for (size_t j = 0; j < p->count(); ++j) ids.push_back((*p)[j].ID());
        else if (auto* s = window.separator(i)) ids.push_back(s->ID());
    }
}

}  // namespace

std::filesystem::path availableFieldsFile() {
    return std::filesystem::path(mirvo::utils::appMng().getAppFile(u"AvailableFields.xml"));
}

// ---- insert

TFormInsertElement::TFormInsertElement(std::u16string_view productType, std::u16string_view windowID,
                                       const std::filesystem::path& availableFields, QWidget* parent)
    : QDialog(parent), FProdukttype(productType), FGruppering(windowID), FAvailableFields(std::make_unique<TInputOppsett>()) {
    widgets::setName(this, "TFormInsertElement");
    setWindowTitle(QStringLiteral("Mirvo  -  Sett inn element"));
    setProperty("helpKeyword", QStringLiteral("hlpCfgProdScr"));
    // The fields the program offers for this kind of product and window; a
    // missing file or path offers none.
    std::error_code ec;
    // The error_code overload keeps a missing or unreadable path from throwing; it just reports
    // that there is no regular file.
    if (std::filesystem::is_regular_file(availableFields, ec)) {
        mirvo::ui::xml::TXMLDoc doc;
        doc.load(availableFields);
        // The element path is built from the product type and window ID, so type "RMLN" and window
        // "Part1" read "Available\RMLN\Part1".
        FAvailableFields->load(doc.getElement(u"Available\\" + FProdukttype + u"\\" + FGruppering));
    }
    auto* layout = new QVBoxLayout(this);
    rbPredefinert = new QRadioButton(QStringLiteral("Predefinert felt/input"), this);
    widgets::setName(rbPredefinert, "rbPredefinert");
    rbEgendefinert = new QRadioButton(QStringLiteral("Egendefinert felt/input"), this);
    widgets::setName(rbEgendefinert, "rbEgendefinert");
    rbSkille = new QRadioButton(QStringLiteral("Mellomrom/Grupperingsskille"), this);
    widgets::setName(rbSkille, "rbSkille");
    // The predefined choice starts checked, so the field list is visible when the dialog opens.
    rbPredefinert->setChecked(true);
    for (QRadioButton* r : {rbPredefinert, rbEgendefinert, rbSkille}) {
        layout->addWidget(r);
        // Each toggle re-runs updateLayout, which shows or hides the list and resizes the dialog
        // to match the current choice.
        connect(r, &QRadioButton::toggled, this, [this] { updateLayout(); });
    }
    lbFelter = new QListWidget(this);
    widgets::setName(lbFelter, "lbFelter");
    // Only places are listed. Each item stores its index in the available fields under UserRole,
    // so insertInto finds the right source even when skipped non-place entries make the row number
    // differ from the index.
    for (size_t i = 0; i < FAvailableFields->count(); ++i) {
        auto* place = FAvailableFields->place(i);
        if (!place) continue;
        auto* item = new QListWidgetItem(describePlace(*place), lbFelter);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, int(i));
    }
    layout->addWidget(lbFelter, 1);
    auto* listButtons = new QHBoxLayout;
    btnAlle = new QPushButton(QStringLiteral("Alle"), this);
    widgets::setName(btnAlle, "btnAlle");
    btnIngen = new QPushButton(QStringLiteral("Ingen"), this);
    widgets::setName(btnIngen, "btnIngen");
    listButtons->addWidget(btnAlle);
    listButtons->addWidget(btnIngen);
    listButtons->addStretch();
    layout->addLayout(listButtons);
    // Checks or unchecks every row and then returns keyboard focus to the list.
    auto setAll = [this](Qt::CheckState s) {
        for (int i = 0; i < lbFelter->count(); ++i) lbFelter->item(i)->setCheckState(s);
        lbFelter->setFocus(Qt::OtherFocusReason);
    };
    connect(btnAlle, &QPushButton::clicked, this, [setAll] { setAll(Qt::Checked); });
    connect(btnIngen, &QPushButton::clicked, this, [setAll] { setAll(Qt::Unchecked); });
    layout->addWidget(okCancelRow(this, this, btnOK, btnCancel));
    updateLayout();
}

TFormInsertElement::~TFormInsertElement() = default;

int TFormInsertElement::choice() const {
    if (rbPredefinert->isChecked()) return 0;
    if (rbEgendefinert->isChecked()) return 1;
    if (rbSkille->isChecked()) return 2;
    return -1;
}

// Shows the list and its two buttons only for the predefined choice, and sizes the dialog to fit.
void TFormInsertElement::updateLayout() {
    const bool list = rbPredefinert->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lbFelter, btnAlle, btnIngen}) w->setVisible(list);
    // One row is the font height plus 4. Room is kept for one row more than the list holds, capped
    // at 400: with a row of 18 and 5 entries the list is 108 high, and with 30 entries it is 400.
    const int lineHeight = lbFelter->fontMetrics().height() + 4;
    const int listHeight = std::min((lbFelter->count() + 1) * lineHeight, 400);
    lbFelter->setFixedHeight(listHeight);
    // The layout learns of the hidden list only when it is activated: before
    // that its old minimum keeps the dialog as tall as with the list.
    layout()->activate();
    // Width is kept at 380 or more. Height is 160, plus the list height when the list is shown.
    resize(std::max(width(), 380), 160 + (list ? listHeight : 0));
}

// Works on the window passed in, which is the page's working copy when called from btnAddClick.
void TFormInsertElement::insertInto(TInputOppsett& window,
                                    const std::function<std::u16string(std::u16string_view)>& nextID) const {
    switch (choice()) {
        // Each checked place is appended as a copy of its source, in list order, keeping the IDs
        // from the available fields; nextID is not used here.
        case 0:
            for (int i = 0; i < lbFelter->count(); ++i) {
                QListWidgetItem* item = lbFelter->item(i);
                if (item->checkState() != Qt::Checked) continue;
                if (auto* source = FAvailableFields->place(size_t(item->data(Qt::UserRole).toInt())))
                    window.addInputAltListe().assign(*source);
            }
            break;
        // A new empty place with one field; without a nextID function the field's ID is left
        // unset.
        case 1: {
            TInputElementOppsett& f = window.addInputAltListe().add();
            if (nextID) f.setID(nextID(u"FELT"));
            break;
        }
        case 2: {
            TSkilleElementOppsett& s = window.addSeparator();
            if (nextID) s.setID(nextID(u"SKILLE"));
            break;
        }
        // Reached only when no radio button is checked.
        default: throw mirvo::utils::EKavelin(u"Ukjent type skjermelement!");
    }
}

// ---- delete choice

TFormDeleteElement::TFormDeleteElement(const QString& field, const QString& place, QWidget* parent) : QDialog(parent) {
    // Offers two choices: the field alone (checked at start) or the whole place.
    widgets::setName(this, "TFormDeleteElement");
    setWindowTitle(QStringLiteral("Mirvo  -  Bekreft sletting"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Slett"), this);
    widgets::setName(heading, "laSlett");
    layout->addWidget(heading);
    rbFelt = new QRadioButton(field, this);
    widgets::setName(rbFelt, "rbFelt");
    rbPlass = new QRadioButton(place, this);
    widgets::setName(rbPlass, "rbPlass");
    rbFelt->setChecked(true);
    layout->addWidget(rbFelt);
    layout->addWidget(rbPlass);
    layout->addWidget(okCancelRow(this, this, btnOK, btnCancel));
}

// When the field's parent is a place, the second choice describes that place; otherwise it repeats
// the field label. Cancel or close gives 0.
int askDeleteElement(QWidget* parent, const TInputElementOppsett& field) {
    auto* place = dynamic_cast<const TInputElementAltOppsettListe*>(field.parent());
    TFormDeleteElement dlg(qs(field.labelText()), place ? describePlace(*place) : qs(field.labelText()), parent);
    if (dlg.exec() != QDialog::Accepted) return 0;
    return dlg.rbPlass->isChecked() ? 2 : 1;
}

// ---- one window

struct TFrameListInputOppsett::TLocation {
    // Result of locate. Index -1 means the element was not found. A field sets place, alt and
    // field; a separator sets only separator.
    int index = -1;                               // position in the window
    TInputElementAltOppsettListe* place = nullptr;
    int alt = -1;                                 // position in the place
    TInputElementOppsett* field = nullptr;
    TSkilleElementOppsett* separator = nullptr;
};

// Lays out two columns: the drawn elements with their tool buttons on the left, and the attribute
// editor with OK and Cancel on the right.
TFrameListInputOppsett::TFrameListInputOppsett(TSetup setup, QWidget* parent) : QWidget(parent), FSetup(std::move(setup)) {
    widgets::setName(this, "frameListInputOppsett");
    auto* h = new QHBoxLayout(this);
    // Left: the elements and their buttons.
    auto* left = new QVBoxLayout;
    auto* headLeft = new QLabel(QStringLiteral("Skjermelementer"), this);
    widgets::setName(headLeft, "laSkjermelementer");
    left->addWidget(headLeft);
    sbElements = new QScrollArea(this);
    widgets::setName(sbElements, "sbElements");
    sbElements->setWidgetResizable(true);
    pnElements = new QWidget(sbElements);
    widgets::setName(pnElements, "pnElements");
    sbElements->setWidget(pnElements);
    left->addWidget(sbElements, 1);
    auto* tools = new QHBoxLayout;
    // Captures tools and this by reference; it is only called while the constructor runs.
    auto tool = [&](QPushButton*& b, const char* name, const QString& text, const char* hint) {
        b = new QPushButton(text, this);
        widgets::setName(b, name);
        b->setToolTip(QString::fromUtf8(hint));
        tools->addWidget(b);
    };
    tool(btnAdd, "btnAdd", QStringLiteral("+"), "Legg til nytt felt");
    tool(btnMoveUp, "btnMoveUp", QStringLiteral("↑"), "Flytt felt oppover");
    tool(btnMoveDown, "btnMoveDown", QStringLiteral("↓"), "Flytt felt nedover");
    tool(btnDelete, "btnDelete", QStringLiteral("Slett"), "Slett felt");
    tool(btnClear, "btnClear", QStringLiteral("Blank ut"), "Blank ut og start på nytt");
    tools->addStretch();
    left->addLayout(tools);
    h->addLayout(left, 1);
    // Right: the attributes and OK / Avbryt.
    auto* right = new QVBoxLayout;
    auto* headRight = new QLabel(QStringLiteral("Attributter for valgt element"), this);
    widgets::setName(headRight, "laAttributter");
    right->addWidget(headRight);
    auto* attrScroll = new QScrollArea(this);
    widgets::setName(attrScroll, "sbAttr");
    attrScroll->setWidgetResizable(true);
    pnAttr = new QWidget(attrScroll);
    widgets::setName(pnAttr, "pnAttr");
    auto* attrLayout = new QVBoxLayout(pnAttr);
    attrLayout->setContentsMargins(0, 0, 0, 0);
    // The placeholder fills the attribute panel whenever no field is focused.
    pnPlaceholder = new QLabel(pnAttr);
    widgets::setName(pnPlaceholder, "pnPlaceholder");
    attrLayout->addWidget(pnPlaceholder, 1);
    attrScroll->setWidget(pnAttr);
    right->addWidget(attrScroll, 1);
    // No dialog is passed for this row; TFormInputOppsett connects btnOK and btnCancel to its own
    // accept and reject.
    pnButtons = okCancelRow(this, nullptr, btnOK, btnCancel);
    right->addWidget(pnButtons);
    h->addLayout(right, 1);

    connect(btnAdd, &QPushButton::clicked, this, &TFrameListInputOppsett::btnAddClick);
    connect(btnMoveUp, &QPushButton::clicked, this, &TFrameListInputOppsett::btnMoveUpClick);
    connect(btnMoveDown, &QPushButton::clicked, this, &TFrameListInputOppsett::btnMoveDownClick);
    connect(btnDelete, &QPushButton::clicked, this, &TFrameListInputOppsett::btnDeleteClick);
    connect(btnClear, &QPushButton::clicked, this, &TFrameListInputOppsett::btnClearClick);
}

// The panel map is emptied before the view manager is reset, so no entry points at an element of a
// destroyed view.
TFrameListInputOppsett::~TFrameListInputOppsett() {
    FPanels.clear();
    FViewMng.reset();
}

// Stores the group for btnAddClick's product type. Read-only pages disable the whole attribute
// panel.
void TFrameListInputOppsett::initGruppe(ui::config::TProduktGruppe group) {
    FProduktgruppe = int(group);
    pnAttr->setEnabled(!FSetup.readOnly);
}

// The first call creates the working copy and, on a read-only page, adds the banner once; later
// calls reuse it.
void TFrameListInputOppsett::putList(const TInputOppsett& window) {
    if (!FList) {
        if (FSetup.readOnly) showReadOnlyBanner(pnButtons, TBannerPlacement::bpRowLayout);
        FList = std::make_unique<TInputOppsett>();
    }
    // Focus, panels and the old view are dropped before the list is cleared and refilled, because
    // they refer to the old list's elements.
    FFocusedCfg = nullptr;
    FPanels.clear();
    FViewMng.reset();
    FList->clear();
    FList->assign(window);
    // A new view for the copied window's kind, drawn into pnElements in designing mode.
    FViewMng = frame::input::TWndElements::create(FList->kind(), pnElements, frame::input::TWndMode::wmDesigning);
    FViewMng->FOnFocus = [this](frame::input::TWndElement& e) { onFocus(e); };
    // Change flags are cleared after loading, so getList writes back only edits made after this
    // point.
    FList->clearChangeFlags();
    syncView();
    focusFirst();
}

// Leaves the window untouched when nothing was loaded or nothing changed.
void TFrameListInputOppsett::getList(TInputOppsett& window) const {
    if (FList && FList->isChanged()) window.assign(*FList);
}

void TFrameListInputOppsett::flushPending() {
    if (FAttr) FAttr->flushPending();
}

// Any EKavelin from the list's validate is passed on; TFormInputOppsett::accept catches it and
// shows the page.
void TFrameListInputOppsett::validate() {
    flushPending();
    FList->validate();
}

// Rebuilds the panel map from the current view. A failure while building the view is shown as a
// warning, and whatever the view then holds is still mapped.
void TFrameListInputOppsett::syncView() {
    FPanels.clear();
    try {
        FViewMng->initCfgSetupSync(*FList);
    } catch (const mirvo::utils::EKavelin& e) {
        widgets::showError(this, QStringLiteral("Advarsel!"), qs(e.message()));
    }
    auto note = [this](frame::input::TWndElement& e) {
        FPanels[e.contentPanel()] = &e;
        e.contentPanel()->setAutoFillBackground(true);
        for (QWidget* w : e.contentPanel()->findChildren<QWidget*>()) w->installEventFilter(this);
    };
    // A place drawn as TLabelAndFieldExt adds one panel per alternative field; any other element
    // adds its own panel.
    for (size_t i = 0; i < FViewMng->count(); ++i) {
        frame::input::TWndElement& e = FViewMng->item(i);
        if (auto* place = dynamic_cast<frame::input::TLabelAndFieldExt*>(&e)) {
            for (size_t j = 0; j < place->elementList().count(); ++j) note(place->elementList().item(j));
        } else {
            note(e);
        }
    }
    paintFocus();
}

// Walks up from the clicked widget towards pnElements and focuses the first mapped panel it meets.
// The event is still passed on, not consumed.
bool TFrameListInputOppsett::eventFilter(QObject* watched, QEvent* event) {
    // The controls of the view are read-only; a click on one focuses its
    // element as a click on the row does.
    if (event->type() == QEvent::MouseButtonPress)
        for (auto* w = qobject_cast<QWidget*>(watched); w && w != pnElements; w = w->parentWidget())
            if (auto it = FPanels.find(w); it != FPanels.end()) {
                FViewMng->setFocused(it->second);
                break;
            }
    return QWidget::eventFilter(watched, event);
}

// Linear search of the drawn elements by data source; null when the object is not drawn or is
// null.
frame::input::TWndElement* TFrameListInputOppsett::elementOf(const TSkjermElementOppsett* element) const {
    if (!element) return nullptr;
    for (const auto& [panel, e] : FPanels)
        if (e->dataSource() == element) return e;
    return nullptr;
}

// Matches by address. For a window [place{A,B}, separator S], locate(B) gives {0, place, 1, B,
// null} and locate(S) gives {1, null, -1, null, S}.
TFrameListInputOppsett::TLocation TFrameListInputOppsett::locate(const TSkjermElementOppsett* element) const {
    TLocation loc;
    if (!element || !FList) return loc;
    for (size_t i = 0; i < FList->count(); ++i) {
        if (auto* p = FList->place(i)) {
            for (size_t j = 0; j < p->count(); ++j)
                if (&(*p)[j] == element) return {int(i), p, int(j), &(*p)[j], nullptr};
        } else if (auto* s = FList->separator(i); s == element) {
            return {int(i), nullptr, -1, nullptr, s};
        }
    }
    return loc;
}

// Does nothing when the object is not drawn. FFocusedCfg changes only through onFocus, so
// focusFirst and focusLast check it afterwards.
void TFrameListInputOppsett::focusElement(const TSkjermElementOppsett* element) {
    if (frame::input::TWndElement* e = elementOf(element)) FViewMng->setFocused(e);
}

void TFrameListInputOppsett::onFocus(frame::input::TWndElement& e) {
    const TSkjermElementOppsett* cfg = e.dataSource();
    // The editor is refilled when focus moves to another element, or when it is missing or hidden,
    // except while attrChanged sets FKeepAttributes.
    const bool refill = !FKeepAttributes && (cfg != FFocusedCfg || !FAttr || FAttr->isHidden());
    // A change typed for the element that loses the focus is applied first.
    if (cfg != FFocusedCfg) flushPending();
    FFocusedCfg = cfg;
    paintFocus();
    auto* field = dynamic_cast<const TInputElementOppsett*>(cfg);
    if (field) {
        // The attribute editor is created on the first focused field and kept for the life of the
        // page.
        if (!FAttr) {
            FAttr = new frame::TFrameInputAttr(pnAttr);
            pnAttr->layout()->addWidget(FAttr);
            FAttr->FOnChange = [this] { attrChanged(); };
        }
        pnPlaceholder->hide();
        if (refill) FAttr->showAttributes(*field);
        FAttr->show();
    } else {
        showPlaceholder();
    }
    updateBtns();
}

void TFrameListInputOppsett::showPlaceholder() {
    if (FAttr) FAttr->hide();
    pnPlaceholder->show();
}

// Nothing focused leaves every row in its plain colour. Each row costs one locate, so painting is
// quadratic in the number of elements.
void TFrameListInputOppsett::paintFocus() {
    const TLocation focus = locate(FFocusedCfg);
    for (const auto& [panel, e] : FPanels) {
        const TSkjermElementOppsett* cfg = e->dataSource();
        const TLocation at = locate(cfg);
        QColor c = at.separator ? kSeparator : kUnfocused;
        if (cfg == FFocusedCfg && cfg) c = kFocused;
        else if (focus.place && at.place == focus.place && focus.place->count() > 1) c = kAlternative;
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, c);
        panel->setPalette(pal);
    }
}

// Move and delete need a focused element found in the list. Clear needs at least one element.
// Read-only disables everything.
void TFrameListInputOppsett::updateBtns() {
    const bool ro = FSetup.readOnly;
    const bool any = FList && FList->count() > 0;
    const bool focused = any && FFocusedCfg && locate(FFocusedCfg).index >= 0;
    btnAdd->setEnabled(!ro);
    btnMoveUp->setEnabled(focused && !ro);
    btnMoveDown->setEnabled(focused && !ro);
    btnDelete->setEnabled(focused && !ro);
    btnClear->setEnabled(any && !ro);
}

// Focuses the first field of the first non-empty place, skipping separators. If the view does not
// take the focus, it tries the next place. With none, it clears the focus and shows the
// placeholder.
void TFrameListInputOppsett::focusFirst() {
    pnPlaceholder->hide();
    for (size_t i = 0; i < FList->count(); ++i)
        if (auto* p = FList->place(i); p && p->count() > 0) {
            focusElement(&(*p)[0]);
            if (FFocusedCfg == &(*p)[0]) return updateBtns();
        }
    FFocusedCfg = nullptr;
    paintFocus();
    showPlaceholder();
    updateBtns();
}

// Scans from the end and takes a separator or the last field of a place, so after an insert the
// newly appended element is focused.
void TFrameListInputOppsett::focusLast() {
    pnPlaceholder->hide();
    for (size_t i = FList->count(); i-- > 0;) {
        const TSkjermElementOppsett* target = nullptr;
        if (auto* s = FList->separator(i)) target = s;
        else if (auto* p = FList->place(i); p && p->count() > 0) target = &(*p)[p->count() - 1];
        if (!target) continue;
        focusElement(target);
        if (FFocusedCfg == target) return updateBtns();
    }
    FFocusedCfg = nullptr;
    paintFocus();
    showPlaceholder();
    updateBtns();
}

// Runs when the attribute editor reports a change: writes it into the focused field and redraws.
void TFrameListInputOppsett::attrChanged() {
    TLocation at = locate(FFocusedCfg);
    if (!at.field || !FAttr) return;
    FAttr->applyAttributes(*at.field);
    // The field is drawn again from its configuration.
    const TSkjermElementOppsett* keep = FFocusedCfg;
    syncView();
    // Clearing the pointer makes the refocus go through onFocus as a change of element;
    // FKeepAttributes stops that from refilling the editor.
    FFocusedCfg = nullptr;
    // The editor already shows what was applied (and what is typed since).
    FKeepAttributes = true;
    focusElement(keep);
    FKeepAttributes = false;
}

void TFrameListInputOppsett::btnAddClick() {
    if (FSetup.readOnly) return;
    flushPending();
    // "RMLN" for the framework-credit group and "NBLN" otherwise. Together with the working copy's
    // ID, this selects the offered fields.
    const std::u16string type = FProduktgruppe == int(ui::config::TProduktGruppe::pgRammelaan) ? u"RMLN" : u"NBLN";
    try {
        TFormInsertElement dlg(type, FList->ID(), FSetup.availableFields, this);
        if (dlg.exec() != QDialog::Accepted) return;
        dlg.insertInto(*FList, FSetup.nextID);
    } catch (const mirvo::utils::EKavelin& e) {
        widgets::showError(this, QStringLiteral("Advarsel!"), qs(e.message()));
        return;
    }
    syncView();
    focusLast();
}

// A field after the first in its place swaps with the previous field of that place. Otherwise the
// whole place or separator swaps with the previous window element: in [S, place{A,B}] with A
// focused, the place moves before S.
void TFrameListInputOppsett::btnMoveUpClick() {
    if (FSetup.readOnly) return;
    flushPending();
    const TLocation at = locate(FFocusedCfg);
    if (at.index < 0) return;
    if (at.field && at.alt > 0) at.place->switchPlace(size_t(at.alt), size_t(at.alt - 1));
    else if (at.index > 0) FList->switchPlace(size_t(at.index), size_t(at.index - 1));
    else return;
    // After the redraw, focus is put back on the same configuration object.
    const TSkjermElementOppsett* keep = FFocusedCfg;
    syncView();
    focusElement(keep);
}

// Mirrors btnMoveUpClick: the next field in the place first, otherwise the next window element;
// the last element stays where it is.
void TFrameListInputOppsett::btnMoveDownClick() {
    if (FSetup.readOnly) return;
    flushPending();
    const TLocation at = locate(FFocusedCfg);
    if (at.index < 0) return;
    if (at.field && at.alt + 1 < int(at.place->count())) at.place->switchPlace(size_t(at.alt), size_t(at.alt + 1));
    else if (at.index + 1 < int(FList->count())) FList->switchPlace(size_t(at.index), size_t(at.index + 1));
    else return;
    const TSkjermElementOppsett* keep = FFocusedCfg;
    syncView();
    focusElement(keep);
}

// For a field in a multi-field place, asks whether to delete the field or the place. A lone field
// or a separator gets a yes/no question and deletes its place or the separator. Focus then moves
// to the first field.
void TFrameListInputOppsett::btnDeleteClick() {
    if (FSetup.readOnly) return;
    flushPending();
    const TLocation at = locate(FFocusedCfg);
    if (at.index < 0) return;
    if (at.field && at.place->count() > 1) {
        switch (askDeleteElement(this, *at.field)) {
            case 1: at.place->deleteItem(*at.field); break;
            case 2: FList->deleteItem(*at.place); break;
            default: return;
        }
    } else {
        const QString text = QStringLiteral("Skal elementet \"%1\" slettes").arg(describe(*FFocusedCfg));
        if (widgets::askQuestion(this, QStringLiteral("Mirvo - Bekreft sletting!"), text) != QMessageBox::Yes) return;
        if (at.place) FList->deleteItem(*at.place);
        else FList->deleteItem(*at.separator);
    }
    FFocusedCfg = nullptr;
    syncView();
    focusFirst();
}

// Removes every element after confirmation. The attribute editor's change timer is stopped before
// the fields it edits are removed, and pending edits are not flushed.
void TFrameListInputOppsett::btnClearClick() {
    if (FSetup.readOnly) return;
    if (widgets::askQuestion(this, QStringLiteral("Mirvo - Bekreft nullstilling!"),
                    QStringLiteral("Skal alle element fjernes fra oppsettet?")) != QMessageBox::Yes)
        return;
    if (FAttr) FAttr->changeTimer.stop();
    FFocusedCfg = nullptr;
    FList->clear();
    syncView();
    showPlaceholder();
    updateBtns();
}

// ---- the dialog

namespace {

// One tab: its title and the ID of the window it edits.
struct TPage {
    const char* title;
    const char16_t* window;
};
// Tab order of the installment-loan windows.
constexpr TPage kNblnPages[] = {{"Forutsetninger", u"Initial"}, {"Endringer", u"Changes"}, {"Flere detaljer", u"Details"}};
// Tab order of the framework-credit windows.
constexpr TPage kRammelaanPages[] = {
    {"Ordinær bevilgning", u"Part1"},   {"Tilleggsbevilgning", u"Part2"}, {"Tilleggsbevilgning 2", u"Part3"},
    {"Utnyttelsesprovisjon", u"Part4"}, {"Trapperente", u"Part5"},        {"Overtrekk", u"Part6"},
    {"Kontoholdsgebyr", u"Part7"},      {"Beregn utnyttelsesgrader", u"Part8"}};

}  // namespace

// The pages are chosen from the product's own group, not from which entry function was called.
TFormInputOppsett::TFormInputOppsett(ui::config::TProduktOppsett& product, TSetup setup, QWidget* parent)
    : QDialog(parent), FProduct(product), FSetup(std::move(setup)) {
    const bool rammelaan = product.produktgruppe() == ui::config::TProduktGruppe::pgRammelaan;
    widgets::setName(this, rammelaan ? "TFormRmlnInputOppsett" : "TFormNblnInputOppsett");
    setWindowTitle(QStringLiteral("Mirvo  -  Skjermbildeoppsett: ") + qs(product.beskrivelse()));
    setProperty("helpKeyword", QStringLiteral("hlpCfgProdScr"));
    auto* layout = new QVBoxLayout(this);
    pcPages = new QTabWidget(this);
    widgets::setName(pcPages, "pcPages");
    layout->addWidget(pcPages);
    // Any group other than framework credit is treated as installment loan for every page.
    const ui::config::TProduktGruppe group = rammelaan ? product.produktgruppe() : ui::config::TProduktGruppe::pgNedbetlaan;
    std::vector<TPage> pages(rammelaan ? std::begin(kRammelaanPages) : std::begin(kNblnPages),
                             rammelaan ? std::end(kRammelaanPages) : std::end(kNblnPages));
    for (const TPage& p : pages) {
        // Every page gets the dialog's nextID, so new IDs stay unique across all pages and the
        // product's other windows.
        TFrameListInputOppsett::TSetup s{FSetup.readOnly, FSetup.availableFields,
                                         [this](std::u16string_view prefix) { return nextID(prefix); }};
        auto* page = new TFrameListInputOppsett(std::move(s), pcPages);
        page->setObjectName(QStringLiteral("frame") + qs(p.window));
        page->setAccessibleName(page->objectName());
        pcPages->addTab(page, QString::fromUtf8(p.title));
        connect(page->btnOK, &QPushButton::clicked, this, &QDialog::accept);
        connect(page->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
        page->initGruppe(group);
        ui::config::TInputOppsettListe& windows = product.inputOppsettListe();
        // When read-only and the window is missing, the page shows a temporary empty window and
        // the product is left unchanged.
        if (FSetup.readOnly && windows.indexOf(p.window) < 0) {
            // Looked at only: the product is not given the missing window.
            TInputOppsett empty;
            empty.setID(p.window);
            page->putList(empty);
        } else {
            const bool isNew = windows.indexOf(p.window) < 0;
            // itemByID adds a missing window to the product. Only a newly added "Changes" window
            // is given the array kind.
            TInputOppsett& w = windows.itemByID(p.window);
            if (isNew && std::u16string_view(p.window) == u"Changes") w.setKind(ui::config::TWndKind::wkChangesArray);
            page->putList(w);
        }
        FPages.push_back(page);
        FWindowIDs.push_back(p.window);
    }
    pcPages->setCurrentIndex(0);
    resize(960, 640);
}

// Collects used IDs from the product's windows that have no page, plus every page's working copy,
// so unsaved edits count too.
std::u16string TFormInputOppsett::nextID(std::u16string_view prefix) const {
    std::vector<std::u16string> used;
    // Every window of the product, the pages' working copies in place of
    // the windows they edit.
    const ui::config::TInputOppsettListe& windows = FProduct.inputOppsettListe();
    for (size_t i = 0; i < windows.count(); ++i) {
        const auto it = std::find(FWindowIDs.begin(), FWindowIDs.end(), windows[i].ID());
        if (it == FWindowIDs.end()) allIDs(windows[i], used);
    }
    for (const TFrameListInputOppsett* page : FPages) allIDs(page->workingCopy(), used);
    return ui::config::nextFreeID(prefix, used);
}

// Read-only closes as Cancel. Every page flushes pending edits before any is validated. The first
// page that fails becomes current and keeps the dialog open.
void TFormInputOppsett::accept() {
    if (FSetup.readOnly) return reject();
    for (TFrameListInputOppsett* page : FPages) page->flushPending();
    for (size_t i = 0; i < FPages.size(); ++i) {
        try {
            FPages[i]->validate();
        } catch (const mirvo::utils::EKavelin& e) {
            pcPages->setCurrentIndex(int(i));
            widgets::showError(this, QStringLiteral("Advarsel!!"), qs(e.message()));
            return;
        }
    }
    QDialog::accept();
}

// Pages and window IDs share an index. getList writes only the working copies that have changed.
void TFormInputOppsett::commit() {
    ui::config::TInputOppsettListe& windows = FProduct.inputOppsettListe();
    for (size_t i = 0; i < FPages.size(); ++i) FPages[i]->getList(windows.itemByID(FWindowIDs[i]));
}

namespace {
// Commits only after OK on a dialog that is not read-only; otherwise the product is untouched and
// the result is false.
bool runEditor(QWidget* parent, ui::config::TProduktOppsett& product, bool readOnly) {
    TFormInputOppsett::TSetup setup;
    setup.readOnly = readOnly;
    TFormInputOppsett dlg(product, setup, parent);
    if (dlg.exec() != QDialog::Accepted || readOnly) return false;
    dlg.commit();
    return true;
}
}  // namespace

// Same editor as editRammelaanInputOppsett; the product's group decides the pages.
bool editNblnInputOppsett(QWidget* parent, ui::config::TProduktOppsett& product, bool readOnly) {
    return runEditor(parent, product, readOnly);
}

bool editRammelaanInputOppsett(QWidget* parent, ui::config::TProduktOppsett& product, bool readOnly) {
    return runEditor(parent, product, readOnly);
}

}  // namespace mirvo::dlg
