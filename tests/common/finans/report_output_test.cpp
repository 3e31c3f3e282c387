/*
 * Tests TReportOutput, a writer that turns rows of columns into text in a char16_t buffer supplied
 * by the caller. The text is either semicolon-separated lines (classic and new layouts) or nested
 * JSON arrays. Every write follows one call order: initDestBuffer, then bgnArrayOutput, then
 * bgnAddRow, the addCol calls and endAddRow for each row, and finally endArrayOutput. bgnAddRow
 * returns false once no further row may start. setMode picks the decimal separator, date formats
 * and quoting, while values the caller sets override it. A TRadOpptak set with setOpptak receives
 * the same rows as typed cells while the buffer stays empty, and the later tests check that those
 * cells read back as the text would and that the written() counts match.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/finans/rad_opptak.h"
#include "common/finans/report_output.h"

using namespace mirvo::finans;

namespace {

// Fixture whose report helper drives a full write of a fixed four-column row. buffer is a member
// so tests can inspect characters after the returned text.
class Writer : public ::testing::Test {
protected:
    // Writes rows of (text, amount, date) into a buffer of the given size.
    std::u16string report(TReportOutput& w, size_t cap, int rows) {
        // Filling with '#' makes any character the writer did not touch stand out, so the position
        // of the terminator can be checked.
        buffer.assign(cap, u'#');
        w.initDestBuffer(buffer.data(), ptrdiff_t(cap));
        w.bgnArrayOutput();
        for (int i = 0; i < rows; ++i) {
            // Stops as soon as the writer refuses a row, so no row past the usable end is started
            // and fewer than rows rows may be written.
            if (!w.bgnAddRow()) break;
            w.addCol(u"T");
            w.addCol(5000.0 + i, 2);
            w.addCol_Date(Datorec::ymd(2025, 2, 15));
            // A null column is empty text in classic mode and null in JSON, as ClassicAndJsonRows
            // expects.
            w.addCol_Null();
            w.endAddRow();
        }
        w.endArrayOutput();
        // Reads up to the first NUL the writer put down. With capacities of one or two characters
        // the tests expect that NUL at index 0.
        return std::u16string(buffer.data());
    }
    std::vector<char16_t> buffer;
};

TEST_F(Writer, ModesSetSeparatorsAndDateFormats) {
    TReportOutput w;
    // Classic defaults: day-first dates and a comma as decimal separator.
    EXPECT_EQ(w.dateFmt(), u"DD.MM.YYYY");
    EXPECT_EQ(w.decimalSep(), u',');
    EXPECT_EQ(w.monthFmt(), u"MM.YYYY");
    EXPECT_EQ(w.weekFmt(), u"W.YYYY");
    EXPECT_EQ(w.quarterFmt(), u"Q.YYYY");
    EXPECT_EQ(w.halfYearFmt(), u"H.YYYY");
    EXPECT_EQ(w.yearFmt(), u"YYYY");

    // rmNew switches to year-first dates and a point, and the date format still counts as a
    // default.
    w.setMode(TReportFmtMode::rmNew);
    EXPECT_EQ(w.dateFmt(), u"YYYY-MM-DD");
    EXPECT_EQ(w.decimalSep(), u'.');
    EXPECT_EQ(w.monthFmt(), u"YYYY-MM");
    EXPECT_EQ(w.weekFmt(), u"YYYY-W");
    EXPECT_TRUE(w.hasDefaultDatefmt());

    // Month, week and year formats are derived from the date format. "YYYYMMDD" has no separators,
    // so it yields "YYYYMM" and "YYYYW", and the two-digit year of "DD.MM.YY" yields "YY".
    w.setDateFmt(u"YYYYMMDD");
    EXPECT_EQ(w.monthFmt(), u"YYYYMM");
    EXPECT_EQ(w.weekFmt(), u"YYYYW");
    EXPECT_FALSE(w.hasDefaultDatefmt());
    w.setDateFmt(u"DD.MM.YY");
    EXPECT_EQ(w.yearFmt(), u"YY");
}

TEST_F(Writer, CallerChoicesSurviveModeChanges) {
    TReportOutput w;
    w.setDecimalSep(u',');  // same as the default: still a default
    EXPECT_TRUE(w.hasDefaultDecimalSep());
    // Setting the comma while rmNew's point is in force is a real choice, so the comma and the
    // custom date format must both outlive a switch to rmClassic and back.
    w.setMode(TReportFmtMode::rmNew);
    w.setDecimalSep(u',');
    w.setDateFmt(u"DD/MM/YYYY");
    w.setMode(TReportFmtMode::rmClassic);
    w.setMode(TReportFmtMode::rmNew);
    EXPECT_EQ(w.decimalSep(), u',');
    EXPECT_EQ(w.dateFmt(), u"DD/MM/YYYY");
}

TEST_F(Writer, NumbersAsText) {
    TReportOutput w;
    // valAsFmtStr groups thousands with spaces and rounds to the given decimals: 1234567.891 at 2
    // becomes "1 234 567,89", and a minus sign goes before the groups.
    EXPECT_EQ(w.valAsFmtStr(2, 1234567.891), u"1 234 567,89");
    EXPECT_EQ(w.valAsFmtStr(0, 999.0), u"999");
    EXPECT_EQ(w.valAsFmtStr(0, -1000.0), u"-1 000");
    EXPECT_EQ(w.valAsFmtStr(2, -123456.5), u"-123 456,50");
    // valAsStr does not group, and -0.001 rounds to zero at two decimals and loses its sign.
    // valAsStr_SYS uses a point, and valAsStrNZ gives empty text for a value that rounds to zero.
    EXPECT_EQ(w.valAsStr(2, 1234.5), u"1234,50");
    EXPECT_EQ(w.valAsStr(2, -0.001), u"0,00");
    EXPECT_EQ(w.valAsStr_SYS(3, 4.5), u"4.500");
    EXPECT_EQ(w.valAsStrNZ(2, 0.0001), u"");
    EXPECT_EQ(w.valAsStrNZ(2, 0.01), u"0,01");
    EXPECT_EQ(w.valAsStr(int64_t(-42)), u"-42");
    // A TDivResult flagged true prints as empty text in classic mode and as null in JSON, like a
    // NaN.
    EXPECT_EQ(w.valAsStr(TDivResult{true, 1}, 2), u"");
    w.setMode(TReportFmtMode::rmJSON);
    // In JSON a grouped amount becomes a quoted string with a point, since the spaces would not
    // form a JSON number.
    EXPECT_EQ(w.valAsFmtStr(2, 1234567.891), u"\"1 234 567.89\"");
    EXPECT_EQ(w.valAsStr(TDivResult{true, 1}, 2), u"null");
    EXPECT_EQ(w.valAsStr(2, std::nan("")), u"null");
}

TEST_F(Writer, ClassicAndJsonRows) {
    TReportOutput w;
    // Classic rows join columns with ';' and end in a newline, and the null column leaves a
    // trailing ';'. JSON puts each row in an inner array, writes amounts as unquoted numbers with
    // a point, and quotes dates in year-first form.
    EXPECT_EQ(report(w, 2000, 2), u"T;5000,00;15.02.2025;\nT;5001,00;15.02.2025;\n");

    TReportOutput j;
    j.setMode(TReportFmtMode::rmJSON);
    EXPECT_EQ(report(j, 2000, 2),
              u"[[\"T\",5000.00,\"2025-02-15\",null],[\"T\",5001.00,\"2025-02-15\",null]]");
}

TEST_F(Writer, MissingDateIsAnEmptyColumnOrNull) {
    TReportOutput w;
    std::vector<char16_t> buf(2000);
    w.initDestBuffer(buf.data(), 2000);
    w.bgnArrayOutput();
    w.bgnAddRow();
    w.addCol(u"A");
    // A default Datorec is no date, so its column stays empty between the separators.
    w.addCol_Date(Datorec());
    w.addCol(u"B");
    w.endAddRow();
    w.endArrayOutput();
    EXPECT_EQ(std::u16string(buf.data()), u"A;;B\n");
}

TEST_F(Writer, BufferLimits) {
    TReportOutput w;
    // Pins the smallest accepted capacity: 1251 raises, while 1252 holds the single 22-character
    // row. By the reckoning in the next test, 1252 leaves a usable end of 250.
    EXPECT_THROW(report(w, 1251, 1), std::runtime_error);
    EXPECT_EQ(report(w, 1252, 1), u"T;5000,00;15.02.2025;\n");
    // Nothing written, nothing raised.
    EXPECT_NO_THROW(w.initDestBuffer(nullptr, 0));
    EXPECT_NO_THROW(w.bgnArrayOutput());
    EXPECT_FALSE(w.bgnAddRow());
    w.endArrayOutput();
    // Capacities of one and two give empty text without raising, because the writer refuses the
    // first row.
    for (size_t cap : {1u, 2u}) EXPECT_EQ(report(w, cap, 3), u"");
}

TEST_F(Writer, FullReportStopsAfterLastWholeRow) {
    TReportOutput w;
    const std::u16string row = u"T;5000,00;15.02.2025;\n";  // 22 characters
    std::u16string text = report(w, 1300, 1000);
    // Usable end: 1300 - 2 - 1000 = 298 characters; rows start while below it.
    size_t rows = (298 + row.size() - 1) / row.size();
    // Only whole rows are written, and the NUL directly follows the last one.
    EXPECT_EQ(text.size() % row.size(), 0u);
    EXPECT_EQ(text.size() / row.size(), rows);
    EXPECT_EQ(buffer[text.size()], 0);

    TReportOutput j;
    j.setMode(TReportFmtMode::rmJSON);
    std::u16string json = report(j, 1300, 1000);
    // Even when output stops early, the JSON text must close its arrays, so it starts with '[' and
    // ends in "]]".
    EXPECT_EQ(json.front(), u'[');
    EXPECT_EQ(json.substr(json.size() - 2), u"]]");
}

TEST_F(Writer, CallerTextsAreEscapedInJson) {
    TReportOutput w;
    w.setMode(TReportFmtMode::rmJSON);
    EXPECT_EQ(w.checkQuoted(u"a\"b\\c\nd\x01"), u"\"a\\\"b\\\\c\\nd\\u0001\"");
    w.setDateFmt(u"DD\"MM\"YYYY");
    // The date format is caller text too, so its quotes are escaped in the formatted date.
    EXPECT_EQ(w.datoAsFmtStr(Datorec::ymd(2025, 2, 15)), u"\"15\\\"02\\\"2025\"");
}

TEST_F(Writer, PeriodCodesChooseTheDateFormat) {
    TReportOutput w;
    Datorec d = Datorec::ymd(2025, 5, 15);
    std::vector<char16_t> buf(2000);
    w.initDestBuffer(buf.data(), 2000);
    w.bgnArrayOutput();
    w.bgnAddRow();
    // The codes D, M, Q, H and Y pick the date, month, quarter, half-year and year formats. Q and
    // H are replaced by the period's number, so May gives Q2 and H1.
    for (char16_t code : {u'D', u'M', u'Q', u'H', u'Y'}) w.addCol_Date(d, code);
    w.endAddRow();
    w.endArrayOutput();
    EXPECT_EQ(std::u16string(buf.data()), u"15.05.2025;05.2025;Q2.2025;H1.2025;2025\n");
    // An unknown period code raises, even after the output has ended.
    EXPECT_THROW(w.addCol_Date(d, u'X'), std::runtime_error);
}

TEST_F(Writer, SubListsAndLines) {
    TReportOutput w;
    // makelineOfColumns joins with the column separator, and subListStr takes the first n items
    // and joins them with '|'. In JSON both become arrays.
    EXPECT_EQ(w.makelineOfColumns({u"a", u"b"}), u"a;b");
    EXPECT_EQ(w.subListStr({u"1", u"2", u"3"}, 2), u"1|2");
    w.setMode(TReportFmtMode::rmJSON);
    EXPECT_EQ(w.makelineOfColumns({u"1", u"2"}), u"[1,2]");
    EXPECT_EQ(w.subListStr({u"1", u"2"}, 2), u"[1,2]");

    std::vector<char16_t> buf(2000);
    w.initDestBuffer(buf.data(), 2000);
    w.bgnArrayOutput();
    w.bgnAddRow();
    w.addCol(int64_t(1));
    // Between bgnAddSubCols and endAddSubCols the columns form a nested array inside the row.
    w.bgnAddSubCols();
    w.addCol(int64_t(2));
    w.addCol(int64_t(3));
    w.endAddSubCols();
    w.addCol(int64_t(4));
    w.endAddRow();
    w.endArrayOutput();
    EXPECT_EQ(std::u16string(buf.data()), u"[[1,[2,3],4]]");
}

}  // namespace

namespace {

// Grouped amounts as columns: whole amounts take their own path there.
TEST_F(Writer, GroupedAmountColumns) {
    // One case: a value, its number of decimals, and the texts expected in classic mode and in
    // JSON.
    struct Sak {
        double v;
        int des;
        const char16_t* classic;
        const char16_t* json;
    };
    // -0.4 rounds to zero and loses its sign, and 999.5 at no decimals rounds to 1000 and gains a
    // group separator. Each grouped amount is quoted in JSON and uses a point there.
    const Sak saker[] = {
        {0.0, 0, u"0", u"\"0\""},
        {-0.4, 0, u"0", u"\"0\""},
        {12.0, 0, u"12", u"\"12\""},
        {999.5, 0, u"1 000", u"\"1 000\""},      // ties to even
        {-1000.0, 0, u"-1 000", u"\"-1 000\""},
        {1234567.0, 0, u"1 234 567", u"\"1 234 567\""},
        {-123456.5, 2, u"-123 456,50", u"\"-123 456.50\""},
        {1234.5, 1, u"1 234,5", u"\"1 234.5\""},
    };
    for (const Sak& s : saker) {
        for (bool json : {false, true}) {
            TReportOutput w;
            if (json) w.setMode(TReportFmtMode::rmJSON);
            // Each case and mode gets a fresh writer and a refilled buffer, so nothing carries
            // over from the case before.
            buffer.assign(2000, u'#');
            w.initDestBuffer(buffer.data(), 2000);
            w.bgnArrayOutput();
            ASSERT_TRUE(w.bgnAddRow());
            w.addCol_Fmt(s.v, s.des);
            w.endAddRow();
            w.endArrayOutput();
            const std::u16string ventet =
                json ? u"[[" + std::u16string(s.json) + u"]]" : std::u16string(s.classic) + u"\n";
            EXPECT_EQ(std::u16string(buffer.data()), ventet) << s.v << (json ? " json" : "");
        }
    }
}

// ---- recording mode -------------------------------------------------------

// One column as the schedules write it.
using Kolonne = void (*)(TReportOutput&);

// Columns whose texts read back in different ways: whole and decimal
// amounts (ties, a negative that rounds to zero, beyond 2^53), a count, a
// text, an empty column, dates in the writer's format and another one, and a
// value that is no number.
const std::vector<Kolonne>& kolonner() {
    // Built on the first call only. Every row of skriv writes these 14 columns in this order,
    // which is why the recorded cells are indexed 0 to 13.
    static const std::vector<Kolonne> k = {
        [](TReportOutput& w) { w.addCol(u"T"); },
        [](TReportOutput& w) { w.addCol_Date(Datorec::ymd(2025, 2, 28)); },
        [](TReportOutput& w) { w.addCol(5558.5, 0); },
        [](TReportOutput& w) { w.addCol(-0.004, 2); },
        [](TReportOutput& w) { w.addCol(1234.125, 2); },
        [](TReportOutput& w) { w.addCol(0.1 + 0.2, 2); },
        [](TReportOutput& w) { w.addCol(-987654.555, 2); },
        [](TReportOutput& w) { w.addCol(1.0e17 + 3, 0); },
        [](TReportOutput& w) { w.addCol(3.14159, 3); },
        [](TReportOutput& w) { w.addCol(int64_t(-42)); },
        [](TReportOutput& w) { w.addCol_Null(); },
        [](TReportOutput& w) { w.addCol_NZ(0.00001, 2); },
        [](TReportOutput& w) { w.addCol_Date(Datorec::ymd(2025, 12, 31), u"YYYY"); },
        [](TReportOutput& w) { w.addCol(std::numeric_limits<double>::quiet_NaN(), 2); },
    };
    return k;
}

// Rows of every column, in text (opptak null) or recorded, into a buffer
// of `cap` characters; the characters the writer counts.
size_t skriv(TReportOutput& w, TRadOpptak* opptak, std::vector<char16_t>& buf, size_t cap, int rader) {
    // setOpptak comes before initDestBuffer and is cleared after endArrayOutput. The recorder thus
    // sees the whole run, and the writer is left without a recorder for the next call.
    buf.assign(cap, u'#');
    w.setOpptak(opptak);
    w.initDestBuffer(buf.data(), ptrdiff_t(cap));
    w.bgnArrayOutput();
    // bgnAddRow is called only after i < rader holds, so no row is begun that would not be ended
    // by endAddRow.
    for (int i = 0; i < rader && w.bgnAddRow(); ++i) {
        for (Kolonne k : kolonner()) k(w);
        w.endAddRow();
    }
    w.endArrayOutput();
    w.setOpptak(nullptr);
    // The text run and the recorded run must return the same count here.
    return w.written();
}

// The text's columns, split as a reader splits them.
std::vector<std::vector<std::u16string>> linjerAv(const char16_t* tekst) {
    std::vector<std::vector<std::u16string>> ut;
    std::u16string t(tekst);
    // A trailing newline ends the loop because pos reaches the size, so it adds no empty line. A
    // text with no final newline is read to its end through npos.
    size_t pos = 0;
    while (pos < t.size()) {
        const size_t slutt = t.find(u'\n', pos);
        const std::u16string linje = t.substr(pos, slutt - pos);
        // Starts with one column so that an empty line still yields one empty column; each ';'
        // then opens the next one.
        std::vector<std::u16string> kol(1);
        for (char16_t c : linje) {
            if (c == u';')
                kol.emplace_back();
            else
                kol.back() += c;
        }
        ut.push_back(kol);
        if (slutt == std::u16string::npos) break;
        pos = slutt + 1;
    }
    return ut;
}

// The value a number text reads as, with either decimal separator.
double lest(const std::u16string& t) {
    // Narrows each character by plain conversion, which fits only ASCII number texts. A text that
    // from_chars cannot read leaves v at 0.
    std::string a(t.begin(), t.end());
    for (char& c : a)
        if (c == ',') c = '.';
    double v = 0;
    std::from_chars(a.data(), a.data() + a.size(), v);
    return v;
}

TEST_F(Writer, RecordedRowsReadAsTheirText) {
    // Runs once with the comma and once with the point from setDecimalSep. The date format stays
    // day-first in both runs.
    for (bool engelsk : {false, true}) {
        SCOPED_TRACE(engelsk ? "new layout" : "classic");
        TReportOutput w;
        if (engelsk) w.setDecimalSep(u'.');
        TRadOpptak opptak;
        std::vector<char16_t> tekst, ingen;
        // The text run supplies the character count and the lines. The recorded run into a second
        // buffer must count the same characters and leave that buffer empty.
        const size_t n = skriv(w, nullptr, tekst, 100000, 3);
        EXPECT_EQ(skriv(w, &opptak, ingen, 100000, 3), n);
        EXPECT_TRUE(opptak.tro());
        // Index 0 holds a NUL rather than the '#' filler, so only the terminator reached the
        // buffer.
        EXPECT_EQ(ingen[0], 0);  // nothing reached the buffer
        const auto linjer = linjerAv(tekst.data());
        ASSERT_EQ(opptak.antallRader(), linjer.size());
        for (size_t i = 0; i < linjer.size(); ++i) {
            const auto rad = opptak.rad(i);
            ASSERT_EQ(rad.size(), linjer[i].size());
            for (size_t j = 0; j < rad.size(); ++j) {
                SCOPED_TRACE(j);
                const std::u16string& t = linjer[i][j];
                // Each recorded cell is checked by its kind: empty, a number that parses to the
                // same double and is never negative zero, a text, or a date.
                switch (rad[j].slag) {
                    case TRadOpptak::TSlag::Tom: EXPECT_EQ(t, u""); break;
                    case TRadOpptak::TSlag::Tall:
                        EXPECT_FALSE(t.empty());
                        EXPECT_EQ(rad[j].tall, lest(t));
                        EXPECT_FALSE(std::signbit(rad[j].tall) && rad[j].tall == 0);
                        break;
                    case TRadOpptak::TSlag::Tekst: EXPECT_EQ(opptak.tekst(rad[j]), t); break;
                    case TRadOpptak::TSlag::Dato:
                        // Only the column in the writer's own date format records as a date; the
                        // "YYYY" column records as text.
                        EXPECT_EQ(t, u"28.02.2025");
                        EXPECT_EQ(rad[j].dato, Datorec::ymd(2025, 2, 28));
                        break;
                }
            }
        }
        // Worked out by hand: ties round to even at the binary value, the
        // negative that rounds to zero loses its sign, "NAN" stays text.
        const auto r = opptak.rad(0);
        // 5558.5 at no decimals goes to the even 5558. 1234.125 is exact in binary, so its tie
        // goes to 1234.12. Doubles near 1e17 are 16 apart, so 1.0e17 + 3 is already 1e17.
        EXPECT_EQ(r[2].tall, 5558);
        EXPECT_EQ(r[3].tall, 0);
        EXPECT_EQ(r[4].tall, 1234.12);
        EXPECT_EQ(r[5].tall, 0.3);
        EXPECT_EQ(r[7].tall, 1.0e17);
        EXPECT_EQ(r[9].tall, -42);
        EXPECT_EQ(r[12].slag, TRadOpptak::TSlag::Tekst);
        EXPECT_EQ(opptak.tekst(r[12]), u"2025");
        EXPECT_EQ(r[13].slag, TRadOpptak::TSlag::Tekst);
        EXPECT_EQ(opptak.tekst(r[13]), u"NAN");
    }
}

TEST_F(Writer, RecordingStopsWhereTheTextStops) {
    // Rows stop at the usable end in both modes; the recorder is emptied
    // when the writer starts again.
    TReportOutput w;
    TRadOpptak opptak;
    std::vector<char16_t> tekst, ingen;
    // A capacity of 1400 characters stops well short of 1000 rows, and the recorded run must stop
    // at the same row count.
    const size_t n = skriv(w, nullptr, tekst, 1400, 1000);
    EXPECT_EQ(skriv(w, &opptak, ingen, 1400, 1000), n);
    EXPECT_EQ(opptak.antallRader(), linjerAv(tekst.data()).size());
    EXPECT_LT(opptak.antallRader(), 1000u);
    EXPECT_TRUE(opptak.tro());
    // A second recorded run of two rows leaves exactly two rows, not the earlier rows plus two.
    skriv(w, &opptak, ingen, 100000, 2);
    EXPECT_EQ(opptak.antallRader(), 2u);
}

TEST_F(Writer, RecordingKnowsWhatItDoesNotShow) {
    // Columns the cells do not show, and a text that would read as two
    // columns, leave the recording unfaithful; the count stays right.
    const std::vector<void (*)(TReportOutput&)> andre = {
        [](TReportOutput& w) { w.addCol_Fmt(1234567, 0); },
        [](TReportOutput& w) { w.addCol_RAW(1.5, 2); },
        [](TReportOutput& w) { w.add(u"x"); },
        [](TReportOutput& w) { w.addCol(u"a;b"); },
        [](TReportOutput& w) { w.addCol(u"to\nlinjer"); },
    };
    for (size_t i = 0; i < andre.size(); ++i) {
        SCOPED_TRACE(i);
        TReportOutput w;
        std::vector<char16_t> tekst(5000), ingen(5000);
        TRadOpptak opptak;
        size_t lengde[2];
        // The cast lets the braced list deduce TRadOpptak*. The first pass writes text and the
        // second records.
        for (TRadOpptak* o : {static_cast<TRadOpptak*>(nullptr), &opptak}) {
            std::vector<char16_t>& b = o ? ingen : tekst;
            w.setOpptak(o);
            w.initDestBuffer(b.data(), ptrdiff_t(b.size()));
            w.bgnArrayOutput();
            w.bgnAddRow();
            w.addCol(u"T");
            andre[i](w);
            w.endAddRow();
            w.endArrayOutput();
            w.setOpptak(nullptr);
            lengde[o ? 1 : 0] = w.written();
        }
        // Whatever the recorder misses, its character count matches the text run.
        EXPECT_EQ(lengde[1], lengde[0]);
        EXPECT_FALSE(opptak.tro());
    }
}

}  // namespace
