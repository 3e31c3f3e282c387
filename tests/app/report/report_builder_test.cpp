// Assembling the picked reports: titles, key figures, schedule tables,
// page breaks, the closing line, and failures that leave no report.
#include "app/report/report_builder.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "app/mng/calc_error.h"
#include "app/mng/mirvo_dll.h"
#include "app/report/key_figures.h"
#include "app/rtf/documentbuilder.h"
#include "app/rtf/pageformatter.h"
#include "app/rtf/qtsurface.h"
#include "app/rtf/rtfreport.h"
#include "app/ui/config/rapport_oppsett.h"
#include "app/ui/fmt/numtext.h"
#include "tests/app/report/report_case_fixture.h"

using namespace mirvo::report;
namespace rtf = mirvo::rtf;
using mirvo::test::kAnnuitet;
using mirvo::test::kRamme;
using mirvo::test::kSerie;
using ::testing::ElementsAre;
using mirvo::test::u8;

namespace {

std::string text(rtf::TReportRow& row, int cell) { return mirvo::text::toUtf8(mirvo::text::fromCp1252(row.getCells(cell).Text)); }

class ReportBuilder : public mirvo::test::ReportCase {
protected:
    std::unique_ptr<rtf::TRtfReport> build(std::vector<TListItemObject> picked, int detail = kDetaljStandard) {
        TReportSettings s;
        s.antAar = TAntAarList(detail);
        return buildReport(rc, picked, s);
    }
    // The picked entries after checking every entry of the list.
    std::vector<TListItemObject> all(std::vector<std::u16string> ids = {}) {
        TPickList list;
        list.init(rc);
        if (ids.empty()) list.checkAll();
        else list.restrictTo(ids);
        return list.picked();
    }
    // Caption and value of every key-figure row, both parts.
    static std::map<std::string, std::string> keyFigures(rtf::TRtfReport& r) {
        std::map<std::string, std::string> figures;
        for (int i = 0; i < r.rowCount(); ++i) {
            rtf::TReportRow& row = r.getReportRows(i);
            if (row.cellCount() != 5) continue;
            figures[text(row, 0)] = text(row, 1);
            figures[text(row, 3)] = text(row, 4);
        }
        return figures;
    }
    static std::vector<std::string> titles(rtf::TRtfReport& r) {
        std::vector<std::string> out;
        for (int i = 0; i < r.rowCount(); ++i)
            if (r.getReportRows(i).style() == rtf::TRowStyle::rsDocTitle) out.push_back(text(r.getReportRows(i), 0));
        return out;
    }
    // The rows of the schedule table titled `title`, up to the next title.
    static std::vector<rtf::TReportRow*> tableRows(rtf::TRtfReport& r, const std::string& title) {
        std::vector<rtf::TReportRow*> out;
        bool in = false;
        for (int i = 0; i < r.rowCount(); ++i) {
            rtf::TReportRow& row = r.getReportRows(i);
            bool titleRow = row.style() == rtf::TRowStyle::rsTitle || row.style() == rtf::TRowStyle::rsDocTitle;
            if (titleRow && in) break;
            if (in && row.style() != rtf::TRowStyle::rsHeader && row.cellCount() > 1) out.push_back(&row);
            if (titleRow && row.cellCount() == 1 && text(row, 0) == title) in = true;
        }
        return out;
    }
};

TEST_F(ReportBuilder, LoanTitlesAreNumberedOnlyWhenEveryLoanIsPicked) {
    addLoan(kAnnuitet);
    addLoan(kSerie);
    addLoan(kAnnuitet, {{u"LBELOP", u"500000"}});
    auto picked = all({u"StdForløp"});
    EXPECT_THAT(titles(*build(picked)),
                ElementsAre("LÅN 1: Annuitetslån", "LÅN 2: Serielån", "LÅN 3: Annuitetslån", "SAMLET RAPPORT"));

    std::erase_if(picked, [](const TListItemObject& e) { return e.enkeltProdukt == 1; });
    EXPECT_THAT(titles(*build(picked)), ElementsAre("Annuitetslån", "Annuitetslån", "SAMLET RAPPORT"));
}

TEST_F(ReportBuilder, EveryLoanStartsANewPageItsOwnEntriesDoNot) {
    addLoan(kAnnuitet);
    addLoan(kSerie);
    auto r = build(all({u"StdForløp", u"NåverdiForløp"}));
    std::vector<std::string> breaks;
    for (int i = 0; i < r->rowCount(); ++i)
        if (r->getReportRows(i).PageBreakBefore) breaks.push_back(text(r->getReportRows(i), 0));
    // Loan 2 and the combined reports start pages; the second schedule of a loan does not.
    EXPECT_THAT(breaks, ElementsAre("LÅN 2: Serielån", "SAMLET RAPPORT"));
    EXPECT_FALSE(r->getReportRows(0).PageBreakBefore);
}

// A serial loan of 120 000 over one year, monthly: 12 payments of 10 000
// each on the principal, the balance falling by 10 000 a month.
TEST_F(ReportBuilder, DetailLevelsGiveTheFullCourseOrAnnualSumsOnly) {
    addLoan(kSerie, {{u"LBELOP", u"120000"}, {u"LOPETIDY", u"1"}, {u"LOPETIDM", u"0"}});
    auto full = build(all({u"StdForløp"}), kDetaljFullt);
    std::vector<std::string> avdrag, saldo;
    for (rtf::TReportRow* row : tableRows(*full, "Nedbetalingsplan"))
        if (text(*row, 0) == "Innbetaling") avdrag.push_back(text(*row, 4)), saldo.push_back(text(*row, 6));
    ASSERT_EQ(avdrag.size(), 12u);
    for (int m = 0; m < 12; ++m) {
        EXPECT_EQ(avdrag[size_t(m)], "10 000") << m;
        EXPECT_EQ(saldo[size_t(m)], u8(mirvo::ui::fmt::writeNumber(110000 - 10000 * m, 0, true))) << m;
    }

    auto sums = build(all({u"StdForløp"}), kDetaljAarssummer);
    for (rtf::TReportRow* row : tableRows(*sums, "Nedbetalingsplan")) {
        EXPECT_NE(text(*row, 0), "Innbetaling");
        // Annual sums are not set in bold at level 0.
        EXPECT_FALSE(row->getCells(0).font().Bold) << text(*row, 0);
    }
}

TEST_F(ReportBuilder, KeyFiguresShowTheInputAndTheCalculatedTermAmount) {
    addLoan(kAnnuitet, {{u"LBELOP", u"1200000"}, {u"RNTSATS", u"5,25"}, {u"LOPETIDY", u"25"}});
    auto r = build(all({u"StdForløp"}));
    std::map<std::string, std::string> figures = keyFigures(*r);
    // The annuity: L r / (1 - (1 + r)^-n) with r = 5,25 % / 12 and n = 300.
    const double rate = 0.0525 / 12;
    const double term = 1200000 * rate / (1 - std::pow(1 + rate, -300));
    EXPECT_EQ(figures["Terminbeløp"], u8(mirvo::ui::fmt::writeNumber(std::round(term), 0, true)));
    // The input with the units of the shipped configuration.
    EXPECT_EQ(figures["Lånebeløp"], "1 200 000 kr");
    EXPECT_EQ(figures["Nominell rente"], "5,25 % p.a.");
    EXPECT_EQ(figures["Nedbetalingstid"], "25 år");
    EXPECT_EQ(figures["Forutsetninger"], "");
    EXPECT_EQ(figures["Beregning"], "");
    // Percentages: the number, no blank, "%".
    EXPECT_THAT(figures["Effektiv rente"], ::testing::MatchesRegex("5,[0-9]+%"));
}

TEST_F(ReportBuilder, ClosingLineNamesTheProgramAndVersion) {
    addLoan(kAnnuitet);
    auto r = build(all({u"StdForløp"}));
    rtf::TReportRow& last = r->getReportRows(r->rowCount() - 1);
    EXPECT_EQ(text(last, 0), "Beregnet av Mirvo 9.8.7");
    EXPECT_DOUBLE_EQ(last.Height, 0.7);
    EXPECT_EQ(last.getCells(0).Alignment, rtf::TAlignment::taCenter);
    EXPECT_DOUBLE_EQ(r->LeftMargin, 2.0);
    EXPECT_DOUBLE_EQ(r->PaperWidth, 21.0);
}

TEST_F(ReportBuilder, FrameworkLoanReport) {
    addLoan(kRamme, {{u"ORDBEVILGNING", u"1000000"}, {u"ORDRENTESATS", u"6"}});
    auto r = build(all());
    EXPECT_THAT(titles(*r), ElementsAre("Rammekreditt"));
    auto rows = tableRows(*r, "Effektivrenterapport");
    ASSERT_FALSE(rows.empty());
    // All columns right-aligned.
    EXPECT_EQ(rows[0]->getCells(0).Alignment, rtf::TAlignment::taRightJustify);
}

// The shipped framework-loan product names its fields as the calculation
// and the report's rules do: a stair threshold left empty shows no
// "Trapperente" section; one that is given shows it with its unit.
TEST_F(ReportBuilder, FrameworkStairSectionOnlyWithAThreshold) {
    struct Case {
        std::vector<std::pair<std::u16string, std::u16string>> values;
        std::map<std::string, std::string> shown;  // empty: no section
    };
    const Case cases[] = {
        {{}, {}},
        {{{u"TRAPPEGRENSEBELOP", u"250000"}, {u"TRAPPERENTESATS", u"2"}},
         {{"Trappegrense (beløp)", "250 000 kr"}, {"Trapperentesats", "2,00 % p.a."}}},
    };
    for (const Case& c : cases) {
        sak().reset(false, false);
        std::vector<std::pair<std::u16string, std::u16string>> values{{u"ORDBEVILGNING", u"1000000"},
                                                                      {u"ORDRENTESATS", u"6"}};
        values.insert(values.end(), c.values.begin(), c.values.end());
        addLoan(kRamme, values);
        auto r = build(all());
        const auto figures = keyFigures(*r);
        EXPECT_EQ(figures.count("Trapperente"), c.shown.empty() ? 0u : 1u);
        for (const auto& [caption, value] : c.shown) {
            ASSERT_EQ(figures.count(caption), 1u) << caption;
            EXPECT_EQ(figures.at(caption), value) << caption;
        }
    }
}

// Every field the framework loan's key-figure rules name is a field of the
// shipped framework product and a keyword of the calculation.
TEST_F(ReportBuilder, FrameworkRulesNameTheProductsFields) {
    mirvo::mng::TProductData& loan = addLoan(kRamme);
    auto present = [&](std::u16string_view id) {
        for (size_t s = 0; s < loan.count(); ++s)
            if (loan.getItem(s).getData(id)) return true;
        return false;
    };
    auto each = [](std::u16string_view list, auto&& f) {
        while (!list.empty()) {
            const size_t plus = list.find(u'+');
            f(list.substr(0, plus));
            list = plus == std::u16string_view::npos ? std::u16string_view() : list.substr(plus + 1);
        }
    };
    const TDependences& rules = rammelaanDependences();
    std::vector<std::u16string_view> named;
    for (const auto& [section, fields] : rules.FSectionsMainFields) each(fields, [&](auto id) { named.push_back(id); });
    for (const auto& [field, fields] : rules.FFieldsDependences) {
        named.push_back(field);
        each(fields, [&](auto id) { named.push_back(id); });
    }
    // Fields the shipped product leaves out on purpose: commission periods
    // of the overdraft, which then follow the tranches.
    const std::set<std::u16string_view> optional{u"OVERTRPROVISJONPER", u"OVERTRPROVISJONKAP", u"KONTOHOLDSGEBYRKAP"};
    for (std::u16string_view id : named) {
        if (optional.count(id)) continue;
        EXPECT_TRUE(present(id)) << u8(id);
        mirvo::mng::TRammelaan calc;
        calc.setInput(u"ORDBEVILGNING=1000000;" + std::u16string(id) + u"=1;");
        EXPECT_NE(calc.error(), 100) << u8(id) << ": " << u8(calc.errorMsg());
    }
}

TEST_F(ReportBuilder, AFailureOrCancelLeavesNoReport) {
    addLoan(kAnnuitet);
    // Due for the first time after the end of its term.
    addLoan(kAnnuitet, {{u"LOPETIDY", u"1"}, {u"FORFDTO", u"15.01.2040"}});
    EXPECT_THROW(build(all({u"StdForløp"})), mirvo::mng::EBeregning);

    sak().deleteItem(1);
    TReportSettings s;
    int calls = 0;
    s.progress = [&](int done, int total) {
        ++calls;
        EXPECT_LE(done, total);
        return false;
    };
    EXPECT_THROW(buildReport(rc, all(), s), EAvbrutt);
    EXPECT_EQ(calls, 1);
}

// A loan that is repayment-free for a year by change rows, as the
// "Endringer" window makes them. Its plan is sound, but the library cannot
// calculate its course at the higher interest rate (code 2). The report is
// still made: that course keeps its title and shows the library's text in
// place of its table, and every other row is the row of the same report
// without that course. A loan that cannot be calculated at all still fails
// the report (above).
TEST_F(ReportBuilder, ACourseThatCannotBeCalculatedShowsItsMessageAndTheRestIsKept) {
    const std::string rentebuffer = "Forløp med rentebuffer";
    const std::string message = "Forløpet kan ikke beregnes: Lånet løper for lenge! For lavt terminbeløp!";
    struct Case {
        const char* name;
        bool soundLoanFirst;
        std::vector<std::string> courses;  // each rate-buffer course in report order: "tabell" or its text
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"ett lån", false, {message}, {"Annuitetslån: Forløp med rentebuffer"}},
        {"to lån", true, {"tabell", message, message},
         {"Annuitetslån: Forløp med rentebuffer", "SAMLET RAPPORT: Forløp med rentebuffer"}},
    };
    // Every row as text: page break, style and the cells.
    auto rowTexts = [](rtf::TRtfReport& r) {
        std::vector<std::string> out;
        for (int i = 0; i < r.rowCount(); ++i) {
            rtf::TReportRow& row = r.getReportRows(i);
            std::string t = (row.PageBreakBefore ? "^" : "") + std::to_string(int(row.style()));
            for (int c = 0; c < row.cellCount(); ++c) t += "|" + text(row, c);
            out.push_back(t);
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sak().reset(false, false);
        if (c.soundLoanFirst) addLoan(kAnnuitet);
        mirvo::mng::TProductData& loan = addLoan(kAnnuitet);
        addChange(loan, u"AVDRAGFRI", u"15.03.2025", u"1");
        addChange(loan, u"AVDRAGFRI", u"15.03.2026", u"0");

        std::vector<std::string> told;
        TReportSettings s;
        s.antAar = TAntAarList(kDetaljFullt);
        s.courseFailed = [&](const std::u16string& course, const mirvo::mng::EBeregning& e) {
            EXPECT_EQ(e.code(), 2);
            told.push_back(u8(course));
        };
        const std::vector<TListItemObject> picked = all();
        std::unique_ptr<rtf::TRtfReport> r;
        ASSERT_NO_THROW(r = buildReport(rc, picked, s));
        EXPECT_EQ(told, c.told);

        // What stands under each rate-buffer title.
        std::vector<std::string> courses;
        std::vector<int> messageRows;
        for (int i = 0; i + 1 < r->rowCount(); ++i) {
            if (r->getReportRows(i).style() != rtf::TRowStyle::rsTitle || text(r->getReportRows(i), 0) != rentebuffer)
                continue;
            rtf::TReportRow& next = r->getReportRows(i + 1);
            if (next.style() == rtf::TRowStyle::rsHeader) {
                courses.push_back("tabell");
                continue;
            }
            ASSERT_EQ(next.cellCount(), 1);
            EXPECT_TRUE(next.getCells(0).font().Bold);
            EXPECT_DOUBLE_EQ(next.getCells(0).Width, kReportWidth);
            courses.push_back(text(next, 0));
            messageRows.push_back(i);
        }
        EXPECT_EQ(courses, c.courses);

        // The report without the failed courses has every other row.
        std::vector<TListItemObject> rest;
        for (const TListItemObject& e : picked) {
            const bool failing = e.rapportID == u"RentemrgForløp" && (e.enkeltProdukt != 0 || !c.soundLoanFirst);
            if (!failing) rest.push_back(e);
        }
        TReportSettings plain;
        plain.antAar = TAntAarList(kDetaljFullt);
        std::vector<std::string> kept = rowTexts(*r);
        for (auto i = messageRows.rbegin(); i != messageRows.rend(); ++i)
            kept.erase(kept.begin() + *i, kept.begin() + *i + 2);
        EXPECT_EQ(kept, rowTexts(*buildReport(rc, rest, plain)));

        // The faulty loan's own plan: from 15.03.2025 to 15.03.2026 it pays
        // interest and fee only, the interest being the balance at 5,25 %
        // for the days of the term (actual/365); over the course it repays
        // the amount lent, row by row and in the total.
        auto krone = [](const std::string& t) {
            std::string digits;
            for (char ch : t)
                if ((ch >= '0' && ch <= '9') || ch == '-') digits += ch;
            return digits.empty() ? 0.0 : std::stod(digits);
        };
        auto date = [](const std::string& t) {  // days since 1.1.2000, for day counts
            const int d = std::stoi(t.substr(0, 2)), m = std::stoi(t.substr(3, 2)), y = std::stoi(t.substr(6, 4));
            const int a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
            return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045 - 2451545;
        };
        const std::string loanTitle = c.soundLoanFirst ? "LÅN 2: Annuitetslån" : "Annuitetslån";
        int at = 0;
        while (at < r->rowCount() && text(r->getReportRows(at), 0) != loanTitle) ++at;
        ASSERT_LT(at, r->rowCount());
        double repaid = 0, balance = 0;
        int previousDue = 0, interestOnly = 0;
        std::string total;
        bool inPlan = false;
        for (int i = at; i < r->rowCount(); ++i) {
            rtf::TReportRow& row = r->getReportRows(i);
            if (row.style() == rtf::TRowStyle::rsTitle) {
                if (inPlan) break;
                inPlan = text(row, 0) == "Nedbetalingsplan";
            }
            if (!inPlan || row.cellCount() < 7) continue;
            const std::string kind = text(row, 0);
            if (kind == "Totalsum") total = text(row, 4);
            if (kind != "Innbetaling" && kind != "Utbetaling") continue;
            const int due = date(text(row, 1));
            if (kind == "Innbetaling") {
                repaid += krone(text(row, 4));
                if (due >= date("15.03.2025") && due < date("15.03.2026")) {
                    SCOPED_TRACE(text(row, 1));
                    ++interestOnly;
                    EXPECT_EQ(krone(text(row, 4)), 0);
                    EXPECT_EQ(krone(text(row, 2)), krone(text(row, 3)) + krone(text(row, 5)));
                    EXPECT_EQ(krone(text(row, 6)), balance);
                    EXPECT_NEAR(krone(text(row, 3)), balance * 0.0525 * (due - previousDue) / 365, 1.0);
                }
            }
            balance = krone(text(row, 6));
            previousDue = due;
        }
        EXPECT_EQ(interestOnly, 12);
        EXPECT_EQ(total, "2 000 000");
        EXPECT_NEAR(repaid, 2000000, 300);  // each row rounded to the krone
    }
}

// A schedule from a stand-in output, to show how lines are marked.
class FixedOutput : public mirvo::mng::TOutput {
public:
    std::u16string text;
    std::u16string getOutputFmt(std::u16string_view, uint16_t) override { return text; }
    std::u16string getOutput(std::u16string_view, uint16_t) override { return text; }
};

TEST_F(ReportBuilder, ScheduleLinesAreMarkedByTheirFirstLetter) {
    mirvo::ui::config::TBeregnetOppsettListe list(u"X");
    list.setBeskrivelse(u"Plan");
    list.addElement(u"KODE", u"Beskr.", true, true, true);
    list.addElement(u"DATO", u"Dato", true, true, true);
    list.addElement(u"BELOP", u"Beløp", true, true, true);
    list.addElement(u"SKJULT", u"Skjult", true, true, false);
    FixedOutput out;
    out.text = u"Innbetaling;01.02.2025;1 000;x\r\nEndring;01.03.2025;0,00;x\r\nEndring;01.03.2025;5;x\r\n"
               u"Årssum;31.12.2025;2 000;x\r\nTotalsum;31.12.2025;3 000;x\r\n";
    auto lines = readSchedule(out, list, 2);
    ASSERT_EQ(lines.size(), 4u);  // the change of zero is dropped
    EXPECT_EQ(mirvo::test::u8(lines[1][2]), "5");

    rtf::TRtfReport r;
    addScheduleTable(r, out, list, 2, true);
    ASSERT_EQ(r.rowCount(), 7);  // empty title, title, captions, four lines
    EXPECT_EQ(text(r.getReportRows(0), 0), "");
    EXPECT_EQ(text(r.getReportRows(1), 0), "Plan");
    rtf::TReportRow& header = r.getReportRows(2);
    ASSERT_EQ(header.cellCount(), 3);  // the column not printed is left out
    EXPECT_EQ(header.getCells(1).Alignment, rtf::TAlignment::taLeftJustify);
    EXPECT_EQ(header.getCells(2).Alignment, rtf::TAlignment::taRightJustify);
    double width = 0;
    for (int c = 0; c < 3; ++c) width += header.getCells(c).Width;
    EXPECT_NEAR(width, kReportWidth, 1e-9);

    const rtf::TColor shade = rtf::rgb(224, 224, 224);
    rtf::TReportRow& first = r.getReportRows(3);
    rtf::TReportRow& second = r.getReportRows(4);
    rtf::TReportRow& annual = r.getReportRows(5);
    rtf::TReportRow& total = r.getReportRows(6);
    EXPECT_NE(first.getCells(0).backGround().Color, shade);
    EXPECT_EQ(second.getCells(0).backGround().Color, shade);
    EXPECT_FALSE(second.getCells(0).font().Bold);
    EXPECT_TRUE(annual.getCells(2).font().Bold);
    EXPECT_EQ(annual.Borders, 0);
    EXPECT_TRUE(total.getCells(0).font().Bold);
    EXPECT_EQ(total.Borders, rtf::brdTop | rtf::brdLeft | rtf::brdRight | rtf::brdBtm);
    EXPECT_DOUBLE_EQ(total.Height, 0.6);
    EXPECT_DOUBLE_EQ(annual.Height, 0.5);
    EXPECT_EQ(total.getCells(0).backGround().Color, shade);
}

}  // namespace

