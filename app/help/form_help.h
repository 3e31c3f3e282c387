// TFormHelp: the help window. The tab control `overviewTabs` holds the topic
// tree `chapters` ("Innhold") and the keyword index browser `index`
// ("Indeks"); the page browser `viewer` shows the topic; `edGoPrev` and
// `edGoNext` step through the topics in tree order. The window is a view:
// the help manager fills it and answers its signals.
#pragma once

#include <QTextBrowser>
#include <QWidget>

class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace mirvo::help {

class THelpCfgItem;

// A page browser that hands every link to its owner and finds pictures
// written with Windows path separators ("HelpImages\x.png").
class THelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit THelpBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
    // Shows the file, also when it is the file on show already (read anew).
    void showFile(const QString& fileName);
};

class TFormHelp : public QWidget {
    Q_OBJECT
public:
    explicit TFormHelp(QWidget* parent = nullptr);

    QTabWidget* overviewTabs() const { return FTabs; }
    QTreeWidget* chapters() const { return FChapters; }
    THelpBrowser* index() const { return FIndex; }
    THelpBrowser* viewer() const { return FViewer; }
    QPushButton* edGoPrev() const { return FPrev; }
    QPushButton* edGoNext() const { return FNext; }

    // Fills the tree with every topic below the root; top-level nodes expanded.
    void fillTree(const THelpCfgItem& root);
    // The node of a topic; none when it is not in the tree.
    QTreeWidgetItem* nodeOf(const THelpCfgItem* topic) const;
    static THelpCfgItem* topicOf(const QTreeWidgetItem* node);
    // The node before and after the current one in tree order.
    QTreeWidgetItem* nextNode() const;
    QTreeWidgetItem* prevNode() const;
    // Selects the node without reporting it.
    void selectQuietly(QTreeWidgetItem* node);

signals:
    void topicSelected(mirvo::help::THelpCfgItem* topic);
    void indexTabChosen();

private:
    QTabWidget* FTabs;
    QTreeWidget* FChapters;
    THelpBrowser* FIndex;
    THelpBrowser* FViewer;
    QPushButton* FPrev;
    QPushButton* FNext;
    bool FQuiet = false;
};

}  // namespace mirvo::help
