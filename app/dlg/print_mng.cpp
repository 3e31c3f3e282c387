/*
 * TFormForlopsvalg is a tool window with three radio choices that give one schedule's detail
 * level. TPrintMng fills the owner's QListWidget from a TPickList. When the current row is a
 * checked schedule, it shows that window beside the owner and stores each level change in
 * TAntAarList under the row's rapportID. FUpdating makes the handlers ignore signals caused by the
 * manager's own list rebuild. While the window is visible, an application-wide event filter and
 * the focusChanged signal close it when a mouse press or focus lands outside the list and the
 * window. makeReport hands the picked entries, levels and PDF flag to report::buildReport.
 */
#include "app/dlg/print_mng.h"

#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

#include "app/rtf/rtfreport.h"
#include "app/ui/qt_text.h"
#include "app/widgets/widget_names.h"

namespace mirvo::dlg {

using mirvo::ui::qs;
using report::TListItemKind;
using report::TListItemObject;

TFormForlopsvalg::TFormForlopsvalg(QWidget* owner) : QWidget(owner, Qt::Tool) {
    widgets::setName(this, "FormForlopsvalg");
    auto* layout = new QVBoxLayout(this);
    lbTittel = new QLabel(this);
    widgets::setName(lbTittel, "lbTittel");
    QFont bold = lbTittel->font();
    bold.setBold(true);
    lbTittel->setFont(bold);
    layout->addWidget(lbTittel);
    auto* box = new QGroupBox(QStringLiteral("Detaljnivå"), this);
    widgets::setName(box, "gbDetaljniva");
    auto* b = new QVBoxLayout(box);
    rbFullt = new QRadioButton(QStringLiteral("Fullt forløp"), box);
    widgets::setName(rbFullt, "rbFullt");
    rbArssummer = new QRadioButton(QStringLiteral("Kun årssummer"), box);
    widgets::setName(rbArssummer, "rbArssummer");
    auto* fra = new QHBoxLayout;
    rbFra = new QRadioButton(QStringLiteral("Årsummer fra"), box);
    widgets::setName(rbFra, "rbFra");
    edAntAr = new QSpinBox(box);
    widgets::setName(edAntAr, "edAntAr");
    // level() answers the spin value only while rbFra is checked; the other two buttons stand for
    // kDetaljFullt and kDetaljAarssummer.
    edAntAr->setRange(1, 98);
    edAntAr->setValue(report::kDetaljStandard);
    fra->addWidget(rbFra);
    fra->addWidget(edAntAr);
    fra->addWidget(new QLabel(QStringLiteral("årskifte"), box));
    fra->addStretch();
    b->addWidget(rbFullt);
    b->addWidget(rbArssummer);
    b->addLayout(fra);
    layout->addWidget(box);
    // Only the newly checked button emits, since the lambda ignores toggled(false), so one switch
    // gives one levelChanged.
    for (QRadioButton* r : {rbFullt, rbArssummer, rbFra})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) emit levelChanged(level());
        });
    // A spin change matters only with rbFra checked; otherwise level() does not read the spin box.
    connect(edAntAr, &QSpinBox::valueChanged, this, [this] {
        if (rbFra->isChecked()) emit levelChanged(level());
    });
}

void TFormForlopsvalg::showFor(const QString& title, int level) {
    // Blocks only this widget's own signals: the child buttons still toggle, but levelChanged is
    // not emitted, so loading a stored level does not write it back.
    const QSignalBlocker block(this);
    setWindowTitle(QStringLiteral("Rapport: ") + title);
    lbTittel->setText(title);
    if (level == report::kDetaljFullt) rbFullt->setChecked(true);
    else if (level == report::kDetaljAarssummer) rbArssummer->setChecked(true);
    else rbFra->setChecked(true), edAntAr->setValue(level);
    show();
    // In front of the dialog it belongs to, also when it was open already.
    raise();
}

int TFormForlopsvalg::level() const {
    if (rbFullt->isChecked()) return report::kDetaljFullt;
    if (rbArssummer->isChecked()) return report::kDetaljAarssummer;
    return edAntAr->value();
}

