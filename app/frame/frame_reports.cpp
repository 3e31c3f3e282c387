/*
 * Builds the result frame and keeps its parts in step: a choice between one loan and the whole
 * case, a panel of key figures, a row of schedule options and five tab pages, each holding a
 * read-only grid. Every option control and tab switch ends in optionsChanged or tabChanged, both
 * muted while FLoading is set, and the visible option boxes follow the active tab. Key figures are
 * pairs of labels made once and reused: adding or clearing only changes texts and FKeyCount and
 * marks the layout dirty. layoutKeyFigures then places them column by column, either at once or,
 * between beginUpdate and endUpdate, when the outermost endUpdate runs. A resize of the panel lays
 * them out again when its new width gives a different column count.
 */
#include "app/frame/frame_reports.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/frame/kavelin_edit.h"
#include "app/ui/fmt/numtext.h"
#include "app/ui/qt_text.h"
#include "app/widgets/widget_names.h"

namespace mirvo::frame {
namespace {

using mirvo::frame::TCustomKavelinEdit;
using mirvo::widgets::setName;

// Indexed by TReportPage; the & marks each caption's keyboard mnemonic.
const char* const kTabCaptions[kReportPageCount] = {
    "  &Nedbetalingsplan", "     &Rentebuffer   ", "  Skatte&effekt og nåverdi", "  Effektiv rente",
    "  &Terminbeløp vs nedbet.tid"};
// Object names of the grids, in the same page order as the captions.
const char* const kGridNames[kReportPageCount] = {"grNedbet", "grRentemargin", "grNaverdi", "grEffrnt",
                                                  "grTermbelop"};

using mirvo::ui::qs;

}  // namespace

std::vector<std::u16string> rentemarginEntries() {
    std::vector<std::u16string> out;
    // q runs from -8 to 20, so the 29 entries go from -2 to +5 in steps of 0,25, each computed
    // from an integer rather than by repeated adding.
    for (int q = -8; q <= 20; ++q) {
        double v = q * 0.25;
        std::u16string value = mirvo::ui::fmt::writeNumberTrimmed(v, 2, false);
        std::u16string digits = mirvo::ui::fmt::writeNumber(v < 0 ? -v : v, 2, false);
        // The sign goes in front and the magnitude is right-aligned to six characters: for -0,25
        // the digits "0,25" get two spaces, giving "-  0,25 %"; zero gets a space instead of a
        // sign.
        std::u16string text(1, v < 0 ? u'-' : v > 0 ? u'+' : u' ');
        text += std::u16string(digits.size() < 6 ? 6 - digits.size() : 0, u' ') + digits + u" %";
        // The constructor splits each entry at the first "=": the part before becomes the item
        // data that rentemarginValue returns, the part after the shown text.
        out.push_back(value + u"=" + text);
    }
    return out;
}

TFrameReports::TFrameReports(QWidget* parent) : QWidget(parent) {
    setName(this, "frameReports");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    // Whole case or the selected loan.
    FSamletBox = new QWidget(this);
    setName(FSamletBox, "pnSamlet");
    auto* samlet = new QHBoxLayout(FSamletBox);
    samlet->setContentsMargins(6, 2, 6, 2);
    FRbEnkelt = new QRadioButton(QStringLiteral("Beregn enkeltlån"), FSamletBox);
    setName(FRbEnkelt, "rbEnkeltlaan");
    FRbSamlet = new QRadioButton(QStringLiteral("Samlet beregning"), FSamletBox);
    setName(FRbSamlet, "rbSamlet");
    FRbEnkelt->setChecked(true);
    samlet->addWidget(FRbEnkelt);
    samlet->addWidget(FRbSamlet);
    samlet->addStretch();
    layout->addWidget(FSamletBox);

    // Key figures.
    FPnKeyFigures = new QFrame(this);
    setName(FPnKeyFigures, "pnKeyFigures");
    FPnKeyFigures->setFrameShape(QFrame::StyledPanel);
    FPnKeyFigures->setAutoFillBackground(true);
    QPalette kp = FPnKeyFigures->palette();
    kp.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0));
    FPnKeyFigures->setPalette(kp);
    // The figures take as many columns as fit; they never widen the window.
    FPnKeyFigures->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The filter watches this panel's resizes so that the column count can follow its width
    // (eventFilter).
    FPnKeyFigures->installEventFilter(this);
    FKeyLayout = new QGridLayout(FPnKeyFigures);
    FKeyLayout->setContentsMargins(10, 6, 10, 6);
    FKeyLayout->setHorizontalSpacing(6);
    FKeyLayout->setVerticalSpacing(2);
    layout->addWidget(FPnKeyFigures);

    // Options of the schedules.
    FPnOptions = new QFrame(this);
    setName(FPnOptions, "pnOptions");
    auto* options = new QHBoxLayout(FPnOptions);
    options->setContentsMargins(6, 0, 6, 0);
    FForlopBox = new QWidget(FPnOptions);
    setName(FForlopBox, "pnForlop");
    auto* forlop = new QHBoxLayout(FForlopBox);
    forlop->setContentsMargins(0, 0, 0, 0);
    FRbFullt = new QRadioButton(QStringLiteral("Fullt forløp"), FForlopBox);
    setName(FRbFullt, "rbFulltForlop");
    FRbFra = new QRadioButton(QStringLiteral("Årssummer fra"), FForlopBox);
    setName(FRbFra, "rbArssummerFra");
    // Only one digit fits, and arssummerFra reads anything outside 0 to 9 as 2.
    FEdAntAr = new TCustomKavelinEdit(FForlopBox, u"N0");
    setName(FEdAntAr, "edAntAar");
    FEdAntAr->filter().setMaxLength(1);
    FEdAntAr->setValue(u"2");
    FEdAntAr->setFixedWidth(28);
    auto* fraTail = new QLabel(QStringLiteral(". årsskifte"), FForlopBox);
    FRbArssummer = new QRadioButton(QStringLiteral("Årssummer"), FForlopBox);
    setName(FRbArssummer, "rbArssummer");
    FRbFullt->setChecked(true);
    auto* forlopGroup = new QButtonGroup(this);
    for (QRadioButton* b : {FRbFullt, FRbFra, FRbArssummer}) forlopGroup->addButton(b);
    forlop->addWidget(FRbFullt);
    forlop->addSpacing(8);
    forlop->addWidget(FRbFra);
    forlop->addWidget(FEdAntAr);
    forlop->addWidget(fraTail);
    forlop->addSpacing(8);
    forlop->addWidget(FRbArssummer);
    options->addWidget(FForlopBox);

    FRentemarginBox = new QWidget(FPnOptions);
    setName(FRentemarginBox, "pnRentemargin");
    auto* rm = new QHBoxLayout(FRentemarginBox);
    rm->setContentsMargins(12, 0, 0, 0);
    rm->addWidget(new QLabel(QStringLiteral("Endring av rentenivå"), FRentemarginBox));
    FCbRentemargin = new QComboBox(FRentemarginBox);
    setName(FCbRentemargin, "cbRentemargin");
    for (const std::u16string& e : rentemarginEntries()) {
        size_t eq = e.find(u'=');
        FCbRentemargin->addItem(qs(e.substr(eq + 1)), qs(e.substr(0, eq)));
    }
    // Starts on the entry whose value text is "3", the +3 % step.
    FCbRentemargin->setCurrentIndex(FCbRentemargin->findData(QStringLiteral("3")));
    rm->addWidget(FCbRentemargin);
    options->addWidget(FRentemarginBox);

    FInflasjonBox = new QWidget(FPnOptions);
    setName(FInflasjonBox, "pnInflasjon");
    auto* inf = new QHBoxLayout(FInflasjonBox);
    inf->setContentsMargins(12, 0, 0, 0);
    inf->addWidget(new QLabel(QStringLiteral("Inflasjon/avkastn.krav"), FInflasjonBox));
    FEdInflasjon = new TCustomKavelinEdit(FInflasjonBox, u"N1;1;%");
    setName(FEdInflasjon, "edInflasjon");
    FEdInflasjon->setValue(u"2");
    FEdInflasjon->setFixedWidth(70);
    inf->addWidget(FEdInflasjon);
    options->addWidget(FInflasjonBox);
    options->addStretch();
    // The mini view is narrower than the options: they are cut, not the window widened.
    FPnOptions->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(FPnOptions);

    // The schedules.
    FTabs = new QTabWidget(this);
    setName(FTabs, "pcReports");
    for (int i = 0; i < kReportPageCount; ++i) {
        // FPages and FGrids share the TReportPage index, which grid(index) relies on.
        FPages[size_t(i)] = new QWidget(FTabs);
        auto* pl = new QVBoxLayout(FPages[size_t(i)]);
        pl->setContentsMargins(0, 0, 0, 0);
        auto* g = new QTableWidget(FPages[size_t(i)]);
        setName(g, kGridNames[i]);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->verticalHeader()->setVisible(false);
        g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
        g->setAlternatingRowColors(false);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        pl->addWidget(g);
        FGrids[size_t(i)] = g;
        FTabs->addTab(FPages[size_t(i)], QString::fromUtf8(kTabCaptions[i]));
    }
    layout->addWidget(FTabs, 1);

    // The connections come after the defaults were set, so building the frame emits no signal.
    connect(FTabs, &QTabWidget::currentChanged, this, &TFrameReports::pageChanged);
    // toggled also fires for the button being turned off; reacting only to on gives one
    // optionsChanged per switch.
    for (QRadioButton* b : {FRbFullt, FRbFra, FRbArssummer})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on) emitOptions();
        });
    // FRbEnkelt has no connection: a switch either way toggles FRbSamlet once, which refreshes
    // both fonts and emits once.
    connect(FRbSamlet, &QRadioButton::toggled, this, [this] {
        updateSamletFonts();
        emitOptions();
    });
    connect(FCbRentemargin, &QComboBox::currentIndexChanged, this, &TFrameReports::emitOptions);
    // The year count matters only while "Årssummer fra" is chosen; it emits on each typed
    // character, while the inflation field emits only when editing finishes.
    connect(FEdAntAr, &QLineEdit::textChanged, this, [this] {
        if (FRbFra->isChecked()) emitOptions();
    });
    connect(FEdInflasjon, &QLineEdit::editingFinished, this, &TFrameReports::emitOptions);
    updateSamletFonts();
    updateOptionVisibility();
    // Shown by the main manager once there is something to calculate.
    FSamletBox->hide();
    FPnKeyFigures->hide();
}

