// The exceptions of the program's user-interface units are EKavelin too: a
// window that catches the root shows their message as they give it.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "app/ui/calculator/expression.h"
#include "app/ui/fmt/fmterror.h"
#include "app/ui/ini/kav_ini.h"
#include "app/ui/xml/xml_errors.h"
#include "common/text/encoding.h"
#include "common/utils/error.h"
#include "tests/support/exception_root.h"

using mirvo::utils::EKavelin;

namespace {

using mirvo::test::RootCase;

TEST(UiExceptionRoot, EveryUiExceptionIsCaughtAsTheRoot) {
    using namespace mirvo::ui;
    // Each entry gives a label, a thrower and the exact message expected from the root EKavelin.
    // That includes the quoting in EXMLRoot and the carriage return and arrow that raiseSyntax
    // puts before the offending text.
    const RootCase cases[] = {
        {"EXMLReadOnly", [] { throw xml::EXMLReadOnly(); }, u"XML-dokument er i readonly modus"},
        {"EXMLRoot", [] { throw xml::EXMLRoot(u"Oppsett"); }, u"Finner ikke rotelementet \"Oppsett\""},
        {"syntax error", [] { xml::raiseSyntax(u"<a"); }, u"Ikke gyldig xml syntax: \r---> <a"},
        {"EFmtError", [] { throw fmt::EFmtError("Not supported! "); }, u"Not supported! "},
        {"EExpressionError",
         [] { throw calculator::EExpressionError(calculator::TExprErrorKind::DivisionByZero, u"Deling på null"); },
         u"Deling på null"},
        {"EIniOpenError", [] { throw ini::EIniOpenError("Cannot open file «a.ini»", ENOENT); },
         u"Cannot open file «a.ini»"},
    };
    mirvo::test::expectCaughtAsRoot(cases);
}

// A syntax error stays apart from the document-state errors.
TEST(UiExceptionRoot, SyntaxErrorsAreNotDocumentStateErrors) {
    bool asState = false, asRoot = false;
    // The EXML handler comes first, so an exception derived from EXML lands there. EKavelin
    // catches it only when it is not an EXML, which is what the two flags check.
    try {
        mirvo::ui::xml::raiseInvalidName(u"1a");
    } catch (const mirvo::ui::xml::EXML&) {
        asState = true;
    } catch (const EKavelin& e) {
        asRoot = true;
        // The name rejected by raiseInvalidName appears in parentheses in the message.
        EXPECT_EQ(e.message(), u"Ikke gyldig XML elementnavn (1a)");
    }
    EXPECT_FALSE(asState);
    EXPECT_TRUE(asRoot);
}

}  // namespace