TPrintMng::TPrintMng(QWidget* owner) : QObject(owner), FOwner(owner) {
    // findChild searches the owner recursively; the first QListWidget found becomes the pick list.
    FCheckListBox = owner->findChild<QListWidget*>();
    if (!FCheckListBox) throw std::logic_error("Finner ikke komponent av type TCheckListBox!");
    FCheckListBox->setStyleSheet(QStringLiteral(
        "QListWidget::item { padding-left: 10px; }"
        "QListWidget::item:selected:active { background: rgb(254,242,156); color: black; }"));
    connect(FCheckListBox, &QListWidget::itemChanged, this, &TPrintMng::itemChanged);
    connect(FCheckListBox, &QListWidget::currentRowChanged, this, &TPrintMng::selectionChanged);
    // While the window is open, the timer moves it every 50 ms so it follows the owner.
    // selectionChanged starts the timer and closeOptions stops it.
    FCheckPosTimer = new QTimer(this);
    FCheckPosTimer->setInterval(50);
    connect(FCheckPosTimer, &QTimer::timeout, this, &TPrintMng::placeOptions);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
    // The options of the first entry wait for the dialog to be on the screen.
    owner->installEventFilter(this);
}

TPrintMng::~TPrintMng() {
    // Only the application-wide filter needs removing here; the filter on FOwner goes with that
    // object.
    qApp->removeEventFilter(this);
    if (FFormForlopsvalg) FFormForlopsvalg->close();
}

// close() hides the window, but the QPointer keeps it for reuse by the next selectionChanged.
void TPrintMng::closeOptions() {
    qApp->removeEventFilter(this);
    FCheckPosTimer->stop();
    if (FFormForlopsvalg) FFormForlopsvalg->close();
}

bool TPrintMng::keepsOptions(const QWidget* w) const {
    // A null widget does not close the window.
    if (!w) return true;
    if (w == FCheckListBox || FCheckListBox->isAncestorOf(w)) return true;
    return FFormForlopsvalg && (w == FFormForlopsvalg || FFormForlopsvalg->isAncestorOf(w));
}

void TPrintMng::focusMoved(QWidget* now) {
    // No focus widget: the program lost the active window for a moment
    // (also while the options window itself is being activated).
    if (FUpdating || !now || !FFormForlopsvalg || !FFormForlopsvalg->isVisible()) return;
    if (!keepsOptions(now)) closeOptions();
}

bool TPrintMng::eventFilter(QObject* watched, QEvent* event) {
    // Deferring the call with a zero timer lets the Show event finish first, so
    // FOwner->isVisible() is true when selectionChanged runs.
    if (watched == FOwner && event->type() == QEvent::Show)
        QTimer::singleShot(0, this, [this] { selectionChanged(FCheckListBox->currentRow()); });
    // Presses from other widgets arrive only while the application-wide filter is installed, that
    // is, between selectionChanged and closeOptions.
    if (event->type() == QEvent::MouseButtonPress && !FUpdating && FFormForlopsvalg && FFormForlopsvalg->isVisible()) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && !keepsOptions(w)) closeOptions();
    }
    return QObject::eventFilter(watched, event);
}

void TPrintMng::init(const report::TReportCase& sak, int start) {
    // Later calls are ignored. FCase keeps a pointer to sak, so sak must outlive this object for
    // makeReport.
    if (FInitialized) return;
    FInitialized = true;
    FCase = &sak;
    FAntAar = report::TAntAarList(start);
    FList.init(sak);
    fillList();
    // Selecting row 0 triggers selectionChanged(0). If the owner is not yet visible, the call
    // returns early and the Show event runs it again.
    if (FCheckListBox->count() > 0) FCheckListBox->setCurrentRow(0);
}

