// The plan of mirvo-web as JSON text: each row of the library's schedule
// with its named columns, written as the library wrote its numbers (a
// decimal comma as a point, trailing zeros kept), dates as "YYYY-MM-DD",
// empty cells as null (dates) or 0 (amounts), and the month sums, year sums
// and total in their own places.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tools/mirvo_web/web_laan.h"

namespace {

struct TPlanTilfelle {
    const char* navn;
    std::u16string plan;
    std::string json;
};

const TPlanTilfelle kTilfeller[] = {
    {"every list and kind of cell",
     u"D;14.12.2026;0;0;0;0;2000000\r\n"
     u"T;14.01.2027;11985,37;8916,67;3068,7;;1996931.30\r\n"
     u"G;;;;;;\r\n"
     u"\r\n"
     u"M;31.01.2027;11985,37;8916,67;3068,7;0;1996931,30\r\n"
     u"A;31.12.2027;-0,50;007;0;0;0\r\n"
     u"S;14.12.2051;1;2;3;4;5\r\n",
     R"({"rader": [)"
     R"({"art": "D", "tekst": "Utbetaling", "dato": "2026-12-14", "innbetaling": 0, "renter": 0, "avdrag": 0, )"
     R"("gebyrer": 0, "saldo": 2000000}, )"
     R"({"art": "T", "tekst": "Innbetaling", "dato": "2027-01-14", "innbetaling": 11985.37, "renter": 8916.67, )"
     R"("avdrag": 3068.7, "gebyrer": 0, "saldo": 1996931.30}, )"
     R"({"art": "G", "tekst": "Gebyr", "dato": null, "innbetaling": 0, "renter": 0, "avdrag": 0, "gebyrer": 0, )"
     R"("saldo": 0}], )"
     R"("maanedssummer": [{"art": "M", "tekst": "Månedssum", "dato": "2027-01-31", "innbetaling": 11985.37, )"
     R"("renter": 8916.67, "avdrag": 3068.7, "gebyrer": 0, "saldo": 1996931.30}], )"
     R"("aarssummer": [{"art": "A", "tekst": "Årssum", "dato": "2027-12-31", "innbetaling": -0.50, "renter": 7, )"
     R"("avdrag": 0, "gebyrer": 0, "saldo": 0}], )"
     R"("sum": {"art": "S", "tekst": "Totalsum", "dato": "2051-12-14", "innbetaling": 1, "renter": 2, "avdrag": 3, )"
     R"("gebyrer": 4, "saldo": 5}})"},
    {"no sums, lines ending in a bare line feed",
     u"T;01.02.2027;1;1;0;0;-12\nX;01.03.2027;2;1;1;0;-13\n",
     R"({"rader": [)"
     R"({"art": "T", "tekst": "Innbetaling", "dato": "2027-02-01", "innbetaling": 1, "renter": 1, "avdrag": 0, )"
     R"("gebyrer": 0, "saldo": -12}, )"
     R"({"art": "X", "tekst": "Innbetaling", "dato": "2027-03-01", "innbetaling": 2, "renter": 1, "avdrag": 1, )"
     R"("gebyrer": 0, "saldo": -13}], "maanedssummer": [], "aarssummer": [], "sum": null})"},
    {"empty plan", u"", R"({"rader": [], "maanedssummer": [], "aarssummer": [], "sum": null})"},
};

TEST(PlanJson, RowsAsTheLibraryWroteThem) {
    for (const TPlanTilfelle& t : kTilfeller) {
        const std::string json = mirvo::tools::planJson(t.plan);
        EXPECT_EQ(json, t.json) << t.navn;
        EXPECT_TRUE(nlohmann::json::accept(json)) << t.navn;
    }
}

}  // namespace
