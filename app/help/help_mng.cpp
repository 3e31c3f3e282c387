/*
 * Shows help topics and the help index in one lazily created help window, writing each page as an
 * HTML file that the window's browsers then load. Requests arrive from the program's help handler,
 * from F1 (caught by an application-wide event filter) and from links clicked in either browser;
 * each ends in show, showTopic, showIndex or showIndexTopicList, wrapped in guardedShow so
 * failures become message boxes. The window is rebuilt from the configuration's tree, so whenever
 * the configuration reloads the window is released. installHelp and freeHelp own the single
 * configuration and manager, and free the manager first because it holds a reference to the
 * configuration.
 */
#include "app/help/help_mng.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>

#include "app/widgets/msgbox.h"
#include "app/help/form_help.h"
#include "app/help/help_cfg.h"
#include "app/help/help_index.h"
#include "app/help/help_handler.h"
#include "app/help/help_keywords.h"
#include "app/log/logfile.h"
#include "app/ui/qt_text.h"
#include "common/text/encoding.h"
#include "common/utils/atomic_file.h"
#include "common/utils/private_temp.h"
#include "common/utils/os_error.h"

namespace mirvo::help {
namespace {

using mirvo::ui::qs;

// The message of the EHelpCfg thrown by show and handleKeyword when the configuration has no topic
// at all.
const char16_t kNoHelp[] = u"Ingen hjelpetekst tilgjengelig!";

// The hourglass for the duration of a step.
struct TWaitCursor {
    // The override cursor is stacked, so each constructor is paired with one restore in the
    // destructor, which also runs when the step throws.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// For "goto:Kunder%20A" this gives "Kunder A": the part after the scheme, with percent escapes
// decoded.
QString afterScheme(const QUrl& url) { return url.path(QUrl::FullyDecoded); }

// Owned by installHelp and freeHelp; the manager refers to this configuration, so the
// configuration must outlive it.
std::unique_ptr<THelpCfgMng>& cfgInstance() {
    static std::unique_ptr<THelpCfgMng> p;
    return p;
}
std::unique_ptr<THelpMng>& mngInstance() {
    static std::unique_ptr<THelpMng> p;
    return p;
}

}  // namespace

// Walks from the widget up through its parents and returns the first non-empty "helpKeyword"
// property.
QString helpKeywordOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        QString keyword = w->property("helpKeyword").toString();
        if (!keyword.isEmpty()) return keyword;
    }
    return {};
}

// EKavelin failures are shown as information and other std::exception failures as errors, both
// over the active window; other exception types pass through.
template <class F>
void THelpMng::guardedShow(F&& step) {
    try {
        step();
    } catch (const mirvo::utils::EKavelin& e) {
        widgets::showInfo(QApplication::activeWindow(), QStringLiteral("Mirvo"), qs(e.message()));
    } catch (const std::exception& e) {
        widgets::showError(QApplication::activeWindow(), QStringLiteral("Mirvo"), QString::fromStdString(mirvo::utils::failureText(e)));
    }
}

THelpMng::THelpMng(THelpCfgMng& cfg, std::filesystem::path pageDir) : FCfg(cfg), FPageDir(std::move(pageDir)) {
    // A reload replaces the topics that the window's tree nodes and FCurrTopic point at, so the
    // window is dropped and rebuilt on next use.
    FCfg.setOnLoaded([this] { releaseHelpWnd(); });
}

THelpMng::~THelpMng() {
    // The configuration can outlive this manager, so its callback must no longer reach this
    // object.
    FCfg.setOnLoaded({});
    if (FInstalled) {
        setHelpHandler({});
        if (qApp) qApp->removeEventFilter(this);
    }
    // Deleted directly rather than later, because its connections call back into this object; a
    // form already gone leaves a null pointer here.
    delete FForm.data();
}

TFormHelp* THelpMng::form() const { return FForm.data(); }

std::filesystem::path THelpMng::pageDir() const {
    // The private temporary folder is looked up on each call, when no folder was given.
    return FPageDir.empty() ? mirvo::utils::privateTempDir() : FPageDir;
}
std::filesystem::path THelpMng::tmpHtmlFile() const { return pageDir() / "HelpFile.html"; }
std::filesystem::path THelpMng::inxTmpHtmlFile() const { return pageDir() / "HelpInxFile.html"; }

void THelpMng::writePage(const std::filesystem::path& file, const std::u16string& html) const {
    // Written as UTF-8 in one step, so a browser never reads a half-written page.
    mirvo::utils::writeFileAtomic(file, mirvo::text::toUtf8(html));
}

