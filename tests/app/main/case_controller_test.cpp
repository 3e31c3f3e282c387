// The case controller without a window: a recording view stands in for the
// user (answers, chosen file names) and for the loan list, over a real case
// of the shipped configuration in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/main/case_controller.h"
#include "app/mng/data_mng.h"
#include "app/ui/config/produkt_liste.h"
#include "common/text/encoding.h"
#include "tests/app/main/case_fixture.h"
#include "tests/support/configuration_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/widgets_app.h"

namespace mirvo::main {
namespace {

namespace fs = std::filesystem;
using mirvo::ui::script::TOleVariant;
using mirvo::text::toUtf8;
using mirvo::ui::config::TProduktGruppe;

class CaseController : public TCaseFixture {
protected:
    static void SetUpTestSuite() {
        TCaseFixture::SetUpTestSuite();
        cfg = &mirvo::ui::config::produktOppsett();
    }

    void SetUp() override {
        TCaseFixture::SetUp();
        controller->newCase();
    }

    // The loan amount of a loan, as the user typed it.
    void typeAmount(size_t loan, std::u16string_view text) {
        mirvo::mng::TDataItem* item = sak().getItem(loan).getSection(u"Initial")->getData(u"LBELOP");
        ASSERT_NE(item, nullptr);
        item->setValue(TOleVariant::fromText(text));
    }
    std::u16string amount(size_t loan) {
        return sak().getItem(loan).getSection(u"Initial")->getData(u"LBELOP")->valueText();
    }
    static int32_t productOf(TProduktGruppe g) {
        for (size_t i = 0; i < cfg->count(); ++i)
            if ((*cfg)[i].produktgruppe() == g) return (*cfg)[i].ID();
        return -1;
    }
    // The files (not folders) under the folder.
    static size_t filesIn(const fs::path& folder) {
        size_t n = 0;
        for (const auto& e : fs::recursive_directory_iterator(folder)) n += e.is_regular_file() ? 1 : 0;
        return n;
    }

