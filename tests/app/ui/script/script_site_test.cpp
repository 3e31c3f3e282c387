/*
 * Drives TActiveScriptSite with JScript text and small dispatch objects published as global names.
 * TTestItem publishes fixed members through getter, setter and method slots. TTestBag answers any
 * name through invokeName, and TNester lets a script call back into the same host. The tests cover
 * how results become text, how errors read as "Scriptfeil: ... i linje N pos. M", how named
 * objects are added and replaced between runs, time limits, and which globals exist.
 */
#include "app/ui/script/script_site.h"

#include "app/ui/script/dispatch_object.h"
#include "common/text/encoding.h"
#include "tests/support/qt_app.h"

#include <gtest/gtest.h>

#include <map>

using namespace mirvo::ui::script;
using mirvo::text::toUtf8;

namespace {

// A fixed object: a writable value, a read-only caption and two methods.
class TTestItem : public TDispatchObjectNew {
public:
    // Each publish entry is a name, a getter, a setter and a method. An empty slot makes that use
    // unavailable, as the read-only caption error below shows.
    TTestItem() {
        publish({u"value", [this] { return value; }, [this](const VARIANT& v) { value = TOleVariant(v); }, {}});
        publish({u"caption", [] { return TOleVariant::fromText(u"Lånebeløp"); }, {}, {}});
        publish({u"sub", {}, {}, [](std::span<const TOleVariant> a) {
                     return TOleVariant::fromDouble(variantNumber(a[0].v) - variantNumber(a[1].v));
                 }});
        publish({u"fail", {}, {}, [](std::span<const TOleVariant>) -> TOleVariant {
                     throw mirvo::utils::EKavelin(u"feil i metoden");
                 }});
    }
    TOleVariant value;
};

// Any name is a member: a text value, or an object stored under the name.
class TTestBag : public TNameMapDispatch {
public:
    std::map<std::u16string, TOleVariant> values;

protected:
    // A put stores the first argument under the name, and any other access returns the stored
    // value. operator[] adds an empty entry for an unknown name, which the script sees as
    // undefined.
    TOleVariant invokeName(const std::u16string& name, WORD flags, std::span<const TOleVariant> args) override {
        if (flags & DISPATCH_PROPERTYPUT) {
            values[name] = args[0];
            return {};
        }
        return values[name];
    }
};

// Runs nested script text from inside a script, as the case data does.
class TNester : public TDispatchObjectNew {
public:
    explicit TNester(TActiveScriptSite& host) {
        // Script errors from the nested run come back as text, so the calling script goes on.
        publish({u"run", {}, {}, [&host](std::span<const TOleVariant> a) {
                     try {
                         return host.execute(variantText(a[0].v));
                     } catch (const EActiveScript& e) {
                         return TOleVariant::fromText(e.message());
                     }
                 }});
    }
};

// Takes the first reference on a newly made object. The tests pass it to addNamedItem and then
// Release it, so the host's reference keeps the object alive.
template <class T>
T* newObject(T* p) {
    p->AddRef();
    return p;
}

// Returns the exception message as UTF-8, or "no error" when the code runs through.
std::string scriptError(TActiveScriptSite& host, std::u16string_view code) {
    try {
        host.execute(code);
    } catch (const EActiveScript& e) {
        return toUtf8(e.message());
    }
    return "no error";
}

class ScriptSite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { mirvo::test::ensureCoreApp(); }
    // A new host starts with VBScript, which it refuses, so the fixture switches to JScript.
    ScriptSite() { host.setScriptLanguage(u"JScript"); }
    TActiveScriptSite host;
};

}  // namespace

TEST_F(ScriptSite, ValuesOfScriptText) {
    // execute returns the raw variant, here a 32-bit integer, while runExpression turns the value
    // into text.
    TOleVariant two = host.execute(u"1+1");
    EXPECT_EQ(two.type(), VT_I4);
    EXPECT_EQ(two.v.lVal, 2);
    // Numbers as text: decimal comma, no grouping, no exponent.
    const std::pair<std::u16string_view, std::u16string_view> cases[] = {
        {u"1+1", u"2"},          {u"4.5", u"4,5"},         {u"500000", u"500000"},
        {u"0.1+0.2", u"0,3"},    {u"1e21", u"1000000000000000000000"},
        {u"-2/3", u"-0,666666666666667"}, {u"0.00125", u"0,00125"}, {u"'tekst'", u"tekst"}, {u"undefined", u""},
    };
    // Text comes back unquoted and undefined becomes empty. 1e21 is written out in full, and -2/3
    // is rounded to 15 decimals.
    for (auto [code, text] : cases) EXPECT_EQ(toUtf8(host.runExpression(code)), toUtf8(text)) << toUtf8(code);
}

