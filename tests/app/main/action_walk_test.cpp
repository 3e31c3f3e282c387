// A careless user at the main window: in each view, with a case of every
// standard product, every enabled action of the window (menus, toolbars,
// whatever is added later) is triggered and every function key, Ctrl and
// Alt combination and registered shortcut is pressed. Each dialog that opens
// is closed with Escape. Nothing may crash, hang, throw to the event loop,
// leave a dialog that Escape does not close, or start an outside program.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/frame/laan_list.h"
#include "app/main/form_main.h"
#include "app/mng/data_mng.h"
#include "common/utils/file_utils.h"
#include "tests/app/main/main_window_fixture.h"

namespace mirvo::main {
namespace {

namespace fs = std::filesystem;

// The process runs in a world of its own: home, settings and documents in a
// temporary folder, no programs on the PATH (a browser, mail program or
// print command cannot start), no print server, and the product
// configuration a copy, so that nothing the walk saves reaches the sources.
// A link opened for the maker's web page finds no browser to start.
class TIsolatedWorld {
public:
    TIsolatedWorld() {
        for (const char* v : kVariables)
            if (const char* value = std::getenv(v)) FSaved.emplace_back(v, value);
        for (const char* sub : {"home", "bin", "cfg"}) fs::create_directories(dir / sub);
        setenv("HOME", (dir / "home").c_str(), 1);
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"}) unsetenv(v);
        setenv("PATH", (dir / "bin").c_str(), 1);
        setenv("CUPS_SERVER", (dir / "no-cups.sock").c_str(), 1);
        setenv("BROWSER", "", 1);
        const fs::path cfg = dir / "cfg" / "Configurations.xml";
        fs::copy_file(test::dataFile("Configurations.xml"), cfg);
        // Whatever configuration the process had is replaced by the copy.
        const std::u16string file = cfg.u16string();
        mirvo::ui::config::installProduktOppsett(std::make_unique<mirvo::ui::config::TProduktOppsettListe>([file](bool) { return file; }));
    }
    // Later tests in the same process find the process as it was.
    ~TIsolatedWorld() {
        mirvo::ui::config::installProduktOppsett(nullptr);
        for (const char* v : kVariables) unsetenv(v);
        for (const auto& [name, value] : FSaved) setenv(name.c_str(), value.c_str(), 1);
    }
    test::TempDir dir;

private:
    static constexpr const char* kVariables[] = {"HOME", "PATH", "CUPS_SERVER", "BROWSER", "XDG_CONFIG_HOME",
                                                 "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"};
    std::vector<std::pair<std::string, std::string>> FSaved;
};

// Aborts the process, naming the step, when a step does not come back.
class TWatchdog {
public:
    explicit TWatchdog(std::chrono::seconds limit) : FLimit(limit), FThread([this] { watch(); }) {}
    ~TWatchdog() {
        {
            std::lock_guard<std::mutex> l(FMutex);
            FStop = true;
        }
        FWake.notify_all();
        FThread.join();
    }
    void step(const std::string& what) {
        std::lock_guard<std::mutex> l(FMutex);
        FStep = what;
        FStarted = std::chrono::steady_clock::now();
        ++FCounter;
    }

private:
    void watch() {
        std::unique_lock<std::mutex> l(FMutex);
        while (!FStop) {
            FWake.wait_for(l, std::chrono::seconds(1));
            if (!FStop && FCounter > 0 && std::chrono::steady_clock::now() - FStarted > FLimit) {
                std::fprintf(stderr, "HENGER: %s kom ikke tilbake\n", FStep.c_str());
                std::fflush(stderr);
                std::abort();
            }
        }
    }
    std::chrono::seconds FLimit;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::string FStep;
    std::chrono::steady_clock::time_point FStarted;
    long FCounter = 0;
    bool FStop = false;
    std::thread FThread;
};

// While a step runs: presses Escape on every modal dialog and pop-up menu
// that opens, and notes the ones that Escape does not close.
class TEscapeCloser : public QObject {
public:
    TEscapeCloser() {
        FTimer.setInterval(40);
        connect(&FTimer, &QTimer::timeout, this, [this] { tick(); });
    }
    void start(const std::string& step) {
        FStep = step;
        FTries = 0;
        FTimer.start();
    }
    void stop() {
        FTimer.stop();
        closeAll();
    }
    std::vector<std::string> notClosed;
    std::set<std::string> dialogsSeen;

