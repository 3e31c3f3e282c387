// Program updates against a real HTTP server on 127.0.0.1: the version file,
// the update panel, the dialog and the download that installs only a package
// whose checksum matches.
#include "app/dlg/form_auto_update.h"
#include "app/widgets/msgbox.h"
#include "app/main/update_check.h"
#include "tests/app/main/main_window_fixture.h"
#include "common/text/encoding.h"
#include "tests/support/local_server.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace mirvo::main {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::writeBytes;

TEST(VersionCount, WeighsThePartsAndRefusesText) {
    struct {
        const char16_t* version;
        int64_t count;
    } cases[] = {
        {u"5.0.0.1", 50000001}, {u"5.0.0.0", 50000000}, {u"3.12.4.7", 31204007}, {u"3.1", 30100000},
        {u"5", 50000000},       {u"0000", 0},           {u"v5.0", 0},           {u"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(mirvo::mng::versionCount(c.version), c.count) << mirvo::text::toUtf8(c.version);
    // A difference only in the fourth part must still order the versions.
    EXPECT_GT(mirvo::mng::versionCount(u"5.0.0.1"), mirvo::mng::versionCount(u"5.0.0.0"));
}

// versionOfFile takes the first line without its CR/LF and skips a leading UTF-8 byte order mark.
// A first line that does not begin with a digit, or an empty file, gives "0000".
TEST(VersionFile, FirstLineWhenItBeginsWithADigit) {
    EXPECT_EQ(mirvo::mng::versionOfFile("5.0.0.1\r\nMirvo 5\r\n"), u"5.0.0.1");
    EXPECT_EQ(mirvo::mng::versionOfFile("\xEF\xBB\xBF" "3.1.0.0\n"), u"3.1.0.0");
    EXPECT_EQ(mirvo::mng::versionOfFile("Versjon 5.0.0.1\n"), u"0000");
    EXPECT_EQ(mirvo::mng::versionOfFile(""), u"0000");
}

// The fixture serves a temporary folder through a local HTTP server. www/download holds the
// package, the version file and the checksum file. cfg, prog, user and dl are the configuration,
// program, user settings and download folders of the update setup.
class UpdateTest : public ::testing::Test {
protected:
    UpdateTest() {
        test::ensureWidgetsApp();
        for (const char* d : {"www/download", "cfg", "prog", "user", "dl"}) fs::create_directories(FDir / d);
        // The length is given explicitly because the literal contains zero bytes, which a plain C
        // string would cut off. 300000 filler bytes follow.
        FPackage = std::string("!<arch>\ndebian-binary   \0\1\2\3", 27) + std::string(300000, 'x');
        writeBytes(www() / "MirvoInstall.deb", FPackage);
        setVersion("3.1.0.0");
        setChecksum(FPackage);
        // The server starts only after its files exist, and it serves the www folder so that paths
        // begin with /download.
        FServer = std::make_unique<test::TLocalServer>(std::vector<std::string>{"http", (FDir / "www").string()});
        // Question boxes are answered Yes, so an install prompt always goes ahead; all other boxes
        // get Ok. Every box is recorded.
        mirvo::widgets::setMsgResponder([this](const mirvo::widgets::TMsgBox& b) {
            FBoxes.push_back(b);
            return b.kind == mirvo::widgets::TMsgKind::Question ? QMessageBox::Yes : QMessageBox::Ok;
        });
        // The install launcher is replaced: it stores the bytes of the downloaded file and reports
        // success instead of running anything. This lets the tests compare the file with FPackage.
        mirvo::dlg::setInstallLauncher([this](const fs::path& p) {
            FInstalled.push_back(readBytes(p));
            return true;
        });
    }
    // The hooks are reset so that no lambda capturing this fixture outlives it.
    // installVersionUpdate({}) removes the manager that a main window would pick up.
    ~UpdateTest() override {
        mirvo::dlg::setInstallLauncher({});
        mirvo::widgets::setMsgResponder({});
        installVersionUpdate({});
    }

    fs::path www() const { return FDir / "www/download"; }
    // The version file ends in CRLF, a form that versionOfFile accepts.
    void setVersion(const std::string& v) { writeBytes(www() / "MirvoInstall.ver", v + "\r\n"); }
    // Writes the checksum file in sha256sum layout: the lowercase hex SHA-256 digest, two spaces,
    // then the file name.
    void setChecksum(const std::string& bytes) {
        const QByteArray sum = QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256);
        writeBytes(www() / "MirvoInstall.sha256", sum.toHex().toStdString() + "  MirvoInstall.deb\n");
    }

    std::shared_ptr<mirvo::mng::TVersionUpdate> manager(std::u16string fileVersion = u"3.0.0.0") {
        mirvo::mng::TUpdateSetup s;
        s.exeName = u"Mirvo";
        s.downloadHost = u"127.0.0.1:" + mirvo::text::fromUtf8(std::to_string(FServer->port()));
        s.downloadScheme = u"http";
        s.cfgDir = FDir / "cfg";
        s.appIniFile = FDir / "prog/Mirvo.ini";
        s.userIniFile = FDir / "user/Mirvo.ini";
        s.canUserPerformInstallation = true;
        s.programDir = FDir / "prog";
        s.fileVersion = fileVersion;
        s.downloadDir = FDir / "dl";
        return std::make_shared<mirvo::mng::TVersionUpdate>(s);
    }

    test::TempDir FDir;
    std::string FPackage;
    std::unique_ptr<test::TLocalServer> FServer;
    std::vector<mirvo::widgets::TMsgBox> FBoxes;
    std::vector<std::string> FInstalled;
};

TEST_F(UpdateTest, ANewerVersionShowsThePanelAndItsClickInstallsThePackage) {
    auto update = manager();
    installVersionUpdate(update);
    auto holder = test::makeMainWindow();
    auto& w = *holder;
    w->show();

    QString found;
    TUpdateCheck check(nullptr, update, [&](const QString& v) { found = v; }, 0);
    // The check answers asynchronously, so QTRY keeps running the event loop for up to 10 s until
    // the callback has stored the version.
    QTRY_COMPARE_WITH_TIMEOUT(found, QStringLiteral("3.1.0.0"), 10000);
    w->showUpdatePanel(found);
    QCoreApplication::processEvents();
    auto* panel = qobject_cast<QLabel*>(w->pnUpdate());
    ASSERT_TRUE(panel->isVisible());
    // The panel text shows only the first two parts of the version: 3.1 out of 3.1.0.0.
    EXPECT_EQ(panel->text(), "<< Oppdatere til Mirvo 3.1 >>");

    QTest::mouseClick(panel, Qt::LeftButton);
    ASSERT_FALSE(FBoxes.empty());
    EXPECT_EQ(FBoxes[0].caption, "Mirvo - Ny versjon er tilgjengelig");
    EXPECT_EQ(FBoxes[0].text, "Installer oppdatering nå?");
    // When nothing was installed, the second box, if there is one, is printed to explain the
    // failure.
    ASSERT_EQ(FInstalled.size(), 1u) << (FBoxes.size() > 1 ? FBoxes[1].text.toStdString() : "");
    EXPECT_EQ(FInstalled[0], FPackage);
    // After the install, the panel is hidden again.
    EXPECT_FALSE(panel->isVisible());
}

// Where the user may not install, the panel names the web address; a long
// one wraps inside the panel, every line of it shown.
TEST_F(UpdateTest, TheUpdatePanelWrapsItsTextInsideItsBox) {
    // Copies the setup of a default manager, so the only difference is that the user may not
    // install.
    auto setup = manager()->setup();
    setup.canUserPerformInstallation = false;
    auto update = std::make_shared<mirvo::mng::TVersionUpdate>(setup);
    installVersionUpdate(update);
    auto holder = test::makeMainWindow();
    auto& w = *holder;
    w->show();
    auto* panel = qobject_cast<QLabel*>(w->pnUpdate());
    const QString address = QStringLiteral("https://www.kavelin.no/produkter/mirvo/nedlasting/siste-versjon");
    // Given an address, fillUpdatePanel writes the version and the address instead of an install
    // offer. The empty lambda is the click action.
    fillUpdatePanel(panel, w.get(), update, QStringLiteral("3.1.0.0"), address, [] {});
    panel->setVisible(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->text(), "Ny versjon (3.1.0.0) på " + address + "!");
    // The panel must stay within its own maximum width, keep that maximum under half the menu bar,
    // and not run past the bar's right edge.
    EXPECT_LE(panel->width(), panel->maximumWidth());
    EXPECT_LT(panel->maximumWidth(), w->menuBar()->width() / 2);
    EXPECT_LE(panel->geometry().right(), w->menuBar()->width());
    // The wrapped text fits the height it has.
    EXPECT_TRUE(panel->wordWrap());
    // heightForWidth at the current width must not exceed the real height; otherwise the last
    // wrapped lines would be cut off.
    EXPECT_LE(panel->heightForWidth(panel->width()), panel->height());
}

// The checksum file describes other bytes. runUpdate must then report a checksum error, install
// nothing, and leave no package in the download folder.
TEST_F(UpdateTest, APackageWhoseChecksumDoesNotMatchIsNeverInstalled) {
    setChecksum("en annen pakke");
    auto update = manager();
    mirvo::dlg::runUpdate(nullptr, *update);
    EXPECT_TRUE(FInstalled.empty());
    ASSERT_EQ(FBoxes.size(), 1u);
    EXPECT_EQ(FBoxes[0].caption, "Feil ved forsøk på å laste ned");
    EXPECT_TRUE(FBoxes[0].text.contains("Kontrollsummen")) << FBoxes[0].text.toStdString();
    EXPECT_FALSE(fs::exists(FDir / "dl/MirvoInstall.deb"));

    // Without a checksum file nothing is downloaded either.
    fs::remove(www() / "MirvoInstall.sha256");
    // The box list is cleared so that the second run is counted on its own.
    FBoxes.clear();
    mirvo::dlg::runUpdate(nullptr, *manager());
    EXPECT_TRUE(FInstalled.empty());
    ASSERT_EQ(FBoxes.size(), 1u);
    // Without a checksum file the result is exactly one box, and it is of the Error kind.
    EXPECT_EQ(FBoxes[0].kind, mirvo::widgets::TMsgKind::Error);
}

// A served version equal to the installed one gives the "unnecessary" message. A first line
// without a leading digit, or no version file at all, gives the same "no version information"
// error. No case installs anything.
TEST_F(UpdateTest, TheServerVersionDecidesWhatRunUpdateSays) {
    struct {
        const char* versionFile;
        const char* caption;
        const char* text;
    } cases[] = {
        {"3.0.0.0", "Oppdatering er unødvendig", "Du har den nyeste versjonen av programmet"},
        {"Ny versjon", "Feil ved forsøk på å laste ned", "Fant ikke versjonsinformasjon på server!"},
        {nullptr, "Feil ved forsøk på å laste ned", "Fant ikke versjonsinformasjon på server!"},
    };
    for (const auto& c : cases) {
        // A null entry removes the version file instead of writing it, so the server has nothing
        // to serve at that path.
        if (c.versionFile) setVersion(c.versionFile);
        else fs::remove(www() / "MirvoInstall.ver");
        FBoxes.clear();
        mirvo::dlg::runUpdate(nullptr, *manager());
        ASSERT_EQ(FBoxes.size(), 1u);
        EXPECT_EQ(FBoxes[0].caption, c.caption);
        EXPECT_EQ(FBoxes[0].text, c.text);
        EXPECT_TRUE(FInstalled.empty());
    }
}

// A .upd file in the configuration folder names another installer base name. The manager then
// reads that name's .ver file and would download the .deb of the same name.
TEST_F(UpdateTest, AnUpdFileNamesAnotherInstaller) {
    writeBytes(FDir / "cfg/Mirvo.upd", "MirvoTest\r\n");
    writeBytes(www() / "MirvoTest.ver", "9.0.0.0\n");
    auto update = manager();
    // remotePath is relative to the served root, under /download.
    EXPECT_EQ(update->remotePath(), u"/download/MirvoTest.deb");
    EXPECT_EQ(update->newVersion(), u"9.0.0.0");
}

// The program ini sets PreventWebUpdate with a Norwegian yes and bare CR line ends. Both the
// silent check and the dialog must honour it.
TEST_F(UpdateTest, PreventWebUpdateSwitchesTheCheckAndTheDialogOff) {
    writeBytes(FDir / "prog/Mirvo.ini", "[Config]\rPreventWebUpdate=Ja\r");
    auto update = manager();
    bool found = false;
    {
        // The check is destroyed at the end of this scope. Processing events afterwards delivers
        // anything still queued, and the callback must not have fired.
        TUpdateCheck check(nullptr, update, [&](const QString&) { found = true; }, 0);
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(found);
    mirvo::dlg::runUpdateDlg(nullptr, *update);
    ASSERT_EQ(FBoxes.size(), 1u);
    EXPECT_EQ(FBoxes[0].caption, "Error");
    EXPECT_EQ(FBoxes[0].text, "Kan ikke kjøre oppdatering over internett\nFunksjonaliteten er deaktivert");
}

TEST_F(UpdateTest, TheDialogStoresAutoCheckAndClosesWithEscape) {
    setVersion("3.0.0.0");
    auto update = manager();
    // neverBeenSet is true until a choice has been stored in the user ini.
    EXPECT_TRUE(update->neverBeenSet());
    // Escape: the choice is stored all the same, nothing is checked.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<mirvo::dlg::TFormAutoUpdate*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Mirvo - Oppdatering");
        EXPECT_EQ(d->edAutoCheck->text(), "Automatisk sjekk hver gang Mirvo startes opp");
        d->edAutoCheck->setChecked(false);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    mirvo::dlg::runUpdateDlg(nullptr, *update);
    EXPECT_TRUE(FBoxes.empty());
    // Even after Escape, the unticked choice is written to the VersionUpdate section of the user
    // ini with CR line ends, and a fresh manager reads it back as false.
    EXPECT_NE(readBytes(FDir / "user/Mirvo.ini").find("[VersionUpdate]\rAutoCheck=Nei\r"), std::string::npos);
    EXPECT_FALSE(manager()->autoCheck());

    // OK with "Sjekk oppdatering nå": the server has nothing newer.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<mirvo::dlg::TFormAutoUpdate*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->accept();
    });
    mirvo::dlg::runUpdateDlg(nullptr, *update);
    ASSERT_EQ(FBoxes.size(), 1u);
    EXPECT_EQ(FBoxes[0].caption, "Oppdatering unødvendig");
    EXPECT_EQ(FBoxes[0].text, "Du har den nyeste versjonen av programmet");
}

