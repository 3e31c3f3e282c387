/*
 * Adapts a TPortfolioData to the case interface the main manager reads, by int index: each call
 * converts the index and forwards to the loan at that position.
 */
#include "app/main/case_source.h"

#include "app/mng/data_mng.h"

namespace mirvo::main {

int TPortfolioCaseSource::loanCount() const { return int(FSak.count()); }

TShortInfo TPortfolioCaseSource::shortInfo(int index) const { return FSak.getItem(size_t(index)).getShortInfo(); }

std::u16string TPortfolioCaseSource::calculationInput(int index) const {
    return FSak.getItem(size_t(index)).getCalcDataStr();
}

bool TPortfolioCaseSource::hasChangeItems(int index) const {
    return FSak.getItem(size_t(index)).hasAnyChangeDataItems();
}

int TPortfolioCaseSource::loanOf(const mng::TDataItem& item) const {
    // A data item sits two levels below its loan, so parent().parent() is the loan. A linear
    // search by address turns it into an index, or -1 when the item belongs to none of the case's
    // loans.
    const mng::TDatasections* owner = &item.parent().parent();
    for (size_t i = 0; i < FSak.count(); ++i)
        if (&FSak.getItem(i) == owner) return int(i);
    return -1;
}

}  // namespace mirvo::main
