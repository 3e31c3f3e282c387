/*
 * Checks GeneratedErrors, which hands out numeric codes for messages and wraps its numbering, and
 * the helpers that turn an exception_ptr into a message or a code. Loan lists start at 10001, hand
 * out one code past 20000 and then restart at 10001, dropping the older messages. Framework lists
 * start at 1001 and wrap to 1000 after 65535. EMirvo failures get a generated code whose text is
 * built from their message.
 */
#include <gtest/gtest.h>

#include <new>

#include "calc/errors/calc_errors.h"

using namespace mirvo::errors;

namespace {

// Runs the callable and returns what it throws, or null if it returns normally.
std::exception_ptr thrown(auto&& make) {
    try {
        make();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

TEST(GeneratedErrors, LoanCodesWrapPast20000) {
    GeneratedErrors list(GeneratedErrors::Wrap::Loan);
    EXPECT_EQ(list.add(u"first"), 10001);
    EXPECT_EQ(list.message(10001), u"first");
    for (int code = 10002; code <= 20000; ++code) list.add(u"m");
    // The code that passes 20000 is handed out once, then numbering restarts;
    // the older messages are gone.
    EXPECT_EQ(list.add(u"past"), 20001);
    EXPECT_EQ(list.message(10001), u"");
    EXPECT_EQ(list.message(20001), u"past");
    EXPECT_EQ(list.add(u"again"), 10001);
    EXPECT_EQ(list.message(10001), u"again");
}

TEST(GeneratedErrors, FrameworkCodesWrapAt65535) {
    GeneratedErrors list(GeneratedErrors::Wrap::Framework);
    EXPECT_EQ(list.add(u"a"), 1001);
    for (int code = 1002; code <= 65535; ++code) list.add(u"m");
    // After 65535 the next code is 1000; 1001 is then reused, and its message replaces "a".
    EXPECT_EQ(list.add(u"b"), 1000);
    EXPECT_EQ(list.add(u"c"), 1001);
    EXPECT_EQ(list.message(1001), u"c");
}

TEST(GeneratedErrors, MessagesOfFailures) {
    EXPECT_EQ(failureMessage(thrown([] { throw EAbort(); })), u"Avbrudd");
    EXPECT_EQ(failureMessage(thrown([] { throw EMirvo("Delt på null"); })), u"Delt på null");
    EXPECT_EQ(failureMessage(thrown([] { throw 42; })),
              u"Ukjent Exception-klasse. Kan ikke hente ut feilmelding");
}

TEST(GeneratedErrors, CodedFailuresKeepTheirCode) {
    EXPECT_EQ(loanFailureCode(thrown([] { throw ECalcError(301); })), 301);
    uint16_t code = loanFailureCode(thrown([] { throw EMirvo("Probably too small"); }));
    EXPECT_GE(code, 10001);
    // The loan text appends "!" to the message, while the framework text puts a fixed prefix
    // before it.
    EXPECT_EQ(loanErrorText(code), u"Probably too small!");
    uint16_t rl = frameworkFailureCode(thrown([] { throw EMirvo("Overflow"); }));
    EXPECT_GE(rl, 1000);
    EXPECT_EQ(frameworkErrorText(rl), u"Tovik32.DLL Exception!Overflow");
}

}  // namespace
