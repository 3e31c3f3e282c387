/*
 * Builds the output dialogs: a shared base with the report pick list and OK/Avbryt, subclasses for
 * print, PDF and e-mail that each supply makeOutput, and a separate CSV export dialog. The base
 * constructor lays out the pick list and buttons, then each subclass constructor adds its own rows
 * through addRow. Pressing the run button calls accept, which runs the output inside
 * guardedOutput. Only a successful output closes the dialog; a failure is shown and the dialog
 * stays open.
 */
#include "app/dlg/form_rapport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/dlg/kav_mail.h"
#include "app/dlg/print_mng.h"
#include "app/frame/frame_reports.h"
#include "app/report/csv_export.h"
#include "app/report/cups_print.h"
#include "app/report/output_files.h"
#include "app/rtf/printoptions.h"
#include "app/rtf/rtfreport.h"
#include "app/ui/qt_text.h"
#include "app/widgets/file_dlg.h"
#include "app/widgets/msgbox.h"
#include "app/widgets/widget_names.h"
#include "common/utils/os_error.h"

namespace mirvo::dlg {

using mirvo::ui::qs;
namespace fs = std::filesystem;

namespace {

// Runs an output step; a failure is shown under the dialog's caption.
template <class F>
bool guardedOutput(QWidget* parent, F&& step) {
    // Handlers are tried in order. A cancelled output (EAvbrutt) returns false with no message, an
    // EKavelin shows its own message, and any other std::exception shows the text failureText
    // makes of it.
    try {
        return step();
    } catch (const report::EAvbrutt&) {
        return false;
    } catch (const mirvo::utils::EKavelin& e) {
        widgets::showError(parent, parent->windowTitle(), qs(e.message()));
    } catch (const std::exception& e) {
        widgets::showError(parent, parent->windowTitle(), QString::fromStdString(mirvo::utils::failureText(e)));
    }
    return false;
}

// The UTF-8 bytes go through u8path, so names with letters such as "å" reach the file system
// intact; empty text gives an empty path, which the callers reject.
fs::path pathOf(const QString& text) { return fs::u8path(text.toStdString()); }

// A file field with its browse button "...", the field holding the proposal;
// the button asks the file dialog and puts the answer in the field.
QWidget* fileRow(QDialog* d, const char* name, const std::filesystem::path& proposal, const QString& caption,
                 const QString& filter, QLineEdit*& edit, QPushButton*& browse) {
    // edit and browse are out parameters. The caller's member pointers are set here, before the
    // row is handed back to addRow.
    auto* row = new QWidget(d);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    edit = new QLineEdit(row);
    widgets::setName(edit, name);
    edit->setText(QString::fromStdString(proposal.string()));
    browse = new QPushButton(QStringLiteral("..."), row);
    widgets::setName(browse, "btnBla");
    browse->setMaximumWidth(32);
    h->addWidget(edit);
    h->addWidget(browse);
    // The lambda captures a copy of the pointer rather than the reference parameter, so it does
    // not depend on the caller's variable after this function returns.
    QLineEdit* field = edit;
    QObject::connect(browse, &QPushButton::clicked, d, [d, field, caption, filter] {
        // The file dialog opens in the folder and on the name currently typed; an empty field
        // gives empty strings for both.
        const fs::path current = pathOf(field->text());
        QString f = widgets::fileDialog(d, {true, caption, QString::fromStdString(current.parent_path().string()),
                                   QString::fromStdString(current.filename().string()), filter});
        // An empty answer (dialog cancelled) leaves the typed name as it was.
        if (!f.isEmpty()) field->setText(f);
    });
    return row;
}

// The dialog's buttons: the one that runs the output and Avbryt.
QDialogButtonBox* outputButtons(QDialog* d, const QString& text, const char* name, QPushButton*& run,
                                QPushButton*& cancel) {
    auto* buttons = new QDialogButtonBox(d);
    // accepted is wired to accept, which is virtual, so the subclass's own accept runs and decides
    // whether the dialog closes.
    run = buttons->addButton(text, QDialogButtonBox::AcceptRole);
    widgets::setName(run, name);
    cancel = buttons->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole);
    widgets::setName(cancel, "btnAvbryt");
    // Enter runs the output.
    run->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return buttons;
}

}  // namespace

// ---- the common part ---------------------------------------------------------------

