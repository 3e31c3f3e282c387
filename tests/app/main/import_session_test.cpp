// The start in import mode without a window: the partner program's files in
// a temporary folder, a recording view standing in for the user and the
// loan list, over a real case of the shipped configuration. What matters is
// what the partner gets back: the answer for its own loan, or nothing at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/main/app_globals.h"
#include "app/main/import_session.h"
#include "app/mng/data_mng.h"
#include "app/mng/hand_over.h"
#include "app/ui/config/produkt_liste.h"
#include "common/text/encoding.h"
#include "tests/app/main/case_fixture.h"
#include "tests/app/main/hand_over_answer.h"
#include "tests/support/annuity.h"
#include "tests/support/temp_dir.h"

namespace mirvo::main {
namespace {

namespace fs = std::filesystem;
using mirvo::text::toUtf8;
using mirvo::test::readBytes;
using mirvo::test::writeBytes;
using mirvo::ui::config::TProduktGruppe;

const std::string kGoodInput =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<bank>\n  <context><ref>REF-7</ref></context>\n"
    "  <parametere>\n    <lntype>ANNUITET</lntype>\n    <lbelop>1500000</lbelop>\n    <rntsats>4,5</rntsats>\n"
    "    <lopetid>15</lopetid>\n    <utbdto>15.01.2025</utbdto>\n  </parametere>\n</bank>\n";

const std::u16string kNoAnswer =
    u"\n\nMirvo gir ikke noe svar på denne overleveringen.\nVil du avslutte Mirvo? (Nei: fortsett uten import/eksport)";

class ImportSession : public TCaseFixture {
protected:
    void SetUp() override {
        TCaseFixture::SetUp();
        session = std::make_unique<TImportSession>(*controller, view, [this] { ++left; });
    }

    // The command line of the partner's start, "Mirvo /import=REF-7".
    TCommandLine commandLine() const {
        return readCommandLine({u"Mirvo", u"/import=REF-7"}, dir.path().u16string());
    }
    fs::path input() const { return dir / "mirvo_input.xml"; }
    fs::path output() const { return dir / "mirvo_output.xml"; }
    // A value of "parametere" in the answer.
    std::string answer(const char16_t* name) const { return mirvo::test::handOverAnswer(output(), name); }
    // Another installment product than the loan's.
    int32_t otherInstallmentProduct() {
        const auto& cfg = mirvo::ui::config::produktOppsett();
        for (size_t i = 0; i < cfg.count(); ++i)
            if (cfg[i].produktgruppe() == TProduktGruppe::pgNedbetlaan && cfg[i].ID() != sak().getItem(0).productID())
                return cfg[i].ID();
        return -1;
    }

