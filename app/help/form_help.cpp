/*
 * Help window: a chapter tree and an index tab on the left, and on the right a viewer with
 * previous and next buttons. The window loads no pages itself; it emits topicSelected with the
 * THelpCfgItem stored in each node and indexTabChosen, and the owner shows the page with showFile.
 * fillTree must run before navigation, and the config items whose pointers sit in the nodes must
 * outlive the tree. FQuiet keeps changes made by code from emitting topicSelected.
 */
#include "app/help/form_help.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "app/help/help_cfg.h"
#include "app/ui/qt_text.h"
#include "app/widgets/widget_names.h"

namespace mirvo::help {
namespace {

using widgets::setName;
using mirvo::ui::qs;

// Role holding a raw pointer to the node's config item.
constexpr int kTopicRole = Qt::UserRole + 1;

// Depth-first and recursive, so the tree keeps the config's order and nesting.
void addNodes(QTreeWidgetItem* parentNode, QTreeWidget* tree, const THelpCfgItem& parent) {
    for (size_t i = 0; i < parent.count(); ++i) {
        THelpCfgItem& t = parent.item(i);
        auto* node = parentNode ? new QTreeWidgetItem(parentNode) : new QTreeWidgetItem(tree);
        node->setText(0, qs(t.title()));
        node->setData(0, kTopicRole, QVariant::fromValue(static_cast<void*>(&t)));
        addNodes(node, tree, t);
    }
}

}  // namespace

THelpBrowser::THelpBrowser(QWidget* parent) : QTextBrowser(parent) {
    // Clicking a link does not navigate the browser itself.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant THelpBrowser::loadResource(int type, const QUrl& name) {
    // "HelpImages\x.png" reaches us as one file name with a "\" in it; the
    // picture lies in the folder beside the page.
    if (type == QTextDocument::ImageResource) {
        QString path = name.isLocalFile() ? name.toLocalFile() : name.path(QUrl::FullyDecoded);
        if (path.contains(u'\\')) {
            path.replace(u'\\', u'/');
            QFile f(source().isLocalFile() && QFileInfo(path).isRelative()
                        ? QFileInfo(source().toLocalFile()).absolutePath() + u'/' + path
                        : path);
            // If the file cannot be opened, the default loader is tried.
            if (f.open(QIODevice::ReadOnly)) return f.readAll();
        }
    }
    return QTextBrowser::loadResource(type, name);
}

void THelpBrowser::showFile(const QString& fileName) {
    const QUrl url = QUrl::fromLocalFile(fileName);
    // Setting the same URL again would not re-read the file, so reload is used to pick up a
    // changed page.
    if (source() == url)
        reload();
    else
        setSource(url);
}

TFormHelp::TFormHelp(QWidget* parent) : QWidget(parent, Qt::Window) {
    setName(this, "TFormHelp");
    setWindowTitle(QStringLiteral("Mirvo Hjelp"));
    setAttribute(Qt::WA_DeleteOnClose);
    // An open help window does not keep the program running once the main
    // window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    FTabs = new QTabWidget;
    setName(FTabs, "overviewTabs");
    FChapters = new QTreeWidget;
    setName(FChapters, "chapters");
    FChapters->setHeaderHidden(true);
    FChapters->setColumnCount(1);
    FChapters->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FIndex = new THelpBrowser;
    setName(FIndex, "index");
    FTabs->addTab(FChapters, QStringLiteral("Innhold"));
    FTabs->addTab(FIndex, QStringLiteral("Indeks"));

    FViewer = new THelpBrowser;
    setName(FViewer, "viewer");
    FPrev = new QPushButton(QStringLiteral("<< Forrige"));
    setName(FPrev, "edGoPrev");
    FNext = new QPushButton(QStringLiteral("Neste >>"));
    setName(FNext, "edGoNext");
    FPrev->setEnabled(false);
    FNext->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FPrev);
    buttons->addWidget(FNext);
    buttons->addStretch();
    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(buttons);
    rightLayout->addWidget(FViewer);

    auto* split = new QSplitter;
    split->addWidget(FTabs);
    split->addWidget(right);
    split->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);
    resize(900, 620);

    connect(FChapters, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        // Suppressed while FQuiet is set, so filling the tree or selectQuietly emits nothing.
        if (!FQuiet && node) emit topicSelected(topicOf(node));
    });
    connect(FChapters, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
        // Also fires for the node that is already current, so clicking it shows its topic again.
        if (node) emit topicSelected(topicOf(node));
    });
    // Top-level nodes stay open.
    connect(FChapters, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* node) {
        if (!node->parent()) node->setExpanded(true);
    });
    connect(FTabs, &QTabWidget::currentChanged, this, [this](int i) {
        // Tab 1 is the index tab.
        if (i == 1) emit indexTabChosen();
    });
    connect(FNext, &QPushButton::clicked, this, [this] {
        // Only emits the topic; the current node is not moved here.
        if (QTreeWidgetItem* n = nextNode()) emit topicSelected(topicOf(n));
    });
    connect(FPrev, &QPushButton::clicked, this, [this] {
        if (QTreeWidgetItem* n = prevNode()) emit topicSelected(topicOf(n));
    });
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
}

void TFormHelp::fillTree(const THelpCfgItem& root) {
    // clear() and the new items change the current item, so signals stay quiet until the tree is
    // rebuilt.
    FQuiet = true;
    FChapters->clear();
    addNodes(nullptr, FChapters, root);
    for (int i = 0; i < FChapters->topLevelItemCount(); ++i) FChapters->topLevelItem(i)->setExpanded(true);
    FQuiet = false;
}

THelpCfgItem* TFormHelp::topicOf(const QTreeWidgetItem* node) {
    return node ? static_cast<THelpCfgItem*>(node->data(0, kTopicRole).value<void*>()) : nullptr;
}

QTreeWidgetItem* TFormHelp::nodeOf(const THelpCfgItem* topic) const {
    for (QTreeWidgetItemIterator it(FChapters); *it; ++it)
        if (topicOf(*it) == topic) return *it;
    return nullptr;
}

QTreeWidgetItem* TFormHelp::nextNode() const {
    if (!FChapters->currentItem()) return nullptr;
    // The iterator walks the whole tree depth-first, so "next" can step into a child or across to
    // the next chapter; past the last node it yields null.
    QTreeWidgetItemIterator it(FChapters->currentItem());
    ++it;
    return *it;
}

QTreeWidgetItem* TFormHelp::prevNode() const {
    if (!FChapters->currentItem()) return nullptr;
    QTreeWidgetItemIterator it(FChapters->currentItem());
    --it;
    return *it;
}

// Moves the highlight to the topic shown without emitting topicSelected.
void TFormHelp::selectQuietly(QTreeWidgetItem* node) {
    FQuiet = true;
    FChapters->setCurrentItem(node);
    FQuiet = false;
}

}  // namespace mirvo::help