    static inline mirvo::ui::config::TProduktOppsettListe* cfg = nullptr;
};

TEST_F(CaseController, ANewCaseHasOneLoanAndClosesWithoutAsking) {
    EXPECT_EQ(sak().count(), 1u);
    EXPECT_EQ(view.entries, 1);  // the list made the entry, which added the loan
    EXPECT_FALSE(controller->changed());
    EXPECT_TRUE(controller->mayClose());
    EXPECT_TRUE(controller->askSaveChanges());
    controller->cmdNew();
    EXPECT_TRUE(view.questions.empty());
    EXPECT_TRUE(view.offeredNames.empty());
    EXPECT_EQ(sak().count(), 1u);
}

// What each answer to "Lagre endringer?" does with a changed, never saved
// case when "Ny sak" would replace it.
struct TAnswerCase {
    const char* name;
    TCaseAnswer answer;
    bool chooseFile;       // the save dialog gets a name
    bool replaced;         // the new case took the old one's place
    bool written;          // the old case is in the chosen file
};

void PrintTo(const TAnswerCase& c, std::ostream* os) { *os << c.name; }

class CaseControllerAnswers : public CaseController, public ::testing::WithParamInterface<TAnswerCase> {};

TEST_P(CaseControllerAnswers, AChangedCaseAsksAndTheAnswerDecides) {
    const TAnswerCase& c = GetParam();
    typeAmount(0, u"450000");
    ASSERT_TRUE(controller->changed());
    const fs::path file = dir / "Kunde.mvs";
    if (c.chooseFile) view.saveAnswer = file;
    view.answer = c.answer;
    controller->cmdNew();

    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(view.questions[0].caption, u"Advarsel!");
    EXPECT_EQ(view.questions[0].text, u"Lagre endringer?");
    EXPECT_TRUE(view.questions[0].withCancel);
    // Only Ja saves; a never-saved case offers its own "Sak" name.
    ASSERT_EQ(view.offeredNames.size(), c.answer == TCaseAnswer::Yes ? 1u : 0u);
    if (!view.offeredNames.empty()) {
        EXPECT_EQ(view.offeredNames[0].rfind(u"Sak", 0), 0u);
    }
    EXPECT_EQ(fs::exists(file), c.written);
    EXPECT_EQ(amount(0) == u"450000", !c.replaced);
    EXPECT_EQ(controller->changed(), !c.replaced);
    EXPECT_TRUE(view.errors.empty());
    if (c.written) {
        // The file holds the typed value.
        controller->openCase(file);
        EXPECT_EQ(amount(0), u"450000");
        EXPECT_FALSE(controller->changed());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CaseControllerAnswers,
    ::testing::Values(TAnswerCase{"YesSavesThenReplaces", TCaseAnswer::Yes, true, true, true},
                      TAnswerCase{"YesWithoutANameKeepsEverything", TCaseAnswer::Yes, false, false, false},
                      TAnswerCase{"NoDiscards", TCaseAnswer::No, true, true, false},
                      TAnswerCase{"CancelKeepsEverything", TCaseAnswer::Cancel, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CaseController, CancelKeepsTheWindowOpenAndOpeningNothing) {
    typeAmount(0, u"120000");
    view.answer = TCaseAnswer::Cancel;
    EXPECT_FALSE(controller->mayClose());
    controller->cmdOpen();
    EXPECT_EQ(view.openDialogs, 0);  // the open dialog never came
    EXPECT_EQ(amount(0), u"120000");
    view.answer = TCaseAnswer::No;
    EXPECT_TRUE(controller->mayClose());
    EXPECT_EQ(view.questions.size(), 3u);
}

TEST_F(CaseController, SaveAsAsksForANameAndACancelledChoiceSavesNothing) {
    typeAmount(0, u"300000");
    const fs::path before = sak().filename();
    EXPECT_FALSE(controller->saveAs());
    ASSERT_EQ(view.offeredNames.size(), 1u);
    EXPECT_EQ(view.offeredNames[0], u"");  // save as offers no name
    EXPECT_EQ(filesIn(dir.path()), 0u);
    EXPECT_EQ(sak().filename(), before);
    EXPECT_TRUE(controller->changed());

    // "Lagre sak" of the never-saved case asks as well, offering its name.
    EXPECT_FALSE(controller->save());
    ASSERT_EQ(view.offeredNames.size(), 2u);
    EXPECT_EQ(view.offeredNames[1], before.filename().u16string());
    EXPECT_EQ(filesIn(dir.path()), 0u);

    const fs::path file = dir / "Mine saker" / "Kunde.mvs";
    fs::create_directories(file.parent_path());
    view.saveAnswer = file;
    const int captions = view.captions;
    ASSERT_TRUE(controller->saveAs());
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(sak().filename(), file);
    EXPECT_FALSE(controller->changed());
    EXPECT_GT(view.captions, captions);

    // Saving again writes to the case's file without a dialog.
    typeAmount(0, u"310000");
    ASSERT_TRUE(controller->save());
    EXPECT_EQ(view.offeredNames.size(), 3u);
    EXPECT_FALSE(controller->changed());
    EXPECT_TRUE(view.errors.empty());
}

TEST_F(CaseController, AFailedSaveKeepsTheChangesAndTheCase) {
    ASSERT_TRUE(controller->addLoan());
    ASSERT_EQ(sak().count(), 2u);
    typeAmount(1, u"250000");
    ASSERT_TRUE(controller->structureChanged());
    // A folder that cannot be made: a file stands where it would be.
    std::ofstream(dir / "fil") << "x";
    const fs::path bad = dir / "fil" / "Sak.mvs";
    const fs::path before = sak().filename();

    EXPECT_FALSE(controller->saveTo(bad));
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0].caption, u"Mirvo - Lagre sak");
    EXPECT_EQ(view.errors[0].text.rfind(u"Kan ikke lagre filen", 0), 0u) << toUtf8(view.errors[0].text);
    EXPECT_TRUE(controller->changed());
    EXPECT_TRUE(controller->structureChanged());
    EXPECT_EQ(sak().count(), 2u);
    EXPECT_EQ(amount(1), u"250000");
    EXPECT_EQ(sak().filename(), before);

    // Ja to the question with a save that fails keeps the case open.
    view.answer = TCaseAnswer::Yes;
    view.saveAnswer = bad;
    EXPECT_FALSE(controller->mayClose());
    controller->cmdNew();
    EXPECT_EQ(sak().count(), 2u);
    EXPECT_EQ(view.errors.size(), 3u);
    EXPECT_TRUE(controller->changed());
}

TEST_F(CaseController, LoansAreAddedOnlyToACaseOfInstallmentLoans) {
    // An installment loan takes more loans; adding one is a change.
    ASSERT_TRUE(controller->addLoan());
    EXPECT_EQ(sak().count(), 2u);
    EXPECT_TRUE(controller->changed());

    // With two loans, neither may become a framework loan.
    const int32_t ramme = productOf(TProduktGruppe::pgRammelaan);
    ASSERT_GE(ramme, 0);
    EXPECT_FALSE(controller->mayChooseProduct(ramme));
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0].caption, u"Advarsel!");
    EXPECT_EQ(view.errors[0].text, u"Kan ikke velge et rammekredittprodukt ved beregning av flere lån! "
                                   u"Opprett ny sak, og beregn produktet alene.");
    EXPECT_TRUE(controller->mayChooseProduct(productOf(TProduktGruppe::pgNedbetlaan)));

