/*
 * Fills the report frame from the current case for the loan selected in the loan list. It runs
 * when the frame's options or tab change, or when a caller asks. recompute chooses a path by the
 * product group of the selected or changed loan. Installment loans are calculated either alone or,
 * with the combined choice, as one portfolio of all loans. Other loans are always shown from loan
 * 0 in the rpEffrnt tab. Report layouts come from the TReportLookup given to the constructor, and
 * a missing layout throws ERapportOppsett; calculation errors instead go to the loan list's rows.
 */
#include "app/main/main_mng.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QSignalBlocker>
#include <QTableWidget>

#include "app/frame/frame_reports.h"
#include "app/frame/grid_columns.h"
#include "app/mng/mirvo_dll.h"
#include "app/ui/config/produkt_liste.h"
#include "app/ui/fmt/numtext.h"
#include "common/buffer/bufferparser.h"
#include "common/text/casing.h"
#include "common/text/encoding.h"
#include "common/utils/error.h"
#include "app/ui/qt_text.h"

namespace mirvo::main {
namespace {

using frame::TFrameReports;
using ui::config::TBeregnetOppsettListe;
using ui::config::TProduktRapporterListe;

constexpr int kStartRows = 663;
constexpr int kGrowRows = 200;
constexpr int kRammeRows = 13;
const QColor kSumRowColour(0xEF, 0xEF, 0xEF);  // $EFEFEF

// Suspends the frame's painting for a whole step, also when it fails.
struct TUpdateGuard {
    TFrameReports& f;
    explicit TUpdateGuard(TFrameReports& frame) : f(frame) { f.beginUpdate(); }
    ~TUpdateGuard() { f.endUpdate(); }
};

using mirvo::ui::qs;

// indexOf is checked first, so an absent id gives nullptr rather than reaching itemByID; callers
// then skip that report.
const TBeregnetOppsettListe* findList(TProduktRapporterListe& lists, std::u16string_view id) {
    return lists.indexOf(id) >= 0 ? &lists.itemByID(id) : nullptr;
}

// The grid of each installment-loan tab with the report list it shows; tab 3
// shows nothing for installment loans.
const char16_t* gridListOf(int page) {
    switch (page) {
        case frame::rpNedbet: return u"StdForløp";
        case frame::rpRentemargin: return u"RentemrgForløp";
        case frame::rpNaverdi: return u"NåverdiForløp";
        case frame::rpTermbelop: return u"TerminbeløpAnalyse";
        default: return nullptr;
    }
}

}  // namespace

ERapportOppsett::ERapportOppsett() : EKavelin("Feil i oppslag av rapportoppsett!") {}

// Gives nullptr when no product configuration is loaded or the product id is unknown. A missing id
// asks for the common lists used by the combined calculation.
TReportLookup configReportLookup() {
    return [](std::optional<int32_t> id) -> TProduktRapporterListe* {
        if (!ui::config::hasProduktOppsett()) return nullptr;
        auto& cfg = ui::config::produktOppsett();
        if (!id) return &cfg.common().rapportOppsettListe();
        ui::config::TProduktOppsett* p = cfg.itemById(*id);
        return p ? &p->rapportOppsettListe() : nullptr;
    };
}

// The connections use FContext as their context object, so Qt drops them when FContext is
// destroyed. On an options change, the loan list's multi-calculation follows the combined choice
// before the recalculation.
TMainMng::TMainMng(TLoanListView& laanListMng, TFrameReports& frameReports, TReportLookup reports)
    : FLaanListMng(laanListMng), FFrameReports(frameReports), FReports(std::move(reports)) {
    FFrameReports.setActivePageIndex(0);
    QObject::connect(&FFrameReports, &TFrameReports::optionsChanged, &FContext, [this] {
        FLaanListMng.setMultiCalculationEnabled(FFrameReports.samletBeregning());
        recomputeReported();
    });
    QObject::connect(&FFrameReports, &TFrameReports::tabChanged, &FContext, [this] { recomputeReported(); });
}

// Errors from recompute, including ERapportOppsett, do not leave this method. They go to FOnError
// as text: EKavelin with its message, other standard exceptions with what() read as UTF-8. Without
// an FOnError they are dropped.
void TMainMng::recomputeReported() {
    try {
        recompute();
    } catch (const mirvo::utils::EKavelin& e) {
        if (FOnError) FOnError(e.message());
    } catch (const std::exception& e) {
        if (FOnError) FOnError(mirvo::text::fromUtf8(e.what()));
    }
}

// Refreshes only rows that both the list and the case have. With 3 list rows and 2 loans, rows 0
// and 1 are refreshed.
void TMainMng::oppdaterLaaneListe() {
    if (!FCase) return;
    int n = std::min(FLaanListMng.count(), FCase->loanCount());
    for (int i = 0; i < n; ++i) FLaanListMng.setShortInfo(i, FCase->shortInfo(i));
}

// Unlike recomputeReported, this lets errors from recompute reach the caller.
void TMainMng::setVisningsModus(TShowMode value) {
    if (value == FVisningsmodus) return;
    FVisningsmodus = value;
    recompute();
}

// For an installment loan, the frame's margin and inflation are appended, with a ';' added first
// if missing: "A=1" becomes "A=1;RNTMRG=m;INFLASJON=i". Other loans get the case's text unchanged.
std::u16string TMainMng::getBeregningsgrunnlag(int index) const {
    std::u16string text = FCase ? FCase->calculationInput(index) : std::u16string();
    if (!FCase || FCase->shortInfo(index).produktgruppe != TProduktGruppe::pgNedbetlaan) return text;
    if (!text.empty() && text.back() != u';') text += u';';
    return text + u"RNTMRG=" + FFrameReports.rentemarginValue() + u";" + u"INFLASJON=" +
           FFrameReports.inflasjonText();
}

// smMini uses the mini flag; every other mode uses the std flag.
bool TMainMng::visibleInView(bool mini, bool std) const {
    return FVisningsmodus == TShowMode::smMini ? mini : std;
}

void TMainMng::recompute(std::optional<std::u16string_view> changedItem, std::optional<int> changedLoan) {
    // The guard comes before the early return, so painting resumes on every path, including a
    // throw.
    TUpdateGuard guard(FFrameReports);
    int selected = FLaanListMng.selectedIndex();
    if (!FCase || selected < 0 || selected >= FCase->loanCount()) return;
    // With 3 loans, a changedLoan of 5 or -1 falls back to the selected loan.
    int owner = changedLoan && *changedLoan >= 0 && *changedLoan < FCase->loanCount() ? *changedLoan : selected;
    if (FCase->shortInfo(owner).produktgruppe == TProduktGruppe::pgNedbetlaan) recomputeNedbetlaan(changedItem);
    else recomputeRammelaan(changedItem);
}

// Only the four installment-loan grids are emptied; the rpEffrnt grid stays as it is.
void TMainMng::clearDisplays() {
    FFrameReports.clearKeyFigures();
    FFrameReports.setKeyFiguresVisible(false);
    for (int page : {frame::rpNedbet, frame::rpRentemargin, frame::rpNaverdi, frame::rpTermbelop}) {
        QTableWidget* g = FFrameReports.grid(page);
        g->clear();
        g->setRowCount(0);
        g->setColumnCount(0);
    }
}

void TMainMng::recomputeNedbetlaan(std::optional<std::u16string_view> changedItem) {
    const int selected = FLaanListMng.selectedIndex();
    const int count = FLaanListMng.count();
    const bool std = FVisningsmodus != TShowMode::smMini;

    FFrameReports.setOptionsVisible(true);
    FFrameReports.setKeyFiguresVisible(true);
    FFrameReports.setSamletChoiceVisible(FCase->loanCount() > 1);
    const bool samlet = FFrameReports.samletBeregning();
    // The fourth tab is always hidden here. The second and third need a non-mini view, and the
    // fifth also needs a single-loan calculation with no change items on the selected loan.
    FFrameReports.setVisibleTabs({true, std, std, false, std && !samlet && !FCase->hasChangeItems(selected)});

    if (changedItem) {
        std::u16string name = mirvo::text::upperCase(*changedItem);
        // A field whose upper-cased name starts with LBELOP or contains RNT also refreshes the
        // loan list.
        if (name.rfind(u"LBELOP", 0) == 0 || name.find(u"RNT") != std::u16string::npos) oppdaterLaaneListe();
    }

    FFrameReports.clearKeyFigures();
    TProduktRapporterListe* lists = FReports(FCase->shortInfo(selected).produktID);
    // The selected loan's product needs a layout even on the combined path, and a missing one
    // throws before any calculation.
    if (!lists) throw ERapportOppsett();

    if (!samlet) {
        mng::TNedbetLaan laan;
        laan.setInput(getBeregningsgrunnlag(selected));
        FLaanListMng.setErrorMsg(selected, laan.errorMsg());
        // An input error ends the step with empty displays; a calculation error thrown while
        // reading results goes to the selected loan's row instead.
        if (laan.error() != 0) return clearDisplays();
        try {
            showResults(laan, *lists);
        } catch (const mng::EBeregning& e) {
            FLaanListMng.setErrorMsg(selected, e.message());
            clearDisplays();
        }
        return;
    }

    TProduktRapporterListe* common = FReports(std::nullopt);
    if (!common) throw ERapportOppsett();
    mng::TPortefolje portefolje;
    bool anyError = false;
    // Each loan in both the list and the case goes into the portfolio and gets its own input
    // message. One faulty loan empties every display.
    for (int i = 0; i < count && i < FCase->loanCount(); ++i) {
        mng::TNedbetLaan& laan = portefolje.add();
        laan.setInput(getBeregningsgrunnlag(i));
        FLaanListMng.setErrorMsg(i, laan.errorMsg());
        anyError |= laan.error() != 0;
    }
    if (anyError) return clearDisplays();
    try {
        showResults(portefolje, *common);
    } catch (const mng::EBeregning& e) {
        FLaanListMng.setErrorMsg(selected, e.message());
        clearDisplays();
    }
}

// Always calculates loan 0 with its product's lists, whichever loan is selected. The grid keeps at
// least kRammeRows rows, also when there is no StdRapport list. Row 0's message is replaced by the
// input message or the calculation error.
void TMainMng::recomputeRammelaan(std::optional<std::u16string_view> changedItem) {
    FFrameReports.setSamletChoiceVisible(false);
    FFrameReports.setOptionsVisible(false);
    FFrameReports.setKeyFiguresVisible(false);
    FFrameReports.setVisibleTabs({false, false, false, true, false});
    FFrameReports.setActivePageIndex(frame::rpEffrnt);

    if (changedItem) {
        std::u16string name = mirvo::text::upperCase(*changedItem);
        if (name.find(u"BEVILGNING") != std::u16string::npos || name.find(u"RENTESATS") != std::u16string::npos)
            oppdaterLaaneListe();
    }

    QTableWidget& grid = *FFrameReports.grid(frame::rpEffrnt);
    grid.clear();
    grid.setColumnCount(0);
    grid.setRowCount(kRammeRows);
    mng::TRammelaan laan;
    laan.setInput(FCase->calculationInput(0));
    std::u16string message = laan.errorMsg();
    if (laan.error() == 0) {
        TProduktRapporterListe* lists = FReports(FCase->shortInfo(0).produktID);
        if (!lists) throw ERapportOppsett();
        if (const TBeregnetOppsettListe* list = findList(*lists, u"StdRapport")) {
            try {
                showGrid(grid, laan, *list, 0);
                if (grid.rowCount() < kRammeRows) grid.setRowCount(kRammeRows);
            } catch (const mng::EBeregning& e) {
                message = e.message();
            }
        }
    }
    if (FLaanListMng.count() > 0) FLaanListMng.setErrorMsg(0, message);
}

// Shows key figures when a "Nøkkeltall" list exists. A grid is drawn only for the active page, and
// only if gridListOf names a list these lists contain.
void TMainMng::showResults(mng::TOutput& output, TProduktRapporterListe& lists) {
    if (const TBeregnetOppsettListe* keys = findList(lists, u"Nøkkeltall")) showKeyFigures(output, *keys);
    int page = FFrameReports.activePageIndex();
    if (const char16_t* id = gridListOf(page))
        if (const TBeregnetOppsettListe* list = findList(lists, id))
            showGrid(*FFrameReports.grid(page), output, *list, FFrameReports.forlopOption());
}

// Skips entries that are hidden in the view or have empty output. Prefix and postfix are joined
// with one space, so "kr" and "1 000" give "kr 1 000".
void TMainMng::showKeyFigures(mng::TOutput& output, const TBeregnetOppsettListe& list) {
    FFrameReports.clearKeyFigures();
    FFrameReports.setKeyFigureColumns(FMultiColumn ? 0 : 2);
    FFrameReports.setKeyFiguresVisible(true);
    for (size_t i = 0; i < list.count(); ++i) {
        const auto& e = list[i];
        if (!visibleInView(e.visibleInMiniView(), e.visibleInStdView())) continue;
        std::u16string text = output.getOutputFmt(e.ID(), 0);
        if (text.empty()) continue;
        if (!e.outputPrefix().empty()) text = e.outputPrefix() + u" " + text;
        if (!e.outputPostfix().empty()) text += u" " + e.outputPostfix();
        FFrameReports.addKeyFigure(qs(e.beskrivelse()), qs(text));
    }
}

void TMainMng::showGrid(QTableWidget& grid, mng::TOutput& output, const TBeregnetOppsettListe& list,
                        int option) const {
    grid.setUpdatesEnabled(false);
    // The cells of the last table are kept and given their new texts: a
    // keystroke changes the figures, seldom the shape of the table.
    grid.clearSelection();
    const int columns = int(list.count());
    grid.setColumnCount(columns);
    for (int c = 0; c < columns; ++c) {
        const auto& e = list[size_t(c)];
        auto* title = new QTableWidgetItem(qs(e.beskrivelse()));
        title->setTextAlignment(c < 2 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        grid.setHorizontalHeaderItem(c, title);
        grid.setColumnHidden(c, !visibleInView(e.visibleInMiniView(), e.visibleInStdView()));
    }
    // option picks the output variant. Option 0 also turns off sum-row styling, and kFulltForlop
    // also shades sum rows.
    const std::u16string text = output.getOutputFmt(list.command(), uint16_t(option));
    const bool arssummer = option == 0;
    const bool fullt = option == frame::kFulltForlop;

    mirvo::buffer::TBufferParser parser(text.c_str());
    frame::TGridColumnWidths widths(columns);
    QFont bold = grid.font();
    bold.setBold(true);
    const QBrush sumBackground(kSumRowColour);
    int rows = 0;
    if (grid.rowCount() < kStartRows) grid.setRowCount(kStartRows);
    // The cells go in without a signal each; the view hears of them all at
    // once below (rows added or removed it hears of as they happen).
    QAbstractItemModel& model = *grid.model();
    QSignalBlocker quiet(model);
    while (parser.readLn()) {
        std::u16string first = parser.getCol(0);
        // Drops a line whose first column starts with 'E' and whose third column reads as the
        // number 0. A line whose third column is not a number stays.
        if (!first.empty() && first[0] == u'E') {
            auto third = mirvo::ui::fmt::tryReadNumber(parser.getCol(2));
            if (third && *third == 0) continue;
        }
        // Unblocks while growing so the view hears of the new rows, then blocks again.
        if (rows == grid.rowCount()) {
            quiet.unblock();
            grid.setRowCount(rows + kGrowRows);
            quiet.reblock();
        }
        const bool sumRow = !arssummer && !first.empty() && (first[0] == u'Å' || first[0] == u'T');
        const int n = std::min(columns, parser.colCount());
        for (int c = 0; c < n; ++c) {
            const QString cell = qs(parser.getCol(c));
            QTableWidgetItem* item = grid.item(rows, c);
            if (!item) {
                item = new QTableWidgetItem(cell);
                item->setTextAlignment(c < 2 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
                grid.setItem(rows, c, item);
            } else if (item->text() != cell) {
                item->setText(cell);
            }
            const bool boldCell = sumRow && c < 2, shaded = sumRow && fullt;
            // Sets font and background only when the wanted state differs from the stored one,
            // with an empty QVariant meaning none. Reused cells thus lose styling they no longer
            // need.
            if (boldCell != item->data(Qt::FontRole).isValid()) item->setData(Qt::FontRole, boldCell ? QVariant(bold) : QVariant());
            if (shaded != item->data(Qt::BackgroundRole).isValid())
                item->setData(Qt::BackgroundRole, shaded ? QVariant(sumBackground) : QVariant());
            // Collects widths per column, counting bold, and applies them once after all rows.
            widths.add(c, cell, boldCell);
        }
        // A shorter row has no cells beyond its own.
        for (int c = n; c < columns; ++c) delete grid.takeItem(rows, c);
        ++rows;
    }
    quiet.unblock();
    // Removes rows beyond the last one read. The single dataChanged over the filled area stands in
    // for all the blocked cell signals.
    grid.setRowCount(rows);
    if (rows > 0 && columns > 0) emit model.dataChanged(model.index(0, 0), model.index(rows - 1, columns - 1));
    widths.apply(grid);
    grid.setUpdatesEnabled(true);
}

}  // namespace mirvo::main
