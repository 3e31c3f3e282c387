// The texts of Qt's own dialogs and controls in Norwegian (bokmål): the
// buttons of message boxes and button boxes, the file dialog of Qt, the
// edit controls' context menus. Qt ships no bokmål translation of its own,
// so the program carries the few texts its windows can show. Texts Qt asks
// for that are not here stay as Qt has them.
#pragma once

#include <QTranslator>

#include <string_view>

namespace mirvo::ui {

class TQtBokmaal : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
};

// The bokmål text of one of Qt's texts, or empty when it has none.
QString qtBokmaal(std::string_view context, std::string_view sourceText);

// Installs the translation into the running application (once).
void installQtBokmaal();

}  // namespace mirvo::ui
