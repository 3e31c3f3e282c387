// The help keywords of the program's windows and panels that do not set
// one themselves, by object name. The help manager gives every widget of
// such a name its keyword when it is first shown, so windows that other
// units add find their topic without knowing of the help unit.
#pragma once

#include <QString>

class QWidget;

namespace mirvo::help {

// The keyword of a window or panel name; empty when it has none.
QString helpKeywordForName(const QString& objectName);
// Sets the keyword of the widget from its name (else its class name),
// unless it has one already.
void assignHelpKeyword(QWidget* widget);

}  // namespace mirvo::help
