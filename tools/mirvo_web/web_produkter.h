// The bank's products in mirvo-web: their fields and key figures from the
// product configuration, a calculation from field values as the adviser's
// program makes it (the case model with its field scripts), and the plan's
// PDF report and CSV export as mirvo-sak makes them. An object and its case
// model belong to the thread that made it: every call but finnes() runs
// there (mirvo-web gives each worker thread one of its own).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/mirvo_web/web_inndata.h"
#include "tools/mirvo_web/web_svar.h"

namespace mirvo::ui::config {
class TProduktOppsettListe;
}
namespace mirvo::mng {
class TDataMng;
class TProductData;
}  // namespace mirvo::mng

namespace mirvo::tools {

class TProduktTjeneste {
public:
    // Reads the product configuration; a file that cannot be read raises
    // mirvo::utils::EKavelin with a Norwegian message.
    explicit TProduktTjeneste(const std::filesystem::path& oppsett);
    ~TProduktTjeneste();

    // GET /api/v1/produkter: the products with their fields' defaults as a
    // new loan gets them today (a payout date is today's); worked out again
    // on the first call of a new day.
    const std::string& produkterJson();
    // Whether the product exists (any thread).
    bool finnes(int id) const;

    // POST /api/v1/produkter/{id}/beregn {"felter": {...}, "endringer": [...]}
    TSvar beregn(int id, const TJson& foresporsel);
    // The library's input text of the product's loan with these field
    // values and change rows.
    std::u16string grunnlag(int id, const TJson& felter, const TJson& endringer = TJson());
    // POST /api/v1/laan/plan with Accept: application/pdf or text/csv.
    TSvar planPdf(const TJson& foresporsel);
    TSvar planCsv(const TJson& foresporsel);

private:
    // A fresh case with one loan of the product, its fields set from
    // "felter" (scripts run) and its change rows from "endringer" (each
    // {"dato", "felt", "verdi"}, put in date order as the desktop's window
    // does); script errors are collected in FSkriptfeil.
    mng::TProductData& nyttLaan(int id, const TJson& felter, const TJson& endringer = TJson());
    // The product of a plan request ("produkt", else the first installment
    // loan product) with its loan, and the report choices.
    struct TPlanSak;
    TPlanSak planSak(const TJson& foresporsel);
    std::string lagProdukterJson();

    std::unique_ptr<ui::config::TProduktOppsettListe> FOppsett;
    std::unique_ptr<mng::TDataMng> FMng;
    std::vector<std::string> FSkriptfeil;
    std::string FProdukterJson;
    long FProdukterDag = -1;  // the day FProdukterJson was worked out
};

}  // namespace mirvo::tools