// Each check asks the server once: the silent check, then its panel's
// install without asking again, and "Sjekk oppdatering nå" later, which
// sees a version published since.
TEST_F(UpdateTest, EveryCheckReadsTheVersionFileOnce) {
    const fs::path log = FDir / "requests.txt";
    // A second server replaces the fixture's. It logs each requested path, one per line, to
    // requests.txt.
    FServer = std::make_unique<test::TLocalServer>(
        std::vector<std::string>{"http", (FDir / "www").string(), "--log", log.string()});
    auto versionReads = [&] {
        size_t n = 0;
        const std::string text = fs::exists(log) ? readBytes(log) : std::string();
        // Counts each logged request for the version file. at moves one past each hit, so the
        // search continues after it.
        for (size_t at = 0; (at = text.find("/download/MirvoInstall.ver\n", at)) != std::string::npos; ++at) ++n;
        return n;
    };
    auto update = manager();
    QString found;
    {
        TUpdateCheck check(nullptr, update, [&](const QString& v) { found = v; }, 0);
        QTRY_COMPARE_WITH_TIMEOUT(found, QStringLiteral("3.1.0.0"), 10000);
    }
    EXPECT_EQ(versionReads(), 1u);
    // runUpdate after the silent check reuses the version already fetched. It installs without a
    // second read and without asking anything.
    mirvo::dlg::runUpdate(nullptr, *update);
    ASSERT_EQ(FInstalled.size(), 1u);
    EXPECT_EQ(versionReads(), 1u);

    // A newer version is published, then the dialog is accepted with its update-now option, which
    // must already be ticked. This makes a second read and a second install without any message
    // box.
    setVersion("3.2.0.0");
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<mirvo::dlg::TFormAutoUpdate*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->edUpdateNow->isChecked());
        d->accept();
    });
    mirvo::dlg::runUpdateDlg(nullptr, *update);
    EXPECT_EQ(versionReads(), 2u);
    EXPECT_EQ(update->remoteVersion(), u"3.2.0.0");
    EXPECT_EQ(FInstalled.size(), 2u);
    EXPECT_TRUE(FBoxes.empty()) << (FBoxes.empty() ? "" : FBoxes[0].text.toStdString());
}

