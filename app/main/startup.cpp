#include "app/main/startup.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "app/widgets/msgbox.h"
#include "app/help/help_cfg.h"
#include "app/help/help_mng.h"
#include "app/log/logfile.h"
#include "app/main/app_globals.h"
#include "app/main/build_tree.h"
#include "app/main/desktop_dialogs.h"
#include "app/main/form_main.h"
#include "app/main/service_hooks.h"
#include "app/mng/data_mng.h"
#include "app/mng/hand_over.h"
#include "app/ui/config/produkt_liste.h"
#include "app/ui/qt_bokmaal.h"
#include "app/ui/settings/app_state.h"
#include "app/ui/settings/user_settings.h"
#include "common/text/encoding.h"
#include "common/utils/app_mng.h"
#include "common/utils/error.h"
#include "common/utils/private_temp.h"
#include "common/utils/os_error.h"

namespace mirvo::main {
namespace {

const char kHelp[] =
    "Bruk: mirvo [SAKSFIL] [/path=MAPPE] [/LOGG]\n"
    "      mirvo /import=REFERANSE [/path=MAPPE] [/LOGG]\n"
    "      mirvo --help | --version\n"
    "\n"
    "Starter Mirvo, lånekalkulatoren for bankrådgivere, med saken SAKSFIL (.mvs)\n"
    "eller med en ny sak.\n"
    "\n"
    "  /import=REFERANSE  tar imot et lån fra et annet program: saken leses fra\n"
    "                     mirvo_input.xml i programmets midlertidige mappe, og\n"
    "                     når vinduet lukkes, skrives den til mirvo_output.xml\n"
    "  /path=MAPPE        konfigurasjonsmappen (ellers den omdirigeringsfilen\n"
    "                     Mirvo.dir i programmappen angir, eller programmappen)\n"
    "  /LOGG              skriver en diagnoselogg, Mirvo.log\n"
    "  -h, --help         viser denne hjelpeteksten\n"
    "      --version      viser programversjonen\n"
    "\n"
    "Vinduet trenger en skjerm (DISPLAY eller WAYLAND_DISPLAY).\n";

const char kNoDisplay[] =
    "Mirvo: finner ingen skjerm å vise vinduet på (verken DISPLAY eller WAYLAND_DISPLAY er satt).\n"
    "Start Mirvo fra et skrivebord, eller sett QT_QPA_PLATFORM (for eksempel offscreen) for kjøring uten skjerm.\n";

QString textOf(const std::exception& e) {
    if (auto* k = dynamic_cast<const mirvo::utils::EKavelin*>(&e)) return QString::fromStdU16String(k->message());
    return QString::fromStdString(mirvo::utils::failureText(e));
}

// A window system that cannot be reached stops Qt with a fatal message; it
// then ends the program with a clear text and an exit code instead of a crash.
QtMessageHandler previousHandler = nullptr;
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "Mirvo: vindussystemet kan ikke brukes: %s\n", message.toLocal8Bit().constData());
        mirvo::log::logLine(u"Vindussystemet kan ikke brukes: " + message.toStdU16String());
        std::fflush(stderr);
        std::_Exit(kExitNoDisplay);
    }
    if (previousHandler) previousHandler(type, context, message);
}

std::vector<std::u16string> argsOf(int argc, char** argv) {
    std::vector<std::u16string> args;
    for (int i = 0; i < argc; ++i) args.push_back(mirvo::text::fromUtf8(argv[i]));
    return args;
}

int fail(const QString& text) {
    widgets::showError(nullptr, QStringLiteral("Mirvo"), text);
    mirvo::log::logLine(u"Programmet avsluttes.");
    return kExitStartupFailed;
}

// The product configuration. A damaged "custom_" copy is reported and the
// standard configuration is used instead, so the program still starts; the
// copy is written again only when the configuration is changed.
void loadProduktOppsett() {
    try {
        ui::config::installProduktOppsett(std::make_unique<ui::config::TProduktOppsettListe>());
        return;
    } catch (const std::exception& e) {
        auto& state = mirvo::ui::settings::appState();
        const std::u16string read = state.getCfgFileName(u"Configurations.xml", false);
        const std::u16string standard = mirvo::utils::appMng().getCfgFile(u"Configurations.xml");
        if (read == standard) throw;
        widgets::showError(nullptr, QStringLiteral("Mirvo"),
                       textOf(e) + QStringLiteral("\n\nStandardkonfigurasjonen brukes i stedet."));
    }
    const std::u16string standard = mirvo::utils::appMng().getCfgFile(u"Configurations.xml");
    ui::config::installProduktOppsett(std::make_unique<ui::config::TProduktOppsettListe>([standard](bool forSave) {
        return forSave ? mirvo::ui::settings::appState().getCfgFileName(u"Configurations.xml", true) : standard;
    }));
}

// The help texts and the help handler. A help file that cannot be read is
// reported; the program goes on with an empty help.
void startHelp() {
    auto cfg = std::make_unique<help::THelpCfgMng>();
    if (!cfg->loadError().empty())
        widgets::showError(nullptr, QStringLiteral("Mirvo"), QString::fromStdU16String(cfg->loadError()));
    auto mng = std::make_unique<help::THelpMng>(*cfg);
    mng->install();
    help::installHelp(std::move(cfg), std::move(mng));
    mirvo::log::logLine(u"Hjelpetekstene er lest");
}

}  // namespace

bool displayAvailable(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0) return true;
    for (const char* var : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* v = std::getenv(var);
        if (v && *v) return true;
    }
    return false;
}

