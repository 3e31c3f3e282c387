// Message boxes show the line breaks of texts that break lines with a single
// carriage return.
#include "app/widgets/msgbox.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBox, CarriageReturnsBreakLines) {
    using mirvo::widgets::shownLines;
    struct Case {
        const char* given;
        const char* shown;
    } cases[] = {
        {"Ikke gyldig xml syntax: \r---> <s/>", "Ikke gyldig xml syntax: \n---> <s/>"},
        {"a\r\nb\rc\nd", "a\nb\nc\nd"},
        {"a\r\r\nb", "a\n\nb"},
        {"uten skift", "uten skift"},
    };
    for (const auto& c : cases) EXPECT_EQ(shownLines(QString::fromUtf8(c.given)), QString::fromUtf8(c.shown)) << c.given;

    // What the user (here the responder) is given.
    QString seen;
    mirvo::widgets::setMsgResponder([&](const mirvo::widgets::TMsgBox& box) {
        seen = box.text;
        return QMessageBox::Ok;
    });
    mirvo::widgets::showError(nullptr, QStringLiteral("Feil"), QStringLiteral("Serveren svarte ikke.\rPrøv igjen."));
    mirvo::widgets::setMsgResponder({});
    EXPECT_EQ(seen, QStringLiteral("Serveren svarte ikke.\nPrøv igjen."));
}

}  // namespace