    // One framework loan: the product may be chosen, and no loan is added.
    controller->deleteLoan(1);
    EXPECT_TRUE(controller->mayChooseProduct(ramme));
    controller->changeProduct(0, ramme);
    const int entries = view.entries;
    EXPECT_FALSE(controller->addLoan());
    EXPECT_EQ(view.entries, entries);
    EXPECT_EQ(sak().count(), 1u);
    ASSERT_EQ(view.errors.size(), 2u);
    EXPECT_EQ(view.errors[1].caption, u"Advarsel!");
    EXPECT_EQ(view.errors[1].text, u"Kan bare legge til flere lån i en sak med nedbetalingslån!");
}

TEST_F(CaseController, StructureChangesCountUntilTheCaseIsSavedOrReplaced) {
    controller->changeProduct(0, productOf(TProduktGruppe::pgNedbetlaan));
    EXPECT_TRUE(controller->structureChanged());
    controller->deleteLoan(5);  // no such loan: ignored
    view.saveAnswer = dir / "Sak.mvs";
    ASSERT_TRUE(controller->save());
    EXPECT_FALSE(controller->structureChanged());
    EXPECT_FALSE(controller->changed());

    ASSERT_TRUE(controller->addLoan());
    EXPECT_TRUE(controller->structureChanged());
    controller->newCase();
    EXPECT_FALSE(controller->structureChanged());
    EXPECT_EQ(sak().count(), 1u);

    // The list's "+" entry adds through the same report as the menu.
    controller->loanEntryAdded();
    EXPECT_EQ(sak().count(), 2u);
    EXPECT_TRUE(controller->structureChanged());
}

TEST_F(CaseController, OpeningReplacesTheCaseAndADamagedFileLeavesItAsItWas) {
    typeAmount(0, u"640000");
    const fs::path file = dir / "Kunde.mvs";
    ASSERT_TRUE(controller->saveTo(file));
    controller->newCase();
    EXPECT_NE(amount(0), u"640000");

    // "Hent sak" of an unchanged case: no question, the chosen file.
    view.openAnswer = file;
    const int released = view.released, shown = view.shown;
    controller->cmdOpen();
    EXPECT_TRUE(view.questions.empty());
    EXPECT_EQ(view.openDialogs, 1);
    EXPECT_EQ(view.released, released + 1);
    EXPECT_EQ(view.shown, shown + 1);
    EXPECT_EQ(amount(0), u"640000");
    EXPECT_EQ(sak().filename(), file);

    // A damaged file: reported, and the case stays and is shown again.
    const fs::path bad = dir / "Skadet.mvs";
    std::ofstream(bad, std::ios::binary) << "<?xml version=\"1.0\"?><file><product>";
    controller->openCase(bad);
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0].caption, u"Mirvo - Åpne fil");
    EXPECT_EQ(view.errors[0].text.rfind(u"Kan ikke lese filen", 0), 0u) << toUtf8(view.errors[0].text);
    EXPECT_EQ(view.shown, shown + 2);
    EXPECT_EQ(amount(0), u"640000");
    EXPECT_EQ(sak().filename(), file);

    // A loan added before a failed open stays a change of the case.
    ASSERT_TRUE(controller->addLoan());
    controller->openCase(bad);
    EXPECT_EQ(sak().count(), 2u);
    EXPECT_TRUE(controller->structureChanged());
    EXPECT_TRUE(controller->changed());
    const int shownAfterBad = view.shown;

    // A cancelled open dialog changes nothing.
    view.openAnswer.clear();
    view.answer = TCaseAnswer::No;
    controller->cmdOpen();
    EXPECT_EQ(view.shown, shownAfterBad);
}

}  // namespace
}  // namespace mirvo::main
