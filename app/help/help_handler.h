// The program's way to show a help topic. The help manager sets it when it is
// installed and clears it when it goes; the windows with a help menu or F1
// call it. None until the help window exists.
#pragma once

#include <QString>

#include <functional>

namespace mirvo::help {

// Shows the topic of a keyword; an empty keyword shows the first topic.
using THelpHandler = std::function<void(const QString& keyword)>;

void setHelpHandler(THelpHandler handler);
const THelpHandler& helpHandler();

}  // namespace mirvo::help
