/*
 * Builds a loan's input frame as a vertical stack of areas, each a header bar over a body that
 * shows one section of the loan through a TSectionView. setLoan releases the previous loan's
 * connections, drops the old views, creates a view for each area whose section the new loan has,
 * and then calls the subclass's arrange() to decide what shows, followed by relayout(). Edits in
 * any view return through FOnEdited to afterEdit, which rearranges and emits edited(). The
 * installment-loan frame depends on its areas being created in the order Initial, Changes,
 * Details; the framework-loan frame has eight part areas.
 */
#include "app/frame/input/frame_input.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/widgets/msgbox.h"
#include "app/frame/input/input_wnd.h"
#include "app/mng/product_data.h"
#include "app/widgets/widget_names.h"
#include "app/ui/script/variants.h"
#include "app/ui/qt_text.h"

namespace mirvo::frame::input {

using input::TWndMode;

namespace {

using mirvo::ui::qs;

QPushButton* barButton(QWidget* parent, const QString& text, const char* name) {
    auto* b = new QPushButton(text, parent);
    widgets::setName(b, name);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

// ---- TFrameLoanInput ---------------------------------------------------------------

TWndMode TFrameLoanInput::mode() const { return TWndMode(FMode); }

TFrameLoanInput::TFrameLoanInput(QWidget* parent) : QWidget(parent) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    // The trailing stretch keeps the areas packed at the top; addArea inserts each area just
    // before it.
    l->addStretch(1);
}

TFrameLoanInput::~TFrameLoanInput() {
    // The sections are detached before the panels they are shown on go.
    if (FLoan) FLoan->releaseInputConnections();
    // The views are destroyed while their body panels still exist, and only after the loan has
    // released its input connections.
    for (auto& a : FAreas) a->view.reset();
}

TFrameLoanInput::TArea& TFrameLoanInput::addArea(std::u16string_view sectionID, const QString& title,
                                                 const char* headerName, const char* bodyName) {
    auto a = std::make_unique<TArea>();
    a->sectionID = sectionID;
    a->box = new QWidget(this);
    auto* v = new QVBoxLayout(a->box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    a->header = new QFrame(a->box);
    widgets::setName(a->header, headerName);
    a->header->setFixedHeight(26);
    auto* h = new QHBoxLayout(a->header);
    h->setContentsMargins(8, 2, 4, 2);
    a->title = new QLabel(title, a->header);
    QFont f = a->title->font();
    f.setBold(true);
    a->title->setFont(f);
    h->addWidget(a->title);
    h->addStretch(1);
    v->addWidget(a->header);
    a->body = new QWidget(a->box);
    widgets::setName(a->body, bodyName);
    v->addWidget(a->body);
    auto* frameLayout = static_cast<QVBoxLayout*>(layout());
    // count() - 1 places the area ahead of the stretch, so areas appear in the order they were
    // added.
    frameLayout->insertWidget(frameLayout->count() - 1, a->box);
    // Styled here with the current mode; setLoan styles every header again once the loan's mode is
    // known.
    styleHeader(*a);
    FAreas.push_back(std::move(a));
    return *FAreas.back();
}

void TFrameLoanInput::styleHeader(TArea& a) {
    // Header bar in $E1CBB3 with a left border in $F5EFE7; no border in the
    // default-values mode.
    const QString border = mode() == TWndMode::wmDefaultsInput ? QStringLiteral("none")
                                                               : QStringLiteral("4px solid rgb(231,239,245)");
    a.header->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: rgb(179,203,225); border: none; "
                                           "border-left: %2; }")
                                .arg(a.header->objectName(), border));
}

void TFrameLoanInput::setLoan(mng::TProductData* loan) {
    // The frame stays hidden while the views are torn down and rebuilt, and is shown again only
    // when a loan is set.
    hide();
    if (FLoan) FLoan->releaseInputConnections();
    for (auto& a : FAreas) a->view.reset();
    FLoan = loan;
    // With no loan the mode is stored as 0.
    FMode = loan ? int(input::wndModeOf(loan->getNeededWndMode())) : 0;
    for (auto& a : FAreas) {
        styleHeader(*a);
        mng::TDataSection* section = loan ? loan->getSection(a->sectionID) : nullptr;
        // An area whose section the loan lacks keeps no view; arrange() then decides whether it
        // shows.
        if (!section) continue;
        try {
            a->view = std::make_unique<input::TSectionView>(*section, a->body);
            a->view->FOnEdited = [this] { afterEdit(); };
        } catch (const std::exception& e) {
            a->view.reset();
            showFailure(e);
        }
    }
    arrange();
    relayout();
    if (loan) show();
}

input::TWndElements* TFrameLoanInput::sectionWnd(std::u16string_view sectionID) const {
    for (const auto& a : FAreas)
        if (a->view && mirvo::ui::script::sameText(a->sectionID, sectionID)) return &a->view->wnd();
    return nullptr;
}

QWidget* TFrameLoanInput::area(std::u16string_view sectionID) const {
    for (const auto& a : FAreas)
        if (mirvo::ui::script::sameText(a->sectionID, sectionID)) return a->box;
    return nullptr;
}

void TFrameLoanInput::afterEdit() {
    arrange();
    relayout();
    emit edited();
}

void TFrameLoanInput::relayout() {
    // Rows added or shown inside a hidden or update-suspended panel do not
    // always reach the areas' cached sizes.
    for (auto& a : FAreas) {
        if (a->body->layout()) a->body->layout()->invalidate();
        a->box->layout()->invalidate();
        a->body->updateGeometry();
        a->box->updateGeometry();
    }
    layout()->invalidate();
    updateGeometry();
}

void TFrameLoanInput::showFailure(const std::exception& e) {
    QString text = QString::fromUtf8(e.what());
    // A failure of type EKavelin shows its own message instead of what().
    if (auto* k = dynamic_cast<const mirvo::utils::EKavelin*>(&e)) text = qs(k->message());
    widgets::showError(this, QStringLiteral("Feil"), text);
}

// ---- TFrameNblnInput -----------------------------------------------------------------

TFrameNblnInput::TFrameNblnInput(QWidget* parent) : TFrameLoanInput(parent) {
    widgets::setName(this, "frameNblnInput");
    addArea(u"Initial", QStringLiteral("Forutsetninger"), "pnForutsetninger", "pnInitial");

    TArea& changes = addArea(u"Changes", QStringLiteral("Endringer"), "pnEndringer", "pnChanges");
    FBtnNyEndring = barButton(changes.header, QStringLiteral(" Ny endring"), "btnNyEndring");
    changes.header->layout()->addWidget(FBtnNyEndring);
    connect(FBtnNyEndring, &QPushButton::clicked, this, &TFrameNblnInput::addChange);
    // The column header sits between the bar and the rows.
    FChangesHeader = new QWidget(changes.box);
    widgets::setName(FChangesHeader, "pnEndringerKolonner");
    FChangesHeader->setFixedHeight(18);
    FHdrDato = new QLabel(QStringLiteral("Endringsdato"), FChangesHeader);
    FHdrHva = new QLabel(QStringLiteral("Hva skal endres"), FChangesHeader);
    FHdrVerdi = new QLabel(QStringLiteral("Settes til"), FChangesHeader);
    for (QLabel* l : {FHdrDato, FHdrHva, FHdrVerdi}) {
        QFont f = l->font();
        f.setItalic(true);
        l->setFont(f);
        l->setForegroundRole(QPalette::PlaceholderText);
    }
    // Index 1 places the column header between the header bar (index 0) and the rows' body.
    static_cast<QVBoxLayout*>(changes.box->layout())->insertWidget(1, FChangesHeader);

    TArea& details = addArea(u"Details", QStringLiteral("Detaljer"), "pnDetaljer", "pnDetails");
    FBtnVisDetaljer = barButton(details.header, QStringLiteral("Vis detaljer"), "btnVisDetaljer");
    FBtnSkjulDetaljer = barButton(details.header, QStringLiteral(" Skjul detaljer"), "btnSkjulDetaljer");
    details.header->layout()->addWidget(FBtnVisDetaljer);
    details.header->layout()->addWidget(FBtnSkjulDetaljer);
    connect(FBtnVisDetaljer, &QPushButton::clicked, this, [this] { showDetails(true); });
    connect(FBtnSkjulDetaljer, &QPushButton::clicked, this, [this] { showDetails(false); });
    arrange();
}

void TFrameNblnInput::addChange() {
    auto* changes = FLoan ? dynamic_cast<mng::TChangesDataSection*>(FLoan->getSection(u"Changes")) : nullptr;
    if (!changes) return;
    // Marking the area as opened makes the column header and body show even before the first row
    // exists.
    FChangesOpened = true;
    updateChangesArea();
    try {
        changes->addChangeElement();
    } catch (const std::exception& e) {
        showFailure(e);
    }
    afterEdit();
}

void TFrameNblnInput::showDetails(bool on) {
    FDetailsShown = on;
    arrange();
}

void TFrameNblnInput::updateChangesArea() {
    // FAreas[1] is the Changes area because of the order in the constructor.
    TArea& a = *FAreas[1];
    // The rows show when the section has rows or when the user has pressed " Ny endring".
    const bool rows = a.view && (a.view->section().count() > 0 || FChangesOpened);
    FChangesHeader->setVisible(rows);
    a.body->setVisible(rows);
    if (auto* wnd = a.view ? dynamic_cast<input::TChangeWndElements*>(&a.view->wnd()) : nullptr) {
        // The column titles are moved to the same left edges the rows use, so they stay aligned
        // after rowShift.
        const auto c = wnd->columns();
        FHdrDato->move(c.date, 2);
        FHdrHva->move(c.field, 2);
        FHdrVerdi->move(c.value, 2);
        for (QLabel* l : {FHdrDato, FHdrHva, FHdrVerdi}) l->adjustSize();
    }
}

void TFrameNblnInput::arrange() {
    const bool defaults = mode() == TWndMode::wmDefaultsInput;
    TArea& initial = *FAreas[0];
    initial.box->setVisible(initial.view != nullptr);

    TArea& changes = *FAreas[1];
    changes.box->setVisible(changes.view && !defaults);
    // Clearing the loan resets the opened state, so a new loan with no changes starts with its
    // rows hidden.
    if (!FLoan) FChangesOpened = false;
    updateChangesArea();

    TArea& details = *FAreas[2];
    const bool hasDetails = details.view && details.view->section().count() > 0;
    details.box->setVisible(hasDetails);
    // The default-values mode always shows the details body and hides both buttons. Otherwise
    // exactly one of "Vis detaljer" and "Skjul detaljer" shows, according to FDetailsShown.
    const bool shown = defaults || FDetailsShown;
    details.body->setVisible(hasDetails && shown);
    FBtnVisDetaljer->setVisible(!defaults && !FDetailsShown);
    FBtnSkjulDetaljer->setVisible(!defaults && FDetailsShown);
}

// ---- TFrameRammelaanInput ------------------------------------------------------------

TFrameRammelaanInput::TFrameRammelaanInput(QWidget* parent) : TFrameLoanInput(parent) {
    widgets::setName(this, "frameRmlnInput");
    static const char* const kTitles[] = {"Ordinær bevilgning",   "Tilleggsbevilgning", "Tilleggsbevilgning 2 ",
                                          "Utnyttelsesprovisjon", "Trapperente",        "Overtrekk",
                                          "Kontohold",            "Beregn for utnyttelsesgrader"};
    // Areas "Part1" to "Part8" get header names "pnPartNTittel" and body names "pnPartN", paired
    // with kTitles in order.
    for (int i = 0; i < 8; ++i) {
        const std::string part = "Part" + std::to_string(i + 1);
        const std::string header = "pn" + part + "Tittel";
        const std::string body = "pn" + part;
        // The section ID is ASCII, so widening each char yields the UTF-16 ID.
        addArea(std::u16string(part.begin(), part.end()), QString::fromUtf8(kTitles[i]), header.c_str(), body.c_str());
    }
    arrange();
}

void TFrameRammelaanInput::arrange() {
    for (size_t i = 0; i < FAreas.size(); ++i) {
        TArea& a = *FAreas[i];
        // The first part shows whenever it has a view; the others show only when their window has
        // a visible field.
        const bool shown = a.view && (i == 0 || a.view->wnd().anyVisibleFields());
        a.box->setVisible(shown);
    }
}

std::unique_ptr<TFrameLoanInput> createInputFrame(const mng::TProductData& loan, QWidget* parent) {
    // Only the pgRammelaan product group gets the framework-loan frame; every other group gets the
    // installment-loan frame.
    if (loan.productGroup() == ui::config::TProduktGruppe::pgRammelaan) return std::make_unique<TFrameRammelaanInput>(parent);
    return std::make_unique<TFrameNblnInput>(parent);
}

}  // namespace mirvo::frame::input
