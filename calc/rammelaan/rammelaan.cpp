// Framework-loan calculator: the check of the inputs and the result requests.
#include "calc/rammelaan/rammelaan.h"

#include <optional>
#include <string>
#include <vector>

#include "calc/rammelaan/rammelaan_verdi.h"
#include "common/text/casing.h"

namespace mirvo::rammelaan {

namespace {

using V = std::u16string_view;

using errors::kodeNr;
using errors::TRammelaanKode;

// Decimals of the rate columns and of every scalar result written through skalar, amounts such as
// BEVILGNINGNY included.
constexpr int kRenteDesimaler = 3;

// A missing period takes the other's value; neither given takes `standard`.
void settPerioder(TRammelaanPerioder& p, TRammelaanPerioder standard) {
    // A pair given in part is completed from its own half, so {6, 0} becomes {6, 6}; only {0, 0}
    // is replaced whole.
    if (!p.angitt()) p = standard;
    else if (p.per == 0) p.per = p.kap;
    else if (p.kap == 0) p.kap = p.per;
}

}  // namespace

// FKalender is declared before FWriter, so it already exists when its address is handed to the
// writer; the classic report mode holds until initReportMode changes it.
TRammelaan::TRammelaan() : FWriter(&FKalender) { FWriter.setMode(mirvo::finans::TReportFmtMode::rmClassic); }
TRammelaan::~TRammelaan() = default;

// ---- check ------------------------------------------------------------------

void TRammelaan::settStandardverdier() {
    // If degree 0 was given, no unset degree is filled and FORLOPA skips those left at 0. Example:
    // with only degree 3 set to 55, degrees 0 to 2 get 10, 20 and 30, and degree 11 gets 120.
    if (FData.utnGrad[0] == 0) {
        // Degrees the caller gave are kept; the rest get 10 % ... 120 %.
        for (int n = 0; n < TRammelaanData::kAntUtnGrader; ++n)
            if (FData.utnGrad[n] == 0) FData.utnGrad[n] = 10 * (n + 1);
    }

    TRammelaanTranche* t = FData.tranche;
    // Each unset rate takes the one before it, in this order, so a single t[0] rate reaches t[1],
    // t[2] and the overdraft.
    if (t[1].rentesats == 0) t[1].rentesats = t[0].rentesats;
    if (t[2].rentesats == 0) t[2].rentesats = t[1].rentesats;
    if (FData.overtrekk.rentesats == 0) FData.overtrekk.rentesats = t[2].rentesats;

    // t[0] is completed first so the copied `ord` is never {0, 0}; the account fee falls back to
    // monthly instead.
    settPerioder(t[0].provisjonPerioder, {3, 3});
    const TRammelaanPerioder ord = t[0].provisjonPerioder;
    settPerioder(t[1].provisjonPerioder, ord);
    settPerioder(t[2].provisjonPerioder, ord);
    settPerioder(FData.overtrekk.provisjonPerioder, ord);
    settPerioder(FData.utnyttProvisjonPerioder, ord);
    settPerioder(FData.kontoholdsgebyrPerioder, {1, 1});
    if (FData.renteKapitalisering == 0) FData.renteKapitalisering = 3;
    if (FData.avtalePer == 0) FData.avtalePer = 12;
}

// All '%' are dropped before parsing. A trailing '%' or a value below 100 gives a rate of the
// stair base, anything else an amount: "50" and "150%" give rates, "250" gives an amount, and a
// lone "%" fails.
uint16_t TRammelaan::tolkTrappegrense() {
    if (FData.trappegrense.empty()) return kodeNr(TRammelaanKode::Ok);
    std::u16string tekst;
    for (char16_t c : FData.trappegrense)
        if (c != u'%') tekst += c;
    double verdi = 0;
    if (tekst.empty() || !verdi::tall(tekst, verdi)) return kodeNr(TRammelaanKode::UgyldigFormat);
    if (FData.trappegrense.back() == u'%' || verdi < 100) FData.trappegrenseSats = verdi;
    else FData.trappegrenseBelop = verdi;
    return kodeNr(TRammelaanKode::Ok);
}

uint16_t TRammelaan::sjekk() {
    settStandardverdier();
    // A zero limit stops the check before the stair text is read.
    if (FData.ramme() == 0) return kodeNr(TRammelaanKode::IngenBevilgning);
    if (uint16_t code = tolkTrappegrense()) return code;

    const bool grenseSatt = FData.trappegrenseBelop != 0 || FData.trappegrenseSats != 0;
    // An all-in stair rate needs base 1 or 3, and with a limit set the t[0] rate, which the run
    // deducts from the stair rate, may not exceed it.
    if (FData.trapperenteType == 1) {
        if (FData.trappegrenseType == 0 || FData.trappegrenseType == 2) return kodeNr(TRammelaanKode::TrappetypeKombinasjon);
        if (grenseSatt && FData.tranche[0].rentesats > FData.trapperenteSats) return kodeNr(TRammelaanKode::TrapperenteForLav);
    }
    // Limit and stair rate must come together; giving neither passes.
    if (!grenseSatt && FData.trapperenteSats > 0) return kodeNr(TRammelaanKode::TrappegrenseMangler);
    if (grenseSatt && FData.trapperenteSats == 0) return kodeNr(TRammelaanKode::TrapperenteMangler);
    return kodeNr(TRammelaanKode::Ok);
}

// ---- results ----------------------------------------------------------------

uint16_t TRammelaan::getResult(std::u16string_view funcID, int32_t funcParam, const shared::TResultDest& dest) {
    FWriter.initDestBuffer(dest.buffer, dest.buffLen);
    // Only a passed check leaves input mode, so inputs given later are neither defaulted nor
    // checked again. After a failure the first code stays kept and every request returns it.
    if (FInputModus) {
        FFeil.behold(sjekk());
        if (!FFeil.satt()) FInputModus = false;
    }
    if (FFeil.satt()) return FFeil.kode();
    // The answer's code is kept too: after an unknown identifier, every later request returns
    // UkjentFunksjon.
    return FFeil.behold(answer(funcID, funcParam, dest));
}

std::u16string TRammelaan::belop(double v, int desimaler) const {
    return FFmtOutput ? FWriter.valAsFmtStr(desimaler, v) : FWriter.valAsStr(desimaler, v);
}

// Eight columns: degree, utilised amount, costs, commission, interest, utilisation commission and
// the two rates. adskiltGebyr splits the costs into establishment plus custody and the account
// fee, giving nine.
std::vector<std::u16string> TRammelaan::kolonner(const TRammelaanVerdier& v, int32_t u, bool adskiltGebyr) const {
    std::vector<std::u16string> cols = {belop(u, 0), belop(v.utnyttet, 0)};
    if (adskiltGebyr) {
        cols.push_back(belop(v.etableringOgDepot, 0));
        cols.push_back(belop(v.kontoholdsgebyr, 0));
    } else {
        cols.push_back(belop(v.etableringOgDepot + v.kontoholdsgebyr, 0));
    }
    cols.push_back(belop(v.provisjon, 0));
    cols.push_back(belop(v.renter, 0));
    cols.push_back(belop(v.utnyttProvisjon, 0));
    cols.push_back(belop(v.effRenteMedKost, kRenteDesimaler));
    cols.push_back(belop(v.effRente, kRenteDesimaler));
    return cols;
}

uint16_t TRammelaan::answer(std::u16string_view funcID, int32_t funcParam, const shared::TResultDest& dest) {
    auto skalar = [&](double v) { dest.writeScalar(belop(v, kRenteDesimaler)); };
    // Whole names are compared ignoring case.
    const std::u16string id = mirvo::text::upperCase(funcID);

    if (id == u"FORLOP" || id == u"FORLOP2") {
        // One row is one value: written whole or not at all.
        const bool adskiltGebyr = id == u"FORLOP2";
        dest.writeScalar(FWriter.makelineOfColumns(kolonner(simuler(funcParam), funcParam, adskiltGebyr)));
        return kodeNr(TRammelaanKode::Ok);
    }
    // funcParam is unused here; each stored degree above 0 gives one row, so the defaults give 12
    // rows.
    if (id == u"FORLOPA") {
        FWriter.bgnArrayOutput();
        for (int32_t u : FData.utnGrad) {
            if (u <= 0) continue;
            // The columns are already texts of the writer's mode; only joined here.
            const std::vector<std::u16string> cols = kolonner(simuler(u), u, false);
            std::u16string rad;
            for (size_t i = 0; i < cols.size(); ++i) {
                if (i) rad += FWriter.colSep();
                rad += cols[i];
            }
            FWriter.addRow(rad);
        }
        FWriter.endArrayOutput();
        return kodeNr(TRammelaanKode::Ok);
    }
    // Exact names come before the prefix branch, so a bare EFFRNT uses funcParam rather than a
    // stored degree.
    if (id == u"EFFRNT") {
        skalar(simuler(funcParam).effRente);
        return kodeNr(TRammelaanKode::Ok);
    }
    if (id == u"EFFRNTETB") {
        skalar(simuler(funcParam).effRenteMedKost);
        return kodeNr(TRammelaanKode::Ok);
    }
    // With a degree number: the digits of the identifier; prefixes are
    // compared as written.
    const bool medKost = funcID.starts_with(u"EFFRNTETB");
    // EFFRNTETB is tested first because it also starts with EFFRNT. "EFFRNT3" reads stored degree
    // 3, while "effrnt3" ends at UkjentFunksjon.
    if (medKost || funcID.starts_with(u"EFFRNT")) {
        std::optional<int32_t> n = verdi::sifre(funcID);
        // With no digits, or a number of 12 or more, degree 0 is still written, but UgyldigUtnGrad
        // is returned and then kept.
        const bool gyldig = n && *n < TRammelaanData::kAntUtnGrader;
        TRammelaanVerdier v = simuler(FData.utnGrad[gyldig ? *n : 0]);
        skalar(medKost ? v.effRenteMedKost : v.effRente);
        return gyldig ? kodeNr(TRammelaanKode::Ok) : kodeNr(TRammelaanKode::UgyldigUtnGrad);
    }
    if (id == u"RNT12MDRORD") {
        skalar(simuler(funcParam).renterOrd);
        return kodeNr(TRammelaanKode::Ok);
    }
    if (id == u"RNT12MDRTILL") {
        skalar(simuler(funcParam).renterTill);
        return kodeNr(TRammelaanKode::Ok);
    }
    if (id == u"BEVILGNINGNY") {
        skalar(FData.ramme());
        return kodeNr(TRammelaanKode::Ok);
    }
    if (id == u"VERSJON") {
        dest.writeScalar(FWriter.checkQuoted(u"4.00"));
        return kodeNr(TRammelaanKode::Ok);
    }
    return kodeNr(TRammelaanKode::UkjentFunksjon);
}

}  // namespace mirvo::rammelaan
