#include "app/main/import_session.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "app/main/app_globals.h"
#include "app/main/case_controller.h"
#include "app/mng/data_mng.h"
#include "app/mng/hand_over.h"
#include "common/utils/error.h"

namespace mirvo::main {

namespace fs = std::filesystem;

namespace {
constexpr std::u16string_view kNoAnswer =
    u"\n\nMirvo gir ikke noe svar på denne overleveringen.\n"
    u"Vil du avslutte Mirvo? (Nei: fortsett uten import/eksport)";
}  // namespace

TImportSession::TImportSession(TCaseController& controller, TCaseView& view, std::function<void()> onLeave)
    : FController(controller), FView(view), FOnLeave(std::move(onLeave)) {
    // In import mode a loan has no "Changes" window, also when it is given
    // another product.
    sak().FOnCanLoadSection = [this](std::u16string_view section, bool& allowed) {
        if (active() && section == u"Changes") allowed = false;
    };
}

TImportSession::~TImportSession() { sak().FOnCanLoadSection = nullptr; }

mng::TPortfolioData& TImportSession::sak() const { return FController.sak(); }

bool TImportSession::active() const { return sak().handOver().has_value(); }

TImportStart TImportSession::start(const TCommandLine& cl) {
    const mng::THandOverFiles files{fs::path(cl.importInputFile), fs::path(cl.importOutputFile)};
    // Another program answering a hand-over in the same folder keeps its
    // files, its answer included.
    FLock = mng::THandOverLock::tryTake(files);
    if (!FLock) {
        if (FOnLeave) FOnLeave();
        const std::u16string text = mng::handOverInUseText(files) + std::u16string(kNoAnswer);
        return FView.ask(std::u16string(kImportCaption), text, false) == TCaseAnswer::Yes ? TImportStart::Close
                                                                                          : TImportStart::GoOn;
    }
    // An answer left from an earlier hand-over is never taken for this one's.
    std::error_code ec;
    fs::remove(files.output, ec);
    sak().setHandOver(files);
    FView.releaseLoans();
    try {
        sak().load(files.input);  // the view shows the loan
        return TImportStart::Imported;
    } catch (const mirvo::utils::EKavelin& e) {
        leave();
        FController.loansReplaced();  // the case as it stayed
        const std::u16string text = e.message() + std::u16string(kNoAnswer);
        return FView.ask(std::u16string(kImportCaption), text, false) == TCaseAnswer::Yes ? TImportStart::Close
                                                                                          : TImportStart::GoOn;
    }
}

void TImportSession::leave() {
    sak().setHandOver(std::nullopt);
    FLock.reset();
    if (FOnLeave) FOnLeave();
}

ui::config::TProduktGruppe TImportSession::productGroup() const {
    return active() ? ui::config::TProduktGruppe::pgNedbetlaan : ui::config::TProduktGruppe::pgNone;
}

}  // namespace mirvo::main