void TFrameReports::emitOptions() {
    if (!FLoading) emit optionsChanged();
}

void TFrameReports::updateSamletFonts() {
    for (QRadioButton* b : {FRbEnkelt, FRbSamlet}) {
        QFont f = b->font();
        f.setBold(b->isChecked());
        b->setFont(f);
    }
}

void TFrameReports::pageChanged(int index) {
    updateOptionVisibility();
    // The option boxes follow every tab switch, but the signal stays muted while setVisibleTabs
    // moves the active tab.
    if (!FLoading) emit tabChanged(index);
}

void TFrameReports::updateOptionVisibility() {
    int page = FTabs->currentIndex();
    // The course choice shows on rpNedbet through rpEffrnt, inflation on rpNaverdi and
    // rpTermbelop, and the interest change only on rpRentemargin; with no current tab (-1) all
    // three hide.
    FForlopBox->setVisible(page >= rpNedbet && page <= rpEffrnt);
    FInflasjonBox->setVisible(page == rpNaverdi || page == rpTermbelop);
    FRentemarginBox->setVisible(page == rpRentemargin);
}

void TFrameReports::setVisibleTabs(const std::array<bool, kReportPageCount>& flags) {
    // FLoading keeps the tab moves made here from emitting tabChanged; pageChanged still runs and
    // updates the option boxes.
    FLoading = true;
    FVisible = flags;
    for (int i = 0; i < kReportPageCount; ++i) FTabs->setTabVisible(i, flags[size_t(i)]);
    int active = FTabs->currentIndex();
    // When the active tab is now hidden, the search runs from the last page down, so the highest
    // visible one wins; with every flag false no tab is chosen.
    if (active < 0 || !flags[size_t(active)]) {
        for (int i = kReportPageCount - 1; i >= 0; --i)
            if (flags[size_t(i)]) {
                FTabs->setCurrentIndex(i);
                break;
            }
    }
    FLoading = false;
    updateOptionVisibility();
}

