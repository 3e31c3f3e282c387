/*
 * Turns failures into numbered error texts for the loan and framework calculators. Fixed codes are
 * looked up in two constant tables. A failure without a fixed code gets a fresh number from a
 * GeneratedErrors list that stores its message. loanFailureCode and frameworkFailureCode hand out
 * those numbers, and loanErrorText and frameworkErrorText turn a number back into text, so a
 * generated code reads correctly only until its list's counter comes round to it again.
 */
#include "calc/errors/calc_errors.h"

#include <charconv>
#include <new>
#include <utility>

#include "common/text/encoding.h"

namespace mirvo::errors {
namespace {

// Generated loan codes run from kLoanFirst to kLoanLast, and generated framework codes from
// kFrameworkFirst up to 65535.
constexpr uint16_t kLoanFirst = 10001;
constexpr uint16_t kLoanLast = 20000;
constexpr uint16_t kFrameworkFirst = 1001;

std::u16string number(unsigned n) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    // to_chars writes only ASCII digits, so the UTF-8 conversion gives the same characters.
    return mirvo::text::fromUtf8(std::string_view(buf, size_t(r.ptr - buf)));
}

template <class Kode>
struct CodeText {
    Kode code;
    const char16_t* text;
};

// Texts of the loan and portfolio calculators.
constexpr CodeText<TLaanKode> kLoanTexts[] = {
    {TLaanKode::SisteInnbetalingNegativ, u"Siste innbetaling blir negativ"},
    {TLaanKode::LoeperForLengeLavtTerminbelop, u"Lånet løper for lenge! For lavt terminbeløp"},
    {TLaanKode::NegativSaldo, u"Forløpet gir negativ saldo"},
    {TLaanKode::FeilTerminlengde, u"Feil i terminlengde"},
    {TLaanKode::ForStortBelop, u"For stort beløp"},
    {TLaanKode::LaanebelopMangler, u"Lånebeløp er ikke angitt"},
    {TLaanKode::RentesatsForStor, u"Rentesatsen er for stor"},
    {TLaanKode::TerminlengdeMangler, u"Terminlengde er ikke angitt"},
    {TLaanKode::KapitaliseringsperiodeMangler, u"Kapitaliseringsperiode ikke angitt"},
    {TLaanKode::LoeperForLenge, u"Lånet løper for lenge"},
    {TLaanKode::LoepetidForKort, u"Løpetid kan ikke være kortere enn tidsrommet mellom utbetaling og forfallsdato"},
    {TLaanKode::AvdragsfriPeriodeForLang, u"Avdragsfri periode er for lang"},
    {TLaanKode::ToAvTreParametreMangler, u"2 av de 3 parametrene lånebeløp, løpetid og terminbeløp må være angitt"},
    {TLaanKode::GebyrerOverLaanebelop, u"Gebyrer kan ikke være større enn lånebeløp"},
    {TLaanKode::ForfallFoerUtbetaling, u"Forfallsdato kan ikke være tidligere enn utbetalingsdato"},
    {TLaanKode::FeilLaanetype, u"Feil lånetype"},
    {TLaanKode::LaanetypeMangler, u"Lånetype mangler"},
    {TLaanKode::UtbetalingsdatoMangler, u"Utbetalingsdato mangler"},
    {TLaanKode::TomtHaandtak, u"Kalkulatoren mangler: håndtaket er tomt"},
    {TLaanKode::UkjentFelt, u"Ukjent felt"},
    {TLaanKode::FeilInputdata, u"Feil inputdata"},
    {TLaanKode::LikhetstegnMangler, u"\"=\" mangler"},
    {TLaanKode::UkjentFunksjon, u"Ukjent funksjon"},
    {TLaanKode::ForfallsdatoMangler, u"Forfallsdato mangler"},
    {TLaanKode::ForLangAvdragsfriPeriode, u"For lang avdragsfri periode"},
    {TLaanKode::LaanebelopIkkeForDriftssystem, u"Lånebeløp kan ikke beregnes for dette driftssystemet"},
    {TLaanKode::RentegarantiFoerUtbetaling, u"Utløpsdato for rentegaranti må være senere enn utbetalingsdato"},
    {TLaanKode::RentegarantiDatoMangler, u"Utløpsdato for rentegaranti er ikke angitt"},
    {TLaanKode::RentegarantiSatsMangler, u"Provisjonsats for rentegaranti er ikke angitt"},
    {TLaanKode::TrapperenteMedForskudd, u"Trapperentelån kan i denne versjonen av Mirvo ikke beregnes med forskuddsrente"},
    {TLaanKode::TrapperenteMedSeparatKapit, u"Trapperentelån kan i denne versjonen av Mirvo ikke beregnes med separat rentekapitalisering"},
    {TLaanKode::AvdragsforfallUtenforTermin, u"Første avdragsforfall må angis slik at det treffer et ordinært terminforfall"},
    {TLaanKode::UgyldigUtbetalingsdato, u"Ugyldig utbetalingsdato"},
    {TLaanKode::UgyldigForfallsdato, u"Ugyldig forfallsdato"},
    {TLaanKode::UgyldigAvdragsforfall, u"Ugyldig dato for avdragsforfall"},
    {TLaanKode::UgyldigRentegarantidato, u"Ugyldig rentegarantidato"},
    {TLaanKode::UgyldigObservasjonsdato, u"Ugyldig observasjonsdato"},
    {TLaanKode::UgyldigEndringsdato, u"Ugyldig endringsdato"},
    {TLaanKode::EndringForskuddKapitalisering, u"Denne versjon av Mirvo kan ikke beregne endringer av forutsetninger for lån med forskuddsrente og kapitalisering utenom terminforfall"},
    {TLaanKode::UgyldigInnfrielsesdato, u"Ugyldig innfrielsesdato"},
    {TLaanKode::KunToAvTreParametre, u"Kun 2 av de 3 parametrene lånebeløp, løpetid og terminbeløp kan være angitt"},
    {TLaanKode::LaanetypeUtenTerminbelop, u"Denne lånetypen kan ikke beregnes vha angitt terminbeløp eller angitt avdrag"},
    {TLaanKode::AnnuitetForskuddKapitalisering, u"Denne versjon av Mirvo kan ikke beregne annuitetslån med forskuddsrente og kapitalisering utenom terminforfall"},
    {TLaanKode::RammelaanMedEndringer, u"Kan ikke beregne med endringer på nedbetalingslån som rammelån"},
    {TLaanKode::EndringEtterInnfrielse, u"Det er lagt inn endring etter innfrielse på lånet"},
    {TLaanKode::StrukturOgSluttsaldo, u"Kan ikke angi både antall år nedbetalingsstruktur og sluttsaldo"},
    {TLaanKode::KapitaliseringUtenforTermin, u"Terminlengde og kapitaliseringsperiode må angis slik at termindato alltid treffer en kapitalisering"},
    {TLaanKode::EndringerMedStruktur, u"Mirvo støtter ikke beregning med endringer når antall år nedbetalingsstruktur er angitt"},
    {TLaanKode::StrukturMedTerminbelop, u"Ved angitt ant. år nedbet.struktur må man angi løpetid eller innfrielsesdato isteden for terminbeløp"},
    {TLaanKode::ForskuddOgRentefri, u"Kan ikke beregne lån med kombinasjonen forskuddsrente og rentefri periode."},
    {TLaanKode::ForskuddOgTerminkorreksjon, u"Kan ikke beregne lån med kombinasjonen forskuddsrente og terminkorresjon for første termin"},
    {TLaanKode::Trinn2GrenseMangler, u"Grensebeløp/dellån for trapperente trinn 2 mangler"},
    {TLaanKode::Trinn3GrenseMangler, u"Grensebeløp/dellån for trapperente trinn 3 mangler"},
    {TLaanKode::Trinn2GrenseForHoey, u"Grensebeløp for trapperente trinn 2 er for høyt"},
    {TLaanKode::Trinn3GrenseForHoey, u"Grensebeløp for trapperente trinn 3 er for høyt"},
    {TLaanKode::TrinnGrenserRekkefoelge, u"Grensebeløp for trinn 2 må være mindre enn grensebeløp for trinn 3"},
    {TLaanKode::Trinn2SatsForLav, u"Rentesats for trapperente trinn 2 er for lav"},
    {TLaanKode::Trinn3SatsForLav, u"Rentesats for trapperente trinn 3 er for lav"},
    {TLaanKode::Del2Mangler, u"Lånebeløp del 2 mangler"},
    {TLaanKode::Del3Mangler, u"Lånebeløp del 3 mangler"},
    {TLaanKode::SluttsaldoDekkesIkke, u"Sluttsaldo dekkes ikke for denne kombinasjonen av input"},
    {TLaanKode::ObligasjonslaanUtenBelop, u"Kan ikke beregne lånebeløp for obligasjonslån. Må oppgi lånebeløp sammen med terminbeløp eller løpetid"},
    {TLaanKode::UnderkursOver100, u"Underkurs kan ikke oppgis over 100"},
    {TLaanKode::EtableringsprosentUsannsynlig, u"Etableringsgebyr som prosent av lånebeløp er ikke angitt med sannsynlig riktig verdi"},
    {TLaanKode::EndringsdatoMangler, u"Endringsdato må fylles ut"},
    {TLaanKode::TerminerMedEndringer, u"Kan ikke beregne sammenhengen mellom løpetid og terminbeløp når det er angitt endringer"},
    {TLaanKode::RentemarginAvvik, u"Feil! Kan ikke sammenstille rentemarginforløp med opprinnelig forløp grunnet avvikende forløpsutvikling!"},
    {TLaanKode::IngenJson, u"Funksjon støtter ikke json-output"},
};

// Texts of the framework-loan calculator.
constexpr CodeText<TRammelaanKode> kFrameworkTexts[] = {
    {TRammelaanKode::UkjentFelt, u"Ukjent inputfelt!"},
    {TRammelaanKode::IngenBevilgning, u"Bevilgning er ikke angitt!"},
    {TRammelaanKode::TrappetypeKombinasjon, u"Kan ikke kombinere TRAPPGRENSETYPE=0 eller TRAPPGRENSETYPE=2 og TRAPPERENTETYPE=1!"},
    {TRammelaanKode::TrapperenteForLav, u"Trapperentesats kan ikke være mindre enn rentesats for ordinær bevilgning!"},
    {TRammelaanKode::TrappegrenseMangler, u"Trappegrense må være angitt når trapperentesats er satt!"},
    {TRammelaanKode::TrapperenteMangler, u"Trapperentesats må være angitt når trappegrense er satt!"},
    {TRammelaanKode::UgyldigFormat, u"Ugyldig format på inputfelt!"},
    {TRammelaanKode::UgyldigUtnGrad, u"Ugyldig angivelse av utnyttingsgrad!"},
    {TRammelaanKode::UkjentFunksjon, u"Ukjent funksjon!"},
    {TRammelaanKode::TomtHaandtak, u"Kalkulatoren mangler: håndtaket er tomt!"},
};

template <class Kode, size_t N>
const char16_t* lookup(const CodeText<Kode> (&table)[N], uint16_t code) {
    // A linear scan comparing kodeNr of each row: the first match wins, and an absent code gives
    // nullptr.
    for (const auto& row : table)
        if (kodeNr(row.code) == code) return row.text;
    return nullptr;
}

std::u16string withBang(std::u16string text) {
    // Empty text stays empty, so a generated code with no message gives "" rather than "!".
    if (!text.empty() && text.back() != u'!') text += u'!';
    return text;
}

}  // namespace

