// Every exception of the library and the shared units is an EKavelin: one
// catch of the root catches them all with their message, and what() gives
// the same message in UTF-8.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "calc/com/com_error.h"
#include "calc/errors/calc_errors.h"
#include "common/text/encoding.h"
#include "common/utils/atomic_file.h"
#include "common/utils/error.h"
#include "common/utils/file_utils.h"
#include "common/utils/os_error.h"
#include "common/utils/private_temp.h"
#include "tests/support/exception_root.h"

using mirvo::utils::EKavelin;

namespace {

using mirvo::test::RootCase;

TEST(ExceptionRoot, EveryLibraryAndSharedExceptionIsCaughtAsTheRoot) {
    using namespace mirvo;
    const RootCase cases[] = {
        {"EKavelin", [] { throw utils::EKavelin(u"Feil i «oppsett»"); }, u"Feil i «oppsett»"},
        {"EKavelin (UTF-8)", [] { throw utils::EKavelin("Beløpet mangler"); }, u"Beløpet mangler"},
        {"EDatoUtenforOmraade", [] { throw utils::EDatoUtenforOmraade(); },
         u"Datoen ligger utenfor gyldig datoområde!"},
        {"EOSError", [] { throw utils::EOSError("Kan ikke åpne filen", ENOENT); }, u"Kan ikke åpne filen"},
        {"EFOpenError", [] { throw utils::EFOpenError("Kan ikke lese «a.kav»", EACCES); },
         u"Kan ikke lese «a.kav»"},
        {"EFileWriteError", [] { throw utils::EFileWriteError("Disken er full", ENOSPC); }, u"Disken er full"},
        {"EPrivateTemp", [] { throw utils::EPrivateTemp(u"Mappen er ikke privat"); }, u"Mappen er ikke privat"},
        {"ECalcError", [] { throw errors::ECalcError(errors::TLaanKode::TomtHaandtak); }, u"ECalcError"},
        {"EMirvo", [] { throw errors::EMirvo("For liten beregningsbuffer!"); }, u"For liten beregningsbuffer!"},
        {"EAbort", [] { throw errors::EAbort(); }, u"Avbrudd"},
        {"EAutomation", [] { throw com::EAutomation(E_INVALIDARG, u"Ugyldig verdi for «Rente»"); },
         u"Ugyldig verdi for «Rente»"},
    };
    mirvo::test::expectCaughtAsRoot(cases);
}

// The root changes nothing the boundaries read: a coded failure keeps its
// code, an abort its fixed text, an automation failure its HRESULT and text.
TEST(ExceptionRoot, BoundariesStillTellTheFailuresApart) {
    using namespace mirvo;
    try {
        throw errors::ECalcError(uint16_t(7));
    } catch (...) {
        EXPECT_EQ(errors::loanFailureCode(std::current_exception()), 7);
    }
    try {
        throw errors::EAbort();
    } catch (...) {
        EXPECT_EQ(errors::failureMessage(std::current_exception()), u"Avbrudd");
    }
    try {
        throw com::EAutomation(E_INVALIDARG, u"Ugyldig verdi");
    } catch (...) {
        const com::TFailure f = com::currentFailure();
        EXPECT_EQ(f.hr, E_INVALIDARG);
        EXPECT_EQ(f.message, u"Ugyldig verdi");
    }
    try {
        throw utils::EFOpenError("Kan ikke åpne", ENOENT);
    } catch (const utils::EOSError& e) {
        EXPECT_EQ(e.code(), ENOENT);
    }
}

}  // namespace