QString TFrameReports::getTabPageCaption(int index) const { return FTabs->tabText(index); }

bool TFrameReports::getTabPageVisible(int index) const {
    // Answers from the stored flags, not from the tab widget, and is false for any index out of
    // range, so setActivePageIndex ignores hidden or invalid pages.
    return index >= 0 && index < kReportPageCount && FVisible[size_t(index)];
}

void TFrameReports::setActivePageIndex(int index) {
    if (getTabPageVisible(index)) FTabs->setCurrentIndex(index);
}

int TFrameReports::activePageIndex() const { return FTabs->currentIndex(); }

int TFrameReports::forlopOption() const {
    if (FRbFullt->isChecked()) return kFulltForlop;
    if (FRbArssummer->isChecked()) return kKunArssummer;
    // Neither of the other two is checked, so the number after "Årssummer fra" is used; a 0 there
    // gives the same value as kKunArssummer.
    return arssummerFra();
}

int TFrameReports::arssummerFra() const {
    auto n = mirvo::ui::fmt::tryReadInteger(FEdAntAr->value());
    // Falls back to 2, the field's initial value, when it is empty or holds no integer from 0 to
    // 9.
    return n && *n >= 0 && *n <= 9 ? int(*n) : 2;
}

bool TFrameReports::fulltForlopChosen() const { return FRbFullt->isChecked(); }
void TFrameReports::chooseFulltForlop() { FRbFullt->setChecked(true); }