std::u16string failureMessage(std::exception_ptr failure) {
    try {
        // A null failure throws nothing and falls through to the generic text at the end.
        if (failure) std::rethrow_exception(failure);
    } catch (const EAbort&) {
        return u"Avbrudd";
    } catch (const std::bad_alloc&) {
        return u"Ikke nok minne";
    } catch (const std::exception& e) {
        // what() is read as UTF-8.
        return mirvo::text::fromUtf8(e.what());
    } catch (...) {
    }
    return u"Ukjent Exception-klasse. Kan ikke hente ut feilmelding";
}

GeneratedErrors::GeneratedErrors(Wrap wrap)
    : FWrap(wrap), FCounter(wrap == Wrap::Loan ? kLoanFirst - 1 : kFrameworkFirst - 1) {}

uint16_t GeneratedErrors::add(std::u16string message) {
    // One lock covers both the counter and the map, so the code handed out and the message stored
    // under it always belong together.
    const std::lock_guard<std::mutex> hold(FLock);
    uint16_t code;
    if (FWrap == Wrap::Loan) {
        code = uint16_t(++FCounter);
        if (FCounter > kLoanLast) {
            // The code past the limit is handed out once; the next one is
            // the first again. Its message is kept so the caller can read it.
            FMessages.clear();
            FCounter = kLoanFirst - 1;
        }
    } else {
        // The framework list is never cleared. At 65535 the counter restarts at kFrameworkFirst -
        // 1, that value 1000 is handed out, and later codes overwrite older messages with the same
        // number.
        if (FCounter >= 65535) {
            FCounter = kFrameworkFirst - 1;
            code = uint16_t(FCounter);
        } else {
            code = uint16_t(++FCounter);
        }
    }
    // Storing under a code already in the map replaces its older message.
    FMessages[code] = std::move(message);
    return code;
}