TFormRapport::TFormRapport(const report::TReportCase& sak, int startDetail, const QString& caption, QWidget* parent)
    : QDialog(parent), FCase(sak) {
    setWindowTitle(caption);
    setMinimumWidth(520);
    auto* layout = new QVBoxLayout(this);
    // The form layout is found again by this object name in addRow. Renaming it makes findChild
    // return null.
    auto* form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout"));
    layout->addLayout(form);
    clbVelg = new QListWidget(this);
    widgets::setName(clbVelg, "clbVelg");
    form->addRow(QStringLiteral("Velg"), clbVelg);
    // The buttons are added below the form, so rows added later by subclass constructors still
    // appear above them.
    layout->addWidget(outputButtons(this, QStringLiteral("OK"), "btnOK", btnOK, btnAvbryt));
    // The manager is a child of the dialog and is deleted with it. It is initialised with the
    // dialog's own copy of the case.
    FPrintMng = new TPrintMng(this);
    FPrintMng->init(FCase, startDetail);
}

TFormRapport::~TFormRapport() = default;

void TFormRapport::addRow(const QString& label, QWidget* field) {
    findChild<QFormLayout*>(QStringLiteral("formLayout"))->addRow(label, field);
}

void TFormRapport::accept() {
    // A report must be picked before anything is produced; the dialog stays open otherwise.
    if (FPrintMng->pickList().picked().empty()) {
        widgets::showInfo(this, windowTitle(), QStringLiteral("Velg minst én rapport."));
        return;
    }
    // makeOutput may throw; guardedOutput turns that into a message and false, and only true
    // closes the dialog.
    if (guardedOutput(this, [&] { return makeOutput(); })) QDialog::accept();
}

// ---- print -------------------------------------------------------------------------

TFormPrint::TFormPrint(const report::TReportCase& sak, int startDetail, mirvo::rtf::TPrinterSetup& setup,
                       QWidget* parent)
    : TFormRapport(sak, startDetail, QStringLiteral("Mirvo  -  Utskrift"), parent), FSetup(setup) {
    widgets::setName(this, "FormPrint");
    // Job kind 0 is created on first use, so its options exist before they are read below.
    if (!FSetup.jobKindExists(0)) FSetup.addJobKind(0, u"Common");
    mirvo::rtf::TPrintJobOptions& job = *FSetup.getPrintOptions(0);
    cbPrinter = new QComboBox(this);
    widgets::setName(cbPrinter, "cbPrinter");
    for (const std::u16string& p : report::cupsPrinterNames()) cbPrinter->addItem(qs(p));
    // The stored printer wins, else the CUPS default. A name not in the list leaves the combo on
    // its first entry, and with no printers installed the index stays -1.
    std::u16string wanted = job.FPrinterName.empty() ? report::cupsDefaultPrinter() : job.FPrinterName;
    if (int i = cbPrinter->findText(qs(wanted)); i >= 0) cbPrinter->setCurrentIndex(i);
    addRow(QStringLiteral("Printer"), cbPrinter);
    cbEksemplarer = new QComboBox(this);
    widgets::setName(cbEksemplarer, "cbEksemplarer");
    cbEksemplarer->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    // The stored count is clamped to the three choices: 5 gives index 2, 0 gives index 0.
    cbEksemplarer->setCurrentIndex(std::clamp(job.FCopyCount, 1, 3) - 1);
    addRow(QStringLiteral("Eksemplarer"), cbEksemplarer);
    cbPapirkilde1 = new QComboBox(this);
    widgets::setName(cbPapirkilde1, "cbPapirkilde1");
    addRow(QStringLiteral("Papirkilde, side 1."), cbPapirkilde1);
    cbPapirkilde2 = new QComboBox(this);
    widgets::setName(cbPapirkilde2, "cbPapirkilde2");
    addRow(QStringLiteral("Papirkilde, side 2,3,4 ..."), cbPapirkilde2);
    fillPaperSources();
    // The stored paper-source index is clamped to the filled list. A stored 4 with three sources
    // gives 2; an empty list gives min(4, -1) = -1, then max(0, -1) = 0.
    cbPapirkilde1->setCurrentIndex(std::max(0, std::min(job.getPaperSource(1), cbPapirkilde1->count() - 1)));
    cbPapirkilde2->setCurrentIndex(std::max(0, std::min(job.getPaperSource(2), cbPapirkilde2->count() - 1)));
    // Connected only after the initial fill and selection, so setting the printer above did not
    // refill the lists and drop the stored sources. A later printer change refills both lists and
    // selects their first entry.
    connect(cbPrinter, &QComboBox::currentIndexChanged, this, &TFormPrint::fillPaperSources);
}

