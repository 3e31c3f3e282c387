// Calls into the calculators from the exports and the automation objects: a failure
// that is not a result code becomes a generated code, stored in the
// calculator (loan failures count as critical).
#pragma once

#include <cstdint>
#include <exception>
#include <utility>

#include "calc/errors/calc_errors.h"
#include "calc/loan/calc_loan.h"
#include "calc/portfolio/portfolio.h"
#include "calc/rammelaan/rammelaan.h"

namespace mirvo::boundary {

// The body's code; a failure that is not a result code becomes the code
// `generated` gives it, kept as the calculator's first error.
template <class Calculator, class F>
uint16_t callKept(Calculator& calculator, uint16_t (*generated)(std::exception_ptr), F&& body) {
    try {
        return body();
    } catch (...) {
        const uint16_t code = generated(std::current_exception());
        calculator.foersteFeil().behold(code);
        return code;
    }
}

template <class F>
uint16_t callLoan(loan::TCalcLoan& loan, F&& body) {
    return callKept(loan, errors::loanFailureCode, std::forward<F>(body));
}

template <class F>
uint16_t callPortfolio(portfolio::TPortfolio& portfolio, F&& body) {
    return callKept(portfolio, errors::loanFailureCode, std::forward<F>(body));
}

template <class F>
uint16_t callFramework(rammelaan::TRammelaan& framework, F&& body) {
    return callKept(framework, errors::frameworkFailureCode, std::forward<F>(body));
}

}  // namespace mirvo::boundary