std::optional<int> answerWithoutWindow(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kHelp, stdout);
            return kExitOk;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Mirvo %s\n", mirvo::text::toUtf8(programVersion()).c_str());
            return kExitOk;
        }
    }
    return std::nullopt;
}

int runMirvo(int argc, char** argv) {
    if (auto answered = answerWithoutWindow(argc, argv)) return *answered;
    if (!displayAvailable(argc, argv)) {
        std::fputs(kNoDisplay, stderr);
        return kExitNoDisplay;
    }
    previousHandler = qInstallMessageHandler(messageHandler);
    // Qt reads TMPDIR for its runtime folder and temporary files.
    mirvo::utils::keepLibrariesOutOfAnUnsafeTmpdir();

    // 1. The folder manager with the command line.
    std::vector<std::u16string> args = argsOf(argc, argv);
    mirvo::utils::TAppMngSetup setup;
    setup.args = args;
    setup.checkMisinstallation = true;
    mirvo::utils::installAppMng(std::make_unique<mirvo::utils::TAppMng>(setup));
    auto& mng = mirvo::utils::appMng();
    if (mirvo::log::hasLogSwitch(args)) {
        std::vector<std::filesystem::path> places{std::filesystem::path(mng.getAppDir()),
                                                  std::filesystem::path(mng.getDocumentsDir())};
        try {
            places.push_back(mirvo::utils::privateTempDir());
        } catch (const mirvo::utils::EPrivateTemp&) {
            // No safe temporary folder: the log goes to the first two or nowhere.
        }
        mirvo::log::startLog(mng.getAppName(), places);
        mirvo::log::logLine(u"Mirvo " + programVersion() + u" starter");
    }

    preferDesktopDialogs();
    QApplication app(argc, argv);
    mirvo::ui::installQtBokmaal();
    QApplication::setApplicationName(QStringLiteral("Mirvo"));
    QApplication::setApplicationVersion(QString::fromStdU16String(programVersion()));
    // The installed icon and desktop entry (share/icons, share/applications).
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("mirvo"), QApplication::style()->standardIcon(QStyle::SP_ComputerIcon)));
    QGuiApplication::setDesktopFileName(QStringLiteral("kavelin-mirvo"));

    if (const auto& w = mng.startupWarning())
        widgets::showWarning(nullptr, QString::fromStdU16String(w->caption), QString::fromStdU16String(w->text));

    std::unique_ptr<mng::TDataMng> data;
    std::unique_ptr<TformMain> window;
    try {
        // 2. Application state and command line.
        // The temporary folder matters here only for the hand-over; without
        // a safe one the program still opens cases.
        std::u16string tempDir;
        try {
            tempDir = mirvo::utils::privateTempDir().u16string();
        } catch (const mirvo::utils::EPrivateTemp&) {
            if (asksForImport(args)) throw;
        }
        commandLine() = readCommandLine(args, tempDir);
        if (asksForImport(args) && !commandLine().importMode) {
            // No hand-over file: no import mode, and no answer from an earlier
            // hand-over left to pass for this one's -- unless another program
            // is answering its hand-over there right now.
            const mng::THandOverFiles files{std::filesystem::path(tempDir) / "mirvo_input.xml",
                                            std::filesystem::path(tempDir) / "mirvo_output.xml"};
            if (auto lock = mng::THandOverLock::tryTake(files)) {
                std::error_code ec;
                std::filesystem::remove(files.output, ec);
            }
        }
        mirvo::ui::settings::appState().load();
        // 3. Product configuration, user settings.
        loadProduktOppsett();
        mirvo::log::logLine(u"Produktkonfigurasjonen er lest");
        // The data manager with the product default values, then the user settings.
        data = std::make_unique<mng::TDataMng>(
            ui::config::produktOppsett(), std::filesystem::path(mng.getAppUserFile(u"Defaults.xml")),
            std::filesystem::path(mirvo::ui::settings::appState().getCaseFolder()),
            [](const std::u16string& caption, const std::u16string& text) {
                widgets::showError(QApplication::activeWindow(), QString::fromStdU16String(caption),
                               QString::fromStdU16String(text));
            });
        auto& user = mirvo::ui::settings::userSettings();
        startHelp();
        installServiceHooks();
        // 4. The main window.
        auto& state = mirvo::ui::settings::appState();
        TFormMainSetup ws;
        ws.appMode = state.appMode;
        ws.cfgID = state.cfgID;
        ws.cfgSaved = state.cfgSaved;
        ws.stdCfgID = state.stdCfgID;
        ws.commandLine = commandLine();
        ws.multiColumnKeyFigures = user.mainCalcMultiCol();
        ws.data = data.get();
        ws.cfgReadOnly = state.isCfgReadOnly();
        // An installed program is registered by its package.
        ws.registerShell = runsFromBuildTree(std::filesystem::path(mng.getAppDir()));
        window = std::make_unique<TformMain>(ws);
    } catch (const std::exception& e) {
        help::freeHelp();
        return fail(textOf(e));
    }
    window->show();
    mirvo::log::logLine(u"Hovedvinduet er vist");
    int rc = app.exec();
    window.reset();
    help::freeHelp();
    data.reset();
    try {
        ui::config::freeProduktOppsett();
    } catch (const std::exception& e) {
        widgets::showError(nullptr, QStringLiteral("Mirvo"), textOf(e));
        rc = kExitStartupFailed;
    }
    mirvo::log::logLine(u"Mirvo avsluttes");
    mirvo::log::stopLog();
    return rc;
}

}  // namespace mirvo::main