std::u16string GeneratedErrors::message(uint16_t code) const {
    const std::lock_guard<std::mutex> hold(FLock);
    auto it = FMessages.find(code);
    // An unknown or cleared code yields empty text rather than an error.
    return it == FMessages.end() ? std::u16string() : it->second;
}

GeneratedErrors& loanGeneratedErrors() {
    // The function-local static is built on first use, and C++11 and later make that construction
    // thread-safe.
    static GeneratedErrors list(GeneratedErrors::Wrap::Loan);
    return list;
}

GeneratedErrors& frameworkGeneratedErrors() {
    static GeneratedErrors list(GeneratedErrors::Wrap::Framework);
    return list;
}

uint16_t loanFailureCode(std::exception_ptr failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const ECalcError& e) {
        // A calculator error keeps its own code and stores nothing.
        return e.code();
    } catch (...) {
    }
    // Any other failure, or a null one, gets a new generated code holding failureMessage's text.
    return loanGeneratedErrors().add(failureMessage(failure));
}

uint16_t frameworkFailureCode(std::exception_ptr failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const ECalcError& e) {
        return e.code();
    } catch (...) {
    }
    return frameworkGeneratedErrors().add(failureMessage(failure));
}

std::u16string loanErrorText(uint16_t code) {
    // Code 0 means no error and gives empty text.
    if (code == 0) return {};
    // Codes from 10000 up are read from the generated list, with "!" added to a nonempty message.
    if (code >= kLoanFirst - 1) return withBang(loanGeneratedErrors().message(code));
    if (const char16_t* t = lookup(kLoanTexts, code)) return withBang(t);
    // A code in neither place gets a numbered text; 42, for example, gives "Feil nr. 42!".
    return u"Feil nr. " + number(code) + u"!";
}

std::u16string frameworkErrorText(uint16_t code) {
    // Table texts are returned as they are, without withBang. Any other code gets the fixed prefix
    // followed by its generated message, which is empty for a code never handed out.
    if (const char16_t* t = lookup(kFrameworkTexts, code)) return t;
    return u"Tovik32.DLL Exception!" + frameworkGeneratedErrors().message(code);
}

}  // namespace mirvo::errors
