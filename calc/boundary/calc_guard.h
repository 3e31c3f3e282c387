// Calls into the calculators from the exports and the automation objects: a failure
// that is not a result code becomes a generated code, stored in the
// calculator (loan failures count as critical).
#pragma once

#include <cstdint>
#include <exception>

#include "calc/errors/calc_errors.h"
#include "calc/loan/calc_loan.h"
#include "calc/portfolio/portfolio.h"
#include "calc/rammelaan/rammelaan.h"

namespace mirvo::boundary {

template <class F>
uint16_t callLoan(loan::TCalcLoan& loan, F&& body) {
    try {
        return body();
    } catch (...) {
        const uint16_t code = errors::loanFailureCode(std::current_exception());
        loan.setCriticalError(code);
        return code;
    }
}

template <class F>
uint16_t callPortfolio(portfolio::TPortfolio& portfolio, F&& body) {
    try {
        return body();
    } catch (...) {
        const uint16_t code = errors::loanFailureCode(std::current_exception());
        if (portfolio.FErr == 0) portfolio.FErr = code;
        return code;
    }
}

template <class F>
uint16_t callFramework(rammelaan::TRammelaan& framework, F&& body) {
    try {
        return body();
    } catch (...) {
        const uint16_t code = errors::frameworkFailureCode(std::current_exception());
        framework.setError(code);
        return code;
    }
}

}  // namespace mirvo::boundary
