/*
 * Turns the rows of a loan run into report tables. Each row of the run reaches
 * TForlopMottaker::rad. When the layout is skrivIngenting, the receiver only records totals and
 * snapshots through merkTall. Otherwise it filters a copy of the row through filtrer and hands it
 * to the chosen layout method through a member pointer. The layouts map each row kind to a code
 * character from mode and write columns through writer, shaped by formatertOutput, separatkapit
 * and the rounding factors. startOutput has to open the writer's array before any row is written,
 * and endOutput closes it afterwards.
 */
#include "calc/kjerne/forlop_rapport.h"

#include <cmath>

#include "calc/errors/calc_errors.h"

namespace mirvo::kjerne {

using mirvo::finans::TPeriodFmtOption;

namespace {
// Absolute tolerance of 0.0001. Used to blank near-zero amounts and fees under separatkapit, and a
// near-zero weighted rate.
bool naerNull(double v) { return std::fabs(v) <= 0.0001; }
}  // namespace

// The base is asked for TUtvalg::SluttTall rows only when the layout is skrivIngenting, and for
// TUtvalg::Alle with any real layout.
TForlopMottaker::TForlopMottaker(TForlopRapport& rapport, Skriver skriv)
    : TRadMottaker(skriv == &TForlopRapport::skrivIngenting ? TUtvalg::SluttTall : TUtvalg::Alle),
      FRapport(rapport),
      FSkriv(skriv) {}

void TForlopMottaker::rad(int radtype, TWordDate dato, const utrectype& r, const saldoar& s) {
    // Without a layout only the totals and snapshots are kept.
    if (FSkriv == &TForlopRapport::skrivIngenting) return FRapport.merkTall(radtype, r);
    // A copy, because filtrer may clamp innb or clear innb and avdrag; the run's own row r stays
    // unchanged.
    utrectype vist = r;
    if (!FRapport.filtrer(radtype, vist)) return;
    (FRapport.*FSkriv)(radtype, dato, vist, s);
}

// The writer is given the address of this report's own FKalender, so both live and die together.
TForlopRapport::TForlopRapport(TMotorValg valg) : TSimuler(valg), writer(&FKalender) {}

// ---- output -----------------------------------------------------------------

void TForlopRapport::startOutput(char16_t* buffer, ptrdiff_t size) {
    writer.initDestBuffer(buffer, size);
    writer.bgnArrayOutput();
}

void TForlopRapport::endOutput() { writer.endArrayOutput(); }

int TForlopRapport::getOutputDecimalCount() const {
    // Two decimals as soon as either rounding factor is below 1. For example, RntRndFaktor 1 with
    // TermbelRndFaktor 0.01 gives 2, while both at 1 give 0.
    return (RntRndFaktor < 1 || TermbelRndFaktor < 1) ? 2 : 0;
}

TPeriodFmtOption TForlopRapport::getPeriodFmtOption(bool formatted) const {
    // mode.FId 1 picks the English period forms and any other id the Norwegian ones; formatted
    // picks the text forms over the system forms.
    if (formatted) return mode.FId == 1 ? mirvo::finans::pfText_en : mirvo::finans::pfText_no;
    return mode.FId == 1 ? mirvo::finans::pfSystem_en : mirvo::finans::pfSystem_no;
}

// ---- filter and kinds -------------------------------------------------------

bool TForlopRapport::filtrer(int radtype, utrectype& r) {
    // Without a positive aarsteljar, only opening-balance, year-end, loan-year-end and total rows
    // pass.
    const bool aarOensket = aarsteljar > 0;
    switch (radtype) {
        case trt::kApning:
            // An opening row shows only when interest, its adjustment and the fee do not add up to
            // zero.
            return aarOensket && r.renter + r.plrenteJustering + r.provisjon != 0;
        case trt::kApningsSaldo:
            return true;
        case trt::kOppgjor:
            // A negative payment is shown as 0, in the copy only.
            if (r.innb < 0) r.innb = 0;
            return aarOensket && (r.innb > 0 || r.renter != 0 || r.provisjon != 0);
        case trt::kKapitalisering:
            if (!aarOensket) return false;
            // Capitalisation rows show neither a payment nor a repayment.
            r.innb = 0;
            r.avdrag = 0;
            return true;
        case trt::kGarantiJustering:
            return aarOensket;
        case trt::kAarsslutt:
        case trt::kLaaneaarSlutt:
            return true;
        case trt::kEkstra:
            if (r.innb < 0) r.innb = 0;
            // Extra rows show only when LocEndringnr is non-zero; a negative payment is first
            // clamped to 0.
            return aarOensket && LocEndringnr != 0;
        case trt::kTotal:
            // Totals are both recorded and written.
            merkTall(radtype, r);
            return true;
        case trt::kObsFoer:
        case trt::kObsEtter:
            // Snapshot rows are recorded but never written.
            merkTall(radtype, r);
            return false;
        default:
            return false;
    }
}

void TForlopRapport::merkTall(int radtype, const utrectype& r) {
    switch (radtype) {
        case trt::kTotal:
            // The interest total includes plrenteJustering, while the payment and fee totals are
            // taken as they stand.
            totsumINNB = r.innb;
            totsumRNT = r.renter + r.plrenteJustering;
            totsumGB = r.provisjon;
            break;
        case trt::kObsFoer:
        case trt::kObsEtter: {
            // kObsFoer fills obsBefore and kObsEtter fills obsAfter, with the same fields.
            TObsData& o = radtype == trt::kObsFoer ? obsBefore : obsAfter;
            o.saldo = r.ksaldo;
            o.renter = r.renter + r.plrenteJustering;
            o.avdrag = r.avdrag;
            o.provisjon = r.provisjon;
            o.plRenter = r.plrenter;
            o.plProvisjon = r.plprovisjon;
            // The next interest due date is taken from SR at the moment the snapshot row arrives.
            o.NesteRntForf = SR.nestetermindato;
            // The next repayment and payment are set at the next terms of
            // this run, not kept from an earlier calculation.
            o.NesteAvdrForf = 0;
            o.nesteInnbet = 0;
            o.nesteInnbetAvdrFri = false;
            o.NesteTermBelop = 0;
            break;
        }
        default:
            break;
    }
}

char16_t TForlopRapport::radKode(int radtype, const utrectype& r) const {
    switch (radtype) {
        case trt::kApning: return mode.rc_fee;
        case trt::kApningsSaldo: return mode.rc_open;
        case trt::kOppgjor: return mode.rc_inst;
        case trt::kKapitalisering: return mode.rc_sepCap;
        case trt::kGarantiJustering: return mode.rc_Accr;
        case trt::kAarsslutt: return mode.rc_year;
        case trt::kEkstra:
            // A paying extra row gets the extra-payment code. Without a payment it gets the change
            // code only if visForlopEndring is set, and otherwise 0, which makes every layout that
            // uses radKode skip the row.
            if (r.innb > 0) return mode.rc_xPay;
            return visForlopEndring ? mode.rc_change : char16_t(0);
        case trt::kTotal: return mode.rc_total;
        // kLaaneaarSlutt and the snapshot kinds have no code here, so only skrivRelAar can show
        // loan-year ends.
        default: return 0;
    }
}

// The Norwegian label of a row code for formatted output. 'T' and 'X' share one label, and any
// character not listed throws EMirvo, so with formatertOutput every code in mode must be one of
// these letters.
std::u16string_view TForlopRapport::kodeTekst(char16_t kode) {
    switch (kode) {
        case u'D': return u"Utbetaling";
        case u'G': return u"Gebyr";
        case u'T': return u"Innbetaling";
        case u'P': return u"Påløpt";
        case u'K': return u"Kapitalisering";
        case u'E': return u"Endring";
        case u'X': return u"Innbetaling";
        case u'M': return u"Månedssum";
        case u'A': return u"Årssum";
        case u'S': return u"Totalsum";
        default: throw errors::EMirvo("Ukjent rapportkode");
    }
}

// ---- columns ----------------------------------------------------------------

void TForlopRapport::kode(char16_t k) {
    // Unformatted output writes the code character itself as a one-character column.
    if (formatertOutput)
        writer.addCol(kodeTekst(k));
    else
        writer.addCol(std::u16string_view(&k, 1));
}

void TForlopRapport::dato(TWordDate d) {
    // Date 0 means no date and becomes a null column.
    if (d == 0)
        writer.addCol_Null();
    else
        writer.addCol_RDate(d);
}

void TForlopRapport::belop(double v) {
    // With separatkapit, an amount within 0.0001 of zero becomes a null column; otherwise it gets
    // the decimals of getOutputDecimalCount.
    const int des = getOutputDecimalCount();
    if (separatkapit && naerNull(v)) return writer.addCol_Null();
    if (formatertOutput)
        writer.addCol_Fmt(v, des);
    else
        writer.addCol(v, des);
}

void TForlopRapport::gebyr(double v) {
    // Fees are always written without decimals, whatever the rounding factors.
    if (separatkapit && naerNull(v)) return writer.addCol_Null();
    if (formatertOutput)
        writer.addCol_Fmt(v, 0);
    else
        writer.addCol(v, 0);
}

void TForlopRapport::sats(double v) {
    if (formatertOutput)
        writer.addCol_Fmt(v, 2);
    else
        writer.addCol(v, 2);
}

void TForlopRapport::heltall(int64_t v) {
    if (formatertOutput)
        writer.addCol_Fmt(double(v), 0);
    else
        writer.addCol(v);
}

void TForlopRapport::avdrag(double v) {
    // With separatkapit the repayment column is always null, whatever its value.
    if (separatkapit) return writer.addCol_Null();
    belop(v);
}

// ---- layouts ----------------------------------------------------------------

void TForlopRapport::skrivUtrpndll(int radtype, TWordDate d, const utrectype& r, const saldoar& s) {
    const char16_t k = radKode(radtype, r);
    // A row without a code, or one that bgnAddRow refuses, writes nothing, so no endAddRow
    // follows.
    if (k == 0 || !writer.bgnAddRow()) return;
    kode(k);
    dato(d);
    belop(r.innb);
    belop(r.ksaldo);
    belop(r.renter + r.plrenteJustering);
    gebyr(r.provisjon);
    avdrag(r.avdrag);
    // A constant 0 in the integer column.
    heltall(0);
    sats(s.snittRente);
    writer.endAddRow();
}

void TForlopRapport::skrivV30Forlop(int radtype, TWordDate d, const utrectype& r, const saldoar&) {
    const char16_t k = radKode(radtype, r);
    if (k == 0 || !writer.bgnAddRow()) return;
    kode(k);
    dato(d);
    belop(r.innb);
    // Unlike skrivUtrpndll, this layout shows interest without plrenteJustering.
    belop(r.renter);
    avdrag(r.avdrag);
    gebyr(r.provisjon);
    belop(r.ksaldo);
    writer.endAddRow();
}

void TForlopRapport::skrivV30ForlopNV(int radtype, TWordDate d, const utrectype& r, const saldoar&) {
    // Only opening, settlement, year-end, extra and total rows can appear in this layout.
    switch (radtype) {
        case trt::kApning:
        case trt::kOppgjor:
        case trt::kAarsslutt:
        case trt::kEkstra:
        case trt::kTotal: break;
        default: return;
    }
    const char16_t k = radKode(radtype, r);
    if (k == 0 || !writer.bgnAddRow()) return;
    kode(k);
    dato(d);
    belop(r.innb);
    belop(r.skattfrdr);
    // Payment less skattfrdr. For example, innb 1000 with skattfrdr 220 gives 780.
    belop(r.innb - r.skattfrdr);
    belop(r.naaverdi);
    writer.endAddRow();
}

void TForlopRapport::skrivV30Aarsum(int radtype, TWordDate d, const utrectype& r, const saldoar&) {
    if (radtype != trt::kAarsslutt || !writer.bgnAddRow()) return;
    // The same date fills both of the first two columns.
    dato(d);
    dato(d);
    belop(r.renter);
    avdrag(r.avdrag);
    gebyr(r.provisjon);
    writer.endAddRow();
}

void TForlopRapport::skrivV30Snittrente(int radtype, TWordDate d, const utrectype& r,
                                        const saldoar& s) {
    if (radtype != trt::kAarsslutt || !writer.bgnAddRow()) return;
    // The year-end date is written in the "YYYY" form only.
    if (d == 0)
        writer.addCol_Null();
    else
        writer.addCol_RDate(d, std::u16string_view(u"YYYY"));
    belop(r.innb);
    belop(r.renter);
    belop(r.ksaldo);
    sats(s.snittRente);
    writer.endAddRow();
}

void TForlopRapport::skrivEnhetslan(int radtype, TWordDate d, const utrectype& r, const saldoar&) {
    const char16_t k = radKode(radtype, r);
    if (k == 0 || !writer.bgnAddRow()) return;
    const double b = r.ksaldo;
    // The balance is split over the rate steps using the limits of steps 2 and 3. With b
    // 1,500,000, l2 500,000 and l3 1,000,000, the parts are 500,000 each. With l2 0, or l2 above
    // b, everything falls in part 1 and part 2 is 0. When l3 equals b, part 2 runs up to b and
    // part 3 is 0.
    const double l2 = MVF_rente[1].grense;
    const double l3 = MVF_rente[2].grense;
    const bool utenTrinn2 = l2 == 0 || l2 > b;
    const double del1 = utenTrinn2 ? b : l2;
    const double del2 = utenTrinn2 ? 0 : ((l3 != 0 && l3 < b) ? l3 - l2 : b - l2);
    const double del3 = (l3 != 0 && l3 <= b) ? b - l3 : 0;
    kode(k);
    dato(d);
    belop(r.renter);
    avdrag(r.avdrag);
    gebyr(r.provisjon);
    belop(r.innb);
    belop(del1);
    belop(del2);
    belop(del3);
    belop(b);
    // A weighted rate within 0.0001 of zero is written as null.
    if (naerNull(r.VeietRente))
        writer.addCol_Null();
    else
        sats(r.VeietRente);
    writer.endAddRow();
}

void TForlopRapport::skrivRelAar(int radtype, TWordDate d, const utrectype& r, const saldoar&) {
    // Loan-year ends get the year code. Calendar year ends keep code 0 and are skipped, and every
    // other kind takes its code from radKode.
    char16_t k = 0;
    if (radtype == trt::kLaaneaarSlutt)
        k = mode.rc_year;
    else if (radtype != trt::kAarsslutt)
        k = radKode(radtype, r);
    if (k == 0 || !writer.bgnAddRow()) return;
    kode(k);
    dato(d);
    belop(r.innb);
    belop(r.ksaldo);
    belop(r.renter);
    gebyr(r.provisjon);
    avdrag(r.avdrag);
    // A constant 0 in the integer column, as in skrivUtrpndll.
    heltall(0);
    writer.endAddRow();
}

}  // namespace mirvo::kjerne
