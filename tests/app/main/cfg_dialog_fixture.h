// What the tests of the configuration dialogs share: a copy of the shipped
// configuration in a temporary folder with the user modes' file names
// (read the "custom_" copy when it exists, always write it), answers for
// message boxes, and a way to act in a modal dialog once it runs.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/widgets/msgbox.h"
#include "app/ui/config/produkt_liste.h"
#include "tests/support/widgets_app.h"
#include "tests/support/source_dir.h"
#include "tests/support/temp_dir.h"

namespace mirvo::test {

struct TCfgFiles {
    TempDir dir;
    std::string shipped;
    TCfgFiles() {
        shipped = readBytes(dataFile("Configurations.xml"));
        writeBytes(standard(), shipped);
    }
    std::filesystem::path standard() const { return dir / "Configurations.xml"; }
    std::filesystem::path custom() const { return dir / "custom_Configurations.xml"; }
    ui::config::TCfgFileNameFn fileName() const {
        const std::filesystem::path s = standard(), c = custom();
        return [s, c](bool forSave) {
            std::error_code ec;
            return (forSave || std::filesystem::exists(c, ec) ? c : s).u16string();
        };
    }
    // The standard file was never written.
    bool standardUntouched() const { return readBytes(standard()) == shipped; }
};

// Answers message boxes from a queue (then with `otherwise`) and keeps them.
struct TAnswers {
    std::vector<widgets::TMsgBox> shown;
    std::deque<QMessageBox::StandardButton> next;
    QMessageBox::StandardButton otherwise = QMessageBox::Ok;
    TAnswers() {
        widgets::setMsgResponder([this](const widgets::TMsgBox& b) {
            shown.push_back(b);
            if (next.empty()) return otherwise;
            auto a = next.front();
            next.pop_front();
            return a;
        });
    }
    ~TAnswers() { widgets::setMsgResponder({}); }
    QString lastText() const { return shown.empty() ? QString() : shown.back().text; }
};

// Acts in the modal dialog of class T once it runs; a dialog that never
// comes fails the test, and any other modal dialog is cancelled so the test
// cannot hang.
template <class T>
void whenModal(std::function<void(T&)> act, int tries = 300) {
    QTimer::singleShot(5, [act, tries] {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* d = qobject_cast<T*>(w)) return act(*d);
        if (tries > 0) return whenModal<T>(act, tries - 1);
        ADD_FAILURE() << "the expected dialog did not open";
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    });
}

}  // namespace mirvo::test