void THelpMng::show(const QString& key) {
    // Fallback order: the key, then the active window's own "helpKeyword", then the first
    // top-level topic. For example, an unknown key "Ordre" in a window whose keyword is "Kunder"
    // shows the "Kunder" topic.
    THelpCfgItem* topic = key.isEmpty() ? nullptr : FCfg.findItem(key.toStdU16String());
    if (!topic) {
        if (QWidget* active = QApplication::activeWindow()) {
            const QString own = active->property("helpKeyword").toString();
            if (!own.isEmpty()) topic = FCfg.findItem(own.toStdU16String());
        }
    }
    if (!topic) topic = FCfg.root().firstChild();
    if (!topic) throw EHelpCfg(kNoHelp);
    showTopic(*topic);
}

void THelpMng::show(int context) {
    auto link = FMenuHelpLinks.find(context);
    // A context with no menu link is looked up as a topic ID: context 42 becomes the key "42".
    show(link != FMenuHelpLinks.end() ? link->second : QString::number(context));
}

void THelpMng::ensureForm() {
    // Under an open modal dialog the help window belongs to that dialog, so
    // that it can be used while the dialog waits.
    QWidget* modal = QApplication::activeModalWidget();
    // setParent resets the window flags unless they are passed, so they are given back to keep the
    // form a separate window over the dialog.
    if (FForm && modal && FForm->parentWidget() != modal && FForm != modal)
        FForm->setParent(modal, FForm->windowFlags());
    if (FForm) return;
    // With no modal dialog the parent is null and the form is a top-level window.
    FForm = new TFormHelp(modal);
    FForm->fillTree(FCfg.root());
    // The new tree has no selection yet, so no topic counts as shown.
    FCurrTopic = nullptr;
    connect(FForm, &TFormHelp::topicSelected, this, [this](THelpCfgItem* t) {
        if (!t) return;
        // The editor may have changed the tree under the window.
        if (!FCfg.contains(t)) {
            FForm->fillTree(FCfg.root());
            FCurrTopic = nullptr;
            return;
        }
        // The lambda's captures stay valid, because guardedShow runs the step at once.
        guardedShow([&] { showTopic(*t); });
    });
    connect(FForm, &TFormHelp::indexTabChosen, this, [this] { guardedShow([&] { showIndex(); }); });
    connect(FForm->viewer(), &QTextBrowser::anchorClicked, this, &THelpMng::viewerLink);
    connect(FForm->index(), &QTextBrowser::anchorClicked, this, &THelpMng::indexLink);
}

void THelpMng::showTopic(THelpCfgItem& topic) {
    TWaitCursor wait;
    // A topic already on show is only brought to the front; under a modal dialog the full path
    // runs so that ensureForm can move the window under that dialog.
    if (FForm && FCurrTopic == &topic && !QApplication::activeModalWidget()) {
        FForm->raise();
        FForm->activateWindow();
        return;
    }
    ensureForm();
    TFormHelp& f = *FForm;
    {
        // The blocker keeps the tab widget from emitting signals while the first tab is selected
        // by code.
        const QSignalBlocker block(f.overviewTabs());
        f.overviewTabs()->setCurrentIndex(0);
    }
    if (f.isMinimized()) f.showNormal();
    QTreeWidgetItem* node = f.nodeOf(&topic);
    if (!node && FCfg.contains(&topic)) {
        // Added since the tree was filled.
        f.fillTree(FCfg.root());
        node = f.nodeOf(&topic);
    }
    // A topic that is not in the tree, even after a refill, selects the first top-level node,
    // while its own page is still shown.
    if (!node) node = f.chapters()->topLevelItem(0);
    f.selectQuietly(node);
    const std::filesystem::path file = tmpHtmlFile();
    // The page is written and its pictures are copied next to it before the viewer loads the file,
    // so the pictures load with it.
    writePage(file, topic.htmlOutput());
    topic.makeImagesAvailable(file.parent_path());
    f.edGoNext()->setEnabled(f.nextNode() != nullptr);
    f.edGoPrev()->setEnabled(f.prevNode() != nullptr);
    f.viewer()->showFile(QString::fromStdU16String(file.u16string()));
    // The current key and topic are set only after the page is on show; a step that throws leaves
    // them at the earlier topic.
    FCurrKey = qs(topic.id());
    FCurrTopic = &topic;
    f.show();
    f.raise();
    f.activateWindow();
}

