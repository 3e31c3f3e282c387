// TImportSession: import mode without widgets. Another program (a bank's own
// system) hands the program one installment loan in "mirvo_input.xml" and
// takes the calculated loan back from "mirvo_output.xml", both in the
// program's temporary folder (TCommandLine).
//
// The session makes the hand-over file the case: an answer left from an
// earlier hand-over is removed first, then the case holds the one loan read
// from the file. While import mode lasts, the case's loans are installment
// loans without a "Changes" window, and saving or closing the case writes
// the answer (TCaseController). A file that cannot be taken over ends import
// mode before anything is answered, and the user is told why and that no
// answer comes: the calling program gets no answer at all, neither an
// earlier one nor one for the new case the program goes on with.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "app/ui/config/oppsett_types.h"

namespace mirvo::mng {
class TPortfolioData;
class THandOverLock;
}

namespace mirvo::main {

struct TCommandLine;
class TCaseController;
class TCaseView;

// What the start in import mode came to.
enum class TImportStart {
    Imported,  // the hand-over file is the case
    GoOn,      // it could not be taken over; the user goes on without import mode
    Close,     // it could not be taken over; the user closes the program
};

class TImportSession {
public:
    // Takes the case's question which windows a loan is built with; the
    // destructor gives it back. onLeave: the window leaves import mode as
    // well (its commands, caption); called each time import mode ends.
    TImportSession(TCaseController& controller, TCaseView& view, std::function<void()> onLeave);
    ~TImportSession();
    TImportSession(const TImportSession&) = delete;
    TImportSession& operator=(const TImportSession&) = delete;

    // Whether import mode lasts: saving the case writes the answer.
    bool active() const;

    // Takes the hand-over file of the command line as the case. Files held
    // by another program's import are not touched: the user is asked as
    // below, told that they are in use. A file that
    // cannot be taken over ends import mode (leave()), the case is shown
    // as it stays, and the user is asked whether to close the program; the
    // question names the file, the reason and that no answer is given.
    TImportStart start(const TCommandLine& cl);
    // Ends import mode: no answer is written any more.
    void leave();

    // The products a loan of the case may take: installment loans in
    // import mode, all of them otherwise.
    ui::config::TProduktGruppe productGroup() const;

private:
    mng::TPortfolioData& sak() const;

    TCaseController& FController;
    TCaseView& FView;
    std::function<void()> FOnLeave;
    // The hold on the hand-over files while import mode lasts.
    std::unique_ptr<mng::THandOverLock> FLock;
};

}  // namespace mirvo::main