TEST_F(ScriptSite, NamedObjectsAreGlobalsWithPropertiesAndMethods) {
    auto* item = newObject(new TTestItem);
    host.addNamedItem(u"Initial_LBELOP", item);
    item->Release();

    // The script's integer is stored as is, so value keeps VT_I4.
    EXPECT_EQ(host.runExpression(u"Initial_LBELOP.value = 7; Initial_LBELOP.value * 2"), u"14");
    EXPECT_EQ(item->value.type(), VT_I4);
    EXPECT_EQ(host.runExpression(u"Initial_LBELOP.CAPTION"), u"Lånebeløp") << "members without regard to case";
    // Arguments arrive in written order.
    EXPECT_EQ(host.runExpression(u"Initial_LBELOP.sub(10, 3)"), u"7");
    host.execute(u"Initial_LBELOP.value = 'abc'");
    EXPECT_EQ(variantText(item->value.v), u"abc");

    // Host errors and exceptions thrown by an object's method share one message form. Run-time
    // errors always give position 0.
    EXPECT_EQ(scriptError(host, u"Initial_LBELOP.caption = 'x'"),
              "Scriptfeil: Property caption is read-only i linje 1 pos. 0");
    EXPECT_EQ(scriptError(host, u"\nInitial_LBELOP.fail()"), "Scriptfeil: feil i metoden i linje 2 pos. 0");
    EXPECT_EQ(scriptError(host, u"Initial_LBELOP.nosuch"), "Scriptfeil: TypeError: Unknown name: nosuch i linje 1 pos. 0");
}

TEST_F(ScriptSite, NameMappedObjectsGoThroughOneProxy) {
    auto* bag = newObject(new TTestBag);
    auto* inner = newObject(new TTestItem);
    bag->values[u"inner"] = TOleVariant::fromDispatch(inner);
    // "$" works as a global name. Every member read or write on it goes through the bag's
    // invokeName via a Proxy.
    host.addNamedItem(u"$", bag);
    bag->Release();
    inner->Release();

    EXPECT_EQ(host.runExpression(u"$.anything = 'x'; $.anything + $.other"), u"xundefined");
    host.execute(u"$.inner.value = 4.5");
    EXPECT_EQ(variantText(inner->value.v), u"4,5");
    // The same object comes back as the same Proxy, and goes back as itself.
    EXPECT_EQ(host.runExpression(u"$.inner === $.inner"), u"true");
    host.execute(u"$.copy = $.inner");
    ASSERT_EQ(bag->values[u"copy"].type(), VT_DISPATCH);
    EXPECT_EQ(bag->values[u"copy"].v.pdispVal, static_cast<IDispatch*>(inner));
    EXPECT_EQ(host.runExpression(u"'anything' in $"), u"true");
}

TEST_F(ScriptSite, ErrorsGiveLineAndPositionAndLeaveTheHostUsable) {
    int reportedLine = -1;
    std::u16string reportedSource;
    // OnError is given the line number and the source text of the failing line.
    host.OnError = [&](TActiveScriptSite&, int line, const std::u16string&, const std::u16string& source, int) {
        reportedLine = line;
        reportedSource = source;
    };
    // Syntax errors carry a column; run-time errors do not (position 0).
    std::string syntax = scriptError(host, u"var a = 1;\nvar x = ;");
    // "pos. 9" is the ';' counted from 1 within its line.
    EXPECT_EQ(syntax.rfind("Scriptfeil: SyntaxError: ", 0), 0u) << syntax;
    EXPECT_TRUE(syntax.ends_with(" i linje 2 pos. 9")) << syntax;
    EXPECT_EQ(reportedLine, 2);
    EXPECT_EQ(reportedSource, u"var x = ;");

    EXPECT_EQ(scriptError(host, u"var a = 1;\n\n  foo.bar"),
              "Scriptfeil: ReferenceError: foo is not defined i linje 3 pos. 0");
    // A thrown plain string becomes the message unchanged.
    EXPECT_EQ(scriptError(host, u"throw 'stopp'"), "Scriptfeil: stopp i linje 1 pos. 0");
    EXPECT_EQ(host.errorLine(), 1);

    // The next run works; LastError still tells the earlier failure.
    EXPECT_EQ(host.runExpression(u"1+1"), u"2");
    // lastError keeps the message without the "Scriptfeil: " prefix and survives a later
    // successful run.
    EXPECT_EQ(toUtf8(host.lastError()), "stopp i linje 1 pos. 0");
}

