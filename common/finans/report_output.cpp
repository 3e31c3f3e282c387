/*
 * Formats calculator results and writes them as rows into a caller-owned UTF-16 buffer. In
 * recording mode it instead hands column values to a TRadOpptak and only advances the write
 * position. Every write goes through put(), which is bounded by the real capacity FCap, or through
 * tell() when recording. room() checks against the usable end FEnd, which bgnArrayOutput pulls
 * back by kReserve so that a row begun before it can still finish. The mode decides separators,
 * quoting and null text, and setDateFmt derives the week-to-year formats that period codes pick
 * from.
 */
#include "common/finans/report_output.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "common/finans/rad_opptak.h"
#include "common/text/numtext.h"
#include "common/utils/dates.h"
#include "common/utils/error.h"

namespace mirvo::finans {

namespace {

constexpr char kTooSmall[] =
    "Probably too small calculation output buffer! Due to internal buffer writing "
    "optimalization, the buffer size should to be 1 k larger than actually needed.";

void replaceFirst(std::u16string& s, std::u16string_view what, std::u16string_view with) {
    auto pos = s.find(what);
    if (pos != std::u16string::npos) s.replace(pos, what.size(), with);
}

// Values within 0.0001 of zero count as zero for the NZ variants, which then write a null column
// instead of a number.
bool nearZero(double v) { return std::fabs(v) <= 0.0001; }

// The week, month, quarter, half-year and year formats a date format implies.
struct TAvleddeFormater {
    std::u16string week, month, quarter, halfYear, year;
};

// Derived by deleting the first DD and trimming the separators at both ends. DD.MM.YYYY gives
// month MM.YYYY, week W.YYYY, quarter Q.YYYY and half-year H.YYYY. The year format is YYYY when
// the date format contains it anywhere, otherwise YY.
TAvleddeFormater avledFormater(std::u16string_view dateFmt) {
    std::u16string month(dateFmt);
    replaceFirst(month, u"DD", u"");
    auto trimmable = [](char16_t c) { return c == u'-' || c == u'/' || c == u'.'; };
    while (!month.empty() && trimmable(month.front())) month.erase(0, 1);
    while (!month.empty() && trimmable(month.back())) month.pop_back();
    TAvleddeFormater f;
    f.month = month;
    f.week = month;
    replaceFirst(f.week, u"MM", u"W");
    f.quarter = month;
    replaceFirst(f.quarter, u"MM", u"Q");
    f.halfYear = month;
    replaceFirst(f.halfYear, u"MM", u"H");
    f.year = dateFmt.find(u"YYYY") != std::u16string_view::npos ? u"YYYY" : u"YY";
    return f;
}

constexpr std::u16string_view kKlassiskDato = u"DD.MM.YYYY", kNyDato = u"YYYY-MM-DD";

}  // namespace

// A given converter is borrowed; without one the unique_ptr owns a new one, so datoMng() always
// has a converter to dereference.
TReportOutput::TReportOutput(const TRntDato* datoMng) : FRntDatoMng(datoMng) {
    if (!FRntDatoMng) {
        FInternalCreatedDatoMng = std::make_unique<TRntDato>();
        FRntDatoMng = FInternalCreatedDatoMng.get();
    }
    // FMode starts as rmUnknown, so setMode's early return does not skip this call, and it fills
    // in the separators and the default date format.
    setMode(TReportFmtMode::rmClassic);
}

TReportOutput::~TReportOutput() = default;

// ---- settings ---------------------------------------------------------------

void TReportOutput::setMode(TReportFmtMode m) {
    if (m == FMode) return;
    FMode = m;
    // rmUnknown only records the mode; separators and formats keep their current values.
    if (m == TReportFmtMode::rmUnknown) return;
    // While this flag is set, setDateFmt and setDecimalSep keep the default flags. A later mode
    // switch can therefore still replace these values, while a value set by a caller survives mode
    // changes.
    FInternalUpdating = true;
    if (FHasDefaultDatefmt) setDateFmt(m == TReportFmtMode::rmClassic ? kKlassiskDato : kNyDato);
    if (FHasDefaultDecimalSep) setDecimalSep(m == TReportFmtMode::rmClassic ? u',' : u'.');
    FThousandSep = u' ';
    FSubListSep = json() ? u',' : u'|';
    FSep = json() ? u',' : u';';
    FInternalUpdating = false;
}

void TReportOutput::setDateFmt(std::u16string_view fmt) {
    if (fmt == FDateFmt) return;
    if (!FInternalUpdating) FHasDefaultDatefmt = false;
    FDateFmt = fmt;
    // addCol_Date uses this flag to take its ten-character recording path.
    FVanligDatoFmt = fmt == kKlassiskDato || fmt == kNyDato;
    // Every calculator starts with one of the two usual formats: theirs are
    // worked out once.
    static const TAvleddeFormater kKlassisk = avledFormater(kKlassiskDato), kNy = avledFormater(kNyDato);
    // Only other formats are derived on each call; the two usual ones come from the statics, which
    // are built once on the first call.
    const TAvleddeFormater annen = fmt == kKlassiskDato || fmt == kNyDato ? TAvleddeFormater{} : avledFormater(fmt);
    const TAvleddeFormater& f = fmt == kKlassiskDato ? kKlassisk : fmt == kNyDato ? kNy : annen;
    FWeekFmt = f.week;
    FMonthFmt = f.month;
    FQuarterFmt = f.quarter;
    FHalfYearFmt = f.halfYear;
    FYearFmt = f.year;
}

void TReportOutput::setDecimalSep(char16_t c) {
    if (c == FDecimalSep) return;
    if (!FInternalUpdating) FHasDefaultDecimalSep = false;
    FDecimalSep = c;
}

// ---- buffer -----------------------------------------------------------------

void TReportOutput::initDestBuffer(char16_t* buf, ptrdiff_t maxLen) {
    FBuffer = buf;
    FCap = buf ? std::max<ptrdiff_t>(maxLen, 0) : 0;
    FCurr = 0;
    // put never writes past FCap - 1, which keeps the last slot for the terminator. Example:
    // maxLen 5000 gives FEnd 4998.
    FEnd = FCap > 0 ? FCap - 2 : 0;
    FFirstLine = true;
    FFirstCol = true;
    FArrayOpen = false;
    if (FCap > 0) FBuffer[0] = 0;
    // The recorder is emptied together with the buffer, so recorded rows and counted text start
    // again at the same place.
    if (FOpptak) FOpptak->nullstill();
}

void TReportOutput::bgnArrayOutput() {
    // With no buffer, or with the buffer already full, the array is not begun, and endArrayOutput
    // then writes no bracket.
    if (!room()) return;
    // Example: maxLen 2000 gives FEnd 1998, which passes this check, and FEnd becomes 998 once the
    // reserve is taken off.
    if (FEnd - kMinUsable < 0) throw utils::EKavelin(kTooSmall);
    FEnd -= kReserve;
    FArrayOpen = true;
    if (json()) put(u"[");
}

void TReportOutput::endArrayOutput() {
    // The closing bracket may use the reserve: JSON must stay well-formed
    // even when the rows stopped at the usable end.
    if (FArrayOpen && json()) put(u"]");
    FArrayOpen = false;
    // Leaves the buffer terminated at the current write position.
    if (FCap > 0) FBuffer[std::min(FCurr, FCap - 1)] = 0;
}

void TReportOutput::clearContent() {
    FCurr = 0;
    FFirstLine = true;
    FFirstCol = true;
    if (FCap > 0) FBuffer[0] = 0;
    if (FOpptak) FOpptak->nullstill();
}

void TReportOutput::put(std::u16string_view text) {
    // Text that reaches the buffer in recording mode is not in the cells.
    if (FOpptak) {
        // Text written directly, rather than as a recorded cell value, means the recording no
        // longer matches the text, so FTro is cleared.
        if (!text.empty()) FOpptak->FTro = false;
        return tell(text.size());
    }
    // Never past the caller's capacity, whatever a row holds.
    ptrdiff_t space = FCap - 1 - FCurr;
    // space leaves out the terminator slot. Example: with FCap 10 and FCurr 7, two characters fit
    // and the 0 goes at index 9.
    if (space <= 0) return;
    size_t n = std::min<size_t>(text.size(), size_t(space));
    // Columns are a few characters: copied here rather than through a call.
    char16_t* ut = FBuffer + FCurr;
    for (size_t i = 0; i < n; ++i) ut[i] = text[i];
    FCurr += ptrdiff_t(n);
    // The buffer is terminated after every write, so it stays readable even when output stops in
    // the middle of a row.
    FBuffer[FCurr] = 0;
}

void TReportOutput::tell(size_t n) {
    const ptrdiff_t space = FCap - 1 - FCurr;
    if (space <= 0) {
        if (n > 0) FOpptak->FTro = false;
        return;
    }
    // Counting stops where put would cut the text, and a count that had to be clipped clears FTro.
    if (n > size_t(space)) {
        FOpptak->FTro = false;
        n = size_t(space);
    }
    FCurr += ptrdiff_t(n);
}

// ---- rows and columns -------------------------------------------------------

bool TReportOutput::bgnAddRow() {
    // room() compares against FEnd, not the capacity. A row is only begun before the usable end,
    // and its columns may then spill into the reserve.
    if (!room()) return false;
    FFirstCol = true;
    if (json()) {
        // In JSON, every row after the first is preceded by a comma, giving [..],[..].
        if (!FFirstLine) put(u",");
        put(u"[");
    }
    FFirstLine = false;
    if (FOpptak) FOpptak->nyRad();
    return true;
}

void TReportOutput::endAddRow() {
    if (FCurr >= FCap - 1) return;
    // When recording plain text, the newline is counted but not written. JSON rows are never
    // recorded as values, so in recording mode their text reaches put, which marks the recording
    // as not matching.
    if (FOpptak && !json()) return tell(1);
    put(json() ? u"]" : u"\n");
}

void TReportOutput::separator() {
    // The first column of a row or sublist gets no separator.
    if (!FFirstCol) {
        if (FOpptak)
            tell(1);
        else
            put(std::u16string_view(&FSep, 1));
    }
    FFirstCol = false;
}

void TReportOutput::column(std::u16string_view text) {
    separator();
    put(text);
}

void TReportOutput::bgnAddSubCols() {
    separator();
    // Only one level of the separator is saved, in FPushed; endAddSubCols restores it.
    FPushed = FSep;
    FSep = FSubListSep;
    FFirstCol = true;
    if (json()) put(u"[");
}

void TReportOutput::endAddSubCols() {
    if (json()) put(u"]");
    FSep = FPushed;
    // Cleared so that the next column of the outer row gets a separator.
    FFirstCol = false;
}

void TReportOutput::quotedColumn(std::u16string_view text) {
    // Only JSON needs a quoted copy; plain text goes straight to the buffer.
    if (json())
        column(checkQuoted(text));
    else
        column(text);
}

void TReportOutput::addCol(std::u16string_view text) {
    // Empty text becomes a null column: nothing in the semicolon layouts and null in JSON.
    if (text.empty()) return addCol_Null();
    if (FOpptak && !json()) {
        separator();
        FOpptak->tekst(text);
        // Plain text is not quoted outside JSON, so its length is exactly what put would have
        // written.
        return tell(text.size());
    }
    quotedColumn(text);
}

void TReportOutput::addCol(int64_t value) {
    if (FOpptak && !json()) {
        separator();
        FOpptak->tall(double(value));
        // heltallLengde gives the length of the text that intText writes for the value.
        return tell(heltallLengde(value));
    }
    column(valAsStr(value));
}

void TReportOutput::addCol(double value, int desimaler) {
    // In recording mode a number is kept as the value its text reads as,
    // when that text is a plain number with "," or "." before its decimals.
    if (FOpptak && !json() && desimaler <= 0 && std::fabs(value) < 9.0e15) {
        // Whole amounts, as fixedText writes them: the rounded value.
        const auto n = static_cast<long long>(std::nearbyint(value));
        separator();
        FOpptak->tall(double(n));
        return tell(heltallLengde(n));
    }
    // The recorded value is read back from the digits that fixedChars wrote, so it carries the
    // rounding of the shown decimals, and the count is that text's length.
    if (FOpptak && !json() && std::isfinite(value) && (FDecimalSep == u',' || FDecimalSep == u'.')) {
        char tekst[text::kFixedCharsMax];
        const size_t n = text::fixedChars(value, desimaler, tekst);
        double lest = 0;
        std::from_chars(tekst, tekst + n, lest);
        separator();
        FOpptak->tall(lest);
        return tell(n);
    }
    // Non-finite values, and decimal separators other than ',' and '.', are recorded as their
    // text.
    if (FOpptak && !json()) {
        separator();
        const std::u16string s = valAsStr(desimaler, value);
        FOpptak->tekst(s);
        return tell(s.size());
    }
    column(valAsStr(desimaler, value));
}

void TReportOutput::addCol_NZ(double value, int desimaler) {
    if (nearZero(value)) return addCol_Null();
    addCol(value, desimaler);
}

void TReportOutput::addCol_RAW(double value, int desimaler) {
    // RAW output always uses '.', whatever the decimal separator setting.
    column(number(value, desimaler, u'.'));
}

void TReportOutput::addCol_NN(double value, int desimaler) {
    if (std::isnan(value)) return addCol_Null();
    addCol(value, desimaler);
}

void TReportOutput::addCol_Fmt(double value, int desimaler) {
    // Example: 1234567.4 with 0 decimals and the separator ' ' gives "1 234 567", built right to
    // left at the end of the local array.
    if (desimaler <= 0 && std::fabs(value) < 9.0e15) {
        // Whole amounts, the bulk of a schedule, as number() writes them.
        char16_t siffer[32];
        char16_t* const slutt = siffer + 32;
        const char16_t* start =
            text::groupedIntChars(static_cast<long long>(std::nearbyint(value)), FThousandSep, slutt);
        return quotedColumn(std::u16string_view(start, size_t(slutt - start)));
    }
    const std::u16string s = number(value, desimaler, FDecimalSep);
    // Non-finite values stay ungrouped and unquoted, as NAN or null.
    if (!std::isfinite(value)) return column(s);
    constexpr size_t kPlass = 64;
    char16_t gruppert[kPlass];
    // medTusenskille may need up to twice the length of s. Longer texts take the allocating
    // valAsFmtStr path, which quotes on its own, so column is used rather than quotedColumn.
    if (s.size() * 2 > kPlass) return column(valAsFmtStr(desimaler, value));
    quotedColumn(std::u16string_view(gruppert, medTusenskille(s, desimaler, gruppert)));
}

void TReportOutput::addCol_FmtNZ(double value, int desimaler) {
    if (nearZero(value)) return addCol_Null();
    addCol_Fmt(value, desimaler);
}

void TReportOutput::addCol_Null() {
    if (FOpptak && !json()) {
        separator();
        return FOpptak->tom();
    }
    column(nullStr());
}

void TReportOutput::addCol_Date(Datorec date) { addCol_Date(date, std::u16string_view(FDateFmt)); }

size_t TReportOutput::heltallLengde(long long n) {
    // The count starts at 2 to include a minus sign. The magnitude is negated in unsigned
    // arithmetic, so the smallest long long does not overflow.
    size_t lengde = n < 0 ? 2 : 1;
    unsigned long long v = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    // Amounts of a schedule have a few digits: compared, not divided.
    for (unsigned long long grense = 10; v >= grense; grense *= 10) {
        ++lengde;
        // Stops before grense *= 10 could overflow. Example: v 999 passes 10 and 100, so the count
        // is 3.
        if (grense > UINT64_MAX / 10) break;
    }
    return lengde;
}

void TReportOutput::addCol_Date(Datorec date, std::u16string_view fmt) {
    // A date whose L is 0 is written as a null column.
    if (date.L == 0) return addCol_Null();
    // The fast path is taken only for the writer's own format string, compared by data pointer, so
    // a passed-in equal format takes the slow path. It also needs a usual format and a four-digit
    // year, which together make the text exactly ten characters.
    if (FOpptak && !json() && fmt.data() == FDateFmt.data() && FVanligDatoFmt && date.year() >= 1000 &&
        date.year() <= 9999 && date.FDay() >= 0 && date.FDay() < 99 && date.FMnt() >= 0 && date.FMnt() < 99) {
        // Ten characters in either usual format.
        separator();
        FOpptak->dato(date);
        return tell(10);
    }
    char16_t tekst[utils::kDatoTekstMaks];
    // datoChars writes into the local array and returns the length, so no string is allocated.
    const std::u16string_view t(tekst, utils::datoChars(date, fmt, tekst));
    if (FOpptak && !json()) {
        separator();
        FOpptak->tekst(t);
        return tell(t.size());
    }
    quotedColumn(t);
}

void TReportOutput::addCol_Date(Datorec date, char16_t periodCode) {
    addCol_Date(date, std::u16string_view(fmtForPeriod(periodCode)));
}

void TReportOutput::addCol_RDate(TWordDate rdato) { addCol_Date(datoMng().rDato2Dato(rdato)); }
void TReportOutput::addCol_RDate(TWordDate rdato, std::u16string_view fmt) {
    addCol_Date(datoMng().rDato2Dato(rdato), fmt);
}
void TReportOutput::addCol_RDate(TWordDate rdato, char16_t periodCode) {
    addCol_Date(datoMng().rDato2Dato(rdato), periodCode);
}

const std::u16string& TReportOutput::fmtForPeriod(char16_t periodCode) const {
    // D, E and S all map to the full date format; any other code throws.
    switch (periodCode) {
        case u'D':
        case u'E':
        case u'S': return FDateFmt;
        case u'W': return FWeekFmt;
        case u'M': return FMonthFmt;
        case u'Q': return FQuarterFmt;
        case u'H': return FHalfYearFmt;
        case u'Y': return FYearFmt;
    }
    throw utils::EKavelin("Ukjent periodekode for datoformatering");
}

void TReportOutput::wr(std::u16string_view text) {
    // The wr forms check room() once before each value and add no separator; put still cuts a
    // value at the real capacity.
    if (room()) put(text.empty() ? nullStr() : checkQuoted(text));
}
void TReportOutput::wr(int64_t value) {
    if (room()) put(valAsStr(value));
}
void TReportOutput::wr(double value, int desimaler) {
    if (room()) put(valAsStr(desimaler, value));
}
void TReportOutput::wr_NZ(double value, int desimaler) {
    if (room()) put(valAsStrNZ(desimaler, value));
}
void TReportOutput::wr_RAW(double value, int desimaler) {
    if (room()) put(number(value, desimaler, u'.'));
}
void TReportOutput::wr_NN(double value, int desimaler) {
    if (room()) put(std::isnan(value) ? nullStr() : valAsStr(desimaler, value));
}
void TReportOutput::wr_Date(Datorec date) { wr_Date(date, std::u16string_view(FDateFmt)); }
void TReportOutput::wr_Date(Datorec date, std::u16string_view fmt) {
    if (room()) put(date.L == 0 ? nullStr() : datoAsFmtStr(date, fmt));
}
void TReportOutput::wr_RDate(TWordDate rdato) { wr_Date(datoMng().rDato2Dato(rdato)); }
void TReportOutput::wr_Null() {
    if (room()) put(nullStr());
}

void TReportOutput::add(char16_t c) {
    if (room()) put(std::u16string_view(&c, 1));
}

void TReportOutput::add(std::u16string_view text) {
    // Empty text is written as the null text of the mode.
    if (room()) put(text.empty() ? nullStr() : std::u16string(text));
}

void TReportOutput::addRow(std::u16string_view text) {
    // When bgnAddRow finds no room, nothing of the row is written.
    if (!bgnAddRow()) return;
    put(text);
    endAddRow();
}

void TReportOutput::addRow(const std::vector<std::u16string>& cols) {
    if (!bgnAddRow()) return;
    for (const auto& c : cols) addCol(c);
    endAddRow();
}

// ---- texts ------------------------------------------------------------------

std::u16string TReportOutput::number(double v, int desimaler, char16_t decimal) const {
    // Non-finite values become null in JSON and NAN in the other layouts.
    if (!std::isfinite(v)) return json() ? u"null" : u"NAN";
    return text::fixedText(v, desimaler, decimal);
}

std::u16string TReportOutput::valAsStr(int64_t value) const { return text::intText(value); }

std::u16string TReportOutput::valAsStr(TDivResult r, int desimaler) const {
    // An undefined division result is written as the null text.
    return r.udefinert ? nullStr() : valAsStr(desimaler, r.resultat);
}

std::u16string TReportOutput::valAsStr(int desimaler, double v) const {
    return number(v, desimaler, FDecimalSep);
}

std::u16string TReportOutput::valAsStrNZ(int desimaler, double v) const {
    return nearZero(v) ? nullStr() : valAsStr(desimaler, v);
}

std::u16string TReportOutput::valAsStr_SYS(int desimaler, double v) const {
    return number(v, desimaler, u'.');
}

std::u16string TReportOutput::valAsFmtStr(int desimaler, double v) const {
    const std::u16string s = number(v, desimaler, FDecimalSep);
    if (!std::isfinite(v)) return s;
    // Sized to twice the length, the most medTusenskille can write, then shrunk to the count it
    // returns; quoting happens after grouping.
    std::u16string gruppert(s.size() * 2, u'\0');
    gruppert.resize(medTusenskille(s, desimaler, gruppert.data()));
    return checkQuoted(gruppert);
}

size_t TReportOutput::medTusenskille(std::u16string_view s, int desimaler, char16_t* ut) const {
    // A leading minus sign is copied first and kept out of the grouping.
    const size_t start = !s.empty() && s.front() == u'-' ? 1 : 0;
    size_t intEnd = s.find(FDecimalSep, start);
    // With zero decimals the whole text is grouped as whole digits, with no separator search.
    if (intEnd == std::u16string_view::npos || desimaler == 0) intEnd = s.size();
    size_t n = 0;
    for (size_t i = 0; i < start; ++i) ut[n++] = s[i];
    // Digits before the first separator, then groups of three.
    size_t igjen = (intEnd - start) % 3 == 0 ? 3 : (intEnd - start) % 3;
    for (size_t i = start; i < intEnd; ++i) {
        if (igjen == 0) {
            ut[n++] = FThousandSep;
            igjen = 3;
        }
        ut[n++] = s[i];
        --igjen;
    }
    // The decimal separator and the decimals are copied unchanged.
    for (size_t i = intEnd; i < s.size(); ++i) ut[n++] = s[i];
    return n;
}

std::u16string TReportOutput::valAsFmtStrNZ(int desimaler, double v) const {
    return nearZero(v) ? nullStr() : valAsFmtStr(desimaler, v);
}

std::u16string TReportOutput::datoAsFmtStr(Datorec date) const { return datoAsFmtStr(date, FDateFmt); }

std::u16string TReportOutput::datoAsFmtStr(Datorec date, std::u16string_view fmt) const {
    return checkQuoted(utils::datostr(date, fmt));
}

std::u16string TReportOutput::rdatoAsFmtStr(TWordDate rdato) const {
    return datoAsFmtStr(datoMng().rDato2Dato(rdato));
}

std::u16string TReportOutput::rdatoAsFmtStr(TWordDate rdato, std::u16string_view fmt) const {
    return datoAsFmtStr(datoMng().rDato2Dato(rdato), fmt);
}

std::u16string TReportOutput::periodeAsFmtStr(Datorec from, Datorec to, TPeriodFmtOption option) const {
    return checkQuoted(datoMng().periodToStr(from, to, option));
}

std::u16string TReportOutput::rPeriodeAsFmtStr(TWordDate from, TWordDate to,
                                               TPeriodFmtOption option) const {
    return periodeAsFmtStr(datoMng().rDato2Dato(from), datoMng().rDato2Dato(to), option);
}

std::u16string TReportOutput::makelineOfColumns(const std::vector<std::u16string>& cols) const {
    // The columns are joined as they are, with no quoting, so callers pass texts that are already
    // quoted.
    std::u16string s = json() ? u"[" : u"";
    for (size_t i = 0; i < cols.size(); ++i) {
        if (i) s += FSep;
        s += cols[i];
    }
    if (json()) s += u']';
    return s;
}

std::u16string TReportOutput::subListStr(const std::vector<std::u16string>& subCols,
                                         size_t count) const {
    std::u16string s = json() ? u"[" : u"";
    // A count larger than the list is cut to the list's size.
    count = std::min(count, subCols.size());
    for (size_t i = 0; i < count; ++i) {
        if (i) s += FSubListSep;
        s += subCols[i];
    }
    if (json()) s += u']';
    return s;
}

std::u16string TReportOutput::nullStr() const { return json() ? u"null" : u""; }

std::u16string TReportOutput::checkQuoted(std::u16string_view s) const {
    if (!json()) return std::u16string(s);
    std::u16string out = u"\"";
    for (char16_t c : s) {
        switch (c) {
            case u'"': out += u"\\\""; break;
            case u'\\': out += u"\\\\"; break;
            case u'\n': out += u"\\n"; break;
            case u'\r': out += u"\\r"; break;
            case u'\t': out += u"\\t"; break;
            default:
                if (c < 0x20) {
                    static constexpr char16_t hex[] = u"0123456789abcdef";
                    out += u"\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += c;
                }
        }
    }
    out += u'"';
    return out;
}

bool TReportOutput::strAsDato(std::u16string_view s, Datorec& date) const {
    return strAsDato(s, FDateFmt, date);
}

bool TReportOutput::strAsDato(std::u16string_view s, std::u16string_view fmt, Datorec& date) const {
    return utils::strTilDato(s, fmt, date);
}

bool TReportOutput::strAsRDato(std::u16string_view s, TWordDate& rdato) const {
    return strAsRDato(s, FDateFmt, rdato);
}

bool TReportOutput::strAsRDato(std::u16string_view s, std::u16string_view fmt, TWordDate& rdato) const {
    Datorec d;
    if (!strAsDato(s, fmt, d)) return false;
    // A text that parses may still throw from dato2RDato when its date falls outside the 16-bit
    // day-number range.
    rdato = datoMng().dato2RDato(d);
    return true;
}

}  // namespace mirvo::finans
