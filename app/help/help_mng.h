// THelpMng: the application's help handler. It shows topics in the help
// window (created on first use, forgotten when closed), writes the pages
// "HelpFile.html" and "HelpInxFile.html" into the program's private
// temporary folder with their pictures beside them, and follows the links
// of the pages: "goto:" + topic ID, "index:" (the index page), "keyptr:" + a
// keyword number, and web addresses, which open in the user's browser.
//
// F1 in any window of the program comes here: the help keyword (widget
// property "helpKeyword") of the focused control or the nearest window or
// panel above it names the topic.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

namespace mirvo::help {

class THelpCfgItem;
class THelpCfgMng;
class TFormHelp;

// The help keyword of a widget: its own "helpKeyword" or that of the
// nearest widget above it that has one; empty when none has.
QString helpKeywordOf(const QWidget* widget);

class THelpMng : public QObject {
    Q_OBJECT
public:
    // `pageDir`: where the pages are written; empty: the private temporary folder.
    explicit THelpMng(THelpCfgMng& cfg, std::filesystem::path pageDir = {});
    ~THelpMng() override;

    THelpCfgMng& cfg() const { return FCfg; }
    TFormHelp* form() const;
    // ID of the topic on show.
    const QString& currKey() const { return FCurrKey; }
    std::filesystem::path tmpHtmlFile() const;
    std::filesystem::path inxTmpHtmlFile() const;

    // Shows the topic of the key: else the topic of the active window's help
    // keyword, else the first top-level topic. Raises EHelpCfg with
    // "Ingen hjelpetekst tilgjengelig!" when there are no topics.
    void show(const QString& key);
    // A help context: its topic in the menu links, else the number as ID.
    void show(int context);
    void showTopic(THelpCfgItem& topic);
    // The index page in the "Indeks" tab.
    void showIndex();
    // The topic of a keyword number when it has exactly one, else its page
    // of topics in the index.
    void showIndexTopicList(int keyptr);
    // Closes the help window.
    void releaseHelpWnd();

    // As the program's help handler: `show` of the keyword (an empty
    // keyword: the first topic), with failures shown in a message box.
    void handleKeyword(const QString& keyword);
    // Links of the page browser and the index browser.
    void viewerLink(const QUrl& url);
    void indexLink(const QUrl& url);

    // Who opens web and mail addresses (the desktop's handler unless set).
    void setUrlOpener(std::function<void(const QUrl&)> opener) { FUrlOpener = std::move(opener); }

    // Installs this manager as the program's help handler: the main
    // window's F1 and help menu, and F1 in every other window.
    void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ensureForm();
    std::filesystem::path pageDir() const;
    void writePage(const std::filesystem::path& file, const std::u16string& html) const;
    void openExternal(const QUrl& url);
    // "goto:" and web addresses in both browsers; "index:" and "keyptr:" in the index.
    void followLink(const QUrl& url, bool inIndex);
    // Runs a step; a failure is shown in a message box.
    template <class F>
    void guardedShow(F&& step);

    THelpCfgMng& FCfg;
    std::filesystem::path FPageDir;
    QPointer<TFormHelp> FForm;
    QString FCurrKey;
    const THelpCfgItem* FCurrTopic = nullptr;
    std::map<int, QString> FMenuHelpLinks;
    std::function<void(const QUrl&)> FUrlOpener;
    bool FInstalled = false;
};

// The one help manager and help texts of the program (none until installed).
void installHelp(std::unique_ptr<THelpCfgMng> cfg, std::unique_ptr<THelpMng> mng);
void freeHelp();
THelpCfgMng* helpCfgMng();
THelpMng* helpMng();

}  // namespace mirvo::help
