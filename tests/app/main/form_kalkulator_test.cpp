/*
 * Exercises the calculator dialog: the names and caption of its widgets, how typed keys become an
 * expression with a live sum, the button row, and handing a value back to the caller. It also
 * checks the mapping from Qt keys to Windows key codes and calculator operators. It then follows
 * Ctrl plus an operator in a number field to the modal calculator and back into the field. The
 * modal dialog is driven by a QTimer::singleShot queued before the blocking call, which finds the
 * dialog through QApplication::activeModalWidget.
 */
#include "app/dlg/form_kalkulator.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/frame/kavelin_edit.h"
#include "tests/support/widgets_app.h"

namespace mirvo::dlg {
namespace {

// The app member is declared before form, so the widgets application exists before the dialog is
// constructed. Members are initialised in declaration order.
struct FormKalkulatorTest : ::testing::Test {
    mirvo::test::WidgetsApp app;
    TFormKalkulator form;
    // keyClicks sends each character as a key event, so the dialog's filtering and replacing of
    // keys take part.
    void type(const char* keys) { QTest::keyClicks(form.edUttrykk, QString::fromUtf8(keys)); }
    QString sum() const { return form.edSum->text(); }
    // An error or incomplete expression is recognised only by the sum's text turning red.
    bool red() const { return form.edSum->palette().color(QPalette::Text) == QColor(Qt::red); }
};

TEST_F(FormKalkulatorTest, NamesAndCaption) {
    EXPECT_EQ(form.objectName(), "TFormKalkulator");
    EXPECT_EQ(form.windowTitle(), "Mirvo  -  Kalkulator");
    for (const char* name : {"edUttrykk", "edSum", "btn0", "btn9", "btnAdd", "btnSub", "btnMult", "btnDiv",
                             "btnPrntsStart", "btnPrntsStopp", "btnPrsnt", "btnErLik", "btnBlankUt", "btnSlett",
                             "btnPkt", "btnReturner", "btnAvbryt"}) {
        // Every listed control must exist and carry its object name as its accessible name.
        QWidget* w = form.findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->accessibleName(), name);
    }
    EXPECT_TRUE(form.edSum->isReadOnly());
}

TEST_F(FormKalkulatorTest, TypedExpressionsShowTheirValue) {
    // The cases show the display rules: "*" and "x" appear as "•", "." becomes the decimal comma,
    // ".5" gains a leading zero, and thousands are grouped with a space. 10/3 shows four decimals.
    // "(1+2" is evaluated as if closed but is still shown red.
    struct Case { const char* keys; const char* expression; const char* sum; bool red; };
    const Case cases[] = {
        {"1+2*3", "1+2•3", "7", false},
        {"(1+2)x3", "(1+2)•3", "9", false},
        {"2(3+4)", "2(3+4)", "14", false},
        {"1.5+1", "1,5+1", "2,5", false},
        {".5", "0,5", "0,5", false},
        {"12345,678", "12345,678", "12 345,678", false},
        {"10/3", "10/3", "3,3333", false},
        {"(1+2", "(1+2", "3", true},      // completed to be evaluated
        {"1+2)", "1+2)", "ERROR", true},  // unbalanced
        {"1/0", "1/0", "ERROR", true},
        {"1/(2-2)", "1/(2-2)", "ERROR", true},
        {"10^20", "10^20", "OVERFLOW", true},
        {"7a b", "7", "7", false},  // other keys are dropped
        {"5+-", "5-", "5", true},  // an operator replaces the one before it
        {"5+-3", "5-3", "2", false},
    };
    for (const Case& c : cases) {
        // start(0, u"") resets the dialog, so each case begins from an empty expression.
        form.start(0, u"");
        type(c.keys);
        EXPECT_EQ(form.edUttrykk->text(), QString::fromUtf8(c.expression)) << c.keys;
        EXPECT_EQ(sum(), QString::fromUtf8(c.sum)) << c.keys;
        EXPECT_EQ(red(), c.red) << c.keys;
    }
}

TEST_F(FormKalkulatorTest, ButtonsPercentEqualsAndClear) {
    form.start(0, u"");
    for (QPushButton* b : {form.btnDigit[2], form.btnDigit[0], form.btnDigit[0], form.btnAdd, form.btnDigit[1],
                           form.btnDigit[0]})
        b->click();
    EXPECT_EQ(form.edUttrykk->text(), "200+10");
    // Percent turns the last operand into that percent of the first: 10% of 200 is 20, so "200+10"
    // becomes "200+20" with sum 220.
    form.btnPrsnt->click();
    EXPECT_EQ(form.edUttrykk->text(), "200+20");
    EXPECT_EQ(sum(), "220");
    // Slett removes the last character.
    form.btnSlett->click();
    EXPECT_EQ(form.edUttrykk->text(), "200+2");
    // ErLik replaces the expression with its result.
    form.btnErLik->click();
    EXPECT_EQ(form.edUttrykk->text(), "202");
    form.btnBlankUt->click();
    EXPECT_EQ(form.edUttrykk->text(), "");
    // An empty expression sums to "0".
    EXPECT_EQ(sum(), "0");
    // Percent after an operator is refused and changes nothing.
    type("5+");
    form.btnPrsnt->click();
    EXPECT_EQ(form.edUttrykk->text(), "5+");
}

TEST_F(FormKalkulatorTest, OkHandsBackTheResultButNotAnError) {
    // start puts the value and the operator into the expression; 1500 + 500 hands back 2000
    // through value().
    form.start(1500, u"+");
    EXPECT_EQ(form.edUttrykk->text(), "1500+");
    type("500");
    form.btnReturner->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.value(), 2000);