TEST_F(ScriptSite, ObjectsAddedWhileTheEngineRunsAreKnownFromTheNextRun) {
    // A name added after the engine has run is seen from the next run. Adding a name that differs
    // only in case replaces the earlier object.
    EXPECT_EQ(host.runExpression(u"typeof later"), u"undefined");
    auto* item = newObject(new TTestItem);
    host.addNamedItem(u"later", item);
    item->Release();
    EXPECT_EQ(host.runExpression(u"later.caption"), u"Lånebeløp");
    // A replaced object takes the name over.
    auto* bag = newObject(new TTestBag);
    bag->values[u"caption"] = TOleVariant::fromText(u"ny");
    host.addNamedItem(u"LATER", bag);
    bag->Release();
    EXPECT_EQ(host.runExpression(u"later.caption"), u"ny");
    // Clear drops the engine and its variables, not the named objects.
    host.execute(u"var kept = 1");
    // clear drops script variables such as kept but not the named objects.
    host.clear();
    EXPECT_TRUE(host.isClear());
    EXPECT_EQ(host.runExpression(u"typeof kept + ' ' + later.caption"), u"undefined ny");
}

TEST_F(ScriptSite, LoopingScriptsAreInterrupted) {
    // The inner try/catch loop shows the interruption cannot be caught by the script, and the host
    // runs again afterwards. The message gives the limit in seconds with a decimal comma.
    host.setTimeLimit(std::chrono::milliseconds(200));
    for (std::u16string_view code : {std::u16string_view(u"while(true){}"),
                                     std::u16string_view(u"while(true){ try { while(true){} } catch (e) {} }")}) {
        std::string error = scriptError(host, code);
        EXPECT_EQ(error.rfind("Scriptfeil: Scriptet ble avbrutt fordi det brukte mer enn 0,2 sekunder i linje ", 0), 0u)
            << error;
        EXPECT_EQ(host.runExpression(u"1+1"), u"2");
    }
}

TEST_F(ScriptSite, NestedRunsShareTheEngine) {
    // TNester holds host by reference.
    auto* nester = newObject(new TNester(host));
    host.addNamedItem(u"host", nester);
    nester->Release();
    host.execute(u"var outer = 1");
    // A nested run sees the outer run's variables, and runDepth is back at 0 after it.
    EXPECT_EQ(host.runExpression(u"host.run('outer + 1')"), u"2");
    EXPECT_EQ(host.runExpression(u"host.run('nosuch')"), u"Scriptfeil: ReferenceError: nosuch is not defined i linje 1 pos. 0");
    EXPECT_EQ(host.runDepth(), 0);
    // A nested run that loops stops the outer run too.
    host.setTimeLimit(std::chrono::milliseconds(200));
    // The nested loop's interruption ends the outer script too. Variables from earlier runs
    // survive, so outer is still 1.
    std::string error = scriptError(host, u"host.run('while(true){}'); while(true){}");
    EXPECT_NE(error.find("avbrutt"), std::string::npos) << error;
    EXPECT_EQ(host.runExpression(u"outer"), u"1");
}

TEST(ScriptSiteLanguage, VBScriptIsRefused) {
    // A host made outside the fixture starts with VBScript and refuses to run it. The language
    // name is matched without regard to case.
    mirvo::test::ensureCoreApp();
    TActiveScriptSite host;
    EXPECT_EQ(host.scriptLanguage(), u"VBScript");
    EXPECT_EQ(scriptError(host, u"1+1"), "Scriptspråket \"VBScript\" støttes ikke; bare JScript kan brukes");
    host.setScriptLanguage(u"jscript");
    EXPECT_EQ(host.runExpression(u"1+1"), u"2");
}

TEST_F(ScriptSite, ScriptsReachNoFilesNetworkOrProcesses) {
    // None of these globals exist in the engine, and both forms of module import fail to parse.
    EXPECT_EQ(host.runExpression(u"[typeof XMLHttpRequest, typeof require, typeof Qt, typeof print, typeof console,"
                                 u" typeof process, typeof fetch, typeof importScripts].join()"),
              u"undefined,undefined,undefined,undefined,undefined,undefined,undefined,undefined");
    std::string error = scriptError(host, u"import('/etc/passwd')");
    EXPECT_EQ(error.rfind("Scriptfeil: SyntaxError", 0), 0u) << error;
    error = scriptError(host, u"import x from '/etc/passwd'");
    EXPECT_EQ(error.rfind("Scriptfeil: SyntaxError", 0), 0u) << error;
}
