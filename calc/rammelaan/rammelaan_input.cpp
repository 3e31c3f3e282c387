// Framework-loan input: splitting buffers into pairs and applying each keyword.
#include <string>
#include <vector>

#include "calc/rammelaan/rammelaan.h"
#include "calc/rammelaan/rammelaan_verdi.h"
#include "calc/shared/input_pairs.h"
#include "common/text/casing.h"

namespace mirvo::rammelaan {

using shared::forEachInputPair;
using shared::splitInputPair;

namespace {

using V = std::u16string_view;

using errors::kodeNr;
using errors::TRammelaanKode;

// Every character up to and including the space counts as blank, so an empty name, or one of
// control characters only, holds no pair.
bool isBlank(V s) {
    for (char16_t c : s)
        if (c > u' ') return false;
    return true;
}

enum class Kind { Heltall, Tall, Periode, Grensetype, AvtalePer, Trappegrense, DatoFormat };

// The field a keyword selects: where its value goes and how it is read.
struct Felt {
    std::u16string navn;
    Kind kind;
    // Used by Heltall, Periode, Grensetype and AvtalePer; `tall` is used only by Tall.
    // Trappegrense and DatoFormat carry neither and are handled by applyKeyword itself.
    int32_t* heltall = nullptr;
    double* tall = nullptr;
};

// The table is rebuilt on each call and points into `d`, so it is valid only while that record
// lives. Several names write the same field, and the last pair given wins: PROVKAPITALISERING and
// ORDPROVISJONKAP, TRAPPERENTESATS and TRAPPERENTE, UTNYTTPROVISJONSTART and STARTBEREGN,
// UTNYTTPROVISJONEFF and EFFBEREGN.
std::vector<Felt> feltene(TRammelaanData& d) {
    std::vector<Felt> f;
    auto heltall = [&](std::u16string navn, int32_t& x) { f.push_back({std::move(navn), Kind::Heltall, &x}); };
    auto tall = [&](std::u16string navn, double& x) { f.push_back({std::move(navn), Kind::Tall, nullptr, &x}); };
    auto periode = [&](std::u16string navn, int32_t& x) { f.push_back({std::move(navn), Kind::Periode, &x}); };

    // The tranches: "ORD…", "TILL…" and "TILL…2".
    const V prefiks[] = {u"ORD", u"TILL", u"TILL"};
    // The loop thus yields, for example, ORDBEVILGNING, TILLBEVILGNING and TILLBEVILGNING2.
    const V suffiks[] = {u"", u"", u"2"};
    for (int i = 0; i < TRammelaanData::kAntTrancher; ++i) {
        TRammelaanTranche& t = d.tranche[i];
        auto navn = [&](V midt) { return std::u16string(prefiks[i]) + std::u16string(midt) + std::u16string(suffiks[i]); };
        heltall(navn(u"BEVILGNING"), t.bevilgning);
        tall(navn(u"RENTESATS"), t.rentesats);
        tall(navn(u"PROVISJON"), t.provisjon);
        heltall(navn(u"PROVISJONMIN"), t.provisjonMin);
        periode(navn(u"PROVISJONPER"), t.provisjonPerioder.per);
        periode(navn(u"PROVISJONKAP"), t.provisjonPerioder.kap);
    }
    periode(u"PROVKAPITALISERING", d.tranche[0].provisjonPerioder.kap);

    tall(u"OVERTRRENTE", d.overtrekk.rentesats);
    tall(u"OVERTRPROVISJON", d.overtrekk.provisjon);
    heltall(u"OVERTRPROVISJONMIN", d.overtrekk.provisjonMin);
    periode(u"OVERTRPROVISJONPER", d.overtrekk.provisjonPerioder.per);
    periode(u"OVERTRPROVISJONKAP", d.overtrekk.provisjonPerioder.kap);

    tall(u"TRAPPEGRENSEBELOP", d.trappegrenseBelop);
    tall(u"TRAPPEGRENSESATS", d.trappegrenseSats);
    f.push_back({u"TRAPPEGRENSE", Kind::Trappegrense});
    tall(u"TRAPPERENTESATS", d.trapperenteSats);
    tall(u"TRAPPERENTE", d.trapperenteSats);
    f.push_back({u"TRAPPEGRENSETYPE", Kind::Grensetype, &d.trappegrenseType});
    heltall(u"TRAPPERENTETYPE", d.trapperenteType);

    tall(u"UTNYTTPROVISJON", d.utnyttProvisjon);
    periode(u"UTNYTTPROVISJONPER", d.utnyttProvisjonPerioder.per);
    periode(u"UTNYTTPROVISJONKAP", d.utnyttProvisjonPerioder.kap);
    heltall(u"UTNYTTPROVISJONSTART", d.utnyttProvisjonStart);
    heltall(u"STARTBEREGN", d.utnyttProvisjonStart);
    heltall(u"UTNYTTPROVISJONEFF", d.utnyttProvisjonEff);
    heltall(u"EFFBEREGN", d.utnyttProvisjonEff);

    heltall(u"KONTOHOLDSGEBYR", d.kontoholdsgebyr);
    periode(u"KONTOHOLDSGEBYRPER", d.kontoholdsgebyrPerioder.per);
    periode(u"KONTOHOLDSGEBYRKAP", d.kontoholdsgebyrPerioder.kap);
    heltall(u"ETABLERINGSOMK", d.etableringsomk);
    heltall(u"DEPOTOMK", d.depotomk);
    periode(u"RENTEKAPITALISERING", d.renteKapitalisering);
    f.push_back({u"AVTALEPER", Kind::AvtalePer, &d.avtalePer});
    f.push_back({u"DATEFMT", Kind::DatoFormat});
    return f;
}

// "UTNGRAD"n / "UTNYTTELSESGRAD"n: the digits after the stem, or none.
bool erUtnGrad(V navn, V& sifre) {
    // Neither stem is a prefix of the other, so their order does not matter. A non-digit after the
    // stem, as in "UTNGRADX", returns false, and the name then falls through to UkjentFelt; a bare
    // "UTNGRAD" leaves the digits empty.
    for (V stamme : {V(u"UTNGRAD"), V(u"UTNYTTELSESGRAD")}) {
        if (navn.substr(0, stamme.size()) != stamme) continue;
        sifre = navn.substr(stamme.size());
        for (char16_t c : sifre)
            if (c < u'0' || c > u'9') return false;
        return true;
    }
    return false;
}

}  // namespace

// ---- buffers and pairs ------------------------------------------------------

uint16_t TRammelaan::Input(std::u16string_view buffer) {
    // Each pair is upper-cased whole before splitting, so values also arrive in upper case, and
    // the agreement-period reader matches only upper-case markers such as "MND". The returned code
    // is also kept as the object's first error.
    uint16_t code = forEachInputPair(
        buffer, [this](V pair) { return inputPair(mirvo::text::upperCase(pair)); }, kodeNr(TRammelaanKode::UgyldigFormat));
    FFeil.behold(code);
    return code;
}

uint16_t TRammelaan::inputPair(std::u16string_view text) {
    shared::TInputPair pair = splitInputPair(text);
    // Blanks between separators (a buffer ending in "; ") hold no pair.
    if (!pair.hasEquals && isBlank(pair.name)) return kodeNr(TRammelaanKode::Ok);
    return applyKeyword(pair.name, pair.value);
}

uint16_t TRammelaan::applyKeyword(std::u16string_view name, std::u16string_view value) {
    V sifre;
    if (erUtnGrad(name, sifre)) {
        uint16_t code = kodeNr(TRammelaanKode::Ok);
        int32_t n = 0;
        // Empty digits select degree 0, and an empty value stores 0. An index of 12 or more gives
        // UkjentFelt, which outranks a bad value, because the format code is set only while the
        // code is still Ok.
        if (!sifre.empty()) {
            auto tall = verdi::sifre(sifre);
            if (!tall || *tall >= TRammelaanData::kAntUtnGrader) code = kodeNr(TRammelaanKode::UkjentFelt);
            else n = *tall;
        }
        if (!verdi::heltall(value, FData.utnGrad[n]) && code == kodeNr(TRammelaanKode::Ok)) code = kodeNr(TRammelaanKode::UgyldigFormat);
        return code;
    }

    // Names are compared exactly, after the upper-casing in Input.
    for (const Felt& f : feltene(FData)) {
        if (f.navn != name) continue;
        switch (f.kind) {
            case Kind::Heltall: return verdi::heltall(value, *f.heltall) ? kodeNr(TRammelaanKode::Ok) : kodeNr(TRammelaanKode::UgyldigFormat);
            case Kind::Tall: return verdi::tall(value, *f.tall) ? kodeNr(TRammelaanKode::Ok) : kodeNr(TRammelaanKode::UgyldigFormat);
            case Kind::Periode: return verdi::periode(value, *f.heltall) ? kodeNr(TRammelaanKode::Ok) : kodeNr(TRammelaanKode::UgyldigFormat);
            case Kind::AvtalePer: return verdi::avtalePeriode(value, *f.heltall) ? kodeNr(TRammelaanKode::Ok) : kodeNr(TRammelaanKode::UgyldigFormat);
            case Kind::Grensetype: {
                // Only the four bases exist.
                bool ok = verdi::heltall(value, *f.heltall) && *f.heltall >= 0 && *f.heltall <= 3;
                if (!ok) *f.heltall = 0;
                return ok ? kodeNr(TRammelaanKode::Ok) : kodeNr(TRammelaanKode::UgyldigFormat);
            }
            case Kind::Trappegrense:
                // The text is stored even when its characters are refused; tolkTrappegrense reads
                // it only during the check.
                FData.trappegrense = value;
                return verdi::trappegrense(value) ? kodeNr(TRammelaanKode::Ok) : kodeNr(TRammelaanKode::UgyldigFormat);
            case Kind::DatoFormat:
                // The date format goes straight to the writer and is never refused here.
                FWriter.setDateFmt(value);
                return kodeNr(TRammelaanKode::Ok);
        }
    }
    return kodeNr(TRammelaanKode::UkjentFelt);
}

}  // namespace mirvo::rammelaan
