/*
 * Keeps one help handler in a function-local static, which setHelpHandler replaces and helpHandler
 * reads.
 */
#include "app/help/help_handler.h"

namespace mirvo::help {
namespace {

THelpHandler& handlerRef() {
    static THelpHandler handler;
    return handler;
}

}  // namespace

void setHelpHandler(THelpHandler handler) { handlerRef() = std::move(handler); }
const THelpHandler& helpHandler() { return handlerRef(); }

}  // namespace mirvo::help
