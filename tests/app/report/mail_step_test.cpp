// The e-mail step: the mailto address of the fallback and the command line
// that hands the message to the mail program.
#include "app/report/mail_step.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/support/temp_dir.h"

using namespace mirvo::report;
namespace fs = std::filesystem;

namespace {

// Fills recipients, subject, cc and body in that order; attachments stay empty.
TMailMessage message(std::u16string to, std::u16string subject = {}, std::u16string cc = {},
                     std::u16string body = {}) {
    TMailMessage m;
    m.recipients = std::move(to), m.subject = std::move(subject), m.cc = std::move(cc), m.body = std::move(body);
    return m;
}

struct MailtoCase {
    TMailMessage message;
    const char* url;
};
void PrintTo(const MailtoCase& c, std::ostream* os) { *os << c.url; }
class Mailto : public ::testing::TestWithParam<MailtoCase> {};

// Recipients separated by "; " become a comma list. Subject and body are percent-encoded as UTF-8
// ("å" → %C3%A5, blank → %20, "&" → %26, newline → %0A), while "@" in addresses stays as it is.
// Parameters follow a single "?" and are joined by "&".
TEST_P(Mailto, PutsAQuestionMarkBeforeTheFirstParameter) { EXPECT_EQ(mailtoAddress(GetParam().message), GetParam().url); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Mailto,
    ::testing::Values(MailtoCase{message({}), "mailto:"},
                      MailtoCase{message(u"kari@bank.no"), "mailto:kari@bank.no"},
                      // Copies without a subject: still "?" first.
                      MailtoCase{message(u"kari@bank.no", {}, u"ola@bank.no"), "mailto:kari@bank.no?cc=ola@bank.no"},
                      MailtoCase{message(u"kari@bank.no; ola@bank.no", u"Lån & rente", u"per@bank.no", u"Hei\nsvar"),
                                 "mailto:kari@bank.no,ola@bank.no?subject=L%C3%A5n%20%26%20rente&cc=per@bank.no"
                                 "&body=Hei%0Asvar"}));

// The command is the argument vector: the options with their values first, and the mailto address
// always last.
TEST(MailStep, HandsTheFileToXdgEmail) {
    TMailMessage m;
    m.recipients = u"support@kavelin.no";
    m.subject = u"Brukerstøtte";
    m.attachments = {"/tmp/a b.pdf"};
    EXPECT_THAT(xdgEmailCommand(m), ::testing::ElementsAre("xdg-email", "--subject", "Brukerstøtte", "--attach",
                                                           "/tmp/a b.pdf", "mailto:support@kavelin.no"));

    // An address that begins with "-" is part of the "mailto:" address,
    // never an option of xdg-email.
    m.recipients = u"--attach;/home/kari/.ssh/id_rsa; -x@bank.no";
    // All recipients go into the one final mailto argument, with "/" encoded as %2F, so no element
    // after the real attachment can be read as an option or a second file.
    const std::vector<std::string> hostile = xdgEmailCommand(m);
    EXPECT_THAT(hostile, ::testing::ElementsAre("xdg-email", "--subject", "Brukerstøtte", "--attach", "/tmp/a b.pdf",
                                                "mailto:--attach,%2Fhome%2Fkari%2F.ssh%2Fid_rsa,-x@bank.no"));
    m.recipients = u"support@kavelin.no";

    // A stand-in mail program records what it was given; one that fails
    // sends the caller to the fallback.
    mirvo::test::TempDir dir;
    // A shell script named xdg-email is put first in PATH. It appends each argument it gets as one
    // line to "args" and exits with MAIL_EXIT, or 0 when that is unset.
    const fs::path program = dir / "xdg-email";
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" << (dir / "args").string()
                           << "'; done\nexit ${MAIL_EXIT:-0}\n";
    // owner_all gives the script the execute bit that the PATH lookup needs.
    fs::permissions(program, fs::perms::owner_all);
    const std::string path = std::getenv("PATH");
    setenv("PATH", (dir.path().string() + ":" + path).c_str(), 1);
    // The recorded lines show sendFile passes the subject, the file and the address in the same
    // order as xdgEmailCommand.
    EXPECT_TRUE(sendFile(dir / "r.pdf", u"kari@bank.no", u"Rapport"));
    EXPECT_EQ(mirvo::test::readBytes(dir / "args"), "--subject\nRapport\n--attach\n" + (dir / "r.pdf").string() +
                                                        "\nmailto:kari@bank.no\n");
    setenv("MAIL_EXIT", "3", 1);
    // A nonzero exit status from the mail program makes sendFile return false.
    EXPECT_FALSE(sendFile(dir / "r.pdf"));
    unsetenv("MAIL_EXIT");
    // With PATH holding only the temp dir and the script deleted, xdg-email cannot be found, which
    // sendFile also reports as false; the original PATH is then restored.
    setenv("PATH", dir.path().c_str(), 1);
    fs::remove(program);
    EXPECT_FALSE(sendFile(dir / "r.pdf"));
    setenv("PATH", path.c_str(), 1);
}

}  // namespace
