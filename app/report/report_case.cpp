/*
 * Reads the open case for the report units: the loan count, a loan by index, a loan's default
 * calculation input, and the configured report list for a loan's product or for the common
 * configuration. Without a portfolio there are no loans and no list.
 */
#include "app/report/report_case.h"

#include "app/mng/data_mng.h"
#include "app/ui/config/produkt_liste.h"

namespace mirvo::report {

int TReportCase::loanCount() const { return sak ? int(sak->count()) : 0; }

// The index is not checked: it must lie in 0..loanCount()-1, and a portfolio must be set.
const mng::TProductData& TReportCase::loan(int index) const { return sak->getItem(size_t(index)); }

std::u16string standardBeregningsgrunnlag(const mng::TProductData& loan) {
    std::u16string text = loan.getCalcDataStr();
    if (loan.productGroup() != ui::config::TProduktGruppe::pgNedbetlaan) return text;
    // Empty text gets the options without a leading ';'.
    if (!text.empty() && text.back() != u';') text += u';';
    return text + u"RNTMRG=3;INFLASJON=2,0";
}

const ui::config::TBeregnetOppsettListe* findReportList(const TReportCase& sak, std::optional<int> loan,
                                                     std::u16string_view id) {
    if (!sak.sak) return nullptr;
    const ui::config::TProduktOppsettListe& cfg = sak.sak->produkter();
    ui::config::TProduktRapporterListe* lists = nullptr;
    if (!loan) {
        lists = &cfg.common().rapportOppsettListe();
    } else {
        ui::config::TProduktOppsett* p = cfg.itemById(sak.loan(*loan).productID());
        if (p) lists = &p->rapportOppsettListe();
    }
    if (!lists) return nullptr;
    int i = lists->indexOf(id);
    if (i < 0) return nullptr;
    const ui::config::TBeregnetOppsettListe& list = (*lists)[size_t(i)];
    return list.count() == 0 ? nullptr : &list;
}

}  // namespace mirvo::report