std::u16string TFrameReports::rentemarginValue() const {
    return FCbRentemargin->currentData().toString().toStdU16String();
}

std::u16string TFrameReports::inflasjonText() const {
    double v = mirvo::ui::fmt::readNumber(FEdInflasjon->value());
    // Read and written again so that the text always has one decimal, as in "2,0".
    return mirvo::ui::fmt::writeNumber(v, 1, false);
}

// isVisibleTo judges the box relative to this frame, so the result does not depend on the frame
// being shown; while the main manager keeps the box hidden, a checked FRbSamlet still gives false.
bool TFrameReports::samletBeregning() const { return FRbSamlet->isChecked() && FSamletBox->isVisibleTo(this); }

void TFrameReports::setSamletBeregning(bool on) { (on ? FRbSamlet : FRbEnkelt)->setChecked(true); }

void TFrameReports::setSamletChoiceVisible(bool visible) { FSamletBox->setVisible(visible); }
void TFrameReports::setOptionsVisible(bool visible) { FPnOptions->setVisible(visible); }
void TFrameReports::setKeyFiguresVisible(bool visible) { FPnKeyFigures->setVisible(visible); }
bool TFrameReports::keyFiguresVisible() const { return FPnKeyFigures->isVisibleTo(this); }

// The labels stay from one recompute to the next and only take new texts
// (a label whose text is unchanged does nothing): making, laying out and
// showing them anew after every keystroke took as long as the calculation.
void TFrameReports::clearKeyFigures() {
    // Only the count drops; the labels beyond it are hidden by the next layout and reused by
    // addKeyFigure.
    FKeyCount = 0;
    keyFiguresChanged();
}

void TFrameReports::addKeyFigure(const QString& caption, const QString& text) {
    // A pair is made only when every existing one is in use, so FKeyLabels grows to the largest
    // count ever shown.
    const int i = FKeyCount++;
    if (size_t(i) == FKeyLabels.size()) {
        auto* cap = new QLabel(FPnKeyFigures);
        // The object names carry the index; keyFigureCaption and keyFigureText find the labels by
        // them.
        cap->setObjectName(QStringLiteral("keyCaption%1").arg(i));
        QFont f = cap->font();
        f.setBold(true);
        cap->setFont(f);
        cap->setTextFormat(Qt::PlainText);
        auto* val = new QLabel(FPnKeyFigures);
        val->setObjectName(QStringLiteral("keyText%1").arg(i));
        // A plain label: a selectable one lays its text out as a document on
        // every recompute, a fifth of the keystroke's cost. The figure is
        // copied from its context menu instead.
        val->setTextFormat(Qt::PlainText);
        val->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(val, &QLabel::customContextMenuRequested, val, [val](const QPoint& pos) {
            QMenu menu(val);
            menu.addAction(QStringLiteral("Kopier"), val, [val] {
                // Trimmed so that the padding spaces added by addKeyFigure are not copied.
                QGuiApplication::clipboard()->setText(val->text().trimmed());
            });
            menu.exec(val->mapToGlobal(pos));
        });
        // Created hidden; layoutKeyFigures shows exactly the first FKeyCount pairs.
        cap->hide();
        val->hide();
        FKeyLabels.push_back({cap, val});
    }
    FKeyLabels[size_t(i)].first->setText(caption + QStringLiteral(":"));
    // The caption gets a colon and the text eight trailing spaces, and keyFigureCaption and
    // keyFigureText return them with these.
    FKeyLabels[size_t(i)].second->setText(text + QStringLiteral("        "));
    keyFiguresChanged();
}

void TFrameReports::keyFiguresChanged() {
    FKeyLayoutDirty = true;
    // Inside beginUpdate/endUpdate only the flag is kept, and endUpdate lays out once.
    if (FUpdating == 0) layoutKeyFigures();
}