    // Escape for whatever is open, then a forced close for what stays.
    void closeAll() {
        for (int i = 0; i < 20 && open(); ++i) tick();
    }

private:
    static QWidget* open() {
        if (QWidget* p = QApplication::activePopupWidget()) return p;
        return QApplication::activeModalWidget();
    }
    void tick() {
        QWidget* w = open();
        if (!w) {
            FTries = 0;
            return;
        }
        dialogsSeen.insert(w->metaObject()->className() + std::string(" \"") + w->windowTitle().toStdString() + "\"");
        if (++FTries <= 5) {
            QWidget* target = QApplication::focusWidget();
            if (!target || (target != w && !w->isAncestorOf(target))) target = w;
            QTest::keyClick(target, Qt::Key_Escape);
            return;
        }
        notClosed.push_back(FStep + ": " + w->metaObject()->className() + " \"" + w->windowTitle().toStdString() + "\"");
        FTries = 0;
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        else w->close();
    }
    QTimer FTimer;
    std::string FStep;
    int FTries = 0;
};

QString keyText(const QKeySequence& k) { return k.toString(QKeySequence::PortableText); }

// Every key the walk presses: function keys alone, with Ctrl and with Alt;
// Ctrl and Alt with every letter and digit; and every shortcut the window's
// actions and shortcut objects carry.
std::vector<QKeySequence> keysToPress(const QWidget& window) {
    std::vector<QKeySequence> keys;
    std::set<QString> seen;
    auto add = [&](const QKeySequence& k) {
        if (!k.isEmpty() && seen.insert(keyText(k)).second) keys.push_back(k);
    };
    for (int f = Qt::Key_F1; f <= Qt::Key_F12; ++f)
        for (Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
                                        Qt::KeyboardModifiers(Qt::AltModifier)})
            add(QKeySequence(QKeyCombination(m, Qt::Key(f))));
    for (Qt::KeyboardModifier m : {Qt::ControlModifier, Qt::AltModifier}) {
        for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k) add(QKeySequence(QKeyCombination(m, Qt::Key(k))));
        for (int k = Qt::Key_0; k <= Qt::Key_9; ++k) add(QKeySequence(QKeyCombination(m, Qt::Key(k))));
    }
    for (QAction* a : window.findChildren<QAction*>())
        for (const QKeySequence& k : a->shortcuts()) add(k);
    for (QShortcut* s : window.findChildren<QShortcut*>()) add(s->key());
    return keys;
}

std::string actionName(const QAction& a) {
    std::string n = a.objectName().toStdString();
    if (n.empty()) n = a.text().toStdString();
    return n.empty() ? "(uten navn)" : n;
}

const char* viewName(TShowMode v) {
    switch (v) {
        case TShowMode::smMini: return "Mini";
        case TShowMode::smStd: return "Std";
        case TShowMode::smMaxi: return "Maxi";
        default: return "?";
    }
}

class ActionWalk : public ::testing::TestWithParam<TShowMode> {};

TEST_P(ActionWalk, EveryActionAndKeyInEveryViewForEveryProduct) {
    TIsolatedWorld world;
    test::ensureWidgetsApp();
    TWatchdog watchdog(std::chrono::seconds(120));
    TEscapeCloser closer;

    auto h = test::makeMainWindow();
    QPointer<TformMain> w = h->window.get();
    w->show();
    QApplication::setActiveWindow(w);
    const std::set<QWidget*> before = [] {
        auto list = QApplication::topLevelWidgets();
        return std::set<QWidget*>(list.begin(), list.end());
    }();
    const TShowMode view = GetParam();
    const auto& cfg = mirvo::ui::config::produktOppsett();
    ASSERT_GT(cfg.count(), 0u);

    for (size_t p = 0; p < cfg.count() && w; ++p) {
        const int32_t product = cfg[p].ID();
        const std::string where = std::string(viewName(view)) + ", produkt " + std::to_string(product);
        // Before each step: the case holds a loan of the product and the
        // window shows the view, whatever the last step did.
        auto prepare = [&] {
            closer.closeAll();
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t != w && !before.count(t) && t->isVisible()) t->close();
            if (w->sak().count() != 1) w->newCase();
            if (w->laanList().count() > 0 && w->sak().count() > 0 && w->sak().getItem(0).productID() != product)
                w->laanList().chooseProduct(w->laanList().getItem(0), product);
            if (w->view() != view) w->setView(view);
            if (!w->isVisible()) w->show();
            QApplication::setActiveWindow(w);
        };
        auto run = [&](const std::string& step, const std::function<void()>& body) {
            SCOPED_TRACE(step);
            watchdog.step(step);
            closer.start(step);
            body();
            QApplication::processEvents();
            closer.stop();
        };

        prepare();
        ASSERT_EQ(w->sak().getItem(0).productID(), product) << where;
        // Actions are looked up again for every product: a step may have
        // rebuilt some of them.
        std::vector<QPointer<QAction>> actions;
        for (QAction* a : w->findChildren<QAction*>()) actions.emplace_back(a);
        for (const QPointer<QAction>& a : actions) {
            if (!w) break;
            prepare();
            if (!a || !a->isEnabled() || a->menu()) continue;
            run(where + ", handling " + actionName(*a), [&] { a->trigger(); });
        }
        for (const QKeySequence& key : keysToPress(*w)) {
            if (!w) break;
            prepare();
            run(where + ", tast " + keyText(key).toStdString(), [&] {
                QWidget* target = QApplication::focusWidget();
                if (!target || target->window() != w) target = w;
                QTest::keySequence(target, key);
            });
        }
    }
    watchdog.step("slutt");
    closer.closeAll();

    ASSERT_TRUE(w) << "the main window was destroyed by a step";
    EXPECT_TRUE(closer.notClosed.empty()) << [&] {
        std::string s = "dialogs that Escape did not close:";
        for (const auto& n : closer.notClosed) s += "\n  " + n;
        return s;
    }();
    std::string seen;
    for (const auto& d : closer.dialogsSeen) seen += "\n  " + d;
    RecordProperty("dialogs", seen);
}

}  // namespace

// Test names and messages show the view by name.
void PrintTo(TShowMode v, std::ostream* os) { *os << viewName(v); }

namespace {

INSTANTIATE_TEST_SUITE_P(Views, ActionWalk,
                         ::testing::Values(TShowMode::smMini, TShowMode::smStd, TShowMode::smMaxi),
                         [](const ::testing::TestParamInfo<TShowMode>& i) { return std::string(viewName(i.param)); });

}  // namespace
}  // namespace mirvo::main

