// The support e-mail: the case dump and the configuration's XML files in one
// archive, and the clear messages when no address or e-mail step is set up.
#include <gtest/gtest.h>

#include <zip.h>

#include <set>
#include <string>
#include <vector>

#include "app/main/support_mail.h"
#include "app/widgets/msgbox.h"
#include "tests/app/main/main_window_fixture.h"

namespace mirvo::main {
namespace {

// Collects the entry names of a zip archive through libzip. An archive that cannot be opened gives
// an empty set, so the comparison in the test fails instead of crashing.
std::set<std::string> entriesOf(const std::filesystem::path& archive) {
    std::set<std::string> out;
    int err = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    if (!z) return out;
    // The names go into a set, so the order of entries inside the archive does not matter. A name
    // that appears twice would count only once.
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) out.insert(zip_get_name(z, zip_uint64_t(i), 0));
    zip_close(z);
    return out;
}

// The fixture holds a main window that supplies the current case, a configuration folder and an
// output folder in temporary directories, and recorders for the message boxes shown and the mails
// handed to the mail step.
struct SupportMail : ::testing::Test {
    std::unique_ptr<test::TWindowHolder> hw = test::makeMainWindow();
    test::TempDir cfg, out;
    std::vector<mirvo::widgets::TMsgBox> boxes;
    std::vector<TSupportMail> sent;

    SupportMail() {
        // Two XML files are written, one with an upper-case ".XML" extension, next to an .ini
        // file. The first test expects both XML files in the archive and the .ini file left out.
        test::writeBytes(cfg / "Configurations.xml", "<Oppsett/>");
        test::writeBytes(cfg / "HelpConfig.XML", "<item/>");
        test::writeBytes(cfg / "Mirvo.ini", "[Config]");
        // Every message box is recorded instead of shown and answered with Ok, so sendSupportMail
        // runs without a user.
        mirvo::widgets::setMsgResponder([this](const mirvo::widgets::TMsgBox& b) {
            boxes.push_back(b);
            return QMessageBox::Ok;
        });
    }
    // The responder, the support address and the mail step are set through free functions and
    // their lambdas capture this fixture. Clearing them keeps a later test from calling into a
    // destroyed fixture.
    ~SupportMail() override {
        mirvo::widgets::setMsgResponder({});
        setSupportAddress({});
        setSupportMailStep({});
    }
};

TEST_F(SupportMail, TheArchiveHoldsTheCaseAndTheConfigurationsXmlFiles) {
    double last = -1;
    // The progress callback keeps only the last fraction reported, and the test expects packing to
    // end at exactly 1.0.
    auto archive = packSupportFiles(hw->data->current(), cfg.path(), out.path(), [&](double d) { last = d; });
    EXPECT_EQ(entriesOf(archive), (std::set<std::string>{"DataDump.mvs", "Configurations.xml", "HelpConfig.XML"}));
    EXPECT_EQ(last, 1.0);
    // The case dump is also left as a file in the output folder, and it must contain markup, at
    // least one '<'.
    EXPECT_NE(test::readBytes(out / "DataDump.mvs").find("<"), std::string::npos);
}

// There are three attempts: no address hook at all, an address of only blanks, and a real address
// without a mail step. Each attempt must give exactly one message and no mail.
TEST_F(SupportMail, WithoutAnAddressOrAnEmailStepNothingIsSentAndTheUserIsTold) {
    setSupportMailStep([&](QWidget*, const TSupportMail& m) { sent.push_back(m); });
    sendSupportMail(nullptr, hw->data->current(), cfg.path(), out.path());
    // An address of only blanks is treated like a missing one: the second message must equal the
    // first word for word.
    setSupportAddress([] { return QStringLiteral("  "); });
    sendSupportMail(nullptr, hw->data->current(), cfg.path(), out.path());
    setSupportAddress([] { return QStringLiteral("support@example.invalid"); });
    setSupportMailStep({});
    sendSupportMail(nullptr, hw->data->current(), cfg.path(), out.path());
    EXPECT_TRUE(sent.empty());
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_TRUE(boxes[0].text.contains("ikke satt opp noen adresse for brukerstøtte"));
    EXPECT_EQ(boxes[1].text, boxes[0].text);
    EXPECT_TRUE(boxes[2].text.contains("E-post kan ikke lages"));
    // None of the three failed attempts leaves the archive in the output folder.
    EXPECT_FALSE(std::filesystem::exists(out / "MirvoSupport.zip"));
}

TEST_F(SupportMail, TheMailGoesToTheSupportAddressWithTheArchive) {
    setSupportAddress([] { return QStringLiteral("support@example.invalid"); });
    setSupportMailStep([&](QWidget*, const TSupportMail& m) { sent.push_back(m); });
    sendSupportMail(nullptr, hw->data->current(), cfg.path(), out.path());
    // If no mail arrived, the first message box text is printed to show why.
    ASSERT_EQ(sent.size(), 1u) << (boxes.empty() ? "" : boxes[0].text.toStdString());
    EXPECT_EQ(sent[0].recipient, "support@example.invalid");
    EXPECT_TRUE(sent[0].subject.startsWith("Support ")) << sent[0].subject.toStdString();
    // The body is a single newline and the subject only has a fixed prefix, so the rest of the
    // subject is free to vary.
    EXPECT_EQ(sent[0].body, "\n");
    EXPECT_EQ(sent[0].attachment, out / "MirvoSupport.zip");
    EXPECT_EQ(entriesOf(sent[0].attachment).count("DataDump.mvs"), 1u);
}

}  // namespace
}  // namespace mirvo::main