int TFrameReports::keyFigureColumnsFor(int width) const {
    int widest = 1;
    for (int i = 0; i < FKeyCount; ++i) {
        auto [cap, val] = FKeyLabels[size_t(i)];
        // Each column must hold the widest caption-and-text pair plus two spacings; widest starts
        // at 1, so the division below never divides by zero.
        widest = std::max(widest, cap->sizeHint().width() + val->sizeHint().width() + 2 * FKeyLayout->horizontalSpacing());
    }
    // The 20 matches the panel's left and right margins. Width 620 and widest 150 give 4 columns,
    // the default limit of 2 cuts that to 2, and 5 figures keep 2; with no figures the result is
    // 1.
    int columns = std::max(1, (width - 20) / widest);
    if (FKeyColumns > 0) columns = std::min(columns, FKeyColumns);
    return std::min(columns, std::max(1, FKeyCount));
}

void TFrameReports::layoutKeyFigures() {
    // Showing a label resizes the panel at once, which asks for a layout
    // again (eventFilter): that request is taken up here when this one ends.
    if (FKeyLayingOut) {
        // A nested call only marks the layout dirty; the running loop sees the flag and does
        // another round.
        FKeyLayoutDirty = true;
        return;
    }
    FKeyLayingOut = true;
    // At most three rounds, so a width that keeps changing the column count cannot loop forever.
    for (int round = 0; round < 3; ++round) {
        FKeyLayoutDirty = false;
        // As many columns as the panel's width holds (at most the limit); the
        // figures go column by column, so each column reads top to bottom.
        const int columns =
            keyFigureColumnsFor(FPnKeyFigures->width() > 50 ? FPnKeyFigures->width() : width() - 12);
        // Nothing moves when the column count and the number of figures match the last layout;
        // changed texts alone need no new placement.
        if (columns == FKeyLayoutColumns && FKeyCount == FKeyLaidOut) break;
        FKeyLayoutColumns = columns;
        FKeyLaidOut = FKeyCount;
        for (auto [cap, val] : FKeyLabels) {
            FKeyLayout->removeWidget(cap);
            FKeyLayout->removeWidget(val);
        }
        // Rows are the count divided by the columns, rounded up; figure i goes to row i % rows and
        // grid column 2 * (i / rows). With 5 figures in 2 columns, rows is 3 and figure 3 lands in
        // row 0, grid columns 2 and 3.
        const int rows = (FKeyCount + columns - 1) / std::max(1, columns);
        for (int i = 0; i < FKeyCount; ++i) {
            const int row = i % std::max(1, rows), col = i / std::max(1, rows) * 2;
            FKeyLayout->addWidget(FKeyLabels[size_t(i)].first, row, col);
            FKeyLayout->addWidget(FKeyLabels[size_t(i)].second, row, col + 1);
        }
        for (size_t i = 0; i < FKeyLabels.size(); ++i) {
            // Showing a label can resize the panel, which calls back through eventFilter and marks
            // the layout dirty.
            FKeyLabels[i].first->setVisible(int(i) < FKeyCount);
            FKeyLabels[i].second->setVisible(int(i) < FKeyCount);
        }
        // Runs another round only when such a call came in during this one.
        if (!FKeyLayoutDirty) break;
    }
    FKeyLayingOut = false;
}

// Lays out again only when the panel's new width changes the column count; during a running layout
// that call just marks it dirty.
bool TFrameReports::eventFilter(QObject* watched, QEvent* event) {
    // The panel's own width decides the columns, once its parent laid it out.
    if (watched == FPnKeyFigures && event->type() == QEvent::Resize && FKeyCount > 0 &&
        keyFigureColumnsFor(FPnKeyFigures->width()) != FKeyLayoutColumns)
        layoutKeyFigures();
    return QWidget::eventFilter(watched, event);
}

QString TFrameReports::keyFigureCaption(int index) const {
    if (index < 0 || index >= FKeyCount) return QString();
    // The range check keeps leftover hidden pairs from answering; findChild finds the label by the
    // name given in addKeyFigure.
    auto* l = findChild<QLabel*>(QStringLiteral("keyCaption%1").arg(index));
    return l ? l->text() : QString();
}

QString TFrameReports::keyFigureText(int index) const {
    if (index < 0 || index >= FKeyCount) return QString();
    auto* l = findChild<QLabel*>(QStringLiteral("keyText%1").arg(index));
    return l ? l->text() : QString();
}

// Nothing paints before the event loop runs again, and then only what
// changed: turning updates off and on would repaint the whole frame.
void TFrameReports::beginUpdate() { ++FUpdating; }

void TFrameReports::endUpdate() {
    // An unmatched endUpdate is ignored; the outermost one lays out only if a key figure changed
    // meanwhile.
    if (FUpdating > 0 && --FUpdating == 0 && FKeyLayoutDirty) layoutKeyFigures();
}

}  // namespace mirvo::frame
