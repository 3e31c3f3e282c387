// Assembles the picked reports of a case into one report: per loan a title
// block, its key figures and its schedule tables, page breaks between
// loans, the combined reports after them, and the closing line. A loan that
// cannot be calculated, or any other failure, discards the report: the
// caller gets the exception and nothing to output. A course that alone
// cannot be calculated (the rate-buffer course of a loan that is otherwise
// sound) keeps its title and shows the library's message in its place.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/mng/calc_error.h"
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
// Told of a course shown as its message: what it is ("<loan>: <course title>"
// when told by buildReport, the course title alone by addScheduleTable) and
// the library's failure.
using TCourseFailed = std::function<void(const std::u16string& course, const mng::EBeregning& failure)>;

struct TReportSettings {
    TAntAarList antAar;
    // An empty title row before every schedule table.
    bool pdfFix = false;
    TProgress progress;
    TCourseFailed courseFailed;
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
// When the library cannot calculate the course, the title is followed by one
// bold row with courseFailureText instead, `failed` is told, and the result
// is false.
bool addScheduleTable(mirvo::rtf::TRtfReport& report, mng::TOutput& output, const ui::config::TBeregnetOppsettListe& list,
                      int detail, bool pdfFix = false, const TCourseFailed& failed = {});

// The text that stands in place of a course the library cannot calculate:
// "Forløpet kan ikke beregnes: " and the library's message.
std::u16string courseFailureText(const mng::EBeregning& failure);

}  // namespace mirvo::report
