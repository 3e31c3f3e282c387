// The pick list of the output dialogs: entries per loan, headings and the
// combined entry for several loans, the check rules and the order of output.
#include "app/report/pick_list.h"

#include "tests/app/report/report_case_fixture.h"

using namespace mirvo::report;
using mirvo::test::kAnnuitet;
using mirvo::test::kRamme;
using mirvo::test::kSerie;
using mirvo::test::u8;

namespace {

class PickList : public mirvo::test::ReportCase {
protected:
    // One line per entry: kind letter (H heading, L loan, S combined), check mark, title.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const TListItemObject& e : list.items()) {
            const char* kind = e.kind == TListItemKind::ikParent ? "H" : e.kind == TListItemKind::ikChildSamlet ? "S" : "L";
            out.push_back(std::string(kind) + (e.checked ? "x " : "  ") + u8(e.itemTitle));
        }
        return out;
    }
    std::vector<std::string> pickedIDs() const {
        std::vector<std::string> out;
        for (const TListItemObject& e : list.picked()) out.push_back(u8(e.rapportID) + "/" + std::to_string(e.enkeltProdukt));
        return out;
    }
    TPickList list;
};

using ::testing::ElementsAre;

TEST_F(PickList, OneLoanOffersItsFourReportsUnderTheirTitles) {
    addLoan(kAnnuitet);
    list.init(rc);
    EXPECT_THAT(lines(), ElementsAre("Lx Nedbetalingsplan", "L  Forløp med rentebuffer",
                                     "L  Forløp med skatteeffekt/nåverdi", "L  Terminbeløp vs nedbet.tid"));
    EXPECT_FALSE(list.flereLaan());
}

TEST_F(PickList, SeveralLoansGetHeadingsThatExpandIntoLoanAndCombinedEntries) {
    addLoan(kAnnuitet, {{u"LBELOP", u"1200000"}});
    addLoan(kSerie, {{u"LBELOP", u"300000"}});
    list.init(rc);
    // The first heading is checked, so its entries are there.
    EXPECT_THAT(lines(), ElementsAre("Hx Nedbetalingsplan", "Lx Annuitetslån: 1 200 000", "Lx Serielån: 300 000",
                                     "Sx SAMLET RAPPORT", "H  Forløp med rentebuffer",
                                     "H  Forløp med skatteeffekt/nåverdi", "H  Terminbeløp vs nedbet.tid"));

    list.setChecked(0, false);
    EXPECT_THAT(lines(), ElementsAre("H  Nedbetalingsplan", "H  Forløp med rentebuffer",
                                     "H  Forløp med skatteeffekt/nåverdi", "H  Terminbeløp vs nedbet.tid"));
    list.setChecked(1, true);
    EXPECT_EQ(list.count(), 7);
    EXPECT_EQ(u8(list.item(4).itemTitle), "SAMLET RAPPORT");
    EXPECT_EQ(u8(list.item(4).rapportTitle), "Forløp med rentebuffer");
}

TEST_F(PickList, CombinedAndLoanEntriesFollowEachOther) {
    addLoan(kAnnuitet);
    addLoan(kSerie);
    addLoan(kAnnuitet);
    list.init(rc);
    // Unchecking a loan unchecks the combined entry below it.
    list.setChecked(2, false);
    EXPECT_FALSE(list.item(4).checked);
    EXPECT_TRUE(list.item(1).checked);
    // Checking the combined entry checks every loan above it.
    list.setChecked(1, false);
    list.setChecked(4, true);
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(list.item(i).checked) << i;
}

TEST_F(PickList, TermAmountAnalysisIsLeftOutForLoansWithChanges) {
    addLoan(kAnnuitet);
    addRateChange(addLoan(kSerie), u"15.01.2026", u"6");
    list.init(rc);
    list.checkAll();
    std::vector<std::string> analysis;
    for (const TListItemObject& e : list.items())
        if (e.rapportID == kTerminbelopAnalyse) analysis.push_back(u8(e.itemTitle));
    // The common configuration has no list for the analysis: no combined entry either.
    EXPECT_THAT(analysis, ElementsAre("Terminbeløp vs nedbet.tid", "Annuitetslån: 2 000 000"));

}

TEST_F(PickList, OneLoanWithChangesHasNoAnalysis) {
    addRateChange(addLoan(kAnnuitet), u"15.01.2026", u"6");
    list.init(rc);
    EXPECT_EQ(list.count(), 3);
}

TEST_F(PickList, OutputIsEachLoanInCaseOrderThenTheCombinedEntries) {
    addLoan(kAnnuitet);
    addLoan(kSerie);
    list.init(rc);
    list.setChecked(4, true);  // the heading of the interest-margin schedule
    EXPECT_THAT(pickedIDs(), ElementsAre("StdForløp/0", "RentemrgForløp/0", "StdForløp/1", "RentemrgForløp/1",
                                         "StdForløp/-1", "RentemrgForløp/-1"));
    list.restrictTo({u"NåverdiForløp"});
    EXPECT_THAT(pickedIDs(), ElementsAre("NåverdiForløp/0", "NåverdiForløp/1", "NåverdiForløp/-1"));
}

TEST_F(PickList, FrameworkLoanHasItsOneReport) {
    addLoan(kRamme);
    list.init(rc);
    EXPECT_THAT(lines(), ElementsAre("Lx Effektivrenterapport"));
    EXPECT_EQ(u8(list.item(0).rapportID), "StdRapport");
}

}  // namespace
