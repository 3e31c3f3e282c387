/*
 * Shows one product's default values in that product's input frame, for editing or, when
 * read-only, only for viewing. At opening the product's data is saved into an XML snapshot
 * together with its changed flag. Avbryt, and the read-only OK, load that snapshot back. OK saves
 * all defaults through the defaults manager, but only when the data reports a change, then calls
 * onSaved.
 */
#include "app/dlg/form_std_verdi.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/dlg/read_only_banner.h"
#include "app/frame/input/frame_input.h"
#include "app/mng/data_mng.h"
#include "app/ui/xml/xml_doc.h"
#include "app/widgets/msgbox.h"
#include "app/widgets/widget_names.h"
#include "common/utils/error.h"

namespace mirvo::dlg {

// The values as they were when the dialog opened, for Avbryt.
struct TFormStdVerdi::TSnapshot {
    // Holds what FData->save wrote when the dialog opened; restore reads it back.
    mirvo::ui::xml::TXMLDoc doc;
    bool changed = false;
};

TFormStdVerdi::TFormStdVerdi(const ui::config::TProduktOppsett& product, mng::TProductsDefaultData& defaults,
                             TStdVerdiSetup setup, QWidget* parent)
    : QDialog(parent), FDefaults(defaults), FSetup(std::move(setup)) {
    widgets::setName(this, "TFormStdVerdi");
    setWindowTitle(QStringLiteral("Mirvo  -  Std.verdier: ") + QString::fromStdU16String(product.beskrivelse()));
    FData = defaults.itemByID(product.ID());
    // An unknown product throws from the constructor, so no dialog is shown and editStdVerdier
    // passes the exception on.
    if (!FData) throw mirvo::utils::EKavelin(u"Ukjent produktID! Kan ikke laste inn data!");
    FSnapshot = std::make_unique<TSnapshot>();
    FData->save(FSnapshot->doc.getElement(u"product"));
    // The flag is kept apart from the XML so that a product already changed before the dialog
    // stays marked after Avbryt.
    FSnapshot->changed = FData->changed();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnInputParent = new QScrollArea(this);
    widgets::setName(pnInputParent, "pnInputParent");
    pnInputParent->setWidgetResizable(true);
    pnInputParent->setFrameShape(QFrame::NoFrame);
    layout->addWidget(pnInputParent, 1);
    // The frame follows the product group; the default data puts it in its
    // default-values mode.
    FFrame = frame::input::createInputFrame(*FData, pnInputParent);
    widgets::setName(FFrame.get(), "frameInput");
    pnInputParent->setWidget(FFrame.get());
    FFrame->setLoan(FData);

    pnButtons = new QFrame(this);
    widgets::setName(pnButtons, "pnButtons");
    pnButtons->setFrameShape(QFrame::StyledPanel);
    auto* buttons = new QHBoxLayout(pnButtons);
    buttons->setContentsMargins(10, 8, 10, 8);
    btnCancel = new QPushButton(QStringLiteral("Avbryt"), pnButtons);
    widgets::setName(btnCancel, "btnCancel");
    buttons->addStretch();
    if (FSetup.readOnly) {
        // The values are shown, not edited: the banner and one button.
        FFrame->setEnabled(false);
        buttons->addWidget(btnCancel);
        btnCancel = showReadOnlyBanner(pnButtons, TBannerPlacement::bpCentred);
    } else {
        btnOK = new QPushButton(QStringLiteral("OK"), pnButtons);
        widgets::setName(btnOK, "btnOK");
        btnOK->setDefault(true);
        buttons->addWidget(btnOK);
        buttons->addWidget(btnCancel);
        connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
        connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    layout->addWidget(pnButtons);
    resize(440, 500);
}

TFormStdVerdi::~TFormStdVerdi() {
    // The frame is cleared before the data's input connections are released.
    if (FFrame) FFrame->clear();
    if (FData) FData->releaseInputConnections();
    // takeWidget takes the frame back from the scroll area, which owns the widget set on it, so
    // only FFrame's unique_ptr deletes the frame.
    if (FFrame) pnInputParent->takeWidget();
}

void TFormStdVerdi::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The frame's height plus twice the button panel's, capped at four fifths of a known
    // main-window height and at least 200. For example, 900 + 2·50 = 1000 with a 1000-high main
    // window gives 800, while 100 + 2·40 = 180 gives 200.
    int h = FFrame->sizeHint().height() + 2 * pnButtons->sizeHint().height();
    if (FSetup.mainWindowHeight > 0) h = std::min(h, FSetup.mainWindowHeight * 4 / 5);
    resize(width(), std::max(h, 200));
}

void TFormStdVerdi::restore() {
    FFrame->clear();
    FData->load(*FSnapshot->doc.root());
    // The changed flag is set again only when it was set at opening.
    if (FSnapshot->changed) FData->markChanged();
}

void TFormStdVerdi::accept() {
    // Read-only never saves; reject also restores the snapshot.
    if (FSetup.readOnly) return reject();
    if (FData->changed()) {
        try {
            FDefaults.save();
        } catch (const mirvo::utils::EKavelin& e) {
            widgets::showError(this, QStringLiteral("Std.verdier"), QString::fromStdU16String(e.message()));
            // onSaved is called only after a successful save; unchanged data closes with no save.
            return;  // the dialog stays open with the values typed
        }
        if (FSetup.onSaved) FSetup.onSaved();
    }
    QDialog::accept();
}

void TFormStdVerdi::reject() {
    restore();
    QDialog::reject();
}

bool editStdVerdier(const ui::config::TProduktOppsett& product, mng::TProductsDefaultData& defaults,
                    TStdVerdiSetup setup, QWidget* parent) {
    TFormStdVerdi dlg(product, defaults, std::move(setup), parent);
    // Exceptions from the constructor are not caught here.
    return dlg.exec() == QDialog::Accepted;
}

}  // namespace mirvo::dlg
