/*
 * Builds a report's two-column key-figure table and writes it into an RTF report. Callers choose a
 * part with setActivePart and add titles and caption–value pairs. Each part keeps its own row
 * counter, so both parts fill independently and the shorter one is padded with blank parts.
 * addSection picks a section's fields through a dependency table, which ruleHolds and fieldShown
 * follow by calling each other. output writes each row as five cells.
 */
#include "app/report/key_figures.h"

#include <algorithm>

#include "app/mng/data_section.h"
#include "app/rtf/rtfreport.h"
#include "app/ui/fmt/numtext.h"
#include "common/text/encoding.h"

namespace mirvo::report {

namespace rtf = mirvo::rtf;

// The counter starts at -1, so a part's first line is row 0. Rows are shared, so growing FItems
// for one part leaves the other part blank there: part 0 with three lines and part 1 with one give
// part 1 blanks in rows 1 and 2.
TRowNokkeltall::TPart& TRowsNokkeltall::next() {
    int row = ++FPartRowCount[FActivePart];
    if (row >= int(FItems.size())) FItems.resize(size_t(row) + 1);
    return FItems[size_t(row)].parts[FActivePart];
}

void TRowsNokkeltall::addTitle(const std::u16string& title) {
    // A blank line separates the title from lines the part already has; a part's first title gets
    // none.
    if (FPartRowCount[FActivePart] >= 0) next() = {};
    next() = {TPartKind::pkTitle, title, {}};
}

void TRowsNokkeltall::addData(const std::u16string& caption, const std::u16string& value) {
    next() = {TPartKind::pkNormal, caption, value};
    // The lengths are counted in UTF-16 units over both parts, and output uses them for the column
    // widths.
    FMaxCapLen = std::max(FMaxCapLen, int(caption.size()));
    FMaxValLen = std::max(FMaxValLen, int(value.size()));
}

void TRowsNokkeltall::output(rtf::TRtfReport& report) const {
    // A narrower gap when captions are long leaves the captions more room.
    const double gap = FMaxCapLen > 24 ? 1.0 : 1.5;
    const double part = (report.PaperWidth - report.LeftMargin - report.RightMargin - gap) / 2;
    const int sum = FMaxCapLen + FMaxValLen;
    // Captions get their share of the caption and value lengths, but never less than half a part.
    // Caption 30 and value 10 give 0.75 of the part; caption 10 and value 20 give 0.5.
    const double capWidth = part * std::max(0.5, sum == 0 ? 0.0 : double(FMaxCapLen) / sum);
    const rtf::TReportStyles& styles = rtf::reportStyles();
    for (const TRowNokkeltall& r : FItems) {
        rtf::TReportRow& row = report.addAndGetRow();
        row.Height = 0.6;
        row.Borders = 0;
        auto cell = [&](const std::u16string& text, double width, TPartKind kind) {
            rtf::TReportCell& c = row.addAndGetCell();
            c.Text = mirvo::text::toCp1252(text);
            c.Width = width;
            c.VertAlignment = rtf::TVertAlignment::vaCenter;
            if (kind == TPartKind::pkBlank) {
                c.setBackGround(styles.blankBrush);
            } else if (kind == TPartKind::pkTitle) {
                c.setFont(styles.titleFont);
                c.setBackGround(styles.titleBrush);
            } else if (kind == TPartKind::pkSum || kind == TPartKind::pkTotal) {
                c.setFont(styles.sumFont);
                c.setBackGround(styles.sumBrush);
            }
        };
        // The cells of each row are caption, value and gap, then part 1's caption and value.
        for (int p = 0; p < 2; ++p) {
            const TRowNokkeltall::TPart& pt = r.parts[p];
            cell(pt.caption, capWidth, pt.kind);
            cell(pt.value, part - capWidth, pt.kind);
            if (p == 0) cell({}, gap, TPartKind::pkBlank);
        }
    }
}

const TDependences& rammelaanDependences() {
    // The first map ties a section ID to its main fields, and the second ties a field to the
    // fields it depends on.
    static const TDependences rules{
        {{u"Part2", u"TILLBEVILGNING"},
         {u"Part3", u"TILLBEVILGNING2"},
         {u"Part4", u"UTNYTTPROVISJON"},
         {u"Part5", u"TRAPPEGRENSEBELOP+TRAPPEGRENSESATS"},
         {u"Part6", u"OVERTRRENTE+TRAPPEGRENSESATS"},
         {u"Part7", u"KONTOHOLDSGEBYR"}},
        {{u"ORDPROVISJONPER", u"ORDPROVISJON+ORDPROVISJONMIN"},
         {u"ORDPROVISJONKAP", u"ORDPROVISJON+ORDPROVISJONMIN"},
         {u"TILLPROVISJONPER", u"TILLPROVISJON+TILLPROVISJONMIN"},
         {u"TILLPROVISJONKAP", u"TILLPROVISJON+TILLPROVISJONMIN"},
         {u"TILLPROVISJONPER2", u"TILLPROVISJON2+TILLPROVISJONMIN2"},
         {u"TILLPROVISJONKAP2", u"TILLPROVISJON2+TILLPROVISJONMIN2"},
         {u"TRAPPEGRENSESATS", u"TRAPPERENTESATS"},
         {u"TRAPPERENTESATS", u"TRAPPEGRENSEBELOP+TRAPPEGRENSESATS"},
         {u"TRAPPERENTETYPE", u"TRAPPEGRENSEBELOP+TRAPPEGRENSESATS"},
         {u"TRAPPEGRENSETYPE", u"TRAPPEGRENSEBELOP+TRAPPEGRENSESATS"},
         {u"OVERTRPROVISJONPER", u"OVERTRPROVISJON+OVERTRPROVISJONMIN"},
         {u"OVERTRPROVISJONKAP", u"OVERTRPROVISJON+OVERTRPROVISJONMIN"},
         {u"KONTOHOLDSGEBYRPER", u"KONTOHOLDSGEBYR"},
         {u"KONTOHOLDSGEBYRKAP", u"KONTOHOLDSGEBYR"}}};
    return rules;
}

std::u16string prosentTekst(std::u16string_view value) {
    auto v = mirvo::ui::fmt::tryReadNumber(mirvo::ui::fmt::stripPostfix(value, u"%"));
    if (!v) return std::u16string(value);
    std::u16string text = mirvo::ui::fmt::writeNumber(*v, 5, false);
    // Trailing zeros are cut down to one decimal after the separator: "5,12500" becomes "5,125",
    // and "5,00000" becomes "5,0".
    const size_t comma = text.find(mirvo::ui::fmt::kDecimalSep);
    while (text.size() > comma + 2 && text.back() == u'0') text.pop_back();
    return text;
}

namespace {

using Rule = std::map<std::u16string, std::u16string, std::less<>>;

bool fieldShown(const mng::TDataSection& s, const mng::TDataItem& item, const TDependences* rules, int depth = 0);

// No list, or one listed field present in the section is shown, or none is present.
bool ruleHolds(const mng::TDataSection& s, const Rule* rule, std::u16string_view key, const TDependences* rules,
               int depth) {
    if (!rule) return true;
    auto it = rule->find(key);
    // A field without a rule, or with an empty one, holds. The depth limit stops cycles in the
    // table: TRAPPEGRENSESATS depends on TRAPPERENTESATS, which depends on TRAPPEGRENSESATS again,
    // and past depth 8 the rule holds.
    if (it == rule->end() || it->second.empty() || depth > 8) return true;
    bool anyPresent = false;
    std::u16string_view list = it->second;
    // The list is read one "+"-separated ID at a time; an ID the section lacks is skipped and does
    // not count as present.
    while (!list.empty()) {
        size_t plus = list.find(u'+');
        std::u16string_view id = list.substr(0, plus);
        list = plus == std::u16string_view::npos ? std::u16string_view() : list.substr(plus + 1);
        const mng::TDataItem* item = s.getData(id);
        if (!item) continue;
        anyPresent = true;
        if (fieldShown(s, *item, rules, depth + 1)) return true;
    }
    return !anyPresent;
}

bool fieldShown(const mng::TDataSection& s, const mng::TDataItem& item, const TDependences* rules, int depth) {
    using ui::config::TCtrlState;
    // A field is hidden when it is inactive, when its control is neither read-only nor input, or
    // when its formatted value is empty; only a field passing these checks has its own rule asked.
    if (!item.active()) return false;
    const TCtrlState state = item.cfg().state();
    if (state != TCtrlState::csReadonly && state != TCtrlState::csInput) return false;
    if (item.fmtValue().empty()) return false;
    return ruleHolds(s, rules ? &rules->FFieldsDependences : nullptr, item.id(), rules, depth);
}

}  // namespace

void addSection(TRowsNokkeltall& rows, const mng::TDataSection* section, const std::u16string& title,
                const TDependences* rules) {
    if (!section) return;
    // The section's own ID is looked up in the main-field table, so a section whose main fields
    // are all hidden adds no title and no lines.
    if (!ruleHolds(*section, rules ? &rules->FSectionsMainFields : nullptr, section->ID(), rules, 0)) return;
    const bool changes = dynamic_cast<const mng::TChangesDataSection*>(section) != nullptr;
    bool titled = false;
    for (size_t i = 0; i < section->count(); ++i) {
        const mng::TDataItem& item = section->getItem(i);
        if (!fieldShown(*section, item, rules)) continue;
        if (!titled) rows.addTitle(title), titled = true;
        std::u16string caption = item.caption();
        // Items of a changes section carry a date, which leads the caption.
        if (changes) caption = static_cast<const mng::TChangeDataItem&>(item).date() + u":  " + caption;
        std::u16string value = item.fmtValue();
        // The unit the window shows beside the field follows the value
        // ("5,25 % p.a.", "25 år"); a plain percentage is written as one.
        const std::u16string& unit = item.cfg().unitText();
        // A percent unit is joined without a blank, so "5,25000" is written as "5,25%"; any other
        // unit follows after one blank.
        if (unit == u"%") value = prosentTekst(value) + u"%";
        else if (!unit.empty()) value += u" " + unit;
        rows.addData(caption, value);
    }
}

}  // namespace mirvo::report
