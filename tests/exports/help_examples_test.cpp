// Every example figure that the shipped help texts (data/HelpConfig.xml)
// quote is worked out here through the library, with the inputs the text
// names, and must stand in the text as the program writes it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "mirvo32.h"
#include "../support/plan_tekst.h"
#include "../support/source_dir.h"

namespace {

// Each UTF-16 unit becomes one to three UTF-8 bytes, so library output can be compared with the
// UTF-8 help file. For example, å (0xE5) gives 0xC3 0xA5.
std::string utf8(std::u16string_view s) {
    std::string o;
    for (char16_t c : s) {
        if (c < 0x80) {
            o += char(c);
        } else if (c < 0x800) {
            o += char(0xC0 | (c >> 6));
            o += char(0x80 | (c & 0x3F));
        } else {
            o += char(0xE0 | (c >> 12));
            o += char(0x80 | ((c >> 6) & 0x3F));
            o += char(0x80 | (c & 0x3F));
        }
    }
    return o;
}

// Widens byte by byte, which only suits the ASCII input strings used here.
std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The topics' texts as HTML, by ID.
std::string emne(const std::string& id) {
    // The whole file is read again on every call; emne is called once per example and once per
    // topic ID.
    std::ifstream f(mirvo::test::dataFile("HelpConfig.xml"), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string xml = ss.str();
    // Only the first topic with this ID counts. An unknown ID gives "", which the test turns into
    // a failure.
    const size_t start = xml.find("<id>" + id + "</id>");
    if (start == std::string::npos) return "";
    // The added 9 is the length of "<content>", so a starts at the first character of the text.
    const size_t a = xml.find("<content>", start) + 9, b = xml.find("</content>", a);
    std::string t = xml.substr(a, b - a);
    // &amp; is undone last, so an escaped "&amp;lt;" ends as the literal "&lt;" and not as "<".
    for (auto [fra, til] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
        for (size_t p; (p = t.find(fra)) != std::string::npos;) t.replace(p, std::string(fra).size(), til);
    return t;
}

// A whole number with blanks between the thousands, as the help texts write it.
std::string gruppert(double v) {
    // Rounds to the nearest krone and inserts a blank every three digits from the right. For
    // 1234567, blanks go in at offsets 4 and then 1, giving "1 234 567".
    std::string d = std::to_string(static_cast<long long>(std::llround(v)));
    for (int i = int(d.size()) - 3; i > 0; i -= 3) d.insert(size_t(i), " ");
    return d;
}

// A loan's formatted result.
std::string laan(const std::string& input, const char16_t* id) {
    // Each call uses its own handle, so no input carries over between examples. The formatted
    // result is what the help texts quote.
    void* h = MVinitialize();
    EXPECT_EQ(MVinput_w(h, u16(input).c_str()), 0u);
    std::u16string buf(200000, u'\0');
    EXPECT_EQ(MVgetfmtresult_w(h, id, 0, buf.data(), uint32_t(buf.size())), 0u);
    MVterminate(h);
    // c_str stops at the first null, so the unused tail of the buffer is dropped.
    return utf8(buf.c_str());
}

// A column of a year row of a schedule (raw), grouped.
std::string aarsRad(const std::string& input, const char16_t* plan, int aar, int kolonne) {
    // Parameter 99 asks for the whole schedule as rows of fields. The larger buffer leaves room
    // for 25 years of rows.
    void* h = MVinitialize();
    EXPECT_EQ(MVinput_w(h, u16(input).c_str()), 0u);
    std::u16string buf(400000, u'\0');
    EXPECT_EQ(MVgetresult_w(h, plan, 99, buf.data(), uint32_t(buf.size())), 0u);
    MVterminate(h);
    const std::u16string dato = u"31.12." + u16(std::to_string(aar));
    for (const auto& r : testplan::linjer(buf.c_str()))
        if (r[0] == u"A" && r[1] == dato) return gruppert(testplan::tall(r[size_t(kolonne)]));
    // A missing year row gives "?", which no help text contains, so the check fails.
    return "?";
}

// A column of the framework loan's table at a utilisation.
std::string ramme(const std::string& input, int utnyttelse, int kolonne) {
    // The utilisation percentage goes in as the parameter and picks the table's row for that
    // level. Only the first line of the result is read.
    void* h = RLinitialize();
    EXPECT_EQ(RLinput_w(h, u16(input).c_str()), 0u);
    std::u16string buf(6000, u'\0');
    EXPECT_EQ(RLgetfmtresult_w(h, u"FORLOP", utnyttelse, buf.data(), uint32_t(buf.size())), 0u);
    RLterminate(h);
    return utf8(testplan::linjer(buf.c_str()).at(0).at(size_t(kolonne)));
}

// The functions fill the "{}" markers in tekst in order, so there must be exactly as many of each.
struct Eksempel {
    const char* emne;
    std::string tekst;  // the quoted passage, "{}" where the figures go
    std::vector<std::function<std::string()>> tall;
};

// The base annuity. G adds the 50 kr term fee, F also adds the 2 500 kr establishment fee the
// texts name, S makes it a serial loan, and FRI gives it a repayment-free period and its own fees.
const std::string B = "LBELOP=2000000;RNTSATS=5,25;LOPETIDY=25;UTBDTO=01.03.2026;FORFDTO=01.04.2026";
const std::string G = B + ";PROVISJON=50";
const std::string F = G + ";ETBLGBYR=2500";
const std::string S = B + ";LNTYPE=S";
const std::string FRI = B + ";AVDRFRIHETM=24;ETBLGBYR=3500;PROVISJON=65";
const std::string RAMME = "ORDBEVILGNING=500000;ORDRENTESATS=8,9;RENTEKAPITALISERING=3;ETABLERINGSOMK=1500;"
                          "KONTOHOLDSGEBYR=75;KONTOHOLDSGEBYRPER=1;AVTALEPER=12;ORDPROVISJONPER=3;ORDPROVISJONKAP=3";

// The lambdas capture by value and do no work until called, so each figure is worked out only when
// the test fills in its passage.
auto L(const std::string& input, const char16_t* id) {
    return [=] { return laan(input, id); };
}
auto A(const std::string& input, const char16_t* plan, int aar, int kolonne) {
    return [=] { return aarsRad(input, plan, aar, kolonne); };
}
auto R(int utnyttelse, int kolonne) {
    return [=] { return ramme(RAMME, utnyttelse, kolonne); };
}

// Built once on first use and shared by both tests.
const std::vector<Eksempel>& eksempler() {
    static const std::vector<Eksempel> e = {
        {"hlpLBELOP", "gir terminbeløp {} kr uten gebyr", {L(B, u"TERMBELOP")}},
        {"hlpRNTSATS", "effektiv rente {} % uten gebyrer og {} % med 2 500 kr i etableringsgebyr og 50 kr i termingebyr",
         {L(B, u"EFFRNT"), L(F, u"EFFRNT")}},
        {"hlpLOPETIDM", "gir {} månedlige terminer; lånet på 2 000 000 kr til 5,25 % får da terminbeløp {} kr og innfris {} ",
         {L(B + ";LOPETIDM=6", u"TOTANTTERM"), L(B + ";LOPETIDM=6", u"TERMBELOP"), L(B + ";LOPETIDM=6", u"INFRDTO")}},
        {"hlpTERMPRAAR", "månedlig gir terminbeløp {} kr og effektiv rente {} %, kvartalsvis gir {} kr og {} %",
         {L(F, u"TERMBELOP"), L(F, u"EFFRNT"), L(F + ";TERMPRAAR=4", u"TERMBELOP"), L(F + ";TERMPRAAR=4", u"EFFRNT")}},
        {"hlpAVDRFRIHETM",
         "innbetalt 2. termin er {} kr, terminbeløpet etter den avdragsfrie perioden {} kr, sum renter {} kr og effektiv rente {} %",
         {L(FRI, u"INNBET2"), L(FRI, u"TERMINBELOP"), L(FRI, u"TSUMRNT"), L(FRI, u"EFFRNT")}},
        {"hlpPROVISJON", "innbetalt per termin {} kr", {L(G, u"INNBET2")}},
        {"hlpPROVISJON", "gir Sum gebyr {} kr", {L(F, u"TSUMGB")}},
        // Year 2027 of the present-value schedule: paid in, tax deduction.
        {"hlpSKATTPRSNT", "i 2027 betaler kunden {} kr i renter og {} kr i gebyr", {A(G, u"NBPLAN", 2027, 3), A(G, u"NBPLAN", 2027, 5)}},
        {"hlpSKATTPRSNT", "22 % skattefradrag gir {} kr", {A(G, u"NBPLAN_NV", 2027, 3)}},
        {"hlpXORDINB",
         "gir samme terminbeløp ({} kr), reell nedbetalingstid {}, innfrielse {} og sum renter {} kr i stedet for {} kr",
         {L(B + ";ENDRDTO=01.03.2028;XORDINB=200000", u"TERMBELOP"), L(B + ";ENDRDTO=01.03.2028;XORDINB=200000", u"LOPETID"),
          L(B + ";ENDRDTO=01.03.2028;XORDINB=200000", u"INFRDTO"), L(B + ";ENDRDTO=01.03.2028;XORDINB=200000", u"TSUMRNT"),
          L(B, u"TSUMRNT")}},
        {"hlpResTERMBELOP3", "annuitetslån {} kr, serielån {} kr i avdrag", {L(B, u"TERMBELOP"), L(S, u"TERMBELOP")}},
        {"hlpResINNBET2", "gir {} kr ({} kr + 50 kr i gebyr), serielånet {} kr",
         {L(G, u"INNBET2"), L(G, u"TERMBELOP"), L(S + ";PROVISJON=50", u"INNBET2")}},
        {"hlpResTSUMINNB", "2 000 000 kr + {} kr i renter + {} kr i gebyr = {} kr",
         {L(F, u"TSUMRNT"), L(F, u"TSUMGB"), L(F, u"TSUMINNB")}},
        {"hlpResTSUMRNT", "{} kr mot {} kr for lånet", {L(S, u"TSUMRNT"), L(B, u"TSUMRNT")}},
        {"hlpResTSUMGB", "= {} kr", {L(F, u"TSUMGB")}},
        {"hlpRes12MNDAVDRAG", "er det {} kr, for serielånet {} kr", {L(B, u"12MNDAVDRAG"), L(S, u"12MNDAVDRAG")}},
        {"hlpRes12MNDBRNT", "({} kr for annuitetslånet", {L(B, u"12MNDBRNT")}},
        {"hlpRes12MNDBPROV", "= {} kr", {L(F, u"12MNDBPROV")}},
        {"hlpNaverdi", "innbetalt {} kr, skattefradrag {} kr, nettokostnad {} kr og realkostnad {} kr",
         {A(G + ";INFLASJON=2,5", u"NBPLAN_NV", 2027, 2), A(G + ";INFLASJON=2,5", u"NBPLAN_NV", 2027, 3),
          A(G + ";INFLASJON=2,5", u"NBPLAN_NV", 2027, 4), A(G + ";INFLASJON=2,5", u"NBPLAN_NV", 2027, 5)}},
        // Columns of the table at 50 %: drawn, costs, fee, interest, use fee, rate with and without the fee.
        {"hlpRammeEffRente", "Ved 50 % utnyttelse ({} kr) er rentene for et år {} kr, kostnadene {} kr, og effektiv rente {} % med og {} % uten",
         {R(50, 1), R(50, 4), R(50, 2), R(50, 6), R(50, 7)}},
        {"hlpEffektivRente", "Uten gebyrer {} %; med 2 500 kr i etableringsgebyr og 50 kr i termingebyr {} %. Som serielån med de samme gebyrene {} %",
         {L(B, u"EFFRNT"), L(F, u"EFFRNT"), L(S + ";PROVISJON=50;ETBLGBYR=2500", u"EFFRNT")}},
        {"hlpAnnuitetSerie", "25 år, månedlig, 2 500 kr i etableringsgebyr og 50 kr i termingebyr:", {}},
        {"hlpAnnuitetSerie", "<td>Terminbeløp</td><td>{} kr</td><td>{} kr i avdrag</td>", {L(F, u"TERMBELOP"), L(S, u"TERMBELOP")}},
        {"hlpAnnuitetSerie", "<td>Innbetalt 2. termin</td><td>{} kr</td><td>{} kr</td>",
         {L(F, u"INNBET2"), L(S + ";PROVISJON=50;ETBLGBYR=2500", u"INNBET2")}},
        {"hlpAnnuitetSerie", "<td>Sum renter</td><td>{} kr</td><td>{} kr</td>",
         {L(F, u"TSUMRNT"), L(S + ";PROVISJON=50;ETBLGBYR=2500", u"TSUMRNT")}},
        {"hlpAnnuitetSerie", "<td>Effektiv rente</td><td>{} %</td><td>{} %</td>",
         {L(F, u"EFFRNT"), L(S + ";PROVISJON=50;ETBLGBYR=2500", u"EFFRNT")}},
        {"hlpAvdragsfrihet", "innbetalt 2. termin {} kr, terminbeløp etter perioden {} kr, sum renter {} kr (mot {} kr uten avdragsfrihet) og effektiv rente {} %",
         {L(FRI, u"INNBET2"), L(FRI, u"TERMINBELOP"), L(FRI, u"TSUMRNT"), L(B, u"TSUMRNT"), L(FRI, u"EFFRNT")}},
        // The interest buffer: the same loan at 5,25 + 3 = 8,25 %.
        {"hlpRentebufferSammenligning", "Månedlig innbetaling {} kr med avtalt rente og {} kr med 8,25 %",
         {L(G, u"INNBET2"), L("LBELOP=2000000;RNTSATS=8,25;LOPETIDY=25;UTBDTO=01.03.2026;FORFDTO=01.04.2026;PROVISJON=50", u"INNBET2")}},
        {"hlpRentebufferSammenligning", "(2027) betaler kunden {} kr mot {} kr, altså {} kr mer",
         {A(G, u"NBPLAN", 2027, 2),
          A("LBELOP=2000000;RNTSATS=8,25;LOPETIDY=25;UTBDTO=01.03.2026;FORFDTO=01.04.2026;PROVISJON=50", u"NBPLAN", 2027, 2),
          [] {
              // Undoes the grouping of the shown figures. The difference is therefore taken of the
              // rounded amounts, so the three quoted numbers add up as written.
              auto tall = [](const std::string& s) {
                  std::string d;
                  for (char c : s)
                      if (c != ' ') d += c;
                  return std::stod(d);
              };
              const std::string hoy = "LBELOP=2000000;RNTSATS=8,25;LOPETIDY=25;UTBDTO=01.03.2026;FORFDTO=01.04.2026;PROVISJON=50";
              return gruppert(tall(aarsRad(hoy, u"NBPLAN", 2027, 2)) - tall(aarsRad(G, u"NBPLAN", 2027, 2)));
          }}},
    };
    return e;
}

// Every passage is checked, even after one fails, because a mismatch is only an EXPECT.
TEST(HelpExamples, EveryQuotedFigureIsTheLibrarys) {
    for (const Eksempel& e : eksempler()) {
        std::string ventet = e.tekst;
        // Markers are replaced left to right. With fewer markers than functions, find returns npos
        // and replace throws std::out_of_range.
        for (const auto& f : e.tall) ventet.replace(ventet.find("{}"), 2, f());
        const std::string t = emne(e.emne);
        // A topic that is missing or empty stops the test, since nothing after it could be
        // checked.
        ASSERT_FALSE(t.empty()) << e.emne;
        EXPECT_NE(t.find(ventet), std::string::npos) << e.emne << " quotes other figures than\n  " << ventet;
    }
}

// Every topic with an example from the program is among those checked above.
TEST(HelpExamples, EveryTopicWithAnExampleIsChecked) {
    std::ifstream f(mirvo::test::dataFile("HelpConfig.xml"), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string xml = ss.str();
    // Scans every topic ID in the file, not just those listed in eksempler.
    const std::regex id("<id>([^<]+)</id>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), id); it != std::sregex_iterator(); ++it) {
        const std::string navn = (*it)[1].str();
        // Only topics whose text carries the marker phrase "Eksempel fra Mirvo" must have a worked
        // example.
        if (emne(navn).find("Eksempel fra Mirvo") == std::string::npos) continue;
        bool funnet = false;
        // A topic counts as checked if any passage names it, even if others of its figures are not
        // quoted.
        for (const Eksempel& e : eksempler()) funnet = funnet || navn == e.emne;
        EXPECT_TRUE(funnet) << navn << " has an example no test works out";
    }
}

}  // namespace
