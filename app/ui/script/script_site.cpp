/*
 * Runs JScript text in a `QJSEngine` on behalf of a host that registers named `IDispatch` objects.
 * `TpsvScriptGlobalObjects` keeps the registered names, flags and references. `TActiveScriptSite`
 * creates the engine and bridge lazily in `startEngine`; before each evaluation, `syncNamedItems`
 * copies the items added or replaced since the last run into the engine's global object. `run`
 * arms a watchdog for the outermost evaluation only; the watchdog interrupts the engine when the
 * time limit passes. A failure goes to `scriptError`, which works out the line and column, stores
 * them, calls `OnError` and throws `EActiveScript`. `clear` drops the engine before the bridge,
 * since the Proxies call into the bridge.
 */
#include "app/ui/script/script_site.h"

#include <QJSEngine>
#include <QJSValue>
#include <QStringList>

#include "app/ui/script/script_bridge.h"
#include "app/ui/script/script_watchdog.h"
#include "common/text/numtext.h"
#include "app/ui/qt_text.h"

namespace mirvo::ui::script {

namespace {

// The file name script text runs under; frames of it locate a fault.
const QString kScriptFile = QStringLiteral("script");

using mirvo::ui::qs;

bool isJScript(std::u16string_view language) {
    return sameText(language, u"JScript") || sameText(language, u"JavaScript") || sameText(language, u"ECMAScript");
}

// The text of line `line` (1-based) of the code.
std::u16string sourceLine(std::u16string_view code, int line) {
    // With `line` 0 or below, the loop does not run and the first line is returned. If the code
    // has fewer lines than `line`, the result is empty.
    size_t start = 0;
    for (int i = 1; i < line; ++i) {
        start = code.find(u'\n', start);
        if (start == std::u16string_view::npos) return {};
        ++start;
    }
    size_t end = code.find_first_of(u"\r\n", start);
    return std::u16string(code.substr(start, end == std::u16string_view::npos ? code.npos : end - start));
}

// A frame of the engine's stack trace: "function:line:column:file", the
// file as a URL ("file:script").
struct TFrame {
    int line = 0;
    int column = -1;
    bool inScript = false;
};

std::optional<TFrame> parseFrame(const QString& frame) {
    const QStringList parts = frame.split(QLatin1Char(':'));
    if (parts.size() < 4) return std::nullopt;
    TFrame f;
    f.line = parts[1].toInt();
    f.column = parts[2].toInt();
    f.inScript = parts.last() == kScriptFile;
    return f;
}

}  // namespace

// ---- TpsvScriptGlobalObjects ----------------------------------------------------

TpsvScriptGlobalObjects::~TpsvScriptGlobalObjects() {
    for (IDispatch* object : FIntfList)
        if (object) object->Release();
}

int TpsvScriptGlobalObjects::indexOf(std::u16string_view name) const {
    for (size_t i = 0; i < FNamedList.size(); ++i)
        if (sameText(FNamedList[i].name, name)) return int(i);
    return -1;
}

// The new object gets its reference before an old one is released. Re-adding the same object under
// the same name therefore never drops its count to zero in between. A null object is stored as it
// is.
int TpsvScriptGlobalObjects::add(std::u16string_view name, IDispatch* object, unsigned flags) {
    if (object) object->AddRef();
    int i = indexOf(name);
    if (i < 0) {
        FNamedList.push_back({std::u16string(name), flags});
        FIntfList.push_back(object);
        return count() - 1;
    }
    // An existing name keeps its position and has its object and flags replaced. The returned
    // index lets the site know which entries must be sent to the engine again.
    if (FIntfList[i]) FIntfList[i]->Release();
    FIntfList[i] = object;
    FNamedList[i].flags = flags;
    return i;
}

// ---- TActiveScriptSite -------------------------------------------------------------

TActiveScriptSite::TActiveScriptSite()
    : FWatchdog(std::make_unique<TScriptWatchdog>([this] {
          // Thread-safe by contract of QJSEngine.
          if (FEngine) FEngine->setInterrupted(true);
      })) {}

TActiveScriptSite::~TActiveScriptSite() {
    // The watchdog is stopped first, so its callback can no longer reach an engine that `clear` is
    // about to destroy.
    FWatchdog.reset();
    clear();
}

void TActiveScriptSite::addNamedItem(std::u16string_view name, IDispatch* object, unsigned flags) {
    const int i = FGlobalObjects.add(name, object, flags);
    // A replaced object is handed to the engine again at the next run.
    if (i < FAddNamedSyncCount) FAddNamedSyncCount = i;
}

void TActiveScriptSite::clear() {
    // The engine goes first: its Proxies call into the bridge.
    FEngine.reset();
    FBridge.reset();
    FAddNamedSyncCount = 0;
}

void TActiveScriptSite::startEngine() {
    if (FEngine) return;
    if (!isJScript(FScriptLanguage))
        throw EActiveScript(u"Scriptspråket \"" + FScriptLanguage + u"\" støttes ikke; bare JScript kan brukes", 0, 0);
    // A bare QJSEngine: the ECMAScript objects only, no console, no Qt
    // object, no module loading from files or the network.
    FEngine = std::make_unique<QJSEngine>();
    FBridge = std::make_unique<TScriptBridge>(*FEngine);
    // A new engine has no globals, so every registered item must be copied into it again.
    FAddNamedSyncCount = 0;
}

void TActiveScriptSite::syncNamedItems() {
    QJSValue global = FEngine->globalObject();
    // Only items flagged `SCRIPTITEM_ISVISIBLE` become globals. Items without the flag are still
    // counted as synced, so they are not checked again.
    for (int i = FAddNamedSyncCount; i < FGlobalObjects.count(); ++i)
        if (FGlobalObjects.flags(i) & SCRIPTITEM_ISVISIBLE)
            global.setProperty(qs(FGlobalObjects.name(i)), FBridge->wrap(FGlobalObjects.object(i)));
    FAddNamedSyncCount = FGlobalObjects.count();
}

QJSValue TActiveScriptSite::run(std::u16string_view code) {
    startEngine();
    syncNamedItems();
    // A script can call host code that runs script again. Only the outermost run arms and disarms
    // the watchdog, so the time limit covers the whole nested run.
    const bool outermost = FRunDepth == 0;
    if (outermost) FWatchdog->arm(FTimeLimit);
    ++FRunDepth;
    QStringList stack;
    QJSValue value = FEngine->evaluate(qs(code), kScriptFile, 1, &stack);
    --FRunDepth;
    // A thrown value that is not an `Error`, such as `throw 5`, leaves `value` as a non-error. The
    // stack trace that `evaluate` fills for an uncaught exception still marks the run as failed.
    const bool failed = value.isError() || !stack.isEmpty();
    bool timedOut = FEngine->isInterrupted();
    if (outermost) {
        // The interrupt flag is reset only at the outermost level. A nested run that saw the
        // interrupt also reports a timeout, so the interruption ends every level.
        timedOut = FWatchdog->disarm() || timedOut;
        FEngine->setInterrupted(false);
    }
    if (!failed) return value;
    std::vector<std::u16string> frames;
    for (const QString& f : stack) frames.push_back(f.toStdU16String());
    // `scriptError` always throws, so control never leaves `run` here without a value.
    scriptError(value, frames, code, timedOut);
}

void TActiveScriptSite::scriptError(const QJSValue& error, const std::vector<std::u16string>& stack,
                                    std::u16string_view code, bool timedOut) {
    std::u16string description;
    if (timedOut) {
        // For example, a limit of 2500 ms is reported as 2.5 seconds.
        description = u"Scriptet ble avbrutt fordi det brukte mer enn " +
                      numberText(double(FTimeLimit.count()) / 1000.0) + u" sekunder";
    } else if (error.isError()) {
        const QString name = error.property(QStringLiteral("name")).toString();
        // A plain `Error` reports only its message. Other error types keep their name prefix, as
        // in "TypeError: …".
        description = (name == QLatin1String("Error") ? error.property(QStringLiteral("message")).toString()
                                                      : error.toString())
                          .toStdU16String();
    } else {
        description = error.toString().toStdU16String();
    }
    // The error's `lineNumber` is only a fallback. The first stack frame that lies in the script
    // text supplies the line and column, which skips frames from the bridge factory.
    int line = error.isError() ? error.property(QStringLiteral("lineNumber")).toInt() : 0;
    int pos = 0;
    for (const std::u16string& f : stack) {
        auto frame = parseFrame(qs(f));
        if (frame && frame->inScript) {
            line = frame->line;
            pos = std::max(frame->column, 0);  // -1: the engine gives no column
            break;
        }
    }
    FErrorLine = line;
    FErrorPos = pos;
    FLastError = description + u" i linje " + text::intText(line) + u" pos. " + text::intText(pos);
    // The host's handler is called before the exception is thrown, and receives the text of the
    // failing line.
    if (OnError) OnError(*this, line, description, sourceLine(code, line), pos);
    throw EActiveScript(u"Scriptfeil: " + FLastError, line, pos);
}

TOleVariant TActiveScriptSite::execute(std::u16string_view code) {
    QJSValue value = run(code);
    return FBridge->toVariant(value);
}

// Numbers are formatted with the host's `numberText` rather than the script's own `toString`,
// while undefined and null both give empty text.
std::u16string TActiveScriptSite::runExpression(std::u16string_view code) {
    QJSValue value = run(code);
    if (value.isUndefined() || value.isNull()) return {};
    if (value.isNumber()) return numberText(value.toNumber());
    return value.toString().toStdU16String();
}

}  // namespace mirvo::ui::script
