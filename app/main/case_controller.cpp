/*
 * Runs the life cycle of the open case over a TPortfolioData and a TCaseView. The controller takes
 * the case's file-loaded and file-name hooks for its lifetime, turns menu commands into ask, save
 * and load steps, and reports failures through the view. FStructureChanged adds the list edits
 * (loans added, deleted or given another product) to the case's own change flag. It is cleared by
 * a successful save, a new case or a loaded file. In import mode, saving and closing write the
 * hand-over answer instead of a case file.
 */
#include "app/main/case_controller.h"

#include <exception>
#include <system_error>

#include "app/mng/data_mng.h"
#include "common/text/encoding.h"
#include "common/utils/error.h"
#include "common/utils/os_error.h"

namespace mirvo::main {

namespace fs = std::filesystem;
using ui::config::TProduktGruppe;

namespace {
constexpr std::u16string_view kMirvo = u"Mirvo";
constexpr std::u16string_view kWarning = u"Advarsel!";
}  // namespace

TCaseController::TCaseController(mng::TPortfolioData& sak, TCaseView& view) : FSak(sak), FView(view) {
    // Both hooks capture this, which is why the destructor clears them before the controller goes
    // away.
    FSak.FOnFileLoaded = [this] { loansReplaced(); };
    FSak.FOnFilenameChange = [this] { FView.updateCaption(); };
}

TCaseController::~TCaseController() {
    FSak.FOnFileLoaded = nullptr;
    FSak.FOnFilenameChange = nullptr;
}

template <class F>
bool TCaseController::guarded(std::u16string_view caption, F&& step) {
    try {
        step();
        return true;
    } catch (const mirvo::utils::EKavelin& e) {
        FView.showError(std::u16string(caption), e.message());
    } catch (const std::exception& e) {
        FView.showError(std::u16string(caption), mirvo::text::fromUtf8(mirvo::utils::failureText(e)));
    }
    return false;
}

// Either flag is enough: the case reports field edits, and FStructureChanged reports list edits
// the case does not track.
bool TCaseController::changed() const { return FStructureChanged || FSak.changed(); }

void TCaseController::loansReplaced() {
    FView.showLoans();
    FStructureChanged = false;
}

bool TCaseController::askSaveChanges() {
    // A case with changes is offered for saving also when it was never
    // saved: the loans typed in would otherwise be lost without a word.
    if (!changed()) return true;
    // A box closed without a choice also answers Cancel, which keeps the case open.
    switch (FView.ask(std::u16string(kWarning), u"Lagre endringer?", true)) {
        case TCaseAnswer::Yes: return save();  // a cancelled save keeps the case open
        case TCaseAnswer::No: return true;
        case TCaseAnswer::Cancel: break;
    }
    return false;
}

bool TCaseController::mayClose() {
    // The answer goes back to the calling program without a question.
    if (FSak.handOver()) return closeHandOver();
    return askSaveChanges();
}

// Only EKavelin is caught here. On failure, Nei or a closed box keeps the window open; Ja closes
// it and removes the output file, and a failed removal is swallowed by the error_code.
bool TCaseController::closeHandOver() {
    try {
        FSak.save();
        return true;
    } catch (const mirvo::utils::EKavelin& e) {
        const std::u16string text = e.message() + u"\n\nVil du avslutte uten å gi svar? (Nei: bli i Mirvo)";
        if (FView.ask(std::u16string(kImportCaption), text, false) != TCaseAnswer::Yes) return false;
        // No answer means none at all, not one saved earlier.
        std::error_code ec;
        if (FSak.handOver()) fs::remove(FSak.handOver()->output, ec);
        return true;
    }
}

void TCaseController::newCase() {
    // The window lets go of the old loans and their inputs before reset replaces them.
    FView.releaseLoans();
    guarded(kMirvo, [&] { FSak.reset(true, false); });
    FView.addLoanEntry();  // the list adds the loan to the case and selects it
    // Cleared after addLoanEntry, whose loanEntryAdded callback set it: a fresh case with its
    // single loan counts as unchanged.
    FStructureChanged = false;
    FView.updateCaption();
}

void TCaseController::cmdNew() {
    if (!askSaveChanges()) return;
    newCase();
}

void TCaseController::cmdOpen() {
    if (!askSaveChanges()) return;
    const fs::path file = FView.chooseOpenFile(FSak.docDir());
    if (!file.empty()) openCase(file);
}

// The loans are released before the load. On success FOnFileLoaded shows the new loans and clears
// FStructureChanged; on an EKavelin failure the catch shows the unchanged ones.
void TCaseController::openCase(const fs::path& file) {
    FView.releaseLoans();
    try {
        FSak.load(file);  // the view shows the loans (FOnFileLoaded)
    } catch (const mirvo::utils::EKavelin& e) {
        FView.showError(u"Mirvo - Åpne fil", e.message());
        // The case stays as it was, with its unsaved changes: the view
        // shows it again.
        FView.showLoans();
    }
    FView.updateCaption();
}

bool TCaseController::saveTo(const fs::path& file) {
    // FStructureChanged is cleared inside the step, so only a save that did not throw clears it.
    const bool ok = guarded(u"Mirvo - Lagre sak", [&] {
        FSak.save(file);
        FStructureChanged = false;
    });
    // The caption is refreshed also after a failed save.
    FView.updateCaption();
    return ok;
}

bool TCaseController::save() {
    if (FSak.handOver()) return saveTo({});  // the answer, never a case file
    std::error_code ec;
    const fs::path file = FSak.filename();
    // A name whose file no longer exists or was never written is not reused without asking: the
    // dialog opens and offers that file's name.
    if (!file.empty() && fs::is_regular_file(file, ec)) return saveTo(file);
    const fs::path chosen = FView.chooseSaveFile(FSak.docDir(), file.filename().u16string());
    if (chosen.empty()) return false;
    return saveTo(chosen);
}

bool TCaseController::saveAs() {
    const fs::path chosen = FView.chooseSaveFile(FSak.docDir(), {});
    if (chosen.empty()) return false;
    return saveTo(chosen);
}

bool TCaseController::addLoan() {
    // Only the first loan's product group decides; an empty case accepts a new loan.
    if (FSak.count() > 0 && FSak.getItem(0).productGroup() != TProduktGruppe::pgNedbetlaan) {
        FView.showError(std::u16string(kWarning), u"Kan bare legge til flere lån i en sak med nedbetalingslån!");
        return false;
    }
    FView.addLoanEntry();
    return true;
}

bool TCaseController::mayChooseProduct(int32_t productID) {
    // With zero or one loan any product may be chosen, including a framework loan; an ID not found
    // among the products is allowed too.
    if (FSak.count() <= 1) return true;
    const ui::config::TProduktOppsett* product = FSak.produkter().itemById(productID);
    if (!product || product->produktgruppe() != TProduktGruppe::pgRammelaan) return true;
    FView.showError(std::u16string(kWarning), u"Kan ikke velge et rammekredittprodukt ved beregning av flere lån! "
                                              u"Opprett ny sak, og beregn produktet alene.");
    return false;
}

void TCaseController::loanEntryAdded() {
    FSak.add(0);
    // Every list addition counts as a change to save, even when the case had none before.
    FStructureChanged = true;
}

void TCaseController::changeProduct(size_t index, int32_t productID) {
    FSak.getItem(index).setProductID(productID);
    FStructureChanged = true;
}

void TCaseController::deleteLoan(size_t index) {
    // Indexes at or past count() are ignored; the window filters out negative ones before
    // converting to size_t.
    if (index >= FSak.count()) return;
    FSak.deleteItem(index);
    FStructureChanged = true;
}

}  // namespace mirvo::main