    TFormKalkulator failing;
    failing.start(0, u"");
    QTest::keyClicks(failing.edUttrykk, "1/0");
    failing.btnReturner->click();
    // An expression that evaluates to ERROR is not accepted, so nothing is handed back.
    EXPECT_NE(failing.result(), QDialog::Accepted);
    // Either the dialog is still open or it never set a result.
    EXPECT_TRUE(failing.isVisible() || failing.result() == 0);
}

// A key with a Windows code must also map to an operator, which may be empty, as for F12. A key
// without a code, such as Key_A, gets nullopt and is not looked up.
TEST(KeyCodes, NorwegianKeysGiveTheCodesOfTheirOperators) {
    using mirvo::frame::windowsKeyCode;
    struct Case { int key; Qt::KeyboardModifiers mods; std::optional<int> vk; const char* op; };
    const Case cases[] = {
        {Qt::Key_7, {}, 55, "/"},
        {Qt::Key_Slash, {}, 47, "/"},
        {Qt::Key_Slash, Qt::KeypadModifier, 111, "/"},
        {Qt::Key_Asterisk, Qt::KeypadModifier, 106, "*"},
        {Qt::Key_Apostrophe, {}, 191, "*"},
        {Qt::Key_Asterisk, {}, 191, "*"},
        {Qt::Key_Plus, {}, 187, "+"},
        {Qt::Key_Plus, Qt::KeypadModifier, 107, "+"},
        {Qt::Key_Minus, {}, 189, "-"},
        {Qt::Key_Minus, Qt::KeypadModifier, 109, "-"},
        {Qt::Key_F12, {}, 123, ""},
        {Qt::Key_A, {}, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        auto vk = windowsKeyCode(c.key, c.mods);
        EXPECT_EQ(vk, c.vk) << c.key;
        if (vk) {
            auto op = mirvo::ui::fmt::calculatorOperatorForKey(*vk);
            ASSERT_TRUE(op.has_value()) << *vk;
            EXPECT_EQ(QString::fromStdU16String(*op), QString::fromUtf8(c.op));
        }
    }
}

// Ctrl + "*" in a number field opens the calculator with the field's value and
// the operator; OK writes the result back into the field.
TEST(KalkulatorHandBack, CtrlOperatorInANumberField) {
    mirvo::test::ensureWidgetsApp();
    // The calculator hook is installed for the field and removed again at the end of the test.
    installKalkulator();
    mirvo::frame::TCustomKavelinEdit edit(nullptr, u"T0");
    edit.resize(200, 24);
    edit.setValue(u"1000");
    QString seen;
    // keyClick blocks while the modal calculator runs, so its actions are queued first. seen
    // records what the dialog opened with.
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<TFormKalkulator*>(QApplication::activeModalWidget());
        if (!f) return;
        seen = f->edUttrykk->text();
        QTest::keyClicks(f->edUttrykk, "2,5");
        f->btnReturner->click();
    });
    QTest::keyClick(&edit, Qt::Key_Asterisk, Qt::ControlModifier | Qt::KeypadModifier);
    // The field's 1000 arrives with "*" shown as "•". Typing 2,5 gives 1000•2,5 = 2500.
    EXPECT_EQ(seen, "1000•");
    // The field displays the value grouped ("2 500"), while value() keeps the plain digits.
    EXPECT_EQ(edit.text(), "2 500");
    EXPECT_EQ(QString::fromStdU16String(edit.value()), "2500");

    // Cancel leaves the field as it was.
    QTimer::singleShot(0, [] {
        if (auto* f = qobject_cast<TFormKalkulator*>(QApplication::activeModalWidget())) f->btnAvbryt->click();
    });
    // Cancel makes openCalculator return false and writes nothing back.
    EXPECT_FALSE(edit.openCalculator(u"+"));
    EXPECT_EQ(edit.text(), "2 500");
    mirvo::ui::fmt::installCalculator(nullptr);
}

}  // namespace
}  // namespace mirvo::dlg
