/*
 * Edits the help topic tree in a modal dialog. On the left is a list with one row per topic in
 * tree order; on the right are ID, title, HTML body, search words and a preview. Typing restarts a
 * 300 ms timer whose timeout runs applyEdits, which copies the editor fields into the current
 * topic. Row buttons that change the tree run through later(), which applies pending edits, makes
 * the change and rebuilds all rows. Saving goes through THelpCfgMng::save, which reloads the file,
 * so the current topic pointer is dropped afterwards.
 */
#include "app/help/help_editor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QSplitter>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <system_error>

#include "app/widgets/file_dlg.h"
#include "app/widgets/msgbox.h"
#include "app/widgets/widget_names.h"
#include "app/help/form_help.h"
#include "app/help/help_cfg.h"
#include "app/help/help_mng.h"
#include "app/help/help_page.h"
#include "app/rtf/rtfreport.h"
#include "app/ui/qt_text.h"
#include "app/ui/settings/app_state.h"
#include "common/text/encoding.h"
#include "common/utils/app_mng.h"
#include "common/utils/atomic_file.h"
#include "common/utils/private_temp.h"
#include "common/utils/os_error.h"

namespace mirvo::help {
namespace {

using widgets::setName;
using mirvo::ui::qs;

const char kCaption[] = "KavHelp  -  Konfigurering av hjelpetekster ";

// One callback for the whole program. setAskRegisterCfg sets it and markConfigurationChanged reads
// it; it is empty until set.
TAskRegisterCfg& askRegisterRef() {
    static TAskRegisterCfg ask;
    return ask;
}

// Auto-default is turned off so that pressing Enter in one of the dialog's line edits does not
// click a button.
QPushButton* button(const char* name, const QString& text, const QString& hint = {}) {
    auto* b = new QPushButton(text);
    setName(b, name);
    if (!hint.isEmpty()) b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

// The text of the body edit as typed: toPlainText() would turn non-breaking
// spaces into blanks.
QString bodyText(const QPlainTextEdit* edit) {
    // toRawText keeps U+00A0 and marks breaks with U+2029 and U+2028. Both become "\n", one
    // character each, so string positions still match the text cursor's positions.
    QString text = edit->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

// True when topic is ancestor itself or lies in its subtree; a null topic gives false.
bool isWithin(const THelpCfgItem* topic, const THelpCfgItem* ancestor) {
    for (const THelpCfgItem* t = topic; t; t = t->parent())
        if (t == ancestor) return true;
    return false;
}

// A name that can stand inside the picture element's quotes.
QString safeFileName(QString name) {
    // Quotes, angle brackets, both slashes and control characters become "_", so "a<b>.png" gives
    // "a_b_.png".
    for (QChar& c : name)
        if (c == u'"' || c == u'<' || c == u'>' || c == u'\\' || c == u'/' || c.unicode() < 32) c = u'_';
    return name;
}

}  // namespace

// ---- text helpers ------------------------------------------------------------------

std::pair<QString, int> applyTemplate(const QString& text, int selStart, int selEnd, const QString& tmpl) {
    // Out-of-range selection ends are clamped, and an end before the start is moved up to the
    // start.
    selStart = std::clamp(selStart, 0, int(text.size()));
    selEnd = std::clamp(selEnd, selStart, int(text.size()));
    // '*' marks where the selection goes. A template without one is inserted in front of the
    // selection, which is kept.
    const qsizetype star = tmpl.indexOf(u'*');
    const QString before = star < 0 ? tmpl : tmpl.left(star);
    const QString after = star < 0 ? QString() : tmpl.mid(star + 1);
    const QString selection = text.mid(selStart, selEnd - selStart);
    QString out = text.left(selStart) + before + selection + after + text.mid(selEnd);
    // The caret lands after the selection, or where the selection would go when there is none.
    // Text "abc" with selection 1 to 2 and template "<b>*</b>" gives "a<b>b</b>c" and caret 1 + 3
    // + 1 = 5, just before "</b>". With nothing selected the caret is 4, between the tags.
    const int caret = selStart + int(before.size()) + (selection.isEmpty() ? 0 : int(selection.size()));
    return {out, caret};
}

// Each cell holds the placeholder "TEKST", and lines end in CR LF, which insertTemplate turns into
// LF. Rows 2 and columns 3 give two <tr> lines of three cells each.
QString tableTemplate(int rows, int columns) {
    QString t = QStringLiteral("\r\n<table>\r\n");
    for (int r = 0; r < rows; ++r) {
        t += QStringLiteral("  <tr>");
        for (int c = 0; c < columns; ++c) t += QStringLiteral("<td>TEKST</td>");
        t += QStringLiteral("  </tr>\r\n");
    }
    return t + QStringLiteral("</table>\r\n");
}

QString listTemplate(int items) {
    QString t = QStringLiteral("\r\n<ul>\r\n");
    for (int i = 0; i < items; ++i) t += QStringLiteral("  <li>TEKST</li>\r\n");
    return t + QStringLiteral("</ul>\r\n");
}

// The trimmed selection, with its first letter in upper case, is added after ", ", or becomes the
// whole list when the list is blank. "Konto" and " rente " give "Konto, Rente". An empty selection
// leaves the words unchanged.
QString addSearchWord(const QString& words, const QString& selection) {
    QString w = selection.trimmed();
    if (w.isEmpty()) return words;
    w[0] = w[0].toUpper();
    return words.trimmed().isEmpty() ? w : words + QStringLiteral(", ") + w;
}

// Returns the file name that goes after "HelpImages\" in the page. A picture that is already in
// the folder is used where it is when helpImageName accepts its relative name.
QString copyHelpImage(const std::filesystem::path& picture, const std::filesystem::path& helpImagesDir) {
    std::error_code ec;
    if (std::filesystem::equivalent(picture.parent_path(), helpImagesDir, ec) &&
        helpImageName(u"HelpImages/" + picture.filename().u16string()))
        return QString::fromStdU16String(picture.filename().u16string());
    // Otherwise the picture is copied under a cleaned name and never over an existing file. If
    // "kart.png" is taken, "kart_2.png", "kart_3.png" and so on up to n = 9999 are tried. A name
    // whose only dot is its first character keeps the whole name as its stem.
    std::filesystem::create_directories(helpImagesDir, ec);
    const QString name = safeFileName(QString::fromStdU16String(picture.filename().u16string()));
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    for (int n = 1; n < 10000; ++n) {
        const QString candidate = n == 1 ? name : stem + QStringLiteral("_%1").arg(n) + ext;
        const std::filesystem::path target = helpImagesDir / std::filesystem::path(candidate.toStdU16String());
        if (std::filesystem::exists(target, ec)) continue;
        if (!std::filesystem::copy_file(picture, target, std::filesystem::copy_options::none, ec))
            throw EHelpCfg(u"Kan ikke kopiere bildet \"" + picture.u16string() + u"\" til \"" + target.u16string() +
                           u"\": " + mirvo::text::fromUtf8(mirvo::utils::osErrorText(ec.value())));
        return candidate;
    }
    // Reached only when all 9999 candidate names are taken.
    throw EHelpCfg(u"Finner ikke et ledig navn for bildet i \"" + helpImagesDir.u16string() + u"\"");
}

void setAskRegisterCfg(TAskRegisterCfg ask) { askRegisterRef() = std::move(ask); }

// ---- "KavHelp - Link" -------------------------------------------------------------------

TFormHelpLink::TFormHelpLink(const THelpCfgItem& root, QWidget* parent) : QDialog(parent) {
    setName(this, "TFormHelpLink");
    setWindowTitle(QStringLiteral("KavHelp - Link"));
    auto* layout = new QGridLayout(this);
    FTopic = new QRadioButton(QStringLiteral("Hjelpeemne"));
    FWeb = new QRadioButton(QStringLiteral("Internettside"));
    FMail = new QRadioButton(QStringLiteral("Epostadresse"));
    setName(FTopic, "rbHjelpeemne");
    setName(FWeb, "rbInternettside");
    setName(FMail, "rbEpostadresse");
    FTopic->setChecked(true);
    FTopics = new QComboBox;
    setName(FTopics, "cbTopics");
    // Topics are listed in tree order, indented four spaces per level, with the ID as item data.
    for (THelpCfgItem* t = root.firstChild(); t; t = t->next())
        FTopics->addItem(QString(t->level() * 4, u' ') + qs(t->title()), qs(t->id()));
    FAddress = new QLineEdit(QStringLiteral("http://"));
    setName(FAddress, "edAdresse");
    FMailAddress = new QLineEdit;
    setName(FMailAddress, "edEpost");
    layout->addWidget(FTopic, 0, 0);
    layout->addWidget(FTopics, 0, 1);
    layout->addWidget(FWeb, 1, 0);
    layout->addWidget(FAddress, 1, 1);
    layout->addWidget(FMail, 2, 0);
    layout->addWidget(FMailAddress, 2, 1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Avbryt"));
    layout->addWidget(box, 3, 0, 1, 2);
    // An incomplete link shows a warning and leaves the dialog open.
    connect(box, &QDialogButtonBox::accepted, this, [this] {
        if (target().isEmpty())
            widgets::showWarning(this, QStringLiteral("Mangler data!"),
                             QStringLiteral("Må angi fullstendig linkinformasjon!"));
        else
            accept();
    });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString TFormHelpLink::target() const {
    if (FTopic->isChecked()) {
        const QString id = FTopics->currentData().toString();
        return id.isEmpty() ? QString() : QStringLiteral("goto:") + id;
    }
    if (FWeb->isChecked()) {
        const QString a = FAddress->text().trimmed();
        return a.size() > 7 ? a : QString();
    }
    const QString m = FMailAddress->text().trimmed();
    return m.isEmpty() ? QString() : QStringLiteral("mailto:") + m;
}

// ---- the window ----------------------------------------------------------------------

TFormHelpEdit::TFormHelpEdit(THelpCfgMng& cfg, bool readOnly, std::filesystem::path pageDir,
                             std::filesystem::path imagesDir, QWidget* parent)
    : QDialog(parent), FCfg(cfg), FReadOnly(readOnly), FPageDir(std::move(pageDir)), FImagesDir(std::move(imagesDir)) {
    setName(this, "TFormHelpEdit");
    setWindowTitle(QString::fromUtf8(kCaption));
    resize(1100, 720);
    // Single-shot and restarted on every keystroke, so edits are applied 300 ms after the last
    // one.
    FApplyTimer = new QTimer(this);
    FApplyTimer->setSingleShot(true);
    FApplyTimer->setInterval(300);
    connect(FApplyTimer, &QTimer::timeout, this, &TFormHelpEdit::applyEdits);

    FListArea = new QScrollArea;
    setName(FListArea, "pnTopics");
    FListArea->setWidgetResizable(true);
    FList = new QWidget;
    FListLayout = new QVBoxLayout(FList);
    FListLayout->setSpacing(1);
    FListArea->setWidget(FList);

    auto* split = new QSplitter;
    split->addWidget(FListArea);
    split->addWidget(buildRight());
    FListArea->setMinimumWidth(360);
    split->setSizes({450, 650});

    auto* bottom = new QHBoxLayout;
    // A read-only configuration disables both panes and leaves out the ID list and the save
    // button, so only Lukk remains.
    if (FReadOnly) {
        auto* banner = new QLabel(QStringLiteral("Konfigurasjonen er skrivebeskyttet - hjelpetekstene kan ikke endres."));
        setName(banner, "laReadOnly");
        banner->setStyleSheet(QStringLiteral("QLabel { color: #8B0000; font-weight: bold; }"));
        bottom->addWidget(banner);
        FListArea->setEnabled(false);
        FRight->setEnabled(false);
    } else {
        QPushButton* ids = button("btnVisIdListe", QStringLiteral("Vis ID-liste"));
        bottom->addWidget(ids);
        connect(ids, &QPushButton::clicked, this, &TFormHelpEdit::showIdList);
    }
    bottom->addStretch();
    if (!FReadOnly) {
        QPushButton* aktiver = button("btnAktiver", QStringLiteral("Aktiver"), QStringLiteral("Lagre og lukk"));
        bottom->addWidget(aktiver);
        connect(aktiver, &QPushButton::clicked, this, &TFormHelpEdit::activate);
    }
    QPushButton* lukk = button("btnLukk", QStringLiteral("Lukk"));
    bottom->addWidget(lukk);
    connect(lukk, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);

    // A tree without topics gets one to start from.
    if (!FReadOnly && FCfg.root().count() == 0) FCfg.root().addChild();
    // The rows must exist before setCurrent, which highlights the current one among them.
    buildRows();
    setCurrent(FCfg.root().firstChild());
}

TFormHelpEdit::~TFormHelpEdit() = default;

QWidget* TFormHelpEdit::buildRight() {
    FRight = new QWidget;
    auto* v = new QVBoxLayout(FRight);
    auto* form = new QFormLayout;
    FEdId = new QLineEdit;
    setName(FEdId, "edID");
    FEdTitle = new QLineEdit;
    setName(FEdTitle, "edTittel");
    FEdWords = new QLineEdit;
    setName(FEdWords, "edSoekeord");
    form->addRow(QStringLiteral("ID"), FEdId);
    form->addRow(QStringLiteral("Tittel"), FEdTitle);
    v->addLayout(form);

    auto* tools = new QGridLayout;
    struct TDef {
        const char* name;
        const char* text;
        const char* tmpl;
    };
    const TDef defs[] = {{"btnFet", "Fet tekst", "<b>*</b>"},
                         {"btnKursiv", "Kursiv tekst", "<i>*</i>"},
                         {"btnUnderstreket", "Understreket tekst", "<u>*</u>"},
                         {"btnAvsnitt", "Nytt avsnitt", "<p>*</p>"},
                         {"btnLinjeskift", "Linjeskift", "<br>"}};
    int col = 0;
    for (const TDef& d : defs) {
        QPushButton* b = button(d.name, QString::fromUtf8(d.text));
        const QString tmpl = QString::fromUtf8(d.tmpl);
        // Each button inserts its template. "<br>" has no '*', so a selection stays after it.
        connect(b, &QPushButton::clicked, this, [this, tmpl] { insertTemplate(tmpl); });
        tools->addWidget(b, 0, col++);
    }
    QPushButton* table = button("btnTabell", QStringLiteral("Tabell"));
    QPushButton* list = button("btnPunktliste", QStringLiteral("Punktliste"));
    QPushButton* picture = button("btnBilde", QStringLiteral("Bilde"));
    QPushButton* link = button("btnLink", QStringLiteral("Link"));
    FBtnWord = button("btnSoekeord", QStringLiteral("Legg til søkeord"),
                      QStringLiteral("Legger det merkede ordet til søkeordene"));
    FBtnWord->setEnabled(false);
    col = 0;
    for (QPushButton* b : {table, list, picture, link, FBtnWord}) tools->addWidget(b, 1, col++);
    connect(table, &QPushButton::clicked, this, &TFormHelpEdit::askTable);
    connect(list, &QPushButton::clicked, this, &TFormHelpEdit::askList);
    connect(picture, &QPushButton::clicked, this, &TFormHelpEdit::askPicture);
    connect(link, &QPushButton::clicked, this, &TFormHelpEdit::askLink);
    // The selected word goes into the search words field, and the usual timer applies it.
    connect(FBtnWord, &QPushButton::clicked, this, [this] {
        FEdWords->setText(addSearchWord(FEdWords->text(), FEdText->textCursor().selectedText()));
        FApplyTimer->start();
    });
    v->addWidget(new QLabel(QStringLiteral("Tekst / HTML-kode")));
    v->addLayout(tools);
    FEdText = new QPlainTextEdit;
    setName(FEdText, "edTekst");
    v->addWidget(FEdText, 2);
    auto* words = new QFormLayout;
    words->addRow(QStringLiteral("Søkeord"), FEdWords);
    v->addLayout(words);
    v->addWidget(new QLabel(QStringLiteral("Forhåndsvisning")));
    FPreview = new THelpBrowser;
    setName(FPreview, "wbPreview");
    v->addWidget(FPreview, 2);

    for (QLineEdit* e : {FEdId, FEdTitle, FEdWords})
        connect(e, &QLineEdit::textEdited, this, [this] { FApplyTimer->start(); });
    // Changes made while fillEditor loads a topic are not edits. The line edits need no such flag
    // because textEdited fires only when the user types.
    connect(FEdText, &QPlainTextEdit::textChanged, this, [this] {
        if (!FFilling) FApplyTimer->start();
    });
    connect(FEdText, &QPlainTextEdit::selectionChanged, this, [this] {
        // A search word needs at least two non-blank characters selected.
        FBtnWord->setEnabled(FEdText->textCursor().selectedText().trimmed().size() > 1);
    });
    return FRight;
}

// Runs op after 10 ms, outside the clicked signal, because buildRows deletes every row, including
// the button that was clicked. Pending typing is applied to the current topic first so it is not
// lost. After the rebuild, if the current topic was deleted, the first topic becomes current.
void TFormHelpEdit::later(std::function<void()> op) {
    // The rows are rebuilt by the operation, the clicked button among them.
    QTimer::singleShot(10, this, [this, op = std::move(op)] {
        applyEdits();
        op();
        buildRows();
        if (!FCurrent) setCurrent(FCfg.root().firstChild());
    });
}

void TFormHelpEdit::buildRows() {
    // Rows are recreated from scratch in tree order. setCurrent and applyEdits rely on that order
    // to find a topic's row by counting. Updates are paused during the rebuild.
    FList->setUpdatesEnabled(false);
    while (QLayoutItem* item = FListLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (THelpCfgItem* t = FCfg.root().firstChild(); t; t = t->next()) addRow(*t);
    auto* last = new QWidget;
    setName(last, "topicRowLast");
    auto* h = new QHBoxLayout(last);
    h->setContentsMargins(0, 0, 0, 0);
    QPushButton* addTop = button("btnAddTop", QStringLiteral("+"), QStringLiteral("Nytt emne på øverste nivå"));
    h->addWidget(addTop);
    h->addStretch();
    connect(addTop, &QPushButton::clicked, this, [this] {
        later([this] { setCurrent(&FCfg.root().addChild()); });
    });
    FListLayout->addWidget(last);
    FListLayout->addStretch();
    FList->setUpdatesEnabled(true);
}

void TFormHelpEdit::addRow(THelpCfgItem& topic) {
    auto* row = new QWidget;
    setName(row, "topicRow");
    auto* h = new QHBoxLayout(row);
    // Indented 20 pixels per level; top-level titles are bold.
    h->setContentsMargins(20 * topic.level(), 0, 0, 0);
    h->setSpacing(2);
    auto* title = new QLineEdit(qs(topic.title()));
    setName(title, "edRowTitle");
    if (topic.level() == 0) {
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
    }
    if (&topic == FCurrent) title->setStyleSheet(QStringLiteral("QLineEdit { background: #DDEBF7; }"));
    h->addWidget(title, 1);
    THelpCfgItem* t = &topic;
    // Typing in a row renames the topic at once, without the timer. When it is the current topic,
    // the editor's title field and the preview are updated too.
    connect(title, &QLineEdit::textEdited, this, [this, t](const QString& text) {
        t->setTitle(text.toStdU16String());
        if (t == FCurrent) {
            FEdTitle->setText(text);
            refreshPreview();
        }
    });
    // Putting the cursor into a row's title, by click or keyboard, makes that topic current.
    connect(title, &QLineEdit::cursorPositionChanged, this, [this, t] {
        if (FCurrent != t) setCurrent(t);
    });
    struct TOp {
        const char* name;
        const char* text;
        const char* hint;
        bool enabled;
        void (THelpCfgItem::*op)();
    };
    // The enabled states are read when the row is built. They stay until the next rebuild, which
    // follows every move.
    const TOp ops[] = {
        {"btnUp", "↑", "Flytt opp", topic.canMoveUp(), &THelpCfgItem::moveUp},
        {"btnDown", "↓", "Flytt ned", topic.canMoveDown(), &THelpCfgItem::moveDown},
        {"btnLeft", "←", "Flytt ut ett nivå", topic.canMoveLeft(), &THelpCfgItem::moveLeft},
        {"btnRight", "→", "Flytt inn under emnet over", topic.canMoveRight(), &THelpCfgItem::moveRight},
    };
    QPushButton* add = button("btnAddChild", QStringLiteral("+"), QStringLiteral("Nytt underemne"));
    h->addWidget(add);
    connect(add, &QPushButton::clicked, this, [this, t] { later([this, t] { setCurrent(&t->addChild()); }); });
    for (const TOp& o : ops) {
        QPushButton* b = button(o.name, QString::fromUtf8(o.text), QString::fromUtf8(o.hint));
        b->setEnabled(o.enabled);
        b->setFixedWidth(28);
        h->addWidget(b);
        auto op = o.op;
        // The member function runs on the topic later, and all rows are then rebuilt with fresh
        // enabled states.
        connect(b, &QPushButton::clicked, this, [this, t, op] { later([t, op] { (t->*op)(); }); });
    }
    QPushButton* del = button("btnDelete", QStringLiteral("×"), QStringLiteral("Slett emnet"));
    del->setFixedWidth(28);
    h->addWidget(del);
    connect(del, &QPushButton::clicked, this, [this, t] {
        later([this, t] {
            // If the current topic is the one being deleted or lies below it, it is cleared first.
            // setCurrent applies pending edits to it while it still exists, and FCurrent never
            // points into the freed subtree.
            if (isWithin(FCurrent, t)) setCurrent(nullptr);
            t->deleteItem();
        });
    });
    add->setFixedWidth(28);
    row->setProperty("topicTitle", qs(topic.title()));
    FListLayout->addWidget(row);
}

void TFormHelpEdit::setCurrent(THelpCfgItem* topic) {
    // Pending edits go to the old topic before the editor is filled for the new one.
    if (FCurrent == topic) return;
    applyEdits();
    FCurrent = topic;
    fillEditor();
    // The row of the focused topic is marked.
    for (QLineEdit* e : FList->findChildren<QLineEdit*>(QStringLiteral("edRowTitle"))) e->setStyleSheet({});
    if (!topic) return;
    // The row is found by counting the topics before this one in tree order, the order in which
    // buildRows created the rows.
    int i = 0;
    for (THelpCfgItem* t = FCfg.root().firstChild(); t && t != topic; t = t->next()) ++i;
    const auto rows = FList->findChildren<QWidget*>(QStringLiteral("topicRow"), Qt::FindDirectChildrenOnly);
    if (i < rows.size())
        if (auto* e = rows[i]->findChild<QLineEdit*>(QStringLiteral("edRowTitle")))
            e->setStyleSheet(QStringLiteral("QLineEdit { background: #DDEBF7; }"));
}

void TFormHelpEdit::fillEditor() {
    // FFilling keeps setPlainText from restarting the apply timer.
    FFilling = true;
    FEdId->setText(FCurrent ? qs(FCurrent->id()) : QString());
    FEdTitle->setText(FCurrent ? qs(FCurrent->title()) : QString());
    FEdText->setPlainText(FCurrent ? qs(FCurrent->content()) : QString());
    FEdWords->setText(FCurrent ? qs(FCurrent->keyWords()) : QString());
    FFilling = false;
    // With no topic, or in read-only mode, the editor pane is disabled.
    FRight->setEnabled(FCurrent && !FReadOnly);
    refreshPreview();
}

void TFormHelpEdit::applyEdits() {
    FApplyTimer->stop();
    // Each setter ignores a value equal to the stored one, so fields that were not touched set no
    // marks.
    if (!FCurrent || FReadOnly) return;
    // Compared before setTitle so that the row's title can be updated below.
    const bool titleChanged = FEdTitle->text().toStdU16String() != FCurrent->title();
    FCurrent->setId(FEdId->text().toStdU16String());
    FCurrent->setTitle(FEdTitle->text().toStdU16String());
    // The edit shows line breaks as LF: a body that differs only in its
    // CR LF line ends has not been edited.
    const QString body = bodyText(FEdText);
    QString stored = qs(FCurrent->content());
    stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (body != stored) FCurrent->setContent(body.toStdU16String());
    FCurrent->setKeyWords(FEdWords->text().toStdU16String());
    // Only the row's title edit needs the new text; the layout is unchanged, so no rebuild is
    // done.
    if (titleChanged) {
        int i = 0;
        for (THelpCfgItem* t = FCfg.root().firstChild(); t && t != FCurrent; t = t->next()) ++i;
        const auto rows = FList->findChildren<QWidget*>(QStringLiteral("topicRow"), Qt::FindDirectChildrenOnly);
        if (i < rows.size())
            if (auto* e = rows[i]->findChild<QLineEdit*>(QStringLiteral("edRowTitle"))) e->setText(FEdTitle->text());
    }
    refreshPreview();
}

void TFormHelpEdit::refreshPreview() {
    if (!FCurrent) {
        FPreview->clear();
        return;
    }
    try {
        // The page is written to a file next to its copied pictures so that relative picture paths
        // load. With no page folder, the private temp folder is used.
        const std::filesystem::path dir = FPageDir.empty() ? mirvo::utils::privateTempDir() : FPageDir;
        const std::filesystem::path file = dir / "HelpPreview.html";
        mirvo::utils::writeFileAtomic(file, mirvo::text::toUtf8(FCurrent->htmlOutput()));
        FCurrent->makeImagesAvailable(dir);
        // The scroll position is kept across the reload so the preview does not jump on every
        // keystroke.
        const int scroll = FPreview->verticalScrollBar()->value();
        FPreview->showFile(QString::fromStdU16String(file.u16string()));
        FPreview->verticalScrollBar()->setValue(scroll);
    } catch (const std::exception&) {
        // Without a temporary folder the preview shows the text directly.
        FPreview->setHtml(qs(FCurrent->htmlOutput()));
    }
}

void TFormHelpEdit::insertTemplate(const QString& tmpl) {
    // The raw body text is used so that the cursor's selection positions match positions in the
    // string.
    QTextCursor c = FEdText->textCursor();
    const QString text = bodyText(FEdText);
    QString t = tmpl;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    auto [out, caret] = applyTemplate(text, c.selectionStart(), c.selectionEnd(), t);
    FEdText->setPlainText(out);
    c = FEdText->textCursor();
    c.setPosition(caret);
    FEdText->setTextCursor(c);
    FEdText->setFocus();
    // The new body is applied at once instead of waiting for the timer that setPlainText started.
    applyEdits();
}

void TFormHelpEdit::insertPicture(const QString& file) {
    try {
        const QString name = copyHelpImage(std::filesystem::path(file.toStdU16String()), FImagesDir);
        // The path is written with a backslash; the preview browser resolves such paths.
        insertTemplate(QStringLiteral("<img src=\"HelpImages\\") + name + QStringLiteral("\">"));
    } catch (const mirvo::utils::EKavelin& e) {
        widgets::showError(this, QStringLiteral("KavHelp"), qs(e.message()));
    }
}

void TFormHelpEdit::askPicture() {
    widgets::TFileDlgRequest r;
    r.caption = QStringLiteral("KavHelp -  Legg til billedfil");
    r.folder = QString::fromStdU16String(FImagesDir.u16string());
    r.filter = QStringLiteral("Billedfil (*.jpg *.jpeg *.png *.bmp *.gif)");
    const QString file = widgets::fileDialog(this, r);
    if (!file.isEmpty()) insertPicture(file);
}

void TFormHelpEdit::askTable() {
    bool ok = false;
    // Rows 1 to 100 and columns 1 to 20, each defaulting to 2. Cancelling either question inserts
    // nothing.
    const int rows = QInputDialog::getInt(this, QStringLiteral("KavHelp"), QStringLiteral("Antall rader"), 2, 1, 100, 1, &ok);
    if (!ok) return;
    const int cols = QInputDialog::getInt(this, QStringLiteral("KavHelp"), QStringLiteral("Antall kolonner"), 2, 1, 20, 1, &ok);
    if (ok) insertTemplate(tableTemplate(rows, cols));
}

void TFormHelpEdit::askList() {
    bool ok = false;
    const int items = QInputDialog::getInt(this, QStringLiteral("KavHelp"), QStringLiteral("Antall punkter"), 2, 1, 100, 1, &ok);
    if (ok) insertTemplate(listTemplate(items));
}

void TFormHelpEdit::askLink() {
    // Pending edits are applied first so the dialog's topic list shows the current titles and IDs.
    applyEdits();
    TFormHelpLink d(FCfg.root(), this);
    if (d.exec() == QDialog::Accepted)
        insertTemplate(QStringLiteral("<a href=\"") + d.target() + QStringLiteral("\">*</a>"));
}

void TFormHelpEdit::showIdList() {
    applyEdits();
    try {
        namespace rtf = mirvo::rtf;
        rtf::TRtfReport report;
        rtf::TReportRow& head = report.addAndGetRow();
        for (const char* text : {"ID", "Tittel"}) {
            rtf::TReportCell& c = head.addAndGetCell();
            c.Text = text;
            // The ID column is 6 wide and the title column 11, chosen by the header's first
            // letter.
            c.Width = text[0] == 'I' ? 6 : 11;
            c.font().Bold = true;
            c.font().Color = rtf::clWhite;
            c.setBackGround({rtf::TColor(0x808080), rtf::TReportFill::fsSolid});
        }
        for (THelpCfgItem* t = FCfg.root().firstChild(); t; t = t->next()) {
            rtf::TReportRow& row = report.addAndGetRow();
            row.Borders = rtf::brdTop | rtf::brdLeft | rtf::brdRight | rtf::brdBtm;
            rtf::TReportCell& id = row.addAndGetCell();
            // Text is converted to code page 1252 for the report, and titles are indented four
            // spaces per level.
            id.Text = mirvo::text::toCp1252(t->id());
            id.Width = 6;
            rtf::TReportCell& title = row.addAndGetCell();
            title.Text = std::string(size_t(t->level()) * 4, ' ') + mirvo::text::toCp1252(t->title());
            title.Width = 11;
        }
        // The file is saved next to the preview page or in the private temp folder. An opener set
        // from outside replaces the desktop default.
        const std::filesystem::path dir = FPageDir.empty() ? mirvo::utils::privateTempDir() : FPageDir;
        const std::filesystem::path pdf = dir / "MirvoHelpIDs.pdf";
        report.saveToPDF(pdf);
        if (FFileOpener)
            FFileOpener(pdf);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdU16String(pdf.u16string())));
    } catch (const mirvo::utils::EKavelin& e) {
        widgets::showError(this, QStringLiteral("KavHelp"), qs(e.message()));
    } catch (const std::exception& e) {
        widgets::showError(this, QStringLiteral("KavHelp"), QString::fromStdString(mirvo::utils::failureText(e)));
    }
}

void TFormHelpEdit::saveTexts() {
    // An error from save() leaves this function before FCurrent or FSaved changes.
    FCfg.save();
    // The texts were read again: the topics are new objects.
    FCurrent = nullptr;
    FSaved = true;
    if (FAfterSave) FAfterSave(this);
}

// After saving: the configuration is marked as not saved (admin modes), or
// its registration is asked for and it is marked as not saved unless that
// succeeds (user modes).
void markConfigurationChanged(QWidget* parent) {
    auto& state = mirvo::ui::settings::appState();
    if (state.isAdminMode()) {
        state.saveCfgState(state.cfgID, false);
        return;
    }
    const TAskRegisterCfg& ask = askRegisterRef();
    // Without a callback, or when the callback returns false, the configuration is marked as not
    // saved.
    if (!ask || !ask(parent)) state.saveCfgState(state.cfgID, false);
}

// A failed save is shown and the dialog stays open. After a good save, FActivated lets closing
// skip the save question.
void TFormHelpEdit::activate() {
    applyEdits();
    try {
        saveTexts();
    } catch (const mirvo::utils::EKavelin& e) {
        widgets::showError(this, QStringLiteral("KavHelp"), qs(e.message()));
        return;
    }
    FActivated = true;
    accept();
}

// Escape and other rejects go through close() so that closeEvent can ask about unsaved changes.
void TFormHelpEdit::reject() { close(); }

void TFormHelpEdit::closeEvent(QCloseEvent* event) {
    applyEdits();
    // No question is needed after Aktiver, in read-only mode or when nothing changed.
    if (FActivated || FReadOnly || !FCfg.changed()) {
        QDialog::reject();
        event->accept();
        return;
    }
    switch (widgets::askQuestion(this, QStringLiteral("Advarsel!"),
                             QStringLiteral("Hjelpetekstene er blitt endret. Lagre endringer?"), true)) {
        case QMessageBox::Yes:
            try {
                saveTexts();
            } catch (const mirvo::utils::EKavelin& e) {
                widgets::showError(this, QStringLiteral("KavHelp"), qs(e.message()));
                event->ignore();
                return;
            }
            break;
        // Edits are dropped by reading the file again. FCurrent is cleared first because the
        // reload replaces every topic.
        case QMessageBox::No:
            FCurrent = nullptr;
            try {
                FCfg.load();
            } catch (const mirvo::utils::EKavelin&) {
                // The failure is kept in the manager; the texts stay empty.
            }
            break;
        // Cancel, or closing the question box, keeps the editor open.
        default:
            event->ignore();
            return;
    }
    // The base reject is called, not the override, because the override would call close() again.
    QDialog::reject();
    event->accept();
}

// Editing needs a writable configuration and an existing help configuration manager.
bool canEditHelpTexts(bool cfgReadOnly) { return !cfgReadOnly && helpCfgMng() != nullptr; }

bool editHelpTexts(QWidget* parent) {
    THelpCfgMng* cfg = helpCfgMng();
    if (!cfg) return false;
    if (THelpMng* mng = helpMng()) mng->releaseHelpWnd();
    auto& app = mirvo::utils::appMng();
    // Pictures are copied into the help image folder under the default configuration folder. The
    // empty page folder makes the preview and the ID list use the private temp folder.
    const std::filesystem::path images =
        std::filesystem::path(app.getDefaultCfgDir()) / std::filesystem::path(std::u16string(kHelpImagesDir));
    TFormHelpEdit editor(*cfg, mirvo::ui::settings::appState().isCfgReadOnly(), {}, images, parent);
    editor.setAfterSave(markConfigurationChanged);
    editor.exec();
    return editor.saved();
}

}  // namespace mirvo::help
