/*
 * Runs loan calculations in the library and writes their answers as JSON text. Each endpoint
 * checks the request's fields, turns its "inndata" into the library's input text, and feeds that
 * text to one of three paths: a batch line, a TKalkulator handle, or the library's portfolio and
 * framework-loan objects. A code or EBeregning from the library becomes EForesporsel 422 with that
 * code. A bad request becomes 400. planJson writes a schedule's text straight into JSON without
 * building JSON values; beregnLaan is the one endpoint that does not use it. kForsteKapasitet is
 * the first buffer size every result read starts from.
 */
#include "tools/mirvo_web/web_laan.h"

#include <cmath>

#include "app/mng/calc_error.h"
#include "app/mng/mirvo_dll.h"
#include "app/mng/result_buffer.h"
#include "common/buffer/bufferparser.h"
#include "common/text/encoding.h"
#include "mirvo32.h"
#include "tools/mirvo_calc/batch.h"

namespace mirvo::tools {

namespace {

using mirvo::text::fromUtf8;
using mirvo::text::toUtf8;

// The first read of a result: a 300-row plan fits in it.
constexpr uint32_t kForsteKapasitet = 32768;

// Status 422 carries the library's code as an int, so the answer can show both the text and the
// number.
[[noreturn]] void avvist(uint32_t kode, const std::string& melding) { throw EForesporsel(422, melding, int(kode)); }

// An EBeregning with code 0 has no library code to pass on, so it gives 422 with only the text;
// any other code goes through the overload above.
[[noreturn]] void avvist(const mng::EBeregning& e) {
    if (e.code() == 0) throw EForesporsel(422, toUtf8(e.message()));
    avvist(e.code(), toUtf8(e.message()));
}

// A null "inndata" is refused with 400 before any library work; otherwise laanInndata builds the
// input text from it.
std::u16string laanFra(const TJson& f) {
    const TJson& inndata = felt(f, "inndata");
    if (inndata.is_null()) throw EForesporsel(400, "Forespørselen mangler inndata");
    return laanInndata(inndata);
}

// The lines of a result text, columns at ";" (empty lines left out).
std::vector<std::vector<std::u16string>> linjer(const std::u16string& tekst) {
    // Each kept line becomes a list of its column texts, in order; a line with only one empty
    // column is dropped.
    std::vector<std::vector<std::u16string>> ut;
    buffer::TBufferParser p(tekst.c_str());
    while (p.readLn()) {
        if (p.colCount() == 1 && p.getCol(0).empty()) continue;
        std::vector<std::u16string> kolonner;
        for (int i = 0; i < p.colCount(); ++i) kolonner.push_back(p.getCol(i));
        ut.push_back(std::move(kolonner));
    }
    return ut;
}

// The texts of the Norwegian row kinds.
const char* artTekst(char16_t art) {
    // Both 'T' and 'X' give "Innbetaling". An unknown kind gives an empty text, which planJson
    // writes as "tekst": "".
    switch (art) {
        case u'D': return "Utbetaling";
        case u'G': return "Gebyr";
        case u'T': return "Innbetaling";
        case u'P': return "Påløpt";
        case u'K': return "Kapitalisering";
        case u'E': return "Endring";
        case u'X': return "Innbetaling";
        case u'M': return "Månedssum";
        case u'A': return "Årssum";
        case u'S': return "Totalsum";
        default: return "";
    }
}

// Whole øre of a result (amounts carry at most two decimals).
long long ore(const TJson& v) { return v.is_number() ? std::llround(v.get<double>() * 100.0) : 0; }

// One key per id, its value read by hent and turned into a JSON value by resultatVerdi; an id
// given twice writes the same key twice, and the last read wins.
TJson resultatObjekt(const std::vector<std::string>& ider, const std::function<std::u16string(const std::u16string&)>& hent) {
    TJson r = TJson::object();
    for (const std::string& id : ider) r[id] = resultatVerdi(hent(fromUtf8(id)));
    return r;
}

// Invalid UTF-8 is replaced rather than thrown on, so a library text with stray bytes still gives
// an answer. `laan` is the number of loans the answer counts.
TSvar jsonSvar(const TJson& j, unsigned laan) {
    TSvar s;
    s.kropp = j.dump(-1, ' ', false, TJson::error_handler_t::replace);
    s.laan = laan;
    return s;
}

// A plain number of the library's raw output ("-1234", "5,25", "5.25") as
// JSON writes it; false (and nothing written) for anything else.
bool leggTilTall(std::string& ut, std::u16string_view t) {
    // Read and written in one pass (ASCII, so as long as the text); taken
    // back when it turns out not to be a plain number.
    const size_t start = ut.size();
    // Each UTF-16 unit becomes at most one char at the same index, so d[i] always mirrors t[i] and
    // the full length can be taken up front.
    ut.resize(start + t.size());
    char* d = ut.data() + start;
    const size_t n = t.size();
    size_t i = 0;
    // An optional minus comes first; the digits are counted from `sifre`, just after it.
    if (i < n && t[i] == u'-') d[i++] = '-';
    const size_t sifre = i;
    while (i < n && t[i] >= u'0' && t[i] <= u'9') d[i] = char(t[i]), ++i;
    // At least one digit, and no leading zero unless the zero stands alone: "0" and "0,5" pass,
    // "05" does not. For "-1234", sifre is 1 and i ends at 5, so it passes.
    bool tall = i != sifre && !(t[sifre] == u'0' && i - sifre > 1);
    // A comma or a dot is written as '.', and at least one digit must follow it: "5,25" gives
    // 5.25, while "5," fails.
    if (tall && i < n && (t[i] == u',' || t[i] == u'.')) {
        d[i] = '.';
        const size_t des = ++i;
        while (i < n && t[i] >= u'0' && t[i] <= u'9') d[i] = char(t[i]), ++i;
        tall = i != des;
    }
    // Any text left over, such as "5 %" or "1e5", means this is not a plain number. The space
    // taken is given back, so `ut` is as it was.
    if (!tall || i != n) {
        ut.resize(start);
        return false;
    }
    return true;
}

// A cell of a plan: a number as it stands, else as resultatVerdi gives it
// (empty: `tom`).
void leggTilCelle(std::string& ut, std::u16string_view t, std::string_view tom) {
    // True when every unit in [a, b) is an ASCII digit.
    auto siffer = [&](size_t a, size_t b) {
        for (size_t i = a; i < b; ++i)
            if (t[i] < u'0' || t[i] > u'9') return false;
        return true;
    };
    // An empty cell writes `tom`: "null" for the date, "0" for the amounts.
    if (t.empty()) {
        ut += tom;
    } else if (t.size() == 10 && t[2] == u'.' && t[5] == u'.' && siffer(0, 2) && siffer(3, 5) && siffer(6, 10)) {
        // "DD.MM.YYYY" as "YYYY-MM-DD".
        const char d[] = {'"', char(t[6]), char(t[7]), char(t[8]), char(t[9]), '-', char(t[3]), char(t[4]), '-',
                          char(t[0]), char(t[1]), '"'};
        // Writes the year (units 6 to 9), month (units 3 to 4) and day (units 0 to 1) as a quoted
        // JSON string.
        ut.append(d, sizeof d);
    } else if (!leggTilTall(ut, t)) {
        // Anything that is neither a date nor a plain number, for example a formatted figure, goes
        // through resultatVerdi and is written as JSON.
        ut += resultatVerdi(t).dump(-1, ' ', false, TJson::error_handler_t::replace);
    }
}

}  // namespace

// ---- TKalkulator ---------------------------------------------------------------

TKalkulator::TKalkulator(const std::u16string& inndata) : FH(MVinitialize()) {
    // A null handle from MVinitialize means no calculator could be made, so the request fails with
    // 503.
    if (!FH) throw EForesporsel(503, "Kalkulatoren kunne ikke opprettes");
    // The handle is freed here because the destructor does not run when a constructor throws;
    // without this call each refused input would leak a calculator.
    if (uint32_t kode = MVinput_w(FH, inndata.c_str())) {
        MVterminate(FH);
        avvist(kode, laanFeiltekst(kode));
    }
}

// Copying is deleted, so each handle has exactly one owner and is terminated exactly once.
TKalkulator::~TKalkulator() { MVterminate(FH); }

// funcID gives the C calls a null-terminated copy of the view. readResult starts at
// kForsteKapasitet and calls the lambda with a buffer and its capacity. `formatert` chooses the
// library's formatted text or its raw value.
std::u16string TKalkulator::hent(std::u16string_view id, uint16_t param, bool formatert) {
    const std::u16string funcID(id);
    std::u16string tekst;
    uint32_t kode = 0;
    try {
        kode = mng::readResult(kForsteKapasitet, [&](char16_t* buffer, uint32_t kapasitet) {
            return formatert ? MVgetfmtresult_w(FH, funcID.c_str(), param, buffer, kapasitet)
                             : MVgetresult_w(FH, funcID.c_str(), param, buffer, kapasitet);
        }, tekst);
    } catch (const mng::EBeregning& e) {
        // An EBeregning thrown while reading goes to avvist: 422, with the code if it has one.
        avvist(e);
    }
    // A nonzero code is reported with the result id in front, e.g. "EFFRNT: <library text>".
    if (kode != 0) avvist(kode, toUtf8(id) + ": " + laanFeiltekst(kode));
    return tekst;
}

std::string laanFeiltekst(uint32_t kode) {
    // The buffer has one unit more than the library may fill and starts zeroed, so the text is
    // always terminated.
    char16_t buf[mng::kErrorBuffLen + 1] = {};
    MVgeterror_w(uint16_t(kode), buf, mng::kErrorBuffLen);
    std::string tekst = toUtf8(buf);
    // When the library has no text for the code, the fallback text for that code is used instead.
    return tekst.empty() ? toUtf8(mng::fallbackErrorText(uint16_t(kode))) : tekst;
}

// Groups the digits of the absolute value. A space goes before each digit whose count of digits
// left is a multiple of three. For 3612834 ("3612834", 7 digits), spaces go before index 1 (6
// left) and index 4 (3 left), giving "3 612 834"; the minus is put back last.
std::string gruppert(long long n) {
    std::string siffer = std::to_string(n < 0 ? -n : n);
    std::string ut;
    for (size_t i = 0; i < siffer.size(); ++i) {
        if (i && (siffer.size() - i) % 3 == 0) ut += ' ';
        ut += siffer[i];
    }
    return n < 0 ? "-" + ut : ut;
}

// ---- the endpoints ---------------------------------------------------------------

TSvar beregnLaan(const TJson& f) {
    // Only "inndata" and "resultater" are allowed; any other field is refused.
    kunFelter(f, {"inndata", "resultater"}, "forespørselen");
    TBatchOptions valg;
    // resultatIder gets the requested list together with TERMBELOP and EFFRNT.
    valg.results = resultatIder(felt(f, "resultater"), {"TERMBELOP", "EFFRNT"});
    const std::u16string inndata = laanFra(f);
    // One loan as one line of the batch: the same reading and answer as
    // mirvo-calc --batch.
    TJson svar = TJson::parse(calculateBatchLine(toUtf8(inndata), valg), nullptr, false);
    if (svar.is_discarded() || !svar.is_object()) throw EForesporsel(422, "Lånet kunne ikke beregnes");
    // An error line with a numeric "feilkode" is the library refusing the loan (422 with that
    // code); without a code it is treated as a bad request (400).
    if (svar.contains("feilmelding")) {
        const TJson& kode = svar["feilkode"];
        if (kode.is_number()) throw EForesporsel(422, svar["feilmelding"].get<std::string>(), kode.get<int>());
        throw EForesporsel(400, svar["feilmelding"].get<std::string>());
    }
    // Every string result goes through isoDato, and an empty string becomes null. Numbers and
    // other values stay as they are.
    for (auto it = svar.begin(); it != svar.end(); ++it)
        if (it->is_string()) *it = it->get<std::string>().empty() ? TJson(nullptr) : TJson(isoDato(it->get<std::string>()));
    return jsonSvar({{"resultater", svar}}, 1);
}

std::string planJson(const std::u16string& plan) {
    // Written straight as text from the columns as they stand in the
    // library's text: a plan has hundreds of rows, and building them as
    // JSON values (or copies of the columns) first costs more than the
    // calculation. Each row goes straight to the end of its list.
    using namespace std::string_view_literals;
    // `rader` takes every kind except A, M and S. It is reserved at twice the plan's length as a
    // guess, since each row's JSON is longer than its text.
    std::string rader, maaneder, aar, sum;
    rader.reserve(plan.size() * 2);
    buffer::TBufferParser p(plan.c_str());
    while (p.readLn()) {
        // A line with an empty first column has no kind and is skipped.
        const std::u16string_view art0 = p.colView(0);
        if (art0.empty()) continue;
        const char16_t art = art0[0];
        std::string& ut = art == u'A' ? aar : art == u'M' ? maaneder : art == u'S' ? sum : rader;
        // A total is a single object rather than a list entry, so it takes no separator, and a
        // later S row replaces an earlier one.
        if (art == u'S') ut.clear();  // the last total counts
        else if (!ut.empty()) ut += ", "sv;
        ut += "{\"art\": "sv;
        // A single capital letter needs no escaping. Any other kind text is dumped as a JSON
        // string so that quotes and control characters stay valid.
        if (art0.size() == 1 && art >= u'A' && art <= u'Z') {
            const char a[] = {'"', char(art), '"'};
            ut.append(a, sizeof a);
        } else {
            ut += TJson(toUtf8(art0)).dump(-1, ' ', false, TJson::error_handler_t::replace);
        }
        ut += ", \"tekst\": \""sv;
        // The texts of artTekst contain no quotes or backslashes, so they are written without
        // escaping.
        ut += artTekst(art);
        ut += "\", \"dato\": "sv;
        leggTilCelle(ut, p.colView(1), "null"sv);
        static constexpr std::string_view kKolonner[] = {", \"innbetaling\": "sv, ", \"renter\": "sv,
                                                         ", \"avdrag\": "sv, ", \"gebyrer\": "sv,
                                                         ", \"saldo\": "sv};
        // Columns 2 to 6 fill the five amount keys in order; an empty amount is written as 0.
        for (int i = 0; i < 5; ++i) {
            ut += kKolonner[i];
            leggTilCelle(ut, p.colView(2 + i), "0"sv);
        }
        ut += '}';
    }
    // A plan without an S row answers "sum": null.
    if (sum.empty()) sum = "null";
    std::string ut;
    // The 80 extra bytes cover the fixed keys and brackets written below.
    ut.reserve(rader.size() + maaneder.size() + aar.size() + sum.size() + 80);
    ut += "{\"rader\": ["sv;
    ut += rader;
    ut += "], \"maanedssummer\": ["sv;
    ut += maaneder;
    ut += "], \"aarssummer\": ["sv;
    ut += aar;
    ut += "], \"sum\": "sv;
    ut += sum;
    ut += '}';
    return ut;
}

TSvar laanPlan(const TJson& f) {
    kunFelter(f, {"inndata", "detalj", "produkt", "rapporter"}, "forespørselen");
    // detalj must be 0 to 99; when it is not given, 99 is used. It is passed to NBPLAN as the
    // result parameter.
    const int detalj = heltall(felt(f, "detalj"), 0, 99, 99, "detalj");
    TKalkulator k(laanFra(f));
    TSvar s;
    s.kropp = planJson(k.hent(u"NBPLAN", uint16_t(detalj)));
    s.laan = 1;
    return s;
}

TSvar portefolje(const TJson& f) {
    kunFelter(f, {"laan", "resultater", "detalj"}, "forespørselen");
    const TJson& laan = felt(f, "laan");
    // The portfolio must have 1 to 100 loans.
    if (!laan.is_array() || laan.empty()) throw EForesporsel(400, "laan må være en liste med minst ett lån");
    if (laan.size() > 100) throw EForesporsel(400, "En portefølje kan ha høyst 100 lån");
    const std::vector<std::string> ider =
        resultatIder(felt(f, "resultater"), {"LBELOP", "TERMBELOP", "EFFRNT", "TSUMINNB", "TSUMRNT", "INFRDTO"});
    const int detalj = heltall(felt(f, "detalj"), 0, 99, 99, "detalj");
    std::vector<std::u16string> inndata;
    // Every loan's input text is built and checked before any library work, so an error in loan 50
    // fails the request before loan 1 is calculated. The messages name the place as "laan[i]".
    for (size_t i = 0; i < laan.size(); ++i) {
        const std::string hvor = "laan[" + std::to_string(i) + "]";
        if (!laan[i].is_object()) throw EForesporsel(400, hvor + " må være et objekt med inndata");
        kunFelter(laan[i], {"inndata"}, hvor);
        const TJson& inn = felt(laan[i], "inndata");
        if (inn.is_null()) throw EForesporsel(400, hvor + " mangler inndata");
        inndata.push_back(laanInndata(inn, hvor + ".inndata"));
    }
    mng::TPortefolje p(0, kForsteKapasitet);
    TJson hvert = TJson::array();
    try {
        for (size_t i = 0; i < inndata.size(); ++i) {
            // Loans are added one at a time, and the first refused input stops the request with
            // 422. It names the loan by its 1-based number and carries the library's code.
            mng::TNedbetLaan& l = p.add();
            l.setInput(inndata[i]);
            if (const uint16_t kode = l.error())
                avvist(kode, "Lån " + std::to_string(i + 1) + ": " + toUtf8(l.errorMsg()));
        }
        // The totals are read from the portfolio with parameter 0, one per requested id.
        TJson samlet = resultatObjekt(ider, [&](const std::u16string& id) { return p.getOutput(id, 0); });
        const std::string plan = planJson(p.getOutput(u"NBPLAN", uint16_t(detalj)));
        TSvar s = jsonSvar({{"resultater", samlet}}, unsigned(inndata.size()));
        // The dumped object ends in '}'. Dropping it lets the plan's ready-made JSON text be added
        // without parsing it again: {"resultater": {...}} becomes {"resultater": {...}, "plan":
        // {...}}.
        s.kropp.pop_back();
        s.kropp += ", \"plan\": " + plan + "}";
        return s;
    } catch (const mng::EBeregning& e) {
        // An EBeregning from adding or reading becomes 422 through avvist.
        avvist(e);
    }
}

TSvar rammelaan(const TJson& f) {
    kunFelter(f, {"inndata", "resultater"}, "forespørselen");
    const std::u16string inndata = laanFra(f);
    const std::vector<std::string> ider = resultatIder(felt(f, "resultater"), {"EFFRNT", "EFFRNTETB"});
    mng::TRammelaan r(kForsteKapasitet);
    try {
        r.setInput(inndata);
        // A nonzero error after setInput refuses the loan with the library's code and text.
        if (const uint16_t kode = r.error()) avvist(kode, toUtf8(r.errorMsg()));
        TJson resultater = resultatObjekt(ider, [&](const std::u16string& id) { return r.getOutput(id, 0); });
        // One row per utilisation degree: u, the utilised amount, the
        // establishment, custody and account fees, the commissions, the
        // interest, the utilisation commission and the two effective rates.
        TJson grader = TJson::array();
        // FORLOPA gives one line per utilisation degree. linjer drops empty lines, and `kol` gives
        // null for any column a line lacks.
        const std::u16string forlop = r.getOutput(u"FORLOPA", 0);
        for (const auto& k : linjer(forlop)) {
            auto kol = [&](size_t i) { return i < k.size() ? resultatVerdi(k[i]) : TJson(nullptr); };
            grader.push_back({{"utnyttelse", kol(0)},
                              {"utnyttet", kol(1)},
                              {"etablering_depot_gebyrer", kol(2)},
                              {"provisjoner", kol(3)},
                              {"renter", kol(4)},
                              {"utnyttelsesprovisjon", kol(5)},
                              {"effektiv_rente_med_etablering", kol(6)},
                              {"effektiv_rente", kol(7)}});
        }
        return jsonSvar({{"resultater", resultater}, {"utnyttelsesgrader", grader}}, 1);
    } catch (const mng::EBeregning& e) {
        avvist(e);
    }
}

// All figures come from one calculator. LOPETID is read formatted, as shown to a customer; the
// others are read raw and turned into JSON values.
TJson priseksempelJson(const std::u16string& inndata) {
    TKalkulator k(inndata);
    const TJson eff = resultatVerdi(k.hent(u"EFFRNT"));
    const TJson lbelop = resultatVerdi(k.hent(u"LBELOP"));
    const TJson netto = resultatVerdi(k.hent(u"NETTOLBELOP"));
    const TJson totalt = resultatVerdi(k.hent(u"TSUMINNB"));
    const TJson renter = resultatVerdi(k.hent(u"TSUMRNT"));
    const TJson gebyrer = resultatVerdi(k.hent(u"TSUMGB"));
    const std::u16string lopetid = k.hent(u"LOPETID", 99, true);
    // The effective rate, credit amount and total to pay are needed for the text; LBELOP, TSUMRNT
    // and TSUMGB may be null.
    if (!eff.is_number() || !netto.is_number() || !totalt.is_number())
        throw EForesporsel(422, "Lånet gir ikke et fullstendig priseksempel");
    // The nominal rate is taken from the input text itself, not from a result; a value that is not
    // a number becomes null.
    const std::u16string rntTekst = inndataVerdi(inndata, u"RNTSATS");
    TJson nominell = resultatVerdi(rntTekst);
    if (!nominell.is_number()) nominell = nullptr;
    // Total cost: what the customer pays in all less the credit made
    // available, in øre so that the figures agree exactly.
    const long long kostOre = ore(totalt) - ore(netto);
    // For example, a total of 123456.78 and a credit of 100000 give 12345678 - 10000000 = 2345678
    // øre, which is 23456.78. A whole sum such as 2345600 øre is written as the integer 23456.
    const TJson kost = kostOre % 100 == 0 ? TJson(kostOre / 100) : TJson(double(kostOre) / 100.0);
    // Effective rate with two decimals, halves up, from its three decimals.
    const long long tusendeler = std::llround(eff.get<double>() * 1000.0);
    // The rate goes first to thousandths, then rounds half away from zero to hundredths. 5.125
    // gives 5125, then (5125+5)/10 = 513, "5,13". -5.125 gives (-5125-5)/10 = -513, "-5,13". 5.05
    // gives 505, and its "0" pad gives "5,05".
    const long long hundredeler = (tusendeler + (tusendeler >= 0 ? 5 : -5)) / 10;
    const std::string effTekst = (hundredeler < 0 ? "-" : "") + std::to_string(std::llabs(hundredeler) / 100) + "," +
                                 (std::llabs(hundredeler) % 100 < 10 ? "0" : "") +
                                 std::to_string(std::llabs(hundredeler) % 100);
    // Whole kroner, rounded half away from zero: 2345678 øre gives (2345678+50)/100 = 23457, "23
    // 457".
    auto kroner = [](long long ore) { return gruppert((ore >= 0 ? ore + 50 : ore - 50) / 100); };
    // The text reads "Eff. rente X,XX %, <credit> o/ <term>. Kost: <cost>. Totalt: <total>.", with
    // the kroner grouped.
    const std::string tekst = "Eff. rente " + effTekst + " %, " + kroner(ore(netto)) + " o/ " + toUtf8(lopetid) +
                              ". Kost: " + kroner(kostOre) + ". Totalt: " + kroner(ore(totalt)) + ".";
    TJson svar = {{"nominell_rente", nominell},
                  {"effektiv_rente", eff},
                  {"kredittbelop", netto},
                  {"laanebelop", lbelop},
                  {"lopetid", toUtf8(lopetid)},
                  {"renter", renter},
                  {"gebyrer", gebyrer},
                  {"kredittkostnad", kost},
                  {"totalt_aa_betale", totalt},
                  {"tekst", tekst}};
    return svar;
}

TSvar priseksempel(const TJson& f) {
    kunFelter(f, {"inndata"}, "forespørselen");
    // Only "inndata" is allowed; the figures go out as one JSON object, counted as one loan.
    return jsonSvar(priseksempelJson(laanFra(f)), 1);
}

}  // namespace mirvo::tools
