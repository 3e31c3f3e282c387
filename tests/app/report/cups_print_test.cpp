// Printing through a real CUPS server that the test starts on 127.0.0.1 with
// a queue of its own (cupsd_fixture.sh): the printers and paper sources the
// print dialog offers, and the jobs a print sends with their options.
#include "app/report/cups_print.h"

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <map>

#include "app/rtf/rtfreport.h"
#include "common/text/encoding.h"
#include "common/utils/private_temp.h"
#include "tests/app/rtf/qtapp.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"

using namespace mirvo::report;

namespace {

struct TServer {
    mirvo::test::TempDir dir;
    std::string socket, failure;
    int exitCode = -1;
};
TServer* gServer = nullptr;

std::string run(const std::string& command, int& exitCode) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    exitCode = WEXITSTATUS(pclose(p));
    return out;
}

std::string fixture() { return (mirvo::test::sourceDir() / "tests/app/report/cupsd_fixture.sh").string(); }

// The job's attributes as the server keeps them.
std::map<std::string, std::string> jobOptions(int id) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    std::string uri = "ipp://localhost/jobs/" + std::to_string(id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    std::map<std::string, std::string> out;
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        if (!ippGetName(a)) continue;
        char value[256];
        ippAttributeString(a, value, sizeof value);
        out[ippGetName(a)] = value;
    }
    ippDelete(response);
    return out;
}

class CupsPrint : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        kavelin::rtf::test::ensureGuiApp();
        gServer = new TServer;
        const int port = 20000 + int(getpid() % 20000);
        std::string out = run("sh '" + fixture() + "' start '" + gServer->dir.path().string() + "' " +
                                  std::to_string(port) + " 2>&1",
                              gServer->exitCode);
        if (gServer->exitCode == 0 && out.find("socket=") != std::string::npos) {
            gServer->socket = out.substr(out.find("socket=") + 7);
            gServer->socket.erase(gServer->socket.find_last_not_of("\r\n") + 1);
            setenv("CUPS_SERVER", gServer->socket.c_str(), 1);
            cupsSetServer(gServer->socket.c_str());
        } else {
            gServer->failure = out;
        }
    }
    static void TearDownTestSuite() {
        int ignored = 0;
        run("sh '" + fixture() + "' stop '" + gServer->dir.path().string() + "'", ignored);
        cupsSetServer(nullptr);
        unsetenv("CUPS_SERVER");
        delete gServer;
    }
    void SetUp() override {
        if (gServer->exitCode == 3) GTEST_SKIP() << "cupsd er ikke installert: " << gServer->failure;
        ASSERT_EQ(gServer->exitCode, 0) << gServer->failure;
    }

    // A report of several pages: a long table.
    static std::unique_ptr<kavelin::rtf::TRtfReport> longReport() {
        auto r = std::make_unique<kavelin::rtf::TRtfReport>();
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
    EXPECT_EQ(kavelin::text::toUtf8(sources[0].name), "Standard");
    EXPECT_EQ(sources[0].keyword, "");
    EXPECT_EQ(kavelin::text::toUtf8(sources[1].name), "Vanlig papir");
    EXPECT_EQ(sources[1].keyword, "Plain");
    EXPECT_EQ(kavelin::text::toUtf8(sources[2].name), "Brevpapir");
    EXPECT_EQ(sources[2].keyword, "Letterhead");
    // An unknown printer has only its own choice.
    EXPECT_EQ(cupsPaperSources(u"Finnes-Ikke").size(), 1u);
}

TEST_F(CupsPrint, LetterheadForPageOneMakesTwoJobs) {
    auto report = longReport();
    TCupsJob job{u"Mirvo-Test", 2, "Letterhead", "Plain"};
    std::vector<int> ids = printReport(*report, job);
    ASSERT_EQ(ids.size(), 2u);
    auto first = jobOptions(ids[0]);
    auto rest = jobOptions(ids[1]);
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
    EXPECT_FALSE(std::filesystem::exists(kavelin::utils::privateTempDir() / "report.pdf"));
}

TEST_F(CupsPrint, OneTrayForAllPagesIsOneJob) {
    auto report = longReport();
    std::vector<int> ids = printReport(*report, TCupsJob{u"Mirvo-Test", 1, "", ""});
    ASSERT_EQ(ids.size(), 1u);
    auto options = jobOptions(ids[0]);
    EXPECT_EQ(options.count("InputSlot"), 0u);
    EXPECT_EQ(options.count("page-ranges"), 0u);
}

TEST_F(CupsPrint, UnknownPrinterIsReported) {
    auto report = longReport();
    try {
        printReport(*report, TCupsJob{u"Finnes-Ikke", 1, "", ""});
        FAIL() << "no failure";
    } catch (const EUtskrift& e) {
        EXPECT_NE(kavelin::text::toUtf8(e.message()).find("«Finnes-Ikke»"), std::string::npos);
    }
}

}  // namespace
