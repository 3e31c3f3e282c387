// Printing through a real CUPS server that the test starts on 127.0.0.1 with
// a queue of its own (cupsd_fixture.sh): the printers and paper sources the
// print dialog offers, and the jobs a print sends with their options.
#include "app/report/cups_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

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
    // A temporary folder of the suite's own: other tests running at the
    // same time print through the same fixed file names.
    static void SetUpTestSuite() {
        mirvo::test::ensureQtApp<QGuiApplication>();
        const char* old = std::getenv("TMPDIR");
        gOldTmpdir = old ? std::optional<std::string>(old) : std::nullopt;
        char pattern[] = "/tmp/mirvo-cups-test-XXXXXX";
        if (const char* dir = ::mkdtemp(pattern)) {
            gTmpdir = dir;
            ::setenv("TMPDIR", dir, 1);
        }
        gServer = new TCupsServer;
    }
    static void TearDownTestSuite() {
        delete gServer;
        if (gOldTmpdir) ::setenv("TMPDIR", gOldTmpdir->c_str(), 1);
        else ::unsetenv("TMPDIR");
        if (!gTmpdir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(gTmpdir, ec);
        }
    }
    static inline std::string gTmpdir;
    static inline std::optional<std::string> gOldTmpdir;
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

// The jobs as the server holds them, in the order they print (the order
// sent): tray, pages and copies of each. Pages 2 on are "2-" and the last
// page, which is at least 3 for the long report.
TEST_F(CupsPrint, JobsComeOutCopyByCopyInOrder) {
    struct Case {
        int copies;
        const char* first;
        const char* rest;
        std::vector<std::string> jobs;  // "tray pages copies"
    };
    const Case cases[] = {
        {1, "", "", {"- - 1"}},
        {3, "", "", {"- - 3"}},
        {2, "Plain", "Plain", {"Plain - 2"}},
        {1, "Letterhead", "Plain", {"Letterhead 1-1 1", "Plain 2- 1"}},
        // Two copies: copy 1 (page 1, pages 2 on), then copy 2; never page 1
        // twice before the rest.
        {2, "Letterhead", "Plain", {"Letterhead 1-1 1", "Plain 2- 1", "Letterhead 1-1 1", "Plain 2- 1"}},
        {3, "Letterhead", "", {"Letterhead 1-1 1", "- 2- 1", "Letterhead 1-1 1", "- 2- 1", "Letterhead 1-1 1", "- 2- 1"}},
    };
    auto report = longReport();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.copies) + " " + c.first + "/" + c.rest);
        std::vector<int> ids = printReport(*report, TCupsJob{u"Mirvo-Test", c.copies, c.first, c.rest});
        ASSERT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        std::vector<std::string> jobs;
        for (int id : ids) {
            auto o = TCupsServer::jobOptions(id);
            std::string pages = o.count("page-ranges") ? o["page-ranges"] : "-";
            if (pages.rfind("2-", 0) == 0) {
                EXPECT_GE(std::stoi(pages.substr(2)), 3) << pages;
                pages = "2-";
            }
            jobs.push_back((o.count("InputSlot") ? o["InputSlot"] : "-") + " " + pages + " " + o["copies"]);
            EXPECT_NE(o["job-printer-uri"].find("Mirvo-Test"), std::string::npos);
        }
        EXPECT_EQ(jobs, c.jobs);
    }
    // The PDF is not left in the temporary folder.
    EXPECT_FALSE(std::filesystem::exists(mirvo::utils::privateTempDir() / "report.pdf"));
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