void THelpMng::showIndex() {
    ensureForm();
    TFormHelp& f = *FForm;
    {
        const QSignalBlocker block(f.overviewTabs());
        // Index 1 is the index tab; the blocker again keeps the tab change from emitting signals.
        f.overviewTabs()->setCurrentIndex(1);
    }
    const std::filesystem::path file = inxTmpHtmlFile();
    writePage(file, FCfg.keywords().indexHtml());
    f.index()->showFile(QString::fromStdU16String(file.u16string()));
    f.show();
}

void THelpMng::showIndexTopicList(int keyptr) {
    const TKeyword* k = FCfg.keywords().keyword(keyptr);
    // An unknown keyword number does nothing.
    if (!k) return;
    // A keyword with exactly one topic goes straight to that topic; any other count shows its list
    // page in the index browser.
    if (k->FItems.size() == 1) {
        showTopic(*k->FItems.front());
        return;
    }
    ensureForm();
    const std::filesystem::path file = inxTmpHtmlFile();
    writePage(file, FCfg.keywords().keywordHtml(*k));
    FForm->index()->showFile(QString::fromStdU16String(file.u16string()));
}

void THelpMng::releaseHelpWnd() {
    FCurrTopic = nullptr;
    FCurrKey.clear();
    if (FForm) {
        // Its nodes point at topics that may go now: it must not outlive them.
        TFormHelp* f = FForm.data();
        FForm.clear();
        f->hide();
        f->deleteLater();
    }
}

void THelpMng::openExternal(const QUrl& url) {
    // A set opener takes the place of the desktop's handler.
    if (FUrlOpener)
        FUrlOpener(url);
    else
        QDesktopServices::openUrl(url);
}

void THelpMng::viewerLink(const QUrl& url) { followLink(url, false); }

void THelpMng::indexLink(const QUrl& url) { followLink(url, true); }

void THelpMng::followLink(const QUrl& url, bool inIndex) {
    // The scheme is lowered, so "GOTO:" and "goto:" are treated alike. "keyptr:x" with no number
    // gives toInt's 0. Any other link loads in the browser that was clicked.
    const QString scheme = url.scheme().toLower();
    guardedShow([&] {
        if (scheme == u"goto")
            show(afterScheme(url));
        else if (inIndex && scheme == u"index")
            showIndex();
        else if (inIndex && scheme == u"keyptr")
            showIndexTopicList(afterScheme(url).toInt());
        else if (scheme == u"http" || scheme == u"https" || scheme == u"mailto")
            openExternal(url);
        else if (FForm)
            (inIndex ? FForm->index() : FForm->viewer())->setSource(url);
    });
}

void THelpMng::handleKeyword(const QString& keyword) {
    guardedShow([&] {
        // A non-empty keyword goes through show and its fallbacks; an empty one goes straight to
        // the first top-level topic.
        if (!keyword.isEmpty()) {
            show(keyword);
            return;
        }
        THelpCfgItem* first = FCfg.root().firstChild();
        if (!first) throw EHelpCfg(kNoHelp);
        showTopic(*first);
    });
}

void THelpMng::install() {
    setHelpHandler([this](const QString& keyword) { handleKeyword(keyword); });
    // The handler is replaced on each call, while the event filter is added only once.
    if (!FInstalled && qApp) qApp->installEventFilter(this);
    FInstalled = true;
}

bool THelpMng::eventFilter(QObject* watched, QEvent* event) {
    // F1 in a window without a shortcut of its own for it (every window but
    // the main window): the keyword of the control that has the key.
    if (event->type() == QEvent::Show) assignHelpKeyword(qobject_cast<QWidget*>(watched));
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only a bare F1 counts; the keypad flag is masked out, so Shift+F1 passes through, while
        // F1 reported with the keypad flag does not.
        if (widget && key->key() == Qt::Key_F1 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            handleKeyword(helpKeywordOf(widget));
            // The key is consumed, so the focused widget does not also handle F1.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void installHelp(std::unique_ptr<THelpCfgMng> cfg, std::unique_ptr<THelpMng> mng) {
    // The old manager and configuration go first, manager before configuration.
    freeHelp();
    cfgInstance() = std::move(cfg);
    mngInstance() = std::move(mng);
}

void freeHelp() {
    // The manager refers to the configuration and its destructor calls into it, so it is destroyed
    // first.
    mngInstance().reset();
    cfgInstance().reset();
}

THelpCfgMng* helpCfgMng() { return cfgInstance().get(); }
THelpMng* helpMng() { return mngInstance().get(); }

}  // namespace mirvo::help
