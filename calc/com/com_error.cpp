/*
 * Turns the exception being handled into an HRESULT and message by rethrowing it, so it must run
 * inside a catch block; EAutomation is tried first so its own HRESULT is kept.
 */
#include "calc/com/com_error.h"

#include <new>

#include "common/text/encoding.h"

namespace mirvo::com {

TFailure currentFailure() {
    try {
        throw;
    } catch (const EAutomation& e) {
        return {e.hr(), e.message()};
    } catch (const std::bad_alloc&) {
        return {E_OUTOFMEMORY, u"Out of memory"};
    } catch (const std::exception& e) {
        return {E_FAIL, mirvo::text::fromUtf8(e.what())};
    } catch (...) {
        return {E_UNEXPECTED, u"Ukjent Exception-klasse. Kan ikke hente ut feilmelding"};
    }
}

}  // namespace mirvo::com
