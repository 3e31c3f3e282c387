// The pick list of the output dialogs: which reports exist for the loans of
// the open case, the rules that tie headings, loan entries and combined
// entries together when the user checks them, the detail level of each
// schedule, and the order in which the picked entries are output.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/report/report_case.h"

namespace mirvo::report {

// The schedule reports of installment loans, in list order, and the one
// report of framework loans.
inline constexpr std::u16string_view kStdForlop = u"StdForløp";
inline constexpr std::u16string_view kRentemrgForlop = u"RentemrgForløp";
inline constexpr std::u16string_view kNaaverdiForlop = u"NåverdiForløp";
inline constexpr std::u16string_view kTerminbelopAnalyse = u"TerminbeløpAnalyse";
inline constexpr std::u16string_view kStdRapport = u"StdRapport";
inline constexpr std::u16string_view kNedbetlaanRapporter[] = {kStdForlop, kRentemrgForlop, kNaaverdiForlop,
                                                               kTerminbelopAnalyse};
// Whether the identifier names a report of the pick list.
bool isReportID(std::u16string_view id);

// Detail levels: the full course, annual sums only; N = annual sums from
// the N-th year end.
inline constexpr int kDetaljFullt = 99;
inline constexpr int kDetaljAarssummer = 0;
inline constexpr int kDetaljStandard = 2;

enum class TListItemKind { ikParent, ikChildSamlet, ikChildSpesifik };

struct TListItemObject {
    TListItemKind kind = TListItemKind::ikChildSpesifik;
    std::u16string rapportID;
    std::u16string itemTitle;
    std::u16string rapportTitle;
    const ui::config::TBeregnetOppsettListe* forlopCfg = nullptr;
    int enkeltProdukt = -1;  // the loan's index in the case (loan entries)
    bool checked = false;
};

// The detail level of each schedule report.
class TAntAarList {
public:
    explicit TAntAarList(int start = kDetaljStandard) : FStart(start) {}
    int get(std::u16string_view rapportID) const;
    void set(std::u16string_view rapportID, int level) { FLevels[std::u16string(rapportID)] = level; }

private:
    int FStart;
    std::map<std::u16string, int, std::less<>> FLevels;
};

class TPickList {
public:
    // Fills the list for the case: with several installment loans one
    // heading per report, with one loan its entries; the first entry is
    // checked.
    void init(const TReportCase& sak);
    // Every entry the list may offer checked: each heading expanded with
    // its loan and combined entries (what a user gets by checking all).
    void checkAll();

    const std::vector<TListItemObject>& items() const { return FItems; }
    int count() const { return int(FItems.size()); }
    const TListItemObject& item(int index) const { return FItems.at(size_t(index)); }
    bool flereLaan() const { return FFlerelaan; }

    // Checking a heading inserts its loan and combined entries after it,
    // unchecking removes them; a combined entry checks the loan entries
    // above it; unchecking a loan entry unchecks the combined entry below.
    void setChecked(int index, bool on);
    // Keeps only the entries of these report identifiers (checking them).
    void restrictTo(const std::vector<std::u16string>& rapportIDs);

    // The picked entries in the order of output: each loan's checked
    // entries in case order, then the checked combined entries.
    std::vector<TListItemObject> picked() const;

private:
    void expand(int heading);
    void collapse(int heading);
    // The heading's loan and combined entries: [heading + 1, end).
    int childrenEnd(int heading) const;

    const TReportCase* FCase = nullptr;
    std::vector<TListItemObject> FItems;
    bool FFlerelaan = false;
};

}  // namespace mirvo::report
