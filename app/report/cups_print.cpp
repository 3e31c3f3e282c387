/*
 * Lists CUPS destinations and their paper sources, and sends a report as one or more print jobs.
 * TDests holds the destination list for one call, so each query reads it fresh. printReport
 * renders the report to a PDF with the RTF builder and passes the file and its page count to
 * printPdf, which sends one job per option set that cupsJobOptions works out.
 */
#include "app/report/cups_print.h"

#include <cups/cups.h>
#include <cups/ppd.h>
#include <unistd.h>

#include "app/rtf/documentbuilder.h"
#include "app/rtf/rtfreport.h"
#include "common/text/encoding.h"
#include "common/utils/file_utils.h"
#include "common/utils/private_temp.h"

namespace mirvo::report {

namespace {

using mirvo::text::fromUtf8;
using mirvo::text::toUtf8;

// Frees the list from cupsGetDests2 with its count when the scope ends, also during unwinding.
struct TDests {
    cups_dest_t* dests = nullptr;
    int count = 0;
    TDests() { count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests); }
    ~TDests() { cupsFreeDests(count, dests); }
};

std::u16string lastError() { return fromUtf8(cupsLastErrorString() ? cupsLastErrorString() : ""); }

}  // namespace

std::vector<std::u16string> cupsPrinterNames() {
    TDests d;
    std::vector<std::u16string> out;
    // Instances, which are named option sets of a queue, are skipped so that each queue appears
    // once.
    for (int i = 0; i < d.count; ++i)
        if (!d.dests[i].instance) out.push_back(fromUtf8(d.dests[i].name));
    return out;
}

std::u16string cupsDefaultPrinter() {
    TDests d;
    // A null name picks the default destination from the list; the answer is empty when none is
    // set.
    cups_dest_t* dest = cupsGetDest(nullptr, nullptr, d.count, d.dests);
    return dest ? fromUtf8(dest->name) : std::u16string();
}

// The PPD names the input slots with the texts the printer's own settings
// show; its interface is marked old but is the one that gives them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::vector<TPaperSource> cupsPaperSources(const std::u16string& printer) {
    std::vector<TPaperSource> out{{u"Standard", {}}};
    const char* ppdFile = cupsGetPPD2(CUPS_HTTP_DEFAULT, toUtf8(printer).c_str());
    if (!ppdFile) return out;
    if (ppd_file_t* ppd = ppdOpenFile(ppdFile)) {
        // A choice's display text is shown when it has one, else its keyword; the keyword is what
        // a job sends.
        if (ppd_option_t* slot = ppdFindOption(ppd, "InputSlot"))
            for (int i = 0; i < slot->num_choices; ++i)
                out.push_back({fromUtf8(slot->choices[i].text[0] ? slot->choices[i].text : slot->choices[i].choice),
                               slot->choices[i].choice});
        ppdClose(ppd);
    }
    // The PPD is a temporary copy for this call and is removed whether or not it could be opened.
    unlink(ppdFile);
    return out;
}
#pragma GCC diagnostic pop

std::vector<std::vector<std::pair<std::string, std::string>>> cupsJobOptions(const TCupsJob& job, int pages) {
    using Options = std::vector<std::pair<std::string, std::string>>;
    auto options = [](int copies, const std::string& slot, const std::string& range) {
        Options o{{"copies", std::to_string(copies)}};
        if (!slot.empty()) o.emplace_back("InputSlot", slot);
        if (!range.empty()) o.emplace_back("page-ranges", range);
        return o;
    };
    // Zero or negative copies count as one.
    const int copies = std::max(1, job.copies);
    // One tray for all pages, or a one-page document, needs no split: 3 copies with one tray give
    // a single job with copies=3 and no page range.
    if (job.firstPageSlot == job.otherPagesSlot || pages <= 1) return {options(copies, job.firstPageSlot, {})};
    // A job has one tray, and the copies of a job come page range by page
    // range: two jobs of several copies would give page 1 of every copy
    // before the rest of any. Each copy is therefore its own pair of jobs,
    // so that the copies come out whole and in order.
    std::vector<Options> jobs;
    // For example, 2 copies of 3 pages give four jobs: "1" then "2-3", twice.
    for (int copy = 0; copy < copies; ++copy) {
        jobs.push_back(options(1, job.firstPageSlot, "1"));
        jobs.push_back(options(1, job.otherPagesSlot, "2-" + std::to_string(pages)));
    }
    return jobs;
}

std::vector<int> printPdf(const std::filesystem::path& pdf, int pages, const TCupsJob& job) {
    const std::string printer = toUtf8(job.printer);
    std::vector<int> ids;
    for (const auto& opts : cupsJobOptions(job, pages)) {
        cups_option_t* options = nullptr;
        int n = 0;
        // cupsAddOption answers the new count; the array is freed right after sending.
        for (const auto& [name, value] : opts) n = cupsAddOption(name.c_str(), value.c_str(), n, &options);
        int id = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.c_str(), pdf.c_str(), job.title.c_str(), n, options);
        cupsFreeOptions(n, options);
        // CUPS answers 0 for a job it did not take; the first such job ends the print with CUPS's
        // reason.
        if (id == 0)
            throw EUtskrift(u"Kunne ikke skrive ut på «" + job.printer + u"»: " + lastError());
        ids.push_back(id);
    }
    return ids;
}

std::vector<int> printReport(mirvo::rtf::TRtfReport& report, const TCupsJob& job) {
    // The file is removed when the function is left, after printPdf has sent it.
    const std::filesystem::path file = mirvo::utils::privateTempDir() / "report.pdf";
    mirvo::utils::TRemoveOnExit remove(file);
    mirvo::rtf::TRtfDocumentBuilder builder;
    builder.overrideOptions().setPrinterDevice(std::u16string(mirvo::rtf::PdfPrinterDevice));
    builder.overrideOptions().FPrinterPath = file.u16string();
    builder.loadFromStream(report.rtfText());
    builder.beginPrinting(u"Mirvo");
    int pages = 0;
    // endPrinting runs on both paths, so the builder's print is closed before a failure passes on.
    try {
        builder.printDocument();
        pages = builder.pagesPrinted();
    } catch (...) {
        builder.endPrinting();
        throw;
    }
    builder.endPrinting();
    return printPdf(file, pages, job);
}

}  // namespace mirvo::report
