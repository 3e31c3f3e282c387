// Printing through a real CUPS server that the test starts on 127.0.0.1 with
// a queue of its own (cupsd_fixture.sh): the printers and paper sources the
// print dialog offers, and the jobs a print sends with their options.
#include "app/report/cups_print.h"

#include <gtest/gtest.h>

#include "app/rtf/rtfreport.h"
#include "common/text/encoding.h"
#include "common/utils/private_temp.h"
#include <QGuiApplication>

#include "tests/support/qt_app.h"
#include "tests/app/report/cupsd_server.h"

using namespace mirvo::report;

namespace {

using mirvo::test::TCupsServer;
mirvo::test::TCupsServer* gServer = nullptr;

class CupsPrint : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        mirvo::test::ensureQtApp<QGuiApplication>();
        gServer = new TCupsServer;
    }
    static void TearDownTestSuite() { delete gServer; }
    void SetUp() override { MIRVO_REQUIRE_CUPSD(*gServer); }

    // A report of several pages: a long table.
    static std::unique_ptr<mirvo::rtf::TRtfReport> longReport() {
        auto r = std::make_unique<mirvo::rtf::TRtfReport>();
        for (int i = 0; i < 150; ++i) {
            auto& row = r->addAndGetRow();
            row.Height = 0.5;
            auto& c = row.addAndGetCell();
            c.Width = 17;
            c.Text = "Linje " + std::to_string(i + 1);
        }
        return r;
    }
};

TEST_F(CupsPrint, PrintersAndTheirPaperSources) {
    auto printers = cupsPrinterNames();
    EXPECT_NE(std::find(printers.begin(), printers.end(), u"Mirvo-Test"), printers.end());
    auto sources = cupsPaperSources(u"Mirvo-Test");
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(mirvo::text::toUtf8(sources[0].name), "Standard");
    EXPECT_EQ(sources[0].keyword, "");
    EXPECT_EQ(mirvo::text::toUtf8(sources[1].name), "Vanlig papir");
    EXPECT_EQ(sources[1].keyword, "Plain");
    EXPECT_EQ(mirvo::text::toUtf8(sources[2].name), "Brevpapir");
    EXPECT_EQ(sources[2].keyword, "Letterhead");
    // An unknown printer has only its own choice.
    EXPECT_EQ(cupsPaperSources(u"Finnes-Ikke").size(), 1u);
}

TEST_F(CupsPrint, LetterheadForPageOneMakesTwoJobs) {
    auto report = longReport();
    TCupsJob job{u"Mirvo-Test", 2, "Letterhead", "Plain"};
    std::vector<int> ids = printReport(*report, job);
    ASSERT_EQ(ids.size(), 2u);
    auto first = TCupsServer::jobOptions(ids[0]);
    auto rest = TCupsServer::jobOptions(ids[1]);
    EXPECT_EQ(first["InputSlot"], "Letterhead");
    EXPECT_EQ(first["page-ranges"], "1-1");
    EXPECT_EQ(first["copies"], "2");
    EXPECT_EQ(rest["InputSlot"], "Plain");
    EXPECT_EQ(rest["copies"], "2");
    // Pages 2 to the last one.
    ASSERT_EQ(rest["page-ranges"].rfind("2-", 0), 0u) << rest["page-ranges"];
    EXPECT_GE(std::stoi(rest["page-ranges"].substr(2)), 3);
    EXPECT_EQ(first["job-printer-uri"].find("Mirvo-Test") != std::string::npos, true);
    // The PDF is not left in the temporary folder.
    EXPECT_FALSE(std::filesystem::exists(mirvo::utils::privateTempDir() / "report.pdf"));
}

TEST_F(CupsPrint, OneTrayForAllPagesIsOneJob) {
    auto report = longReport();
    std::vector<int> ids = printReport(*report, TCupsJob{u"Mirvo-Test", 1, "", ""});
    ASSERT_EQ(ids.size(), 1u);
    auto options = TCupsServer::jobOptions(ids[0]);
    EXPECT_EQ(options.count("InputSlot"), 0u);
    EXPECT_EQ(options.count("page-ranges"), 0u);
}

TEST_F(CupsPrint, UnknownPrinterIsReported) {
    auto report = longReport();
    try {
        printReport(*report, TCupsJob{u"Finnes-Ikke", 1, "", ""});
        FAIL() << "no failure";
    } catch (const EUtskrift& e) {
        EXPECT_NE(mirvo::text::toUtf8(e.message()).find("«Finnes-Ikke»"), std::string::npos);
    }
}

}  // namespace
