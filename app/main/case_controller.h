// TCaseController: the life of the open case behind the main window, without
// widgets. It decides when the user is asked "Lagre endringer?" and what each
// answer does, saves and saves as, opens and starts cases, keeps the rule
// that more loans may only be added to a case of installment loans, and
// tracks the changes the loans' own flags do not tell of (loans added,
// deleted or given another product).
//
// Everything it needs from the user or the window (questions, error boxes,
// file dialogs, the loan list) goes through TCaseView, which the window
// implements with its message boxes and dialogs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace mirvo::mng {
class TPortfolioData;
}

namespace mirvo::main {

// The caption of the boxes of import mode.
inline constexpr std::u16string_view kImportCaption = u"Mirvo - Import/eksport";

enum class TCaseAnswer { Yes, No, Cancel };

// The window side of the case: the user's answers and the loan list.
class TCaseView {
public:
    virtual ~TCaseView() = default;
    // A question with the buttons Ja and Nei (and Avbryt with `withCancel`);
    // a box closed without Ja or Nei answers Cancel.
    virtual TCaseAnswer ask(const std::u16string& caption, const std::u16string& text, bool withCancel) = 0;
    virtual void showError(const std::u16string& caption, const std::u16string& text) = 0;
    // The save dialog in the folder, offering the name; empty for Avbryt.
    virtual std::filesystem::path chooseSaveFile(const std::filesystem::path& folder, const std::u16string& offered) = 0;
    // The open dialog in the folder; empty for Avbryt.
    virtual std::filesystem::path chooseOpenFile(const std::filesystem::path& folder) = 0;
    // The case's loans are about to be replaced: the window lets go of them.
    virtual void releaseLoans() = 0;
    // The case's loans were replaced (or a load failed and they stay): the
    // window shows them.
    virtual void showLoans() = 0;
    // A new entry at the end of the loan list; the list adds its loan to the
    // case through loanEntryAdded().
    virtual void addLoanEntry() = 0;
    // The case's file name or state changed.
    virtual void updateCaption() = 0;
};

class TCaseController {
public:
    // Takes the case's file events for the view; the destructor gives them back.
    TCaseController(mng::TPortfolioData& sak, TCaseView& view);
    ~TCaseController();
    TCaseController(const TCaseController&) = delete;
    TCaseController& operator=(const TCaseController&) = delete;

    mng::TPortfolioData& sak() const { return FSak; }

    // Whether the case has changes not written to its file.
    bool changed() const;
    // Loans added, deleted or given another product since the case was
    // loaded or saved.
    bool structureChanged() const { return FStructureChanged; }

    // Whether the case may be dropped: a changed case (also one never saved,
    // whose typed-in loans would otherwise be lost) asks "Lagre endringer?";
    // Ja saves as save() does and answers whether it was written, Nei
    // answers yes, Avbryt no.
    bool askSaveChanges();
    // Whether the window may close: in import mode the answer is written
    // without a question (when it cannot be, the user chooses between
    // closing without an answer and staying); otherwise askSaveChanges.
    bool mayClose();

    // A new case with one loan (no question).
    void newCase();
    // "Ny sak": a new case once the old one may be dropped.
    void cmdNew();
    // "Hent sak": the open dialog once the case may be dropped.
    void cmdOpen();
    // Opens a case file; a file that cannot be read is reported and the
    // case stays as it was.
    void openCase(const std::filesystem::path& file);

    // "Lagre sak": to the case's file when it exists; otherwise the name is
    // chosen, offered the case's own. In import mode the answer is written.
    // True when the case was written.
    bool save();
    // "Lagre sak som": always a chosen name.
    bool saveAs();
    // Writes the case to the file (which becomes its name); a failure is
    // reported and the case keeps its changes. True when written.
    bool saveTo(const std::filesystem::path& file);

    // "Legg til lån i saken": only a case of installment loans takes more
    // loans; otherwise "Kan bare legge til flere lån i en sak med
    // nedbetalingslån!" and nothing is added. True when an entry was added.
    bool addLoan();

    // Whether a loan may be given the product: a framework loan is refused
    // while the case holds more than one loan, with "Kan ikke velge et
    // rammekredittprodukt ved beregning av flere lån! Opprett ny sak, og
    // beregn produktet alene.".
    bool mayChooseProduct(int32_t productID);

    // Reports of the loan list (errors are thrown).
    // An entry was added (by the menu or the list's "+" entry): the case gets
    // its loan, a change to save.
    void loanEntryAdded();
    // Another product for the loan at the index.
    void changeProduct(size_t index, int32_t productID);
    // The loan at the index was deleted (an index outside the case is ignored).
    void deleteLoan(size_t index);

    // In import mode, writes the answer for closing; false when the user
    // chose to stay.
    bool closeHandOver();

    // The case's loans were replaced (a file was loaded): the view shows
    // them, and they count as the case's own.
    void loansReplaced();

private:
    // Runs a step; a failure is shown in an error box with the caption.
    template <class F>
    bool guarded(std::u16string_view caption, F&& step);

    mng::TPortfolioData& FSak;
    TCaseView& FView;
    bool FStructureChanged = false;
};

}  // namespace mirvo::main
