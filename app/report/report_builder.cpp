/*
 * Turns the picked pick-list entries of a case into one RTF report laid out on A4. buildReport
 * walks the entries in order: for each one it calculates the loan, or a portfolio of every
 * installment loan for a combined entry, through the library. It then writes title blocks and key
 * figures through the local helpers, and the schedule through addScheduleTable. addScheduleTable
 * reads the library's formatted schedule through readSchedule, sizes the columns to their longest
 * text, and writes the rows. A loan error thrown here ends buildReport; a course error is caught
 * in addScheduleTable and written in the course's place.
 */
#include "app/report/report_builder.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "app/mng/data_mng.h"
#include "app/mng/mirvo_dll.h"
#include "app/report/key_figures.h"
#include "app/rtf/rtfreport.h"
#include "app/ui/config/rapport_oppsett.h"
#include "app/ui/fmt/numtext.h"
#include "common/buffer/bufferparser.h"
#include "common/text/encoding.h"

namespace mirvo::report {

namespace {

namespace rtf = mirvo::rtf;
using mirvo::text::toCp1252;
using ui::config::TBeregnetOppsettListe;

constexpr double W = kReportWidth;
// 1440 twips to the inch and 2.54 cm to the inch, so 70 twips is about 0.1235 cm.
constexpr double kCellGap = 70 * 2.54 / 1440;  // the cell's inner margin on each side (70 twips)

std::u16string trimmed(std::u16string s) {
    // Only spaces are trimmed; a text made only of spaces becomes empty, and "  12 " becomes "12".
    size_t b = s.find_first_not_of(u' ');
    if (b == std::u16string::npos) return {};
    size_t e = s.find_last_not_of(u' ');
    return s.substr(b, e - b + 1);
}

// Returns the cell so that the caller can change it further, as the failure row does with its
// font.
rtf::TReportCell& oneCellRow(rtf::TRtfReport& report, rtf::TRowStyle style, double height, const std::u16string& text,
                            bool newTable = true) {
    rtf::TReportRow& row = report.addAndGetRow();
    row.setStyle(style);
    row.Height = height;
    row.newTable = newTable;
    rtf::TReportCell& c = row.addAndGetCell();
    c.Width = W;
    c.VertAlignment = rtf::TVertAlignment::vaCenter;
    // Every text handed to the report is converted with toCp1252 first, as is done here.
    c.Text = toCp1252(text);
    return c;
}

void titleBlock(rtf::TRtfReport& report, const std::u16string& title) {
    oneCellRow(report, rtf::TRowStyle::rsDocTitle, 1.0, title);
}

// The list's printed items with the library's formatted result under their captions.
void addResults(TRowsNokkeltall& rows, mng::TOutput& output, const TBeregnetOppsettListe& list) {
    // Items follow the list's order; items hidden in print, and items for which the library gives
    // an empty result, are left out.
    for (size_t i = 0; i < list.count(); ++i) {
        const ui::config::TBeregnetElementOppsett& e = list[i];
        if (!e.visibleInPrint()) continue;
        std::u16string result = output.getOutputFmt(e.ID(), 0);
        if (result.empty()) continue;
        // A "%" postfix runs the result through prosentTekst before the prefix and postfix are
        // added.
        if (e.outputPostfix() == u"%") result = prosentTekst(result);
        rows.addData(e.beskrivelse(), e.outputPrefix() + result + e.outputPostfix());
    }
}

void nedbetlaanKeyFigures(rtf::TRtfReport& report, const TReportCase& sak, int loan, mng::TOutput& output) {
    const mng::TProductData& data = sak.loan(loan);
    TRowsNokkeltall rows;
    // Part 0 holds the inputs (the Initial and Changes sections), part 1 the calculated figures
    // under "Beregning".
    rows.setActivePart(0);
    addSection(rows, data.getSection(u"Initial"), u"Forutsetninger");
    addSection(rows, data.getSection(u"Changes"), u"Endringer");
    rows.setActivePart(1);
    rows.addTitle(u"Beregning");
    if (const TBeregnetOppsettListe* list = findReportList(sak, loan, u"Nøkkeltall")) addResults(rows, output, *list);
    rows.output(report);
}

void rammelaanKeyFigures(rtf::TRtfReport& report, const mng::TProductData& data) {
    static const struct {
        const char16_t* id;
        const char16_t* title;
        int part;
    } sections[] = {{u"Part1", u"Ordinær bevilgning", 0}, {u"Part2", u"Tilleggsbevilgning", 0},
                    {u"Part3", u"Tilleggsbevilgning 2", 0}, {u"Part4", u"Unyttelsesprovisjon", 1},
                    {u"Part5", u"Trapperente", 1},         {u"Part6", u"Overtrekk", 1},
                    {u"Part7", u"Kontohold", 1}};
    TRowsNokkeltall rows;
    // The seven sections are written in a fixed order: the first three in part 0, the other four
    // in part 1, each given rammelaanDependences.
    for (const auto& s : sections) {
        rows.setActivePart(s.part);
        addSection(rows, data.getSection(s.id), s.title, &rammelaanDependences());
    }
    rows.output(report);
}

}  // namespace

std::u16string courseFailureText(const mng::EBeregning& failure) {
    return u"Forløpet kan ikke beregnes: " + failure.message();
}

bool addScheduleTable(rtf::TRtfReport& report, mng::TOutput& output, const TBeregnetOppsettListe& list, int d,
                      bool pdfFix, const TCourseFailed& failed) {
    std::vector<TScheduleLine> lines;
    try {
        lines = readSchedule(output, list, d);
    } catch (const mng::EBeregning& e) {
        // The course alone cannot be calculated: its title and the library's
        // message stand in its place, the rest of the report is kept.
        if (pdfFix) oneCellRow(report, rtf::TRowStyle::rsTitle, 0.6, {});
        oneCellRow(report, rtf::TRowStyle::rsTitle, 0.6, list.beskrivelse());
        // newTable false is passed so that the message row is not started as a new table.
        rtf::TReportCell& c = oneCellRow(report, rtf::TRowStyle::rsDefault, 0.6, courseFailureText(e), false);
        c.font().Bold = true;
        // failed may be empty; it is only called when set.
        if (failed) failed(list.beskrivelse(), e);
        return false;
    }
    const size_t columns = list.count();
    // A column's length is that of its longest text, caption or value,
    // measured in the bold 8 pt report font (digits are wider than the
    // average character, so a count of characters would break dates).
    rtf::TFontHelper& fonts = rtf::fontHelper();
    fonts.setFontStyle(true, false);
    auto measure = [&](const std::u16string& t) { return fonts.getTextWidth(toCp1252(t), 8); };
    std::vector<double> length(columns, 0);
    double printedLength = 0;
    for (size_t c = 0; c < columns; ++c) {
        // Hidden columns keep length 0 and add nothing to printedLength.
        if (!list[c].visibleInPrint()) continue;
        length[c] = measure(list[c].beskrivelse());
        for (const TScheduleLine& l : lines)
            if (c < l.size()) length[c] = std::max(length[c], measure(trimmed(l[c])));
        printedLength += length[c];
    }
    // Puts the shared font helper back to the regular style after the bold measuring.
    fonts.setFontStyle(false, false);
    // Each column gets its share of the width left after every printed
    // column's inner cell margins, plus its own margins, so that a text as
    // long as the column's longest fits without breaking.
    int printed = 0;
    for (size_t c = 0; c < columns; ++c) printed += list[c].visibleInPrint() ? 1 : 0;
    const double margins = 2 * kCellGap * printed;
    // The widths add up to W exactly. Example: three printed columns measuring 2, 3 and 5 have
    // margins of about 0.741 cm, leaving 16.259 cm; the columns get about 3.499, 5.125 and 8.377
    // cm. When nothing printed measures anything, every width is 0.
    auto width = [&](size_t c) {
        return printedLength > 0 ? (W - margins) * length[c] / printedLength + 2 * kCellGap : 0.0;
    };
    auto alignment = [&](size_t c) {
        // At level 0 and above the first two columns are left-aligned and the rest right-aligned.
        return d >= 0 && c < 2 ? rtf::TAlignment::taLeftJustify : rtf::TAlignment::taRightJustify;
    };

    if (pdfFix) oneCellRow(report, rtf::TRowStyle::rsTitle, 0.6, {});
    oneCellRow(report, rtf::TRowStyle::rsTitle, 0.6, list.beskrivelse());

    rtf::TReportRow& header = report.addAndGetRow();
    header.setStyle(rtf::TRowStyle::rsHeader);
    header.Height = 0.5;
    for (size_t c = 0; c < columns; ++c) {
        if (!list[c].visibleInPrint()) continue;
        rtf::TReportCell& cell = header.addAndGetCell();
        cell.Width = width(c);
        cell.Text = toCp1252(list[c].beskrivelse());
        cell.VertAlignment = rtf::TVertAlignment::vaCenter;
        cell.Alignment = alignment(c);
    }

    // The light grey solid fill used for every second line.
    const rtf::TReportBrush stripe{rtf::rgb(224, 224, 224), rtf::TReportFill::fsSolid};
    int written = 0;
    for (const TScheduleLine& l : lines) {
        // The marker is the first character of the first column; an empty line or an empty first
        // column counts as no marker.
        const char16_t marker = !l.empty() && !l[0].empty() ? l[0][0] : u' ';
        // Sum and total styling apply only above level 0, so at level 0 and in the plain table
        // (negative level) no line is bold.
        const bool sum = d > 0 && (marker == u'T' || marker == u'Å');
        const bool total = d > 0 && marker == u'T';
        rtf::TReportRow& row = report.addAndGetRow();
        row.Height = total ? 0.6 : 0.5;
        if (total) row.Borders = rtf::brdTop | rtf::brdLeft | rtf::brdRight | rtf::brdBtm;
        // The count starts at 1 and the header is not counted, so the 2nd, 4th and later lines are
        // shaded.
        ++written;
        for (size_t c = 0; c < columns; ++c) {
            if (!list[c].visibleInPrint()) continue;
            rtf::TReportCell& cell = row.addAndGetCell();
            cell.Width = width(c);
            // Columns the line lacks get an empty cell, so every row keeps the same column widths.
            cell.Text = c < l.size() ? toCp1252(trimmed(l[c])) : std::string();
            cell.VertAlignment = rtf::TVertAlignment::vaCenter;
            cell.Alignment = alignment(c);
            if (sum) cell.font().Bold = true;
            if (written % 2 == 0) cell.setBackGround(stripe);
        }
    }
    return true;
}

namespace {

// The version line is centred at the bottom of a 0.7 cm row, in 8 pt on the blank brush.
void closingRow(rtf::TRtfReport& report, const std::u16string& versjon) {
    rtf::TReportRow& row = report.addAndGetRow();
    row.Height = 0.7;
    rtf::TReportCell& c = row.addAndGetCell();
    c.Width = W;
    c.setBackGround(rtf::reportStyles().blankBrush);
    c.Alignment = rtf::TAlignment::taCenter;
    c.VertAlignment = rtf::TVertAlignment::vaBottom;
    c.font().Size = 8;
    c.Text = toCp1252(u"Beregnet av Mirvo " + versjon);
}

}  // namespace

std::vector<TScheduleLine> readSchedule(mng::TOutput& output, const TBeregnetOppsettListe& list, int detail) {
    // A negative level is sent to the library as 0.
    const std::u16string text = output.getOutputFmt(list.command(), uint16_t(std::max(detail, 0)));
    std::vector<TScheduleLine> lines;
    mirvo::buffer::TBufferParser parser(text.c_str());
    while (parser.readLn()) {
        TScheduleLine line;
        for (int c = 0; c < parser.colCount(); ++c) line.push_back(parser.getCol(c));
        // Only "E" lines with at least three columns are checked; the line is dropped when the
        // third column reads as a number within 1e-12 of zero, and kept when it does not read as a
        // number at all.
        if (!line.empty() && !line[0].empty() && line[0][0] == u'E' && line.size() > 2) {
            auto amount = mirvo::ui::fmt::tryReadNumber(line[2]);
            if (amount && std::fabs(*amount) <= 1e-12) continue;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::unique_ptr<rtf::TRtfReport> buildReport(const TReportCase& sak, const std::vector<TListItemObject>& picked,
                                             const TReportSettings& settings) {
    auto report = std::make_unique<rtf::TRtfReport>();
    // A4 with 2 cm margins all round, which leaves the 17 cm that kReportWidth gives.
    report->PaperWidth = 21.0, report->PaperHeight = 29.7;
    report->LeftMargin = report->RightMargin = report->TopMargin = report->BtmMargin = 2.0;

    std::set<int> loans;
    for (const TListItemObject& e : picked)
        if (e.kind == TListItemKind::ikChildSpesifik) loans.insert(e.enkeltProdukt);
    // Titles get "LÅN n: " only when the case has several loans and every loan has at least one
    // picked loan entry: with three loans and entries for loans 0 and 2 only, there is no
    // numbering.
    const bool numbered = sak.loanCount() > 1 && int(loans.size()) == sak.loanCount();

    // Tells the caller of a course that shows its message instead.
    auto failed = [&](std::u16string what) -> TCourseFailed {
        // With no courseFailed in the settings the result is empty, so addScheduleTable calls
        // nothing; otherwise the course title is prefixed with "what: ". The settings are captured
        // by reference and are only used during this call.
        if (!settings.courseFailed) return {};
        return [&settings, what](const std::u16string& course, const mng::EBeregning& e) {
            settings.courseFailed(what + u": " + course, e);
        };
    };
    int counter = 0;
    int done = 0;
    const TListItemObject* previous = nullptr;
    for (const TListItemObject& e : picked) {
        // Headings, and entries without a list, produce nothing and do not become previous.
        if (e.kind == TListItemKind::ikParent || !e.forlopCfg) continue;
        // Combined entries have index -1, so the first combined entry after a loan's entries
        // starts a new page, but a following combined entry does not.
        const bool otherLoan = !previous || previous->enkeltProdukt != e.enkeltProdukt;
        // No page break before the first content of the report.
        if (report->rowCount() > 0 && otherLoan) report->addPageBreak();
        const int d = settings.antAar.get(e.rapportID);
        if (e.kind == TListItemKind::ikChildSamlet) {
            // The portfolio is built again for each combined entry, from every installment loan in
            // case order.
            mng::TPortefolje portefolje;
            for (int i = 0; i < sak.loanCount(); ++i)
                if (sak.loan(i).productGroup() == ui::config::TProduktGruppe::pgNedbetlaan)
                    portefolje.add().setInput(sak.beregningsgrunnlag(i));
            // Loans that cannot be calculated at all fail the report, as a
            // single loan does; only a course of its own may be left out.
            if (portefolje.anyErrors()) portefolje.getOutputFmt(u"EFFRNT", 0);
            // The combined title and key figures come once, before the first combined entry; later
            // combined entries add only their table.
            if (!previous || previous->kind == TListItemKind::ikChildSpesifik) {
                titleBlock(*report, u"SAMLET RAPPORT");
                TRowsNokkeltall rows;
                rows.addTitle(u"Beregning");
                if (const TBeregnetOppsettListe* list = findReportList(sak, std::nullopt, u"Nøkkeltall"))
                    addResults(rows, portefolje, *list);
                rows.output(*report);
            }
            addScheduleTable(*report, portefolje, *e.forlopCfg, d, settings.pdfFix, failed(u"SAMLET RAPPORT"));
        } else if (sak.loan(e.enkeltProdukt).productGroup() == ui::config::TProduktGruppe::pgRammelaan) {
            mng::TRammelaan laan;
            laan.setInput(sak.beregningsgrunnlag(e.enkeltProdukt));
            // A loan that cannot be calculated throws out of buildReport, so the whole report is
            // discarded.
            if (laan.error() != 0) throw mng::EBeregning(laan.error(), laan.errorMsg());
            if (otherLoan) ++counter;
            // The title block and key figures are written for every entry of a framework loan;
            // init gives each framework loan one entry.
            titleBlock(*report, sak.loan(e.enkeltProdukt).description());
            rammelaanKeyFigures(*report, sak.loan(e.enkeltProdukt));
            // Detail -1 asks for the plain table: every column right-aligned, no bold lines,
            // whatever level is set for the report.
            addScheduleTable(*report, laan, *e.forlopCfg, -1, settings.pdfFix,
                             failed(sak.loan(e.enkeltProdukt).description()));
        } else {
            mng::TNedbetLaan laan;
            laan.setInput(sak.beregningsgrunnlag(e.enkeltProdukt));
            if (laan.error() != 0) throw mng::EBeregning(laan.error(), laan.errorMsg());
            // Title block and key figures are written only before a loan's first entry.
            if (otherLoan) {
                ++counter;
                const std::u16string& description = sak.loan(e.enkeltProdukt).description();
                // The second loan in output order gets, for example, "LÅN 2: " followed by its
                // description.
                titleBlock(*report, numbered ? u"LÅN " + mirvo::text::fromUtf8(std::to_string(counter)) + u": " +
                                                   description
                                             : description);
                nedbetlaanKeyFigures(*report, sak, e.enkeltProdukt, laan);
            }
            addScheduleTable(*report, laan, *e.forlopCfg, d, settings.pdfFix,
                             failed(sak.loan(e.enkeltProdukt).description()));
        }
        previous = &e;
        ++done;
        // done counts only entries that were output, while total is the full size of picked; a
        // false answer throws EAvbrutt, which discards the report.
        if (settings.progress && !settings.progress(done, int(picked.size()))) throw EAvbrutt();
    }
    // The closing line carries the case's version text.
    closingRow(*report, sak.versjon);
    return report;
}

}  // namespace mirvo::report