    std::unique_ptr<TImportSession> session;
    int left = 0;  // times the window was told import mode ended
};

TEST_F(ImportSession, TheHandOverBecomesTheCaseAndClosingAnswersItsLoan) {
    writeBytes(input(), kGoodInput);
    writeBytes(output(), "<gammelt/>");  // left from an earlier hand-over
    ASSERT_EQ(session->start(commandLine()), TImportStart::Imported);
    // The earlier answer is gone before the user has done anything.
    EXPECT_FALSE(fs::exists(output()));
    EXPECT_TRUE(session->active());
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(view.questions.empty());
    EXPECT_EQ(view.shown, 1);
    ASSERT_EQ(sak().count(), 1u);
    EXPECT_EQ(sak().getItem(0).productGroup(), TProduktGruppe::pgNedbetlaan);
    EXPECT_FALSE(controller->changed());

    // Closing answers without a question.
    EXPECT_TRUE(controller->mayClose());
    EXPECT_TRUE(view.questions.empty());
    EXPECT_TRUE(view.offeredNames.empty());
    ASSERT_TRUE(fs::exists(output()));
    EXPECT_EQ(answer(u"lbelop"), "1500000");
    EXPECT_EQ(answer(u"lopetid"), "15aar");
    EXPECT_NEAR(std::stod(answer(u"termbelop")), mirvo::test::monthlyAnnuity(1500000, 4.5, 180), 1.0);
    EXPECT_EQ(readBytes(input()), kGoodInput);
    EXPECT_TRUE(view.errors.empty());
}

TEST_F(ImportSession, InImportModeALoanTakesOnlyInstallmentProductsAndNoChangesWindow) {
    writeBytes(input(), kGoodInput);
    ASSERT_EQ(session->start(commandLine()), TImportStart::Imported);
    EXPECT_EQ(session->productGroup(), TProduktGruppe::pgNedbetlaan);
    const int32_t first = sak().getItem(0).productID();
    const int32_t other = otherInstallmentProduct();
    ASSERT_GT(other, 0);
    // Another product is built without its "Changes" window too.
    controller->changeProduct(0, other);
    EXPECT_EQ(sak().getItem(0).productID(), other);
    EXPECT_EQ(sak().getItem(0).getSection(u"Changes"), nullptr);

    session->leave();
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(session->active());
    EXPECT_EQ(session->productGroup(), TProduktGruppe::pgNone);
    controller->changeProduct(0, first);
    EXPECT_NE(sak().getItem(0).getSection(u"Changes"), nullptr);
    // No answer any more: a changed case asks as any case does.
    view.answer = TCaseAnswer::No;
    EXPECT_TRUE(controller->mayClose());
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(view.questions[0].text, u"Lagre endringer?");
    EXPECT_FALSE(fs::exists(output()));
}

// A second program started for a hand-over while the first still answers
// its own: it is told the files are in use, and the first program's input
// and answer stay as they are; once the first is done the files are free.
TEST_F(ImportSession, FilesHeldByAnotherImportAreLeftToIt) {
    writeBytes(input(), kGoodInput);
    writeBytes(output(), "<svar fra det andre vinduet/>");
    auto other = mng::THandOverLock::tryTake({input(), output()});
    ASSERT_TRUE(other);
    view.answer = TCaseAnswer::No;
    EXPECT_EQ(session->start(commandLine()), TImportStart::GoOn);
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_NE(view.questions[0].text.find(u"er i bruk"), std::u16string::npos) << toUtf8(view.questions[0].text);
    EXPECT_TRUE(view.questions[0].text.ends_with(kNoAnswer));
    EXPECT_FALSE(session->active());
    EXPECT_EQ(left, 1);
    EXPECT_EQ(readBytes(output()), "<svar fra det andre vinduet/>");
    EXPECT_EQ(readBytes(input()), kGoodInput);

    other.reset();
    EXPECT_EQ(session->start(commandLine()), TImportStart::Imported);
    // While this import lasts, the files are its own.
    EXPECT_FALSE(mng::THandOverLock::tryTake({input(), output()}));
    session->leave();
    EXPECT_TRUE(mng::THandOverLock::tryTake({input(), output()}));
}

// A hand-over "file" that is a folder keeps the program in import mode long
// enough to say why it cannot be read.
TEST_F(ImportSession, AFolderInPlaceOfTheFileIsToldNotIgnored) {
    fs::create_directory(input());
    const TCommandLine cl = commandLine();
    EXPECT_TRUE(cl.importMode);
    view.answer = TCaseAnswer::No;
    EXPECT_EQ(session->start(cl), TImportStart::GoOn);
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_NE(view.questions[0].text.find(u"er en mappe, ikke en fil"), std::u16string::npos)
        << toUtf8(view.questions[0].text);
}

// A hand-over file that cannot be taken over: the user is told why and that
// no answer comes, and chooses between closing and going on without import
// mode. Either way the partner finds no answer: not the one an earlier
// hand-over left, and not one for the new case the program goes on with.
struct TDamagedCase {
    const char* name;
    std::string bytes;
    const char16_t* reason;
    TCaseAnswer choice;  // Ja: close the program; Nei: go on without import mode
};

void PrintTo(const TDamagedCase& c, std::ostream* os) {
    *os << c.name << (c.choice == TCaseAnswer::Yes ? ", closed" : ", went on");
}

class ImportSessionDamaged : public ImportSession, public ::testing::WithParamInterface<TDamagedCase> {};

TEST_P(ImportSessionDamaged, TheUserIsToldWhyAndThePartnerGetsNoAnswer) {
    const TDamagedCase& c = GetParam();
    writeBytes(input(), c.bytes);
    writeBytes(output(), "<gammelt/>");  // left from an earlier hand-over
    view.answer = c.choice;
    EXPECT_EQ(session->start(commandLine()), c.choice == TCaseAnswer::Yes ? TImportStart::Close : TImportStart::GoOn);

    ASSERT_EQ(view.questions.size(), 1u);
    const TQuestion& q = view.questions[0];
    EXPECT_EQ(q.caption, u"Mirvo - Import/eksport");
    EXPECT_FALSE(q.withCancel);
    const std::u16string start = u"Kan ikke lese overleveringsfilen \"" + input().u16string() + u"\": ";
    EXPECT_EQ(q.text.rfind(start, 0), 0u) << toUtf8(q.text);
    EXPECT_NE(q.text.find(c.reason), std::u16string::npos) << toUtf8(q.text);
    EXPECT_TRUE(q.text.ends_with(kNoAnswer)) << toUtf8(q.text);
    // Import mode ended before the question; the case was shown as it stayed.
    EXPECT_FALSE(session->active());
    EXPECT_EQ(left, 1);
    EXPECT_EQ(view.shown, 1);
    EXPECT_FALSE(fs::exists(output()));

    // The program goes on with a new case: saving it asks for a case file,
    // closing it writes nothing for the partner.
    controller->newCase();
    ASSERT_EQ(sak().count(), 1u);
    EXPECT_FALSE(controller->save());
    EXPECT_EQ(view.offeredNames.size(), 1u);
    EXPECT_TRUE(controller->mayClose());
    EXPECT_FALSE(fs::exists(output()));
    EXPECT_EQ(readBytes(input()), c.bytes);
    EXPECT_TRUE(view.errors.empty());
}

const std::string kCutShort = kGoodInput.substr(0, kGoodInput.size() / 2);
const std::string kNotANumber =
    "<bank><parametere><lntype>ANNUITET</lntype><lbelop>1 500 000</lbelop></parametere></bank>";

INSTANTIATE_TEST_SUITE_P(
    Files, ImportSessionDamaged,
    ::testing::Values(TDamagedCase{"empty", "", u"filen er tom eller ufullstendig", TCaseAnswer::Yes},
                      TDamagedCase{"empty", "", u"filen er tom eller ufullstendig", TCaseAnswer::No},
                      // A file the partner is still writing: a loan of its first values only.
                      TDamagedCase{"cut short", kCutShort, u"filen er tom eller ufullstendig", TCaseAnswer::Yes},
                      TDamagedCase{"cut short", kCutShort, u"filen er tom eller ufullstendig", TCaseAnswer::No},
                      TDamagedCase{"amount not a number", kNotANumber, u"lbelop: \"1 500 000\" er ikke et tall",
                                   TCaseAnswer::Yes},
                      TDamagedCase{"amount not a number", kNotANumber, u"lbelop: \"1 500 000\" er ikke et tall",
                                   TCaseAnswer::No}));

}  // namespace
}  // namespace mirvo::main
