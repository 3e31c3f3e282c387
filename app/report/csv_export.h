// The CSV export of a schedule: one line per grid row (the first row holds
// the column captions), rows whose first cell contains "sum" left out,
// cells joined with ";", lines ended with CR LF, Windows-1252 text.
// Amounts carry no thousands grouping (blanks; from the third column on also
// "."), so that a spreadsheet reads them as numbers; a cell with ";", a
// double quote, a tab or a line break is quoted. A text that begins like a
// formula ("=", "+", "-", "@", tab, carriage return) and is not a number
// gets a leading "'", so that a spreadsheet shows it as text.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mirvo::ui::config {
class TBeregnetOppsettListe;
}

namespace mirvo::report {

using TCsvRow = std::vector<std::u16string>;

std::string csvText(const std::vector<TCsvRow>& rows);
// Writes the text atomically.
void writeCsv(const std::filesystem::path& file, const std::vector<TCsvRow>& rows);

// The grid rows of a schedule as the result frame shows it in the standard
// view: the captions, then one row per schedule line.
std::vector<TCsvRow> scheduleRows(const ui::config::TBeregnetOppsettListe& list,
                                  const std::vector<std::vector<std::u16string>>& lines);

// "Rapport ikke støttet for eksport!"
extern const char16_t* const kIkkeStottetForEksport;

}  // namespace mirvo::report
