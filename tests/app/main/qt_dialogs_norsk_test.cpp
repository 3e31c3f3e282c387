// Qt's own dialogs in Norwegian: the program's file dialog and message
// boxes as the user meets them (Qt's dialog, where the desktop offers none),
// and the choice of the desktop's file dialog through the XDG portal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <fstream>

#include "app/main/desktop_dialogs.h"
#include "app/ui/qt_bokmaal.h"
#include "app/widgets/file_dlg.h"
#include "tests/support/temp_dir.h"
#include "tests/support/widgets_app.h"

namespace mirvo::main {
namespace {

namespace fs = std::filesystem;

QStringList texts(const QList<QLabel*>& labels) {
    QStringList out;
    for (QLabel* l : labels)
        if (l->isVisible()) out << l->text();
    return out;
}

QStringList texts(const QList<QPushButton*>& buttons) {
    QStringList out;
    for (QPushButton* b : buttons)
        if (b->isVisible()) out << b->text();
    return out;
}

class QtDialogsNorsk : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureWidgetsApp();
        mirvo::ui::installQtBokmaal();
        mirvo::ui::installQtBokmaal();  // once is enough
        int installed = 0;
        for (QObject* o : qApp->children())
            if (o->objectName() == QStringLiteral("mirvoQtBokmaal")) ++installed;
        ASSERT_EQ(installed, 1);
    }
};

// The save dialog of a case file: every label and button the user reads is
// Norwegian, and so is the question before a file is replaced.
TEST_F(QtDialogsNorsk, TheSaveDialogAndItsQuestionSpeakNorwegian) {
    test::TempDir dir;
    std::ofstream(dir / "sak.mvs") << "x";
    QStringList labels, buttons, question, questionButtons;
    QString answered = QStringLiteral("ikke besvart");
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        labels = texts(d->findChildren<QLabel*>());
        buttons = texts(d->findChildren<QDialogButtonBox*>().front()->findChildren<QPushButton*>());
        d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("sak.mvs"));
        // The question "replace it?" comes up over the dialog: read, answer No.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            question << box->text();
            questionButtons = texts(box->findChildren<QPushButton*>());
            box->button(QMessageBox::No)->click();
            QTimer::singleShot(0, [&] {
                if (auto* again = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) again->reject();
            });
        });
        d->findChildren<QDialogButtonBox*>().front()->button(QDialogButtonBox::Save)->click();
    });
    answered = mirvo::widgets::saveCaseDialog(nullptr, QString::fromStdString(dir.path().string()), QString());
    EXPECT_TRUE(answered.isEmpty()) << answered.toStdString();
    for (const char* l : {"Søk i:", "Fil&navn:", "Filtype:"}) EXPECT_TRUE(labels.contains(QString::fromUtf8(l))) << l << ": " << labels.join('|').toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("&Lagre"))) << buttons.join('|').toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Avbryt"))) << buttons.join('|').toStdString();
    ASSERT_EQ(question.size(), 1);
    EXPECT_EQ(question[0], QStringLiteral("sak.mvs finnes fra før.\nVil du erstatte den?"));
    EXPECT_EQ(questionButtons, (QStringList{"&Ja", "&Nei"}));
}

// The open dialog's buttons, and the texts of Qt's own message boxes, button
// boxes and context menus.
TEST_F(QtDialogsNorsk, QtsOwnTextsAreNorwegian) {
    test::TempDir dir;
    QString openText;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        openText = d->findChildren<QDialogButtonBox*>().front()->button(QDialogButtonBox::Open)->text();
        d->reject();
    });
    EXPECT_TRUE(mirvo::widgets::openCaseDialog(nullptr, QString::fromStdString(dir.path().string())).isEmpty());
    EXPECT_EQ(openText, QStringLiteral("&Åpne"));

    const std::pair<QDialogButtonBox::StandardButton, const char*> standard[] = {
        {QDialogButtonBox::Ok, "OK"},          {QDialogButtonBox::Cancel, "Avbryt"},
        {QDialogButtonBox::Yes, "&Ja"},        {QDialogButtonBox::No, "&Nei"},
        {QDialogButtonBox::Save, "Lagre"},     {QDialogButtonBox::Close, "Lukk"},
        {QDialogButtonBox::Open, "Åpne"},      {QDialogButtonBox::Help, "Hjelp"},
        {QDialogButtonBox::Discard, "Forkast"}, {QDialogButtonBox::Retry, "Prøv igjen"},
    };
    for (const auto& [button, text] : standard) {
        QDialogButtonBox box(button);
        EXPECT_EQ(box.button(button)->text(), QString::fromUtf8(text));
    }
    QMessageBox details(QMessageBox::Information, QStringLiteral("Mirvo"), QStringLiteral("Tekst"));
    details.setDetailedText(QStringLiteral("Mer"));
    details.show();
    const QStringList detailButtons = texts(details.findChildren<QPushButton*>());
    EXPECT_TRUE(detailButtons.contains(QStringLiteral("Vis detaljer..."))) << detailButtons.join('|').toStdString();
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList entries;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) entries << a->text().section(QLatin1Char('\t'), 0, 0);
    EXPECT_EQ(entries, (QStringList{"&Angre", "&Gjør om", "Klipp &ut", "&Kopier", "&Lim inn", "Slett", "Merk alt"}));
    // Key names of shortcuts stay as Qt reads them back.
    EXPECT_TRUE(mirvo::ui::qtBokmaal("QFileDialog", "Alt+Left").isEmpty());
}

// The desktop's file dialog through the XDG portal: only when the user has
// not chosen a theme, a session bus is there for the portal, Qt's portal
// plugin is installed and there is a screen.
TEST(DesktopDialogs, ThePortalThemeOnlyWhereAPortalCanAnswer) {
    struct Case {
        const char* what;
        TDesktopDialogEnv env;
        const char* theme;
    };
    const Case cases[] = {
        {"bus and plugin", {"", "", "unix:path=/run/user/1000/bus", false, true}, "xdgdesktopportal"},
        {"bus found in the runtime folder", {"", "xcb", "", true, true}, "xdgdesktopportal"},
        {"the user's own theme", {"kde", "", "unix:path=/run/user/1000/bus", true, true}, ""},
        {"no session bus", {"", "", "", false, true}, ""},
        {"no portal plugin", {"", "", "unix:path=/run/user/1000/bus", true, false}, ""},
        {"no screen", {"", "offscreen", "unix:path=/run/user/1000/bus", true, true}, ""},
        {"minimal platform", {"", "minimal:enable_fonts", "unix:path=/x", true, true}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(desktopDialogTheme(c.env), c.theme) << c.what;

    // The environment as read: a plugin folder with the portal theme.
    test::TempDir plugins;
    fs::create_directories(plugins / "platformthemes");
    EXPECT_FALSE(currentDesktopDialogEnv(plugins.path()).portalPlugin);
    std::ofstream(plugins / "platformthemes" / "libqxdgdesktopportal.so") << "";
    EXPECT_TRUE(currentDesktopDialogEnv(plugins.path()).portalPlugin);
}

}  // namespace
}  // namespace mirvo::main
