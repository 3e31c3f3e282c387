/*
 * Prints RTF documents, loaded with field evaluation, in jobs that each hold one device. The
 * device is either a QPrinter chosen by name or a QPdfWriter writing into a memory buffer, and it
 * carries a print job with the builder's page hooks and font substitutions. A counter nests
 * begin/end pairs so that several documents share one job, and only the outermost end closes it. A
 * failed job is aborted or discarded; a good PDF's bytes go to a caller's string or to the
 * options' path.
 */
#include "app/rtf/documentbuilder.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QPrinter>
#include <stdexcept>

#include "app/rtf/docprinter.h"
#include "common/text/encoding.h"
#include "common/utils/atomic_file.h"
#include "app/ui/qt_text.h"
#include "common/utils/error.h"

namespace mirvo::rtf {

namespace {

using mirvo::ui::qs;

// Null options never count as PDF, so a builder without options prints to the default printer; the
// name is compared case-insensitively.
bool isPdfDevice(const TPrintOptions* o) {
    return o && QString::compare(qs(o->FPrinterDevice), qs(PdfPrinterDevice), Qt::CaseInsensitive) == 0;
}

}  // namespace

// The open job: its device (a printer, or a PDF writer into memory whose
// bytes are written to the file only when the job ends well) and the
// formatter that lays the documents on it.
struct TDocumentBuilder::Job {
    QBuffer pdfBytes;
    std::unique_ptr<QPdfWriter> pdf;
    std::filesystem::path pdfPath;
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<TPrintJob> print;
    bool failed = false;
};

TDocumentBuilder::TDocumentBuilder() = default;

TDocumentBuilder::~TDocumentBuilder() {
    if (FSkrivar) {
        // A job left open by a caller is discarded, not half written.
        FSkrivar->failed = true;
        // Forcing the counter to 1 makes the next endPrinting close the job however deeply the
        // begin calls were nested.
        FBeginPrintCounter = 1;
        try {
            endPrinting();
        } catch (...) {
            // Nothing is left to report to.
        }
    }
}

void TDocumentBuilder::openDevice(Job& job, const std::u16string& title) {
    const TPrintOptions* options = FOverrideOptions.get();
    QPagedPaintDevice* device = nullptr;
    if (isPdfDevice(options)) {
        // An empty path is accepted only when the bytes go to a caller's string.
        if (options->FPrinterPath.empty() && !FPdfBytes) throw mirvo::utils::EKavelin("Ingen PDF-fil er angitt");
        job.pdfPath = std::filesystem::path(options->FPrinterPath);
        job.pdfBytes.open(QIODevice::WriteOnly);
        job.pdf = std::make_unique<QPdfWriter>(&job.pdfBytes);
        job.pdf->setResolution(1200);
        job.pdf->setTitle(qs(title));
        job.pdf->setCreator(QStringLiteral("Mirvo"));
        device = job.pdf.get();
    } else {
        // Without options: the platform's default printer and its settings.
        std::u16string name = options ? options->getPrinterName() : TPrintOptions().getPrinterName();
        job.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        job.printer->setPrinterName(qs(name));
        if (!job.printer->isValid()) throw EPrinterNotFound("Printer \"" + mirvo::text::toUtf8(name) + "\" not found");
        job.printer->setFullPage(true);
        job.printer->setDocName(QStringLiteral("RTF"));
        // Copies are printed by the job, the whole document each time.
        job.printer->setCopyCount(1);
        device = job.printer.get();
    }
    job.print = std::make_unique<TPrintJob>(*device, options, FOptimizePageOutput);
    job.print->Surface.FontAlt = FontAlt;
    job.print->Formatter.OnPagePrePaint = FOnPagePrePaint;
    job.print->Formatter.OnPagePostPaint = FOnPagePostPaint;
    job.print->Formatter.ShowHeaderFooter = true;
    // Without a page number hook the formatter keeps its own.
    if (FOnPageNumber) job.print->Formatter.OnPageNumber = FOnPageNumber;
}

void TDocumentBuilder::beginPrinting(const std::u16string& title) {
    // Post-increment: only the call that finds 0 opens a device; nested calls only count.
    if (FBeginPrintCounter++ > 0) return;
    try {
        FSkrivar = std::make_unique<Job>();
        openDevice(*FSkrivar, title);
    } catch (...) {
        FSkrivar.reset();
        // On failure the job is dropped and the counter reset, so the next beginPrinting starts
        // afresh.
        FBeginPrintCounter = 0;
        throw;
    }
}

void TDocumentBuilder::endPrinting() {
    // An unmatched call (counter 0) does nothing, and inner ends only count down.
    if (FBeginPrintCounter == 0 || --FBeginPrintCounter > 0) return;
    std::unique_ptr<Job> job = std::move(FSkrivar);
    // The loaded document is freed when the outermost job ends.
    FDocument.reset();
    if (!job) return;
    // A failed printer job is aborted before the surface is finished.
    if (job->failed && job->printer) job->printer->abort();
    job->print->finish();
    job->print.reset();
    if (job->pdf) {
        job->pdf.reset();  // completes the PDF in memory
        // A failed PDF job leaves no file and no bytes.
        if (job->failed) return;
        const QByteArray& bytes = job->pdfBytes.data();
        if (bytes.isEmpty()) throw mirvo::utils::EKavelin("Dokumentet har ingen sider");
        if (FPdfBytes) {
            FPdfBytes->assign(bytes.constData(), static_cast<size_t>(bytes.size()));
            return;
        }
        std::filesystem::path folder = job->pdfPath.parent_path();
        if (!folder.empty()) std::filesystem::create_directories(folder);
        // The PDF was built in memory, so the file is written only now, after the job has
        // succeeded.
        mirvo::utils::writeFileAtomic(job->pdfPath, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    }
}

int TDocumentBuilder::pagesPrinted() const { return FSkrivar ? FSkrivar->print->Surface.pagesPrinted() : 0; }

void TDocumentBuilder::loadFromFile(const std::filesystem::path& file, TMergeValueSource* data) {
    std::filesystem::path name = findIncludeFile(file);
    FDocument = data ? readRTFFile(name, *data) : readRTFFile(name);
}

void TDocumentBuilder::loadFromStream(std::string_view rtf, TMergeValueSource* data) {
    FDocument = data ? readRTFStream(rtf, *data) : readRTFStream(rtf);
}

void TDocumentBuilder::printDocument() {
    if (!FDocument) throw std::logic_error("Ingen dokument er lastet");
    // Opens a job titled with the document's title, or joins the job already open.
    beginPrinting(FDocument->info.title);
    try {
        FSkrivar->print->print(*FDocument);
    } catch (...) {
        // The failure is marked before ending, so a job at its outermost level is discarded;
        // inside an outer job the mark stays until the outer end.
        FSkrivar->failed = true;
        endPrinting();
        throw;
    }
    endPrinting();
}

void TDocumentBuilder::printRTFFile(const std::filesystem::path& file, TMergeValueSource* data) {
    loadFromFile(file, data);
    printDocument();
    // Inside an outer job the document stays loaded until that job ends.
    if (!isPrinting()) FDocument.reset();
}

void TDocumentBuilder::printRTFStream(std::string_view rtf, const std::u16string& title) {
    loadFromStream(rtf);
    // An empty title keeps the one read from the RTF.
    if (!title.empty()) FDocument->info.title = title;
    printDocument();
    if (!isPrinting()) FDocument.reset();
}

// ---- TRtfDocumentBuilder -----------------------------------------------------

TPrintOptions& TRtfDocumentBuilder::overrideOptions() {
    if (!FOverrideOptions) FOverrideOptions = std::make_unique<TPrintOptions>();
    return *FOverrideOptions;
}

void TRtfDocumentBuilder::setOverrideOptions(const TPrintOptions* options) {
    if (!options) {
        FOverrideOptions.reset();
        return;
    }
    // Copied into the existing options object, so a reference taken from overrideOptions stays
    // valid.
    overrideOptions().assign(*options);
}

// ---- TRtfToPDF ---------------------------------------------------------------

TRtfToPDF::TRtfToPDF() { FOverrideOptions = std::make_unique<TPrintOptions>(); }

// Selecting the PDF device makes openDevice take the PDF writer branch with this path.
void TRtfToPDF::setDestination(const std::filesystem::path& dest) {
    FOverrideOptions->setPrinterDevice(std::u16string(PdfPrinterDevice));
    FOverrideOptions->FPrinterPath = dest.u16string();
}

void TRtfToPDF::makeFile(std::string_view sourceRtf, const std::filesystem::path& dest, TMergeValueSource* data) {
    TRtfToPDF converter;
    converter.setDestination(dest);
    converter.loadFromStream(sourceRtf, data);
    // printDocument opens and closes this fresh converter's job itself, so the file exists on
    // return.
    converter.printDocument();
}

std::string TRtfToPDF::makeBytes(std::string_view sourceRtf, TMergeValueSource* data) {
    std::string bytes;
    TRtfToPDF converter;
    converter.FOverrideOptions->setPrinterDevice(std::u16string(PdfPrinterDevice));
    // With a bytes target no path is needed; bytes is declared before converter, so it outlives
    // the pointer to it.
    converter.FPdfBytes = &bytes;
    converter.loadFromStream(sourceRtf, data);
    converter.printDocument();
    return bytes;
}

void TRtfToPDF::makeFileFrom(const std::filesystem::path& rtfFile, const std::filesystem::path& dest,
                             TMergeValueSource* data) {
    TRtfToPDF converter;
    converter.setDestination(dest);
    converter.printRTFFile(rtfFile, data);
}

}  // namespace mirvo::rtf