void TPrintMng::fillList() {
    // clear() and the new items emit itemChanged and currentRowChanged; with FUpdating set, both
    // handlers ignore them.
    FUpdating = true;
    const int current = FCheckListBox->currentRow();
    FCheckListBox->clear();
    for (const TListItemObject& e : FList.items()) {
        QString text = qs(e.itemTitle);
        QFont font = FCheckListBox->font();
        if (e.kind == TListItemKind::ikParent) {
            text = QStringLiteral("Rapport: ") + text;
            // Parent rows are bold only when flereLaan() is true; child rows then get a bullet so
            // they stand apart.
            font.setBold(FList.flereLaan());
        } else if (e.kind == TListItemKind::ikChildSamlet) {
            text = QStringLiteral("  • ") + text;
            font.setItalic(true);
        } else if (FList.flereLaan()) {
            text = QStringLiteral("  • ") + text;
        }
        auto* item = new QListWidgetItem(text, FCheckListBox);
        item->setFont(font);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(e.checked ? Qt::Checked : Qt::Unchecked);
    }
    const int rows = FCheckListBox->count();
    // Example: 10 rows of 18 px give min(10*18+5, 400) = 185; 30 rows give 545, which is capped at
    // 400. An empty list assumes 16 px per row.
    const int itemHeight = rows > 0 ? FCheckListBox->sizeHintForRow(0) : 16;
    FCheckListBox->setMinimumHeight(std::min(rows * itemHeight + 5, 400));
    // The width only grows, so a later rebuild with shorter titles keeps the wider list.
    FCheckListBox->setMinimumWidth(std::max(FCheckListBox->minimumWidth(), FCheckListBox->sizeHintForColumn(0) + 30));
    // This restore happens while FUpdating is set, so itemChanged calls selectionChanged itself
    // afterwards.
    if (current >= 0 && current < rows) FCheckListBox->setCurrentRow(current);
    FUpdating = false;
}

void TPrintMng::itemChanged(QListWidgetItem* item) {
    if (FUpdating) return;
    const int row = FCheckListBox->row(item);
    if (row < 0 || row >= FList.count()) return;
    FList.setChecked(row, item->checkState() == Qt::Checked);
    // The whole list is rebuilt, so texts, fonts and checks show FList's state after the change.
    fillList();
    selectionChanged(FCheckListBox->currentRow());
}

void TPrintMng::selectionChanged(int row) {
    if (FUpdating) return;
    // The window is offered only for a valid, checked row whose report is neither
    // kTerminbelopAnalyse nor kStdRapport; every other row closes it.
    const bool schedule = row >= 0 && row < FList.count() && FList.item(row).checked &&
                          FList.item(row).rapportID != report::kTerminbelopAnalyse &&
                          FList.item(row).rapportID != report::kStdRapport;
    if (!schedule) {
        closeOptions();
        return;
    }
    if (!FFormForlopsvalg) {
        // The window is created once, with the owner as its parent, and reused for every later
        // row.
        FFormForlopsvalg = new TFormForlopsvalg(FOwner);
        connect(FFormForlopsvalg, &TFormForlopsvalg::levelChanged, this, [this](int level) {
            // The level is stored under the current row's report, which is the row the window was
            // last shown for.
            const int r = FCheckListBox->currentRow();
            if (r >= 0 && r < FList.count()) FAntAar.set(FList.item(r).rapportID, level);
        });
    }
    // Before the dialog is on the screen the window would open behind it
    // and away from it: it opens when the dialog is shown.
    if (!FOwner->isVisible()) return;
    const TListItemObject& e = FList.item(row);
    FFormForlopsvalg->showFor(qs(e.rapportTitle), FAntAar.get(e.rapportID));
    // The window is placed at once, and the timer then keeps it in place.
    placeOptions();
    FCheckPosTimer->start();
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
}

void TPrintMng::placeOptions() {
    if (!FFormForlopsvalg || !FFormForlopsvalg->isVisible()) return;
    const QRect frame = FOwner->frameGeometry();
    // Example: a frame at left 100 and width 600 puts the window at x = 715, level with the
    // frame's top.
    FFormForlopsvalg->move(frame.left() + frame.width() + 15, frame.top());
}

std::unique_ptr<mirvo::rtf::TRtfReport> TPrintMng::makeReport() {
    const std::vector<TListItemObject> picked = FList.picked();
    // The range starts at the number of picked entries; the callback resets the maximum to
    // whatever total buildReport reports.
    QProgressDialog progress(QStringLiteral("Lager rapport..."), QStringLiteral("Avbryt"), 0, int(picked.size()), FOwner);
    widgets::setName(&progress, "dlgFremdrift");
    progress.setWindowModality(Qt::WindowModal);
    // The window appears only if building takes longer than 500 ms.
    progress.setMinimumDuration(500);
    report::TReportSettings settings;
    settings.antAar = FAntAar;
    settings.pdfFix = FPDFFix;
    // The callback captures progress by reference, which holds because buildReport returns before
    // progress leaves scope. processEvents lets the window paint and register a press on "Avbryt",
    // after which the callback answers false.
    settings.progress = [&](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
        QApplication::processEvents();
        return !progress.wasCanceled();
    };
    return report::buildReport(*FCase, picked, settings);
}

}  // namespace mirvo::dlg
