/*
 * Edits which results of one report list appear in the mini view, the standard view and the
 * printout. TFrameCalcListCfg builds one row of three check boxes per list element in syncWithCfg
 * and writes them back by result ID in commitChanges. TFormCalcFieldsCfg wraps the frame in a
 * scroll area with an OK/cancel row. editCalcFieldsCfg commits only after OK and never when
 * read-only. editRapportOppsett maps a one-letter key to the list, its title and its allowed
 * views.
 */
#include "app/dlg/form_calc_fields_cfg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/dlg/dialog_buttons.h"
#include "app/dlg/read_only_banner.h"
#include "app/ui/config/rapport_oppsett.h"
#include "app/ui/qt_text.h"
#include "app/widgets/widget_names.h"

namespace mirvo::dlg {

using mirvo::ui::qs;

namespace {
// Shared by the header labels and every row, so the check boxes line up under their column
// captions.
constexpr int kCaptionWidth = 260, kBoxWidth = 50;
}

TFrameCalcListCfg::TFrameCalcListCfg(QWidget* parent) : QWidget(parent) {
    widgets::setName(this, "frameCalcListCfg");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* header = new QWidget(this);
    widgets::setName(header, "pnHeader");
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(QStringLiteral("Velg pr visningstype"), header);
    widgets::setName(heading, "laVelg");
    heading->setFixedWidth(kCaptionWidth);
    h->addWidget(heading);
    // Column order mini, std, print matches the bits 1, 2 and 4 of the views mask.
    const char* names[3] = {"laMini", "laStd", "laPrint"};
    const char* texts[3] = {"Mini", "Std.", "Print"};
    for (int i = 0; i < 3; ++i) {
        FColumn[i] = new QLabel(QString::fromUtf8(texts[i]), header);
        widgets::setName(FColumn[i], names[i]);
        FColumn[i]->setFixedWidth(kBoxWidth);
        FColumn[i]->setAlignment(Qt::AlignCenter);
        h->addWidget(FColumn[i]);
    }
    h->addStretch();
    layout->addWidget(header);
    FRowPanel = new QWidget(this);
    widgets::setName(FRowPanel, "pnRows");
    auto* rows = new QVBoxLayout(FRowPanel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->setAlignment(Qt::AlignTop);
    layout->addWidget(FRowPanel);
    layout->addStretch();
}

void TFrameCalcListCfg::syncWithCfg(const ui::config::TBeregnetOppsettListe& list, int views) {
    // Deleting each row panel also deletes its labels and boxes, so rebuilding from a new list
    // leaves no stale rows.
    for (TRow& r : FRows) delete r.panel;
    FRows.clear();
    for (size_t i = 0; i < list.count(); ++i) {
        const ui::config::TBeregnetElementOppsett& e = list[i];
        auto* row = new QWidget(FRowPanel);
        // Rows are named by position, e.g. "calcItem0", "calcItem1", while the result ID is kept
        // separately as a property and in TRow.
        widgets::setName(row, ("calcItem" + std::to_string(i)).c_str());
        row->setProperty("resultID", qs(e.ID()));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 1, 0, 1);
        auto* caption = new QLabel(qs(e.beskrivelse()), row);
        widgets::setName(caption, "laBeskrivelse");
        caption->setFixedWidth(kCaptionWidth);
        h->addWidget(caption);
        // The box pointers start null and are filled in by the column loop through `boxes`.
        TRow r{row, e.ID(), nullptr, nullptr, nullptr};
        QCheckBox** boxes[3] = {&r.mini, &r.std, &r.print};
        const char* names[3] = {"cbMini", "cbStd", "cbPrint"};
        const bool values[3] = {e.visibleInMiniView(), e.visibleInStdView(), e.visibleInPrint()};
        for (int c = 0; c < 3; ++c) {
            auto* box = new QCheckBox(row);
            widgets::setName(box, names[c]);
            box->setAccessibleDescription(qs(e.beskrivelse()));
            box->setChecked(values[c]);
            // Column c is enabled when bit 1<<c is set in views. With cvStdAndPrint (6), the mini
            // column gives 6 & 1 = 0 and is disabled, while std (6 & 2) and print (6 & 4) stay
            // enabled.
            box->setEnabled((views & (1 << c)) != 0);
            auto* cell = new QHBoxLayout;
            cell->setContentsMargins(0, 0, 0, 0);
            cell->addStretch();
            cell->addWidget(box);
            cell->addStretch();
            auto* holder = new QWidget(row);
            holder->setLayout(cell);
            holder->setFixedWidth(kBoxWidth);
            h->addWidget(holder);
            *boxes[c] = box;
        }
        h->addStretch();
        FRowPanel->layout()->addWidget(row);
        FRows.push_back(r);
    }
    // The header captions are greyed by the same mask as the boxes below them.
    for (int c = 0; c < 3; ++c) FColumn[c]->setEnabled((views & (1 << c)) != 0);
}

// Rows are matched to elements by ID, not by position, so a reordered list still receives the
// right values.
void TFrameCalcListCfg::commitChanges(ui::config::TBeregnetOppsettListe& list) const {
    for (const TRow& r : FRows) {
        ui::config::TBeregnetElementOppsett& e = list.itemByID(r.id);
        e.setVisibleInMiniView(r.mini->isChecked());
        e.setVisibleInStdView(r.std->isChecked());
        e.setVisibleInPrint(r.print->isChecked());
    }
}

TFormCalcFieldsCfg::TFormCalcFieldsCfg(std::u16string_view title, const ui::config::TBeregnetOppsettListe& list,
                                       int views, bool readOnly, QWidget* parent)
    : QDialog(parent) {
    widgets::setName(this, "TFormCalcFieldsCfg");
    setWindowTitle(QStringLiteral("Mirvo konfigurering -  ") + qs(title));
    setProperty("helpKeyword", QStringLiteral("hlpCfgProdCalc"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    widgets::setName(scroll, "pnList");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    frameList = new TFrameCalcListCfg(scroll);
    frameList->syncWithCfg(list, views);
    scroll->setWidget(frameList);
    layout->addWidget(scroll, 1);

    pnButtons = okCancelRow(this, this, btnOK, btnCancel);
    layout->addWidget(pnButtons);
    // Read-only disables the whole list, so no box can be changed, and shows the banner in the
    // button row.
    if (readOnly) {
        frameList->setEnabled(false);
        showReadOnlyBanner(pnButtons, TBannerPlacement::bpRowLayout);
    }
    const int listHeight = frameList->sizeHint().height();
    // The width is at least 460, and the height is the list plus 100 up to 700. For example, a
    // list 300 high gives 400, while one 650 high is capped at 700 and scrolls.
    resize(std::max(460, frameList->sizeHint().width() + 40), std::min(listHeight + 100, 700));
}

bool editCalcFieldsCfg(QWidget* parent, std::u16string_view title, ui::config::TBeregnetOppsettListe& list, int views,
                       bool readOnly) {
    TFormCalcFieldsCfg dlg(title, list, views, readOnly, parent);
    // In read-only mode even OK answers false and leaves the list untouched.
    if (dlg.exec() != QDialog::Accepted || readOnly) return false;
    dlg.frameList->commitChanges(list);
    return true;
}

bool editRapportOppsett(QWidget* parent, char16_t key, ui::config::TProduktRapporterListe& reports, bool readOnly) {
    struct TEntry {
        char16_t key;
        const char16_t* id;
        const char16_t* title;
        int views;
    };
    // Each key names the list ID in the reports, the dialog title and the views it offers. Only
    // the key-figure and repayment-plan lists offer the mini view.
    static constexpr TEntry kLists[] = {
        {u'N', u"Nøkkeltall", u"Nøkkeltallsberegning", cvAll},
        {u'F', u"StdForløp", u"Nedbetalingsplan", cvAll},
        {u'M', u"RentemrgForløp", u"Rentebufferforløp", cvStdAndPrint},
        {u'T', u"TerminbeløpAnalyse", u"Terminbeløp vs løpetid", cvStdAndPrint},
        {u'V', u"NåverdiForløp", u"Nåverdiforløp", cvStdAndPrint},
    };
    for (const TEntry& e : kLists)
        if (e.key == key) {
            // Looked up without adding when nothing may change.
            const int at = reports.indexOf(e.id);
            // In read-only mode a missing list is shown from a temporary empty list, so the
            // reports are not given a new entry. In edit mode itemByID is used directly.
            if (readOnly && at < 0) {
                ui::config::TBeregnetOppsettListe empty(e.id);
                return editCalcFieldsCfg(parent, e.title, empty, e.views, true);
            }
            return editCalcFieldsCfg(parent, e.title, reports.itemByID(e.id), e.views, readOnly);
        }
    // Any key not in the table does nothing.
    return false;
}

}  // namespace mirvo::dlg
