// The open case as the report units read it: its loans, each loan's
// calculation input (as the main manager makes it, with the result frame's
// options) and the program version for the closing line.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace mirvo::mng {
class TPortfolioData;
class TProductData;
}
namespace mirvo::ui::config {
class TBeregnetOppsettListe;
}

namespace mirvo::report {

struct TReportCase {
    const mng::TPortfolioData* sak = nullptr;
    // The loan's input for the library, by index in case order.
    std::function<std::u16string(int)> beregningsgrunnlag;
    std::u16string versjon;

    int loanCount() const;
    const mng::TProductData& loan(int index) const;
};

// The input a loan gets without a result frame: the loan's calculation text
// with the frame's default options (interest-level change 3 %, inflation 2,0 %)
// for installment loans.
std::u16string standardBeregningsgrunnlag(const mng::TProductData& loan);

// A configured report list: of the loan's own product, or of the common
// configuration when no loan is given; none when it is missing or empty.
const ui::config::TBeregnetOppsettListe* findReportList(const TReportCase& sak, std::optional<int> loan,
                                                     std::u16string_view id);

}  // namespace mirvo::report
