// Printing a report through CUPS, the printing system of the user's
// desktop: the installed printers, their paper sources (the input slots of
// the printer's PPD), and the jobs of one print. A printer that takes page 1
// from one tray (letterhead) and the rest from another gets two jobs of the
// same document per copy: page 1 with the first tray, pages 2 on with the
// second, copy after copy, so that every copy comes out whole and in order.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/utils/error.h"

namespace mirvo::rtf {
class TRtfReport;
}

namespace mirvo::report {

// A printer or job failure, with CUPS's own text.
class EUtskrift : public mirvo::utils::EKavelin {
public:
    using EKavelin::EKavelin;
};

struct TPaperSource {
    std::u16string name;  // as the printer names it
    std::string keyword;  // the PPD's choice; empty: the printer's own choice
};

std::vector<std::u16string> cupsPrinterNames();
std::u16string cupsDefaultPrinter();
// "Standard" (the printer's own choice) first, then the PPD's input slots.
std::vector<TPaperSource> cupsPaperSources(const std::u16string& printer);

struct TCupsJob {
    std::u16string printer;
    int copies = 1;
    std::string firstPageSlot, otherPagesSlot;  // PPD keywords; empty: the printer's choice
    std::string title = "Mirvo";
};

// The options of each job for a document of `pages` pages, in the order
// they are sent.
std::vector<std::vector<std::pair<std::string, std::string>>> cupsJobOptions(const TCupsJob& job, int pages);
// Sends the PDF; returns the job IDs. Throws EUtskrift.
std::vector<int> printPdf(const std::filesystem::path& pdf, int pages, const TCupsJob& job);
// Writes the report as PDF in the program's private temporary folder,
// prints it and removes the file again.
std::vector<int> printReport(mirvo::rtf::TRtfReport& report, const TCupsJob& job);

}  // namespace mirvo::report
