// Assembles the picked reports of a case into one report: per loan a title
// block, its key figures and its schedule tables, page breaks between
// loans, the combined reports after them, and the closing line. Any failure
// discards the report: the caller gets the exception and nothing to output.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/report/pick_list.h"
#include "common/utils/error.h"

namespace mirvo::rtf {
class TRtfReport;
}
namespace mirvo::mng {
class TOutput;
}

namespace mirvo::report {

// The user cancelled a report in progress.
class EAvbrutt : public mirvo::utils::EKavelin {
public:
    EAvbrutt() : EKavelin(u"Rapporten ble avbrutt.") {}
};

// Told after each entry (done of total); false cancels.
using TProgress = std::function<bool(int done, int total)>;

struct TReportSettings {
    TAntAarList antAar;
    // An empty title row before every schedule table.
    bool pdfFix = false;
    TProgress progress;
};

std::unique_ptr<mirvo::rtf::TRtfReport> buildReport(const TReportCase& sak, const std::vector<TListItemObject>& picked,
                                                      const TReportSettings& settings);

// The usable width of a report: 21,0 cm paper less 2,0 cm margins on each side.
inline constexpr double kReportWidth = 17.0;

// One line of a schedule: its columns as the library writes them.
using TScheduleLine = std::vector<std::u16string>;
// The library's schedule for the list's command at the detail level (a
// negative level asks for the plain table), without the "E" lines whose
// amount (third column) is zero.
std::vector<TScheduleLine> readSchedule(mng::TOutput& output, const ui::config::TBeregnetOppsettListe& list,
                                        int detail);

// The schedule table: an optional empty title row (pdfFix), the title, the
// column captions and one row per line of the printed columns. Above level 0
// total ("T") and annual-sum ("Å") lines are bold, totals boxed; every
// second line is shaded; a negative level right-aligns every column.
void addScheduleTable(mirvo::rtf::TRtfReport& report, mng::TOutput& output, const ui::config::TBeregnetOppsettListe& list,
                      int detail, bool pdfFix = false);

}  // namespace mirvo::report
