// Widget tests need one QApplication; it is created on first use with the
// offscreen platform, and message boxes are answered without showing them.
#pragma once

#include <QApplication>
#include <QString>

#include <ostream>

#include "tests/support/qt_app.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace mirvo::test {

inline void ensureWidgetsApp() { ensureQtApp<QApplication>(); }

// As the first member of a fixture, before its widgets.
struct WidgetsApp {
    WidgetsApp() { ensureWidgetsApp(); }
};

}  // namespace mirvo::test
