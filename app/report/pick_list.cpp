/*
 * Builds and maintains the flat entry vector behind the output dialogs' pick list. init fills it
 * from a case, and setChecked is the only place where checking changes the list's shape: expand
 * inserts a heading's entries right after it and collapse removes them. A heading's loan entries
 * and at most one combined entry therefore always follow it, up to the next heading. picked
 * reorders the checked entries by loan for output. The case is held by pointer from init on, so it
 * must outlive later calls.
 */
#include "app/report/pick_list.h"

#include <algorithm>

#include "app/mng/data_mng.h"
#include "app/ui/config/rapport_oppsett.h"
#include "app/ui/fmt/numtext.h"

namespace mirvo::report {

namespace {

using ui::config::TProduktGruppe;

bool isNedbetlaan(const TReportCase& sak, int loan) {
    return sak.loan(loan).productGroup() == TProduktGruppe::pgNedbetlaan;
}

// Whether the loan offers the report: its list exists, and the analysis of
// term amounts is not offered for a loan with changes during the course.
const ui::config::TBeregnetOppsettListe* loanReport(const TReportCase& sak, int loan, std::u16string_view id) {
    // The term-amount analysis is withheld per loan, so a loan with changes gets no entry for it
    // even when its list exists.
    if (id == kTerminbelopAnalyse && sak.loan(loan).hasAnyChangeDataItems()) return nullptr;
    return findReportList(sak, loan, id);
}

std::u16string loanTitle(const TReportCase& sak, int loan) {
    mng::TShortInfo info = sak.loan(loan).getShortInfo();
    // The loan's description and its amount written by writeNumber with 0 decimals, joined by ":
    // ".
    return info.beskrivelse + u": " + mirvo::ui::fmt::writeNumber(info.belop, 0, true);
}

}  // namespace

bool isReportID(std::u16string_view id) {
    // Only StdRapport and the four installment-loan reports count; any other identifier, such as
    // "Nøkkeltall", does not.
    return id == kStdRapport || std::find(std::begin(kNedbetlaanRapporter), std::end(kNedbetlaanRapporter), id) !=
                                    std::end(kNedbetlaanRapporter);
}

int TAntAarList::get(std::u16string_view rapportID) const {
    auto it = FLevels.find(rapportID);
    // A level set for the report wins; otherwise the start level from the constructor applies
    // (kDetaljStandard, 2, by default).
    return it == FLevels.end() ? FStart : it->second;
}

void TPickList::init(const TReportCase& sak) {
    FCase = &sak;
    FItems.clear();
    const int n = sak.loanCount();
    FFlerelaan = n > 1;
    // An empty case leaves an empty list that offers nothing, with FFlerelaan false.
    if (n == 0) return;

    // The first loan's product group decides the mode: in framework mode only framework loans get
    // entries, in installment mode only installment loans do.
    if (sak.loan(0).productGroup() == TProduktGruppe::pgRammelaan) {
        for (int i = 0; i < n; ++i) {
            if (sak.loan(i).productGroup() != TProduktGruppe::pgRammelaan) continue;
            const ui::config::TBeregnetOppsettListe* list = findReportList(sak, i, kStdRapport);
            if (!list) continue;
            // A framework entry has no heading; with several loans its title names the loan, with
            // one loan the title is the report's own description.
            FItems.push_back({TListItemKind::ikChildSpesifik, std::u16string(kStdRapport),
                              FFlerelaan ? loanTitle(sak, i) : list->beskrivelse(), list->beskrivelse(), list, i});
        }
    } else {
        for (std::u16string_view id : kNedbetlaanRapporter) {
            // With one loan there are no headings: each report the loan offers becomes a loan
            // entry of loan 0.
            if (!FFlerelaan) {
                if (const ui::config::TBeregnetOppsettListe* list = loanReport(sak, 0, id))
                    FItems.push_back({TListItemKind::ikChildSpesifik, std::u16string(id), list->beskrivelse(),
                                      list->beskrivelse(), list, 0});
                continue;
            }
            // A heading stands for the reports its loans and the combined entry offer.
            const ui::config::TBeregnetOppsettListe* list = nullptr;
            // The heading takes the list of the first installment loan that offers the report, or
            // else the combined list, so a heading appears when any loan or the combined report
            // offers it; its index is -1.
            for (int i = 0; i < n && !list; ++i)
                if (isNedbetlaan(sak, i)) list = loanReport(sak, i, id);
            if (!list) list = findReportList(sak, std::nullopt, id);
            if (!list) continue;
            FItems.push_back({TListItemKind::ikParent, std::u16string(id), list->beskrivelse(), list->beskrivelse(),
                              list, -1});
        }
    }
    // Going through setChecked means that a first entry which is a heading is expanded at once.
    if (!FItems.empty()) setChecked(0, true);
}

void TPickList::checkAll() {
    // count() grows while the loop runs: checking a heading inserts its entries after it, and
    // because they are inserted checked, the loop passes over them.
    for (int i = 0; i < count(); ++i)
        if (!FItems[size_t(i)].checked) setChecked(i, true);
}

int TPickList::childrenEnd(int heading) const {
    int end = heading + 1;
    while (end < count() && FItems[size_t(end)].kind != TListItemKind::ikParent) ++end;
    return end;
}

void TPickList::expand(int heading) {
    // A copy, because the insert below may reallocate FItems and leave a reference dangling.
    const TListItemObject h = FItems[size_t(heading)];
    std::vector<TListItemObject> children;
    // Stays true when the case has no installment loans. The combined term-amount analysis is
    // dropped only when every installment loan has changes; with two loans of which one has
    // changes, only the unchanged loan gets an entry, but the combined entry remains.
    bool everyLoanHasChanges = true;
    for (int i = 0; i < FCase->loanCount(); ++i) {
        if (!isNedbetlaan(*FCase, i)) continue;
        everyLoanHasChanges &= FCase->loan(i).hasAnyChangeDataItems();
        if (const ui::config::TBeregnetOppsettListe* list = loanReport(*FCase, i, h.rapportID))
            children.push_back({TListItemKind::ikChildSpesifik, h.rapportID, loanTitle(*FCase, i),
                                list->beskrivelse(), list, i, true});
    }
    const ui::config::TBeregnetOppsettListe* samlet = findReportList(*FCase, std::nullopt, h.rapportID);
    if (samlet && !(h.rapportID == kTerminbelopAnalyse && everyLoanHasChanges))
        children.push_back({TListItemKind::ikChildSamlet, h.rapportID, u"SAMLET RAPPORT", samlet->beskrivelse(),
                            samlet, -1, true});
    // The children come in checked, so expanding a heading picks every entry under it.
    FItems.insert(FItems.begin() + heading + 1, children.begin(), children.end());
}

void TPickList::collapse(int heading) {
    FItems.erase(FItems.begin() + heading + 1, FItems.begin() + childrenEnd(heading));
}

void TPickList::setChecked(int index, bool on) {
    TListItemObject& it = FItems.at(size_t(index));
    const bool was = it.checked;
    it.checked = on;
    switch (it.kind) {
        case TListItemKind::ikParent:
            // Only a change of state expands or collapses, so checking an already checked heading
            // never inserts its entries twice.
            if (on && !was) expand(index);
            else if (!on && was) collapse(index);
            break;
        case TListItemKind::ikChildSamlet:
            if (!on) break;
            // Walks upward over the run of loan entries directly above, which stops at the
            // heading. These are set directly, not through setChecked, because loan entries
            // trigger nothing when they are checked.
            for (int i = index - 1; i >= 0 && FItems[size_t(i)].kind == TListItemKind::ikChildSpesifik; --i)
                FItems[size_t(i)].checked = true;
            break;
        case TListItemKind::ikChildSpesifik:
            if (on) break;
            // Only the first combined entry before the next heading is unchecked; in lists without
            // headings none exists and nothing changes.
            for (int i = index + 1; i < count() && FItems[size_t(i)].kind != TListItemKind::ikParent; ++i)
                if (FItems[size_t(i)].kind == TListItemKind::ikChildSamlet) {
                    FItems[size_t(i)].checked = false;
                    break;
                }
            break;
    }
}

void TPickList::restrictTo(const std::vector<std::u16string>& rapportIDs) {
    // checkAll comes first so every heading is expanded. Its entries share its report identifier,
    // so they are kept or removed together with it.
    checkAll();
    std::erase_if(FItems, [&](const TListItemObject& e) {
        return std::find(rapportIDs.begin(), rapportIDs.end(), e.rapportID) == rapportIDs.end();
    });
}

std::vector<TListItemObject> TPickList::picked() const {
    std::vector<TListItemObject> out;
    const int n = FCase ? FCase->loanCount() : 0;
    // Loops over loans and, within each loan, over list order, so one loan's entries stay
    // together. With two loans and two expanded headings the order is loan 0's two entries, loan
    // 1's two entries, then the two combined entries. Headings are never returned.
    for (int loan = 0; loan < n; ++loan)
        for (const TListItemObject& e : FItems)
            if (e.checked && e.kind == TListItemKind::ikChildSpesifik && e.enkeltProdukt == loan) out.push_back(e);
    for (const TListItemObject& e : FItems)
        if (e.checked && e.kind == TListItemKind::ikChildSamlet) out.push_back(e);
    return out;
}

}  // namespace mirvo::report
