// One Qt application object per test program, made on first use: the script
// engine needs a QCoreApplication, fonts and painters a QGuiApplication,
// widgets a QApplication. The platform is offscreen unless the test runner
// names another.
#pragma once

#include <QCoreApplication>

namespace mirvo::test {

template <class TApp = QCoreApplication>
void ensureQtApp() {
    static int argc = 1;
    static char name[] = "mirvo_test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Kept to the end of the process: destroying it among the static objects
    // at exit runs after Qt's input devices are gone.
    static TApp* app = new TApp(argc, argv);
    (void)app;
}

inline void ensureCoreApp() { ensureQtApp<QCoreApplication>(); }

}  // namespace mirvo::test