// A progress callback that returns false cancels the download. downloadInstaller then throws
// EUpdate of kind ukCancelled instead of returning, and the download folder stays empty.
TEST_F(UpdateTest, ACancelledDownloadEndsQuietlyAndLeavesNoFile) {
    auto update = manager();
    try {
        update->downloadInstaller([](int64_t, int64_t) { return false; });
        ADD_FAILURE() << "downloaded";
    } catch (const mirvo::mng::EUpdate& e) {
        EXPECT_EQ(e.kind(), mirvo::mng::EUpdate::ukCancelled);
    }
    EXPECT_TRUE(fs::is_empty(FDir / "dl"));
}

// An executable name the manager does not recognise leaves it disabled with remoteVersion "0000".
// The dialog shows only an error box whose text starts with a fixed first line.
TEST_F(UpdateTest, AProgramNotRecognisedIsToldInTheDialog) {
    auto setup = manager()->setup();
    setup.exeName = u"test_app";
    mirvo::mng::TVersionUpdate update(setup);
    EXPECT_FALSE(update.enabled());
    EXPECT_EQ(update.remoteVersion(), u"0000");
    mirvo::dlg::runUpdateDlg(nullptr, update);
    ASSERT_EQ(FBoxes.size(), 1u);
    EXPECT_EQ(FBoxes[0].caption, "Error");
    EXPECT_TRUE(FBoxes[0].text.startsWith("VersionMng-objektet i AutoUpdate kjenner ikke igjen applikasjonen.\n"));
}

