// The hand-over from another program (a bank's own system): one
// installment loan read from an XML file whose root holds "parametere", and
// the calculated values answered into a copy of that file.
//
// The case does this in import mode (TPortfolioData::setHandOver): its load
// reads the hand-over file and its save writes the answer. The input file is
// only ever read. A file that cannot be taken over fails with a message that
// names the file and the reason, and no answer is written for it; an answer
// that cannot be calculated is not written either.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>


namespace mirvo::mng {

class TProductData;
class TPortfolioData;

// The two files of one hand-over.
struct THandOverFiles {
    std::filesystem::path input;
    std::filesystem::path output;
};

// The hand-over files of one import are held by the one program that took
// them, from its start in import mode to its answer: a second program
// started for a hand-over meanwhile takes neither the input nor the answer
// of the first (and does not remove that answer). The hold is an exclusive
// lock on "mirvo_import.lock" beside the files, released when the object
// goes (also when the program dies).
class THandOverLock {
public:
    // None while another program holds the files.
    static std::unique_ptr<THandOverLock> tryTake(const THandOverFiles& files);
    ~THandOverLock();
    THandOverLock(const THandOverLock&) = delete;
    THandOverLock& operator=(const THandOverLock&) = delete;

private:
    explicit THandOverLock(int fd) : FFd(fd) {}
    int FFd;
};

// The message to the second program, naming the folder of the files.
std::u16string handOverInUseText(const THandOverFiles& files);

inline constexpr char16_t kKunNedbetlaan[] = u"VEV import/eksport kan kun utføres for nedbetalingslån!";
inline constexpr char16_t kIngenLagringsnavn[] = u"Kan ikke angi lagringsfilnavn når VeV import/eksport er aktivert";

// Reads the hand-over file into a new loan of the case's product list (the
// case itself is not touched). The loan is built without its "Changes"
// window; its "Initial" window takes the values of "parametere"; the field
// scripts' "init" run afterwards, so that suggestions made from other
// fields (a first due date from the disbursement date) follow the values
// handed over. The loan counts as unchanged.
std::unique_ptr<TProductData> readHandOver(TPortfolioData& sak, const std::filesystem::path& input);

// Writes the answer for the loan: the input file read again, with
// "context\generated", "parametere" rebuilt from the active items of
// "Initial", and "lopetid", "termbelop" (and "avdrfrihet" when present) from
// a fresh calculation. Fails without writing when the loan does not
// calculate.
void writeHandOverAnswer(const TProductData& loan, const THandOverFiles& files);

// A period ("25 år  6 mnd", "20aar 6mnd", "16 år og 9 mnd", "25") rewritten
// into a fill-out mask of years, months and days ("__ år  __ mnd",
// "__aar __mnd __dgr"). A lone number counts as years. Fails when the text
// holds no number, or a part other than 0 that the mask has no place for.
std::u16string periodeIMaske(std::u16string_view text, std::u16string_view mask);

// A number with at most 2 decimals, "," as separator, no trailing zeros.
std::u16string svarTall(double value);

}  // namespace mirvo::mng