void TFormPrint::fillPaperSources() {
    // Each entry shows the source's name and carries its keyword as item data; makeOutput sends
    // that keyword to CUPS.
    for (QComboBox* cb : {cbPapirkilde1, cbPapirkilde2}) {
        cb->clear();
        // With no printer selected, both lists stay empty.
        if (cbPrinter->currentIndex() < 0) continue;
        for (const report::TPaperSource& s : report::cupsPaperSources(cbPrinter->currentText().toStdU16String()))
            cb->addItem(qs(s.name), QString::fromStdString(s.keyword));
    }
}

bool TFormPrint::makeOutput() {
    // This check covers the case where no printer is installed; the exception is shown by
    // guardedOutput.
    if (cbPrinter->currentIndex() < 0) throw report::EUtskrift(u"Ingen skriver er installert.");
    auto report = printMng().makeReport();
    report::TCupsJob job;
    job.printer = cbPrinter->currentText().toStdU16String();
    job.copies = cbEksemplarer->currentIndex() + 1;
    // An empty list has no current data, so the slot becomes an empty string.
    job.firstPageSlot = cbPapirkilde1->currentData().toString().toStdString();
    job.otherPagesSlot = cbPapirkilde2->currentData().toString().toStdString();
    report::printReport(*report, job);

    // The choices are stored only after printReport returns, so a failed print leaves the saved
    // setup unchanged. Paper sources are stored as list positions, not keywords.
    FSetup.selectPrinter(0, job.printer);
    mirvo::rtf::TPrintJobOptions& options = *FSetup.getPrintOptions(0);
    options.setPrinterName(job.printer);
    options.setCopyCount(job.copies);
    options.setPaperSource(1, cbPapirkilde1->currentIndex());
    options.setPaperSource(2, cbPapirkilde2->currentIndex());
    FSetup.save();
    return true;
}

// ---- PDF ---------------------------------------------------------------------------

TFormPDF::TFormPDF(const report::TReportCase& sak, int startDetail, QWidget* parent)
    : TFormRapport(sak, startDetail, QStringLiteral("Mirvo  -  Generer PDF"), parent) {
    widgets::setName(this, "FormPDF");
    printMng().FPDFFix = false;
    addRow(QStringLiteral("PDF-fil"), fileRow(this, "edPdfFil", report::proposePdfName(report::outputFolder()),
                                              windowTitle(), QStringLiteral("PDF (*.pdf)"), edPdfFil, btnBla));
    chkApnePdf = new QCheckBox(QStringLiteral("Åpne PDF-filen etter generering"), this);
    widgets::setName(chkApnePdf, "chkApnePdf");
    chkApnePdf->setChecked(true);
    addRow(QString(), chkApnePdf);
}

bool TFormPDF::makeOutput() {
    const fs::path file = pathOf(edPdfFil->text().trimmed());
    // A field holding only spaces is trimmed to an empty path and refused here.
    if (file.empty()) throw report::EUtdata(file, "ingen filnavn er angitt");
    auto report = printMng().makeReport();
    report::writePdf(*report, file);
    // A viewer that cannot start only gives a message. The PDF is already written, so the output
    // still counts as done and the dialog closes.
    if (chkApnePdf->isChecked() && !report::openWithViewer(file))
        widgets::showError(this, QString::fromUtf8(kPdfFeilTittel), QString::fromUtf8(kPdfFeilTekst));
    return true;
}

// ---- e-mail ------------------------------------------------------------------------

TFormEpost::TFormEpost(const report::TReportCase& sak, int startDetail, QWidget* parent)
    : TFormRapport(sak, startDetail, QStringLiteral("Mirvo  -  Generer til vedlegg i epost"), parent) {
    widgets::setName(this, "FormEpost");
}

bool TFormEpost::makeOutput() {
    auto report = printMng().makeReport();
    // The PDF goes to the attachment file name, and the mail message then attaches that path.
    const fs::path file = report::mailAttachmentName();
    report::writePdf(*report, file);
    report::TMailMessage message;
    message.attachments.push_back(file);
    sendMail(this, message);
    return true;
}

