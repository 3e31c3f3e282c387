// The report commands of mirvo-sak: "pdf" writes the case's report as the
// PDF dialog makes it, "csv" a schedule as the export from the window.
#pragma once

#include <QCoreApplication>

#include "app/report/csv_export.h"
#include "app/report/report_builder.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mirvo::mng {
class TPortfolioData;
}

namespace mirvo::tools {

struct TRapportValg {
    std::vector<std::string> rapporter;  // --rapport, repeated
    std::optional<int> detalj;           // --detalj
    std::optional<int> fane;             // --fane
    // The first loan's input for the library in place of the one its
    // fields give (a caller that has the input text itself).
    std::optional<std::u16string> grunnlag;
    // Told of each course of the PDF that shows the library's message in
    // place of its table.
    report::TCourseFailed forlopFeilet;
};

// The application object: for the report commands one with fonts that
// never shows a window, otherwise a plain one.
std::unique_ptr<QCoreApplication> lagApplikasjon(int& argc, char** argv);

// Both raise mirvo::utils::EKavelin with a Norwegian message; an unknown
// report or tab gives std::invalid_argument (wrong use).
void skrivPdf(const mng::TPortfolioData& sak, const std::string& pdfFil, const TRapportValg& valg);
// The PDF skrivPdf writes, made in memory (no file, so any number of them
// may be made at once on different threads, each with its own case).
std::string pdfBytes(const mng::TPortfolioData& sak, const TRapportValg& valg);
void skrivCsv(const mng::TPortfolioData& sak, const std::string& csvFil, const TRapportValg& valg);
// The rows skrivCsv writes.
std::vector<report::TCsvRow> csvRader(const mng::TPortfolioData& sak, const TRapportValg& valg);

}  // namespace mirvo::tools
