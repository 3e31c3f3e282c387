// The configuration server from the main window's menu and registration
// panel, against a real FTP server on 127.0.0.1.
#include "app/dlg/form_cfg_server.h"
#include "app/main/cfg_server_actions.h"
#include "app/widgets/msgbox.h"
#include "tests/app/main/main_window_fixture.h"
#include "tests/app/mng/cfg_store_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace mirvo::main {
namespace {

using test::readBytes;
using test::writeBytes;
namespace fs = std::filesystem;

// Every message box the code under test raises is recorded in FBoxes in order instead of being
// shown; questions get Yes and every other kind gets Ok, so a warning such as "ADVARSEL!!" is
// always accepted. The configuration place comes from the fixture's own place().
class CfgServerMenuTest : public test::CfgStoreTest {
protected:
    CfgServerMenuTest() {
        mirvo::widgets::setMsgResponder([this](const mirvo::widgets::TMsgBox& b) {
            FBoxes.push_back(b);
            return b.kind == mirvo::widgets::TMsgKind::Question ? QMessageBox::Yes : QMessageBox::Ok;
        });
        setCfgPlaceProvider([this] { return place(); });
    }
    // Both hooks are cleared because their lambdas capture this; left installed, they would point
    // at a destroyed fixture in the next test.
    ~CfgServerMenuTest() override {
        setCfgPlaceProvider({});
        mirvo::widgets::setMsgResponder({});
    }

    // The cfgSaved flag is written to the stored state as well as to the setup, so the window and
    // the state agree. With false, a Normal window shows the registration panel.
    std::unique_ptr<test::TWindowHolder> window(bool cfgSaved) {
        TFormMainSetup s;
        s.cfgID = state().cfgID;
        s.cfgSaved = cfgSaved;
        state().saveCfgState(s.cfgID, cfgSaved);
        return test::makeMainWindow(s);
    }

    // Answers the restore dialog with the bank's own configuration and the
    // IDs in turn (the dialog stays open on a wrong one).
    void answerIDPrompt(std::vector<QString> answers) {
        // Restore blocks in the modal dialog's own event loop, so the answers must be queued
        // before the action is triggered; a zero timeout runs once that loop is turning.
        QTimer::singleShot(0, [this, answers]() mutable { answerNext(std::move(answers)); });
    }
    void answerNext(std::vector<QString> answers) {
        auto* d = qobject_cast<mirvo::dlg::TFormCfgLoad*>(QApplication::activeModalWidget());
        if (!d) {
            // The dialog may not be open yet when the timer fires, so the check is retried every
            // 10 ms until it is the active modal widget.
            QTimer::singleShot(10, [this, answers]() mutable { answerNext(std::move(answers)); });
            return;
        }
        d->rbEgenKonfig->setChecked(true);
        d->edID->setText(answers.front());
        // The next answer is queued before accept() because the dialog stays open on a wrong ID.
        // With {"", "12", id}, "" gives "ID mangler!", "12" gives "Feil ID", and the real ID
        // restores.
        answers.erase(answers.begin());
        if (!answers.empty()) answerIDPrompt(answers);
        d->accept();
    }

    std::vector<mirvo::widgets::TMsgBox> FBoxes;
};

// Walks one configuration through registration, restore and reset. The server runs on 127.0.0.1.
TEST_F(CfgServerMenuTest, RegisterRestoreAndResetFromTheWindow) {
    startServer();
    auto holder = window(false);
    auto& w = *holder;
    w->show();
    ASSERT_TRUE(w->pnReg()->isVisible());
    EXPECT_TRUE(w->action("actionOppsettBackup")->isEnabled());

    // "  Registrer" on the panel: a new ID, the panel goes away.
    w->pnReg()->findChild<QPushButton*>("btnRegistrer")->click();
    // Registration raises only the box that announces the new ID.
    ASSERT_EQ(FBoxes.size(), 1u);
    EXPECT_EQ(FBoxes[0].caption, "Ny konfigurasjons-ID er tildelt!");
    const int32_t id = state().cfgID;
    EXPECT_TRUE(FBoxes[0].text.startsWith(QStringLiteral("ID: %1\n\n").arg(id)));
    EXPECT_FALSE(w->pnReg()->isVisible());
    // Once registered, Backup is disabled and Reset becomes available.
    EXPECT_FALSE(w->action("actionOppsettBackup")->isEnabled());
    EXPECT_TRUE(w->action("actionOppsettReset")->isEnabled());

    // Fetched back after a change: the prompt insists on six digits.
    writeBytes(cfg() / "custom_Configurations.xml", test::ownConfiguration("Endret"));
    FBoxes.clear();
    answerIDPrompt({"", "12", QString::number(id)});
    w->action("actionOppsettRestore")->trigger();
    ASSERT_EQ(FBoxes.size(), 3u);
    EXPECT_EQ(FBoxes[0].caption, "ID mangler!");
    EXPECT_EQ(FBoxes[1].caption, "Feil ID");
    EXPECT_EQ(FBoxes[2].kind, mirvo::widgets::TMsgKind::Information) << FBoxes[2].text.toStdString();
    // The file changed to "Endret" is replaced by the server's copy of the bank's own
    // configuration.
    EXPECT_EQ(readBytes(cfg() / "custom_Configurations.xml"), test::ownConfiguration());

    // Reset after "ADVARSEL!!" answered Ja.
    FBoxes.clear();
    w->action("actionOppsettReset")->trigger();
    // Two boxes: the warning, answered Yes by the responder, and then the confirmation.
    ASSERT_EQ(FBoxes.size(), 2u);
    EXPECT_EQ(FBoxes[0].caption, "ADVARSEL!!");
    EXPECT_EQ(FBoxes[1].text, "Konfigurasjonen er tilbakestilt til standard.");
    EXPECT_FALSE(fs::exists(cfg() / "custom_Configurations.xml"));
    EXPECT_FALSE(w->action("actionOppsettReset")->isEnabled());
}

// No server is started. Only the host is cleared from an otherwise valid place.
TEST_F(CfgServerMenuTest, WithoutAServerTheEntriesSaySoAtOnce) {
    auto holder = window(false);
    auto& w = *holder;
    auto p = place();
    // The copy p is taken once and returned with CfgHost emptied on each call.
    setCfgPlaceProvider([p]() mutable {
        p.deployment.CfgHost.clear();
        return p;
    });
    // The snapshot proves that the failed attempt leaves every file in the configuration folder
    // untouched.
    const auto before = test::snapshot(cfg());
    w->action("actionOppsettBackup")->trigger();
    ASSERT_EQ(FBoxes.size(), 1u);
    EXPECT_EQ(FBoxes[0].kind, mirvo::widgets::TMsgKind::Error);
    EXPECT_TRUE(FBoxes[0].text.startsWith("Konfigurasjonsserveren er ikke satt opp.\n"));
    // Registration never happened, so the panel stays and Backup stays enabled.
    EXPECT_FALSE(w->pnReg()->isHidden());
    EXPECT_TRUE(w->action("actionOppsettBackup")->isEnabled());
    EXPECT_EQ(test::snapshot(cfg()), before);
}

}  // namespace
}  // namespace mirvo::main
