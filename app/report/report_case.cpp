#include "app/report/report_case.h"

#include "app/mng/data_mng.h"
#include "app/ui/config/produkt_liste.h"

namespace mirvo::report {

int TReportCase::loanCount() const { return sak ? int(sak->count()) : 0; }

const mng::TProductData& TReportCase::loan(int index) const { return sak->getItem(size_t(index)); }

std::u16string standardBeregningsgrunnlag(const mng::TProductData& loan) {
    std::u16string text = loan.GetcalcDataStr();
    if (loan.productGroup() != oppsett::TProduktGruppe::pgNedbetlaan) return text;
    if (!text.empty() && text.back() != u';') text += u';';
    return text + u"RNTMRG=3;INFLASJON=2,0";
}

const oppsett::TBeregnetOppsettListe* findReportList(const TReportCase& sak, std::optional<int> loan,
                                                     std::u16string_view id) {
    if (!sak.sak) return nullptr;
    const oppsett::TProduktOppsettListe& cfg = sak.sak->produkter();
    oppsett::TProduktRapporterListe* lists = nullptr;
    if (!loan) {
        lists = &cfg.common().RapportOppsettListe();
    } else {
        oppsett::TProduktOppsett* p = cfg.itemById(sak.loan(*loan).productID());
        if (p) lists = &p->RapportOppsettListe();
    }
    if (!lists) return nullptr;
    int i = lists->indexOf(id);
    if (i < 0) return nullptr;
    const oppsett::TBeregnetOppsettListe& list = (*lists)[size_t(i)];
    return list.count() == 0 ? nullptr : &list;
}

}  // namespace mirvo::report