// ---- CSV export --------------------------------------------------------------------

TFormExport::TFormExport(frame::TFrameReports& frame, QWidget* parent) : QDialog(parent), FFrame(frame) {
    widgets::setName(this, "FormExport");
    setWindowTitle(QStringLiteral("Mirvo  -  Eksporter forløp til CSV-fil"));
    setMinimumWidth(520);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    cbForlop = new QComboBox(this);
    widgets::setName(cbForlop, "cbForlop");
    // Only visible tab pages are offered, with '&' removed from their captions, and each item
    // keeps its page index as data. So positions may differ from page indices: with page 1 hidden,
    // the second item carries 2.
    for (int i = 0; i < frame.getTabPageCount(); ++i)
        if (frame.getTabPageVisible(i)) cbForlop->addItem(frame.getTabPageCaption(i).remove(QLatin1Char('&')).trimmed(), i);
    // The active page is preselected when it is offered.
    if (int i = cbForlop->findData(frame.activePageIndex()); i >= 0) cbForlop->setCurrentIndex(i);
    form->addRow(QStringLiteral("Velg forløp for eksportering"), cbForlop);
    form->addRow(QStringLiteral("Destinasjonsfil"),
                 fileRow(this, "edDestinasjon", report::proposeCsvName(report::outputFolder()),
                         QStringLiteral("Mirvo -  Ekporter forløp"), QStringLiteral("Comma Separated Values (*.csv)"),
                         edDestinasjon, btnBla));
    chkApneCsv = new QCheckBox(QStringLiteral("Forsøk å åpne CSV-filen etter generering"), this);
    widgets::setName(chkApneCsv, "chkApneCsv");
    form->addRow(QString(), chkApneCsv);
    layout->addWidget(outputButtons(this, QStringLiteral("Eksporter"), "btnEksporter", btnEksporter, btnAvbryt));
}

void TFormExport::accept() {
    const bool done = guardedOutput(this, [&] {
        const fs::path file = pathOf(edDestinasjon->text().trimmed());
        if (file.empty()) throw report::EUtdata(file, "ingen filnavn er angitt");
        // The page comes from the item data, not the combo position; an empty combo is rejected on
        // the next line.
        const int page = cbForlop->currentData().toInt();
        if (cbForlop->currentIndex() < 0) throw mirvo::utils::EKavelin(report::kIkkeStottetForEksport);
        // A destination that cannot be written leaves the screen as it was.
        std::error_code ec;
        // A name without a folder is checked against the current directory. The error_code
        // overload turns a failing check into "not a directory" rather than an exception.
        if (!fs::is_directory(file.parent_path().empty() ? fs::path(".") : file.parent_path(), ec))
            throw report::EUtdata(file, "mappen finnes ikke");
        FFrame.setActivePageIndex(page);
        FFrame.chooseFulltForlop();
        const QTableWidget& grid = *FFrame.grid(page);
        if (grid.columnCount() == 0) throw mirvo::utils::EKavelin(report::kIkkeStottetForEksport);
        std::vector<report::TCsvRow> rows;
        report::TCsvRow header;
        // Hidden columns are skipped in both the header and every row, so the CSV columns line up.
        // A missing header item or cell becomes an empty field.
        for (int c = 0; c < grid.columnCount(); ++c)
            if (!grid.isColumnHidden(c))
                header.push_back(grid.horizontalHeaderItem(c) ? grid.horizontalHeaderItem(c)->text().toStdU16String()
                                                              : std::u16string());
        rows.push_back(std::move(header));
        for (int r = 0; r < grid.rowCount(); ++r) {
            report::TCsvRow row;
            for (int c = 0; c < grid.columnCount(); ++c)
                if (!grid.isColumnHidden(c))
                    row.push_back(grid.item(r, c) ? grid.item(r, c)->text().toStdU16String() : std::u16string());
            rows.push_back(std::move(row));
        }
        report::writeCsv(file, rows);
        // As with PDF, a viewer failure is only reported; the CSV is written and the dialog
        // closes.
        if (chkApneCsv->isChecked() && !report::openWithViewer(file))
            widgets::showError(this, windowTitle(), QStringLiteral("Kunne ikke starte opp verktøy for å vise CSV-filen!"));
        return true;
    });
    if (done) QDialog::accept();
}

}  // namespace mirvo::dlg
