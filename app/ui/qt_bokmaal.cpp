/*
 * Answers Qt's requests for the texts of its own dialogs and controls with bokmål text from two
 * fixed tables, and installs that answer into the running application. `qtBokmaal` first searches
 * the table of (context, source, bokmål) triples, then the shared edit-menu table for the two
 * edit-control contexts. `TQtBokmaal::translate` is the hook Qt calls through `QTranslator`, and
 * it forwards to `qtBokmaal`. `installQtBokmaal` creates one such translator as a named child of
 * the application object and registers it. When a text is found in neither table, an empty result
 * lets Qt keep its own text.
 */
#include "app/ui/qt_bokmaal.h"

#include <QCoreApplication>

#include <utility>

namespace mirvo::ui {
namespace {

// One row of the main table: Qt's translation context (usually the class name of the widget), Qt's
// source text exactly as Qt passes it, and the text shown instead. A row matches only when both
// context and source are equal byte for byte, so the `&` accelerator markers and the `%1`
// placeholders must stay exactly where Qt has them.
struct TQtText {
    std::string_view context, source, bokmaal;
};

// Key names in shortcuts ("Alt+Left") are read back as key sequences and
// stay as they are.
constexpr TQtText kTexts[] = {
    // Standard buttons of message boxes and button boxes.
    {"QPlatformTheme", "OK", "OK"},
    {"QPlatformTheme", "Save", "Lagre"},
    {"QPlatformTheme", "Save All", "Lagre alle"},
    {"QPlatformTheme", "Open", "Åpne"},
    {"QPlatformTheme", "&Yes", "&Ja"},
    {"QPlatformTheme", "Yes to &All", "Ja til &alle"},
    {"QPlatformTheme", "&No", "&Nei"},
    {"QPlatformTheme", "N&o to All", "N&ei til alle"},
    {"QPlatformTheme", "Abort", "Avbryt"},
    {"QPlatformTheme", "Retry", "Prøv igjen"},
    {"QPlatformTheme", "Ignore", "Ignorer"},
    {"QPlatformTheme", "Close", "Lukk"},
    {"QPlatformTheme", "Cancel", "Avbryt"},
    {"QPlatformTheme", "Discard", "Forkast"},
    {"QPlatformTheme", "Help", "Hjelp"},
    {"QPlatformTheme", "Apply", "Bruk"},
    {"QPlatformTheme", "Reset", "Tilbakestill"},
    {"QPlatformTheme", "Restore Defaults", "Gjenopprett standard"},
    {"QMessageBox", "Show Details...", "Vis detaljer..."},
    {"QMessageBox", "Hide Details...", "Skjul detaljer..."},
    {"QMessageBox", "OK", "OK"},
    {"QProgressDialog", "Cancel", "Avbryt"},
    {"QInputDialog", "Enter a value:", "Angi en verdi:"},
    // Qt's own file dialog (where the desktop offers none).
    {"QFileDialog", "Look in:", "Søk i:"},
    {"QFileDialog", "File &name:", "Fil&navn:"},
    {"QFileDialog", "Files of type:", "Filtype:"},
    {"QFileDialog", "&Open", "&Åpne"},
    {"QFileDialog", "&Save", "&Lagre"},
    {"QFileDialog", "&Choose", "&Velg"},
    {"QFileDialog", "Open", "Åpne"},
    {"QFileDialog", "Save As", "Lagre som"},
    {"QFileDialog", "Back", "Tilbake"},
    {"QFileDialog", "Forward", "Fremover"},
    {"QFileDialog", "Go back", "Gå tilbake"},
    {"QFileDialog", "Go forward", "Gå fremover"},
    {"QFileDialog", "Parent Directory", "Overordnet mappe"},
    {"QFileDialog", "Go to the parent directory", "Gå til overordnet mappe"},
    {"QFileDialog", "Create New Folder", "Ny mappe"},
    {"QFileDialog", "Create a New Folder", "Lag en ny mappe"},
    {"QFileDialog", "List View", "Liste"},
    {"QFileDialog", "Detail View", "Detaljer"},
    {"QFileDialog", "Change to list view mode", "Vis som liste"},
    {"QFileDialog", "Change to detail view mode", "Vis med detaljer"},
    {"QFileDialog", "List of places and bookmarks", "Steder og bokmerker"},
    {"QFileDialog", "Sidebar", "Sidestolpe"},
    {"QFileDialog", "Files", "Filer"},
    {"QFileDialog", "All Files (*)", "Alle filer (*)"},
    {"QFileDialog", "Directory:", "Mappe:"},
    {"QFileDialog", "Directories", "Mapper"},
    {"QFileDialog", "Recent Places", "Nylig brukt"},
    {"QFileDialog", "My Computer", "Min datamaskin"},
    {"QFileDialog", "&Rename", "&Gi nytt navn"},
    {"QFileDialog", "&Delete", "&Slett"},
    {"QFileDialog", "Show &hidden files", "Vis &skjulte filer"},
    {"QFileDialog", "&New Folder", "&Ny mappe"},
    {"QFileDialog", "New Folder", "Ny mappe"},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?", "%1 finnes fra før.\nVil du erstatte den?"},
    {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
     "%1\nFilen finnes ikke.\nKontroller at filnavnet er riktig."},
    {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
     "%1\nMappen finnes ikke.\nKontroller at mappenavnet er riktig."},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "Vil du virkelig slette «%1»?"},
    {"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?",
     "«%1» er skrivebeskyttet.\nVil du slette den likevel?"},
    {"QFileDialog", "Could not delete directory.", "Mappen kunne ikke slettes."},
    {"QFileSystemModel", "Name", "Navn"},
    {"QFileSystemModel", "Size", "Størrelse"},
    {"QFileSystemModel", "Type", "Type"},
    {"QFileSystemModel", "Kind", "Type"},
    {"QFileSystemModel", "Date Modified", "Endret"},
    {"QFileSystemModel", "My Computer", "Min datamaskin"},
    {"QFileSystemModel", "Computer", "Datamaskin"},
    {"QFileSystemModel", "Invalid filename", "Ugyldig filnavn"},
    {"QFileSystemModel",
     "<b>The name \"%1\" cannot be used.</b><p>Try using another name, with fewer characters or no punctuation marks.",
     "<b>Navnet «%1» kan ikke brukes.</b><p>Prøv et annet navn, med færre tegn eller uten skilletegn."},
    {"QAbstractFileIconProvider", "Drive", "Stasjon"},
    {"QAbstractFileIconProvider", "Folder", "Mappe"},
    {"QAbstractFileIconProvider", "File", "Fil"},
    {"QAbstractFileIconProvider", "%1 File", "%1-fil"},
    {"QAbstractFileIconProvider", "Shortcut", "Snarvei"},
    {"QAbstractFileIconProvider", "Alias", "Alias"},
    {"QAbstractFileIconProvider", "Unknown", "Ukjent"},
    {"QAbstractSpinBox", "&Select All", "&Merk alt"},
    {"QAbstractSpinBox", "&Step up", "Trinn &opp"},
    {"QAbstractSpinBox", "Step &down", "Trinn &ned"},
};

// The context menu of the one-line and the multi-line edit controls.
constexpr std::string_view kEditMenuContexts[] = {"QLineEdit", "QWidgetTextControl"};
// The edit-control context menu texts are kept once as (source, bokmål) pairs. They apply to every
// context in `kEditMenuContexts`, so adding an edit-control class only means adding its context
// name there.
constexpr std::pair<std::string_view, std::string_view> kEditMenu[] = {
    {"&Undo", "&Angre"},   {"&Redo", "&Gjør om"},     {"Cu&t", "Klipp &ut"},
    {"&Copy", "&Kopier"},  {"&Paste", "&Lim inn"},    {"Delete", "Slett"},
    {"Select All", "Merk alt"}, {"Copy &Link Location", "Kopier &lenkeadresse"},
};

// Builds a `QString` from the UTF-8 bytes of a table entry. The length is passed explicitly
// because a `string_view` need not end in a NUL, and the literals hold non-ASCII letters such as å
// and ø.
QString fromView(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

// The lookup is a linear scan that compares the context and source as raw bytes. The main table is
// searched first, so a row there for an edit context would take precedence over the shared
// edit-menu pair. When two rows have the same context and source, the first one wins.
QString qtBokmaal(std::string_view context, std::string_view sourceText) {
    for (const TQtText& t : kTexts)
        if (t.context == context && t.source == sourceText) return fromView(t.bokmaal);
    // This step is reached only when the main table has no match. The context has to be one of the
    // edit controls before the edit-menu pairs are searched, so "Delete" asked for by any other
    // context is not translated here.
    for (std::string_view edit : kEditMenuContexts)
        if (edit == context)
            for (const auto& [source, bokmaal] : kEditMenu)
                if (source == sourceText) return fromView(bokmaal);
    // An empty `QString` means "no translation". Qt then shows its own source text.
    return {};
}

// The disambiguation and the plural count are ignored, so a source text with several plural forms
// gets the same single answer for every count.
QString TQtBokmaal::translate(const char* context, const char* sourceText, const char*, int) const {
    // Qt may ask without a context or a source text. Building a `string_view` from a null `char*`
    // is undefined, so the lookup is skipped in that case.
    if (!context || !sourceText) return {};
    return qtBokmaal(context, sourceText);
}

// This can be called more than once. Only the first call after the application object exists
// installs a translator.
void installQtBokmaal() {
    QCoreApplication* app = QCoreApplication::instance();
    const QString name = QStringLiteral("mirvoQtBokmaal");
    // Nothing is installed before a `QCoreApplication` exists. A direct child translator with this
    // object name marks an earlier install, which makes repeat calls no-ops.
    if (!app || app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly)) return;
    // The application object is the Qt parent, so the translator lives as long as the application
    // and needs no explicit delete.
    auto* translator = new TQtBokmaal(app);
    translator->setObjectName(name);
    QCoreApplication::installTranslator(translator);
}

}  // namespace mirvo::ui
