/*
 * Turns request JSON into what the library takes, and library results back into JSON. Every
 * refusal goes through `ugyldig`, which throws EForesporsel with status 400, and `feilSvar` builds
 * the JSON body of such an answer. A loan's input is checked field by field and joined into
 * "NAME=value;" text: booleans as 1/0, numbers in plain decimals, and ISO dates turned into
 * "DD.MM.YYYY". `resultatVerdi` goes the other way, trying a number first, then a date, then a
 * plain text.
 */
#include "tools/mirvo_web/web_inndata.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/text/encoding.h"
#include "tools/mirvo_web/web_svar.h"

namespace mirvo::tools {

namespace {

[[noreturn]] void ugyldig(const std::string& melding) { throw EForesporsel(400, melding); }

// The deepest nesting of arrays and objects, counted outside texts; stops
// counting past the limit.
int dybde(std::string_view s) {
    int d = 0, maks = 0;
    bool iTekst = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (iTekst) {
            // Skipping the byte after a backslash keeps an escaped quote from ending the text, so
            // brackets inside texts are never counted.
            if (c == '\\') ++i;
            else if (c == '"') iTekst = false;
        } else if (c == '"') {
            iTekst = true;
        } else if (c == '{' || c == '[') {
            maks = std::max(maks, ++d);
            // Stops at the first bracket past the limit, so a long run of opening brackets is not
            // scanned to the end.
            if (maks > kMaksDybde) return maks;
        } else if (c == '}' || c == ']') {
            --d;
        }
    }
    return maks;
}

bool erNavn(std::string_view s) {
    // Only ASCII letters, digits and '_', between 1 and 64 of them.
    return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

bool erSifre(std::string_view s) {
    // Every caller passes a slice of fixed length, so the empty text, which all_of accepts, never
    // reaches it.
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "YYYY-MM-DD" -> "DD.MM.YYYY"; other texts unchanged.
std::string bibliotekDato(const std::string& s) {
    // Only the shape is checked; month and day ranges are left to the library.
    if (s.size() == 10 && s[4] == '-' && s[7] == '-' && erSifre(s.substr(0, 4)) && erSifre(s.substr(5, 2)) &&
        erSifre(s.substr(8, 2)))
        return s.substr(8, 2) + "." + s.substr(5, 2) + "." + s.substr(0, 4);
    return s;
}

void sjekkVerdi(std::string_view navn, std::string_view verdi) {
    // The five-character view includes the NUL, which a plain literal would end at.
    if (verdi.find_first_of(std::string_view(";=\r\n\0", 5)) != std::string_view::npos)
        ugyldig("Verdien til " + std::string(navn) + " inneholder \";\", \"=\", linjeskift eller NUL-tegn");
}

// A JSON number as the library reads it: plain decimal notation.
std::string tallTekst(const TJson& v) {
    if (v.is_number_integer()) return v.dump();
    const double d = v.get<double>();
    // Non-finite values and magnitudes above 1e15 are refused before any text is made.
    if (!std::isfinite(d) || std::fabs(d) > 1e15) ugyldig("Tallet " + v.dump() + " er utenfor gyldig område");
    std::string s = v.dump();
    if (s.find_first_of("eE") == std::string::npos) return s;
    // Small values JSON writes with an exponent: as plain decimals.
    char buf[64];
    // For example, 1e-05 is written with an exponent; "%.12f" gives "0.000010000000", which is
    // trimmed to "0.00001". Anything below 1e-12 comes out as "0".
    std::snprintf(buf, sizeof buf, "%.12f", d);
    std::string t = buf;
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t;
}

}  // namespace

TSvar feilSvar(unsigned status, const std::string& melding, int feilkode) {
    TJson j = {{"feilkode", nullptr}, {"feilmelding", melding}};
    // A negative code leaves "feilkode" as null.
    if (feilkode >= 0) j["feilkode"] = feilkode;
    TSvar s;
    s.status = status;
    // The replace handler turns invalid UTF-8 in the message into U+FFFD instead of throwing, so
    // building an error answer cannot fail itself.
    s.kropp = j.dump(-1, ' ', false, TJson::error_handler_t::replace);
    return s;
}

TJson lesObjekt(std::string_view kropp) {
    // Depth is checked before parsing, so the parser never sees deeper nesting.
    if (dybde(kropp) > kMaksDybde)
        ugyldig("JSON-teksten er nestet dypere enn " + std::to_string(kMaksDybde) + " nivåer");
    // With exceptions off, bad JSON (invalid UTF-8 included) gives a discarded value instead of a
    // throw.
    TJson j = TJson::parse(kropp, nullptr, false);
    if (j.is_discarded()) ugyldig("Ugyldig JSON i forespørselen");
    if (!j.is_object()) ugyldig("Forespørselen må være et JSON-objekt");
    return j;
}

void kunFelter(const TJson& objekt, std::initializer_list<std::string_view> tillatte, std::string_view hvor) {
    // Refuses the first unknown key, in the object's own order.
    for (auto it = objekt.begin(); it != objekt.end(); ++it)
        if (std::find(tillatte.begin(), tillatte.end(), it.key()) == tillatte.end())
            ugyldig("Ukjent felt \"" + it.key() + "\" i " + std::string(hvor));
}

const TJson& felt(const TJson& objekt, std::string_view navn) {
    // A static null, so a missing member can be returned by reference for the life of the program.
    static const TJson ingen;
    auto it = objekt.find(navn);
    return it == objekt.end() ? ingen : *it;
}

std::u16string laanInndata(const TJson& inndata, std::string_view hvor) {
    std::string tekst;
    if (inndata.is_string()) {
        tekst = inndata.get<std::string>();
        // A text input is passed on as it is, after line breaks and NULs are refused; one made
        // only of blanks, tabs and semicolons counts as empty.
        if (tekst.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            ugyldig(std::string(hvor) + " inneholder linjeskift eller NUL-tegn");
        if (tekst.find_first_not_of(" \t;") == std::string::npos) ugyldig(std::string(hvor) + " er tom");
        return mirvo::text::fromUtf8(tekst);
    }
    if (!inndata.is_object())
        ugyldig(std::string(hvor) + " må være et objekt med felt og verdier eller en inndatatekst");
    if (inndata.empty()) ugyldig(std::string(hvor) + " er tom");
    for (auto it = inndata.begin(); it != inndata.end(); ++it) {
        const std::string& navn = it.key();
        if (!erNavn(navn)) ugyldig("Ugyldig feltnavn \"" + navn + "\" i " + std::string(hvor));
        const TJson& v = it.value();
        std::string verdi;
        // A null value leaves the field out of the text entirely.
        if (v.is_null()) continue;
        // For example, {"RNTSATS": 3.5} becomes "RNTSATS=3.5;", and true becomes 1.
        if (v.is_boolean()) verdi = v.get<bool>() ? "1" : "0";
        else if (v.is_number()) verdi = tallTekst(v);
        else if (v.is_string()) verdi = bibliotekDato(v.get<std::string>());
        else ugyldig("Feltet " + navn + " i " + std::string(hvor) + " må være et tall, en tekst eller true/false");
        // The check runs after conversion, so converted dates and numbers are checked too.
        sjekkVerdi(navn, verdi);
        tekst += navn + "=" + verdi + ";";
    }
    return mirvo::text::fromUtf8(tekst);
}

// Splits on ';' and compares names trimmed of spaces, ignoring ASCII case; values are not trimmed,
// and pairs without '=' are skipped. The last match wins, so "RNTSATS=2;rntsats=3" gives "3".
std::u16string inndataVerdi(std::u16string_view tekst, std::u16string_view navn) {
    std::u16string funnet;
    size_t pos = 0;
    while (pos < tekst.size()) {
        size_t slutt = tekst.find(u';', pos);
        if (slutt == std::u16string_view::npos) slutt = tekst.size();
        std::u16string_view par = tekst.substr(pos, slutt - pos);
        const size_t lik = par.find(u'=');
        if (lik != std::u16string_view::npos) {
            std::u16string_view n = par.substr(0, lik);
            while (!n.empty() && n.front() == u' ') n.remove_prefix(1);
            while (!n.empty() && n.back() == u' ') n.remove_suffix(1);
            if (n.size() == navn.size() &&
                std::equal(n.begin(), n.end(), navn.begin(), [](char16_t a, char16_t b) {
                    auto opp = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
                    return opp(a) == opp(b);
                }))
                funnet = std::u16string(par.substr(lik + 1));
        }
        // After the last pair `slutt` is the size, so `pos` becomes size+1 and the loop ends.
        pos = slutt + 1;
    }
    return funnet;
}

std::vector<std::string> resultatIder(const TJson& liste, std::vector<std::string> standard) {
    if (liste.is_null()) return standard;
    if (!liste.is_array()) ugyldig("resultater må være en liste med resultatnavn");
    if (liste.empty()) ugyldig("resultater er tom");
    if (liste.size() > 64) ugyldig("resultater kan ha høyst 64 navn");
    std::vector<std::string> ider;
    for (const TJson& v : liste) {
        if (!v.is_string() || !erNavn(v.get<std::string>()))
            ugyldig("resultater må være en liste med resultatnavn (bokstaver, sifre og _)");
        ider.push_back(v.get<std::string>());
    }
    return ider;
}

int heltall(const TJson& verdi, int min, int max, int standard, std::string_view hvor) {
    if (verdi.is_null()) return standard;
    // Only JSON integers pass, so 5.0 is refused; the range is checked as long long before
    // narrowing to int.
    if (!verdi.is_number_integer() || verdi.get<long long>() < min || verdi.get<long long>() > max)
        ugyldig(std::string(hvor) + " må være et heltall fra " + std::to_string(min) + " til " + std::to_string(max));
    return int(verdi.get<long long>());
}

std::string isoDato(std::string_view s) {
    if (s.size() == 10 && s[2] == '.' && s[5] == '.' && erSifre(s.substr(0, 2)) && erSifre(s.substr(3, 2)) &&
        erSifre(s.substr(6, 4)))
        return std::string(s.substr(6, 4)) + "-" + std::string(s.substr(3, 2)) + "-" + std::string(s.substr(0, 2));
    return std::string(s);
}

TJson resultatVerdi(std::u16string_view tekst) {
    if (tekst.empty()) return nullptr;
    std::string s = mirvo::text::toUtf8(tekst);
    std::string tall = s;
    const size_t komma = tall.find(',');
    // Only a lone comma is taken as the decimal sign: "1,5" becomes "1.5", while a text with two
    // commas keeps them and fails the candidate check.
    if (komma != std::string::npos && tall.find(',', komma + 1) == std::string::npos) tall[komma] = '.';
    // Plain decimal notation only: no grouping, no exponent, no sign "+".
    const bool kandidat = !tall.empty() && tall.find_first_not_of("-0123456789.") == std::string::npos &&
                          tall.find_first_of("0123456789") != std::string::npos;
    if (kandidat) {
        double d = 0;
        auto r = std::from_chars(tall.data(), tall.data() + tall.size(), d);
        // The whole text must parse, so "1.2.3" or a lone "-" falls through to the date case.
        if (r.ec == std::errc() && r.ptr == tall.data() + tall.size() && std::isfinite(d)) {
            // Without a decimal point the integer is tried first, so "12" gives 12, not 12.0; a
            // value too large for long long falls back to the double.
            if (tall.find('.') == std::string::npos) {
                long long n = 0;
                auto ri = std::from_chars(tall.data(), tall.data() + tall.size(), n);
                if (ri.ec == std::errc() && ri.ptr == tall.data() + tall.size()) return n;
            }
            return d;
        }
    }
    // Uses the untouched text: "DD.MM.YYYY" becomes ISO, and anything else is returned as a JSON
    // string.
    return isoDato(s);
}

}  // namespace mirvo::tools