// Nothing calls a check directly: showing the window starts one by itself, and the panel must
// appear within 15 s without any box.
TEST_F(UpdateTest, TheWindowLooksOnItsOwnAndShowsThePanelSomeSecondsLater) {
    installVersionUpdate(manager());
    auto holder = test::makeMainWindow();
    auto& w = *holder;
    w->show();
    EXPECT_FALSE(w->pnUpdate()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(w->pnUpdate()->isVisible(), 15000);
    EXPECT_EQ(qobject_cast<QLabel*>(w->pnUpdate())->text(), "<< Oppdatere til Mirvo 3.1 >>");
    EXPECT_TRUE(FBoxes.empty());
}

TEST_F(UpdateTest, AServerThatNeverAnswersCountsAsNoVersion) {
    // This server mode never answers, so the window's check is still waiting when the window is
    // destroyed at the end of the block.
    test::TLocalServer silent({"silent", (FDir / "www").string()});
    auto setup = manager()->setup();
    setup.downloadHost = u"127.0.0.1:" + mirvo::text::fromUtf8(std::to_string(silent.port()));
    auto update = std::make_shared<mirvo::mng::TVersionUpdate>(setup);
    installVersionUpdate(update);
    // The window is made, shown and closed while the check waits in vain.
    {
        auto holder = test::makeMainWindow();
        (*holder)->show();
        QCoreApplication::processEvents();
    }
    // The unanswered check leaves the version at "0000", so no update counts as needed and nothing
    // is reported.
    EXPECT_EQ(update->remoteVersion(), u"0000");
    EXPECT_FALSE(update->updateNeeded());
    EXPECT_TRUE(FBoxes.empty());
}

TEST_F(UpdateTest, WithoutTheServerTheSilentCheckShowsNothing) {
    auto update = manager();
    // With the server stopped, the connection fails. The silent check must report nothing, show no
    // box and keep "0000".
    FServer.reset();
    bool found = false;
    {
        TUpdateCheck check(nullptr, update, [&](const QString&) { found = true; }, 0);
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(found);
    EXPECT_TRUE(FBoxes.empty());
    EXPECT_EQ(update->remoteVersion(), u"0000");
}

}  // namespace
}  // namespace mirvo::main