namespace {

std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

}  // namespace

// The full report of three 30-year monthly loans as PDF: as many pages as
// the page formatter lays out without a device, and every word of every
// cell drawn, in the order of the rows and their cells.
TEST_F(ReportBuilder, FullCourseOfThreeLoansAsPdfShowsEveryCell) {
    for (const char16_t* amount : {u"3000000", u"1500000", u"750000"})
        addLoan(kAnnuitet, {{u"LBELOP", amount}, {u"RNTSATS", u"5,1"}, {u"LOPETIDY", u"30"}, {u"TERMPRAAR", u"12"}});
    auto report = build(all(), kDetaljFullt);
    ASSERT_GT(report->rowCount(), 4000);
    const auto pdf = dir / "report.pdf";
    report->saveToPDF(pdf);

    rtf::TRtfDocumentBuilder builder;
    builder.loadFromStream(report->rtfText());
    rtf::TQtSurface measuring(nullptr, 1200, 1200);
    rtf::TPageFormatter formatter(measuring);
    formatter.printDocument(*builder.document());
    ASSERT_GT(formatter.numPages(), 50);

    const std::string info = run("pdfinfo '" + pdf.string() + "' 2>/dev/null");
    if (info.empty()) GTEST_SKIP() << "pdfinfo mangler";
    EXPECT_NE(info.find("Pages:           " + std::to_string(formatter.numPages()) + "\n"), std::string::npos) << info;

    const std::string shown = run("pdftotext -raw '" + pdf.string() + "' - 2>/dev/null");
    size_t at = 0, words = 0;
    for (int r = 0; r < report->rowCount(); ++r) {
        rtf::TReportRow& row = report->getReportRows(r);
        for (int c = 0; c < row.cellCount(); ++c) {
            std::istringstream cell(text(row, c));
            for (std::string word; cell >> word;) {
                const size_t found = shown.find(word, at);
                ASSERT_NE(found, std::string::npos) << "row " << r << " cell " << c << ": " << word;
                at = found + word.size();
                ++words;
            }
        }
    }
    EXPECT_GT(words, 20000u);
}
