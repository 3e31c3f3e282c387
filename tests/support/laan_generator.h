// A seeded generator of loans and portfolios drawn from the whole keyword
// space: the same cases on every platform and library. Used by the
// invariant suite and by the recorder of the library's figures.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plan_tekst.h"

namespace testgen {

struct Dag {
    int y = 0, m = 0, d = 0;
    int noekkel() const { return y * 10000 + m * 100 + d; }
    friend bool operator==(const Dag&, const Dag&) = default;
};

inline std::string tekst(const Dag& d) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d.%02d.%04d", d.d, d.m, d.y);
    return b;
}

// k months later; a day past the end of the month becomes its last day.
inline Dag plussMnd(Dag d, int k) {
    int mm = d.y * 12 + (d.m - 1) + k;
    Dag r{mm / 12, mm % 12 + 1, d.d};
    r.d = std::min(r.d, testplan::dagerIMnd(r.y, r.m));
    return r;
}

// splitmix64: the same numbers on every platform and library.
struct Tilfeldig {
    uint64_t s;
    uint64_t neste() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int mellom(int lo, int hi) { return lo + int(neste() % uint64_t(hi - lo + 1)); }
    bool sjanse(int prosent) { return mellom(1, 100) <= prosent; }
    template <class T>
    T velg(std::initializer_list<T> l) { return *(l.begin() + mellom(0, int(l.size()) - 1)); }
};

using Par = std::pair<std::string, std::string>;

struct Endring {
    Dag dato;
    std::vector<Par> par;
};

// One loan as keyword pairs, with its change lines; `fast` names the pairs a
// shrink must keep.
struct LaanSpek {
    std::vector<Par> par;
    std::vector<Endring> endringer;
    Dag utbetaling;
    bool serie = false;

    std::string verdi(const std::string& navn) const {
        for (auto& [n, v] : par)
            if (n == navn) return v;
        return "";
    }
    bool har(const std::string& navn) const { return !verdi(navn).empty(); }
    std::string inndata() const {
        std::string s;
        for (auto& [n, v] : par) s += n + "=" + v + ";";
        for (auto& e : endringer) {
            s += "ENDRDTO=" + tekst(e.dato) + ";";
            for (auto& [n, v] : e.par) s += n + "=" + v + ";";
        }
        return s;
    }
};

struct Tilfelle {
    std::vector<LaanSpek> laan;
    std::string beskriv() const {
        std::string s;
        for (auto& l : laan) s += "  \"" + l.inndata() + "\"\n";
        return s;
    }
};

inline std::string tall2(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    std::string s = b;
    std::replace(s.begin(), s.end(), '.', ',');
    while (s.back() == '0') s.pop_back();
    if (s.back() == ',') s.pop_back();
    return s;
}

inline LaanSpek lagLaan(Tilfeldig& r, Dag utb, std::optional<Dag> forfall, int termPrAar) {
    LaanSpek l;
    l.utbetaling = utb;
    l.serie = r.sjanse(40);
    const double belop = r.velg({100000, 500000, 1000000, 2000000, 3500000}) + (r.sjanse(30) ? r.mellom(1, 999) : 0);
    const double rente = r.mellom(50, 1200) / 100.0;
    const int aar = r.mellom(1, 30);
    l.par = {{"LNTYPE", l.serie ? "S" : "A"},
             {"LBELOP", tall2(belop)},
             {"RNTSATS", tall2(rente)},
             {"LOPETID", r.sjanse(20) ? std::to_string(aar) + "Å " + std::to_string(r.mellom(1, 11)) + "M"
                                      : std::to_string(aar)},
             {"UTBDTO", tekst(utb)},
             {"TERMPRAAR", std::to_string(termPrAar)}};
    if (forfall) l.par.push_back({"FORFDTO", tekst(*forfall)});
    const int termMnd = 12 / termPrAar;

    if (r.sjanse(30)) {
        // The 31st does not exist in the 30/360 convention.
        const char* broek = r.velg({"365/360", "365/365", "366/366", "360/360"});
        const bool har31 = utb.d == 31 || (forfall && forfall->d == 31);
        if (!(har31 && std::string(broek) == "360/360")) l.par.push_back({"RNTBROEK", broek});
    }
    if (r.sjanse(25)) {
        l.par.push_back({"RNTRNDFAKT", r.velg({"1", "0,01"})});
        l.par.push_back({"RNTRNDREGEL", std::to_string(r.mellom(0, 2))});
    }
    if (r.sjanse(25)) {
        l.par.push_back({"TERMRNDFAKT", r.velg({"1", "0,01", "10"})});
        l.par.push_back({"TERMRNDREGEL", std::to_string(r.mellom(0, 2))});
    }
    if (r.sjanse(40)) l.par.push_back({"ETBLGBYR", std::to_string(r.mellom(0, 50) * 100)});
    if (r.sjanse(40)) l.par.push_back({"PROVISJON", std::to_string(r.mellom(0, 12) * 10)});
    if (r.sjanse(10)) l.par.push_back({"DEPOTGEBYR", std::to_string(r.mellom(1, 10) * 100)});

    // How interest is charged: at most one of these.
    const int art = r.mellom(1, 100);
    bool forskudd = false, kapital = false;
    if (art <= 8) {
        l.par.push_back({"RENTEBRGN", "1"});
        forskudd = true;
    } else if (art <= 16) {
        l.par.push_back({"RENTEBRGN", "2"});
        forskudd = true;
    } else if (art <= 24 && l.serie) {
        l.par.push_back({"RENTEBRGN", "3"});
        forskudd = true;
    } else if (art <= 32 && termMnd >= 1) {
        // Capitalisation each term or at a divisor of it.
        const int kapMnd = r.velg({1, termMnd});
        if (termMnd % kapMnd == 0) {
            l.par.push_back({"KAPITPER", std::to_string(kapMnd)});
            if (r.sjanse(50)) l.par.push_back({"KAPITREL", "1"});
            kapital = true;
        }
    }
    if (r.sjanse(15) && aar >= 4) l.par.push_back({"AVDRFRIHETM", std::to_string(r.mellom(1, 24))});
    if (r.sjanse(12) && !forskudd && !kapital && belop >= 500000) {
        const double grense = std::floor(belop / 2 / 1000) * 1000;
        l.par.push_back({"RNTTRINN2", tall2(grense)});
        l.par.push_back({"RNTSATS2", tall2(rente + r.mellom(10, 200) / 100.0)});
        l.par.push_back({"TRRNTTYPE", std::to_string(r.mellom(0, 2))});
    }
    if (r.sjanse(8)) {
        l.par.push_back({"OVERHOPP", std::to_string(r.mellom(1, 12))});
    }
    if (r.sjanse(10) && !l.serie && aar >= 5) l.par.push_back({"SLUTTSALDO", tall2(std::floor(belop / 10))});

    // Change lines: a new rate, a new fee, an extra repayment or disbursement.
    if (r.sjanse(25) && aar >= 3 && !forskudd) {
        const int n = r.mellom(1, 3);
        Dag d = utb;
        // Change dates fall while the loan runs (its last terms left free).
        const Dag sisteEndring = plussMnd(utb, aar * 12 - 2 * termMnd - 1);
        for (int i = 0; i < n; ++i) {
            d = plussMnd(d, r.mellom(6, 18));
            d.d = std::min(d.d, 28);
            if (d.noekkel() > sisteEndring.noekkel()) break;
            Endring e{d, {}};
            switch (r.mellom(0, 3)) {
                case 0:
                    // (A stepped loan keeps its steps' order.)
                    if (l.har("RNTTRINN2")) break;
                    e.par.push_back({"RNTSATS", tall2(std::max(0.5, rente + r.mellom(-150, 150) / 100.0))}); break;
                case 1: e.par.push_back({"PROVISJON", std::to_string(r.mellom(0, 10) * 10)}); break;
                case 2: e.par.push_back({"XORDINB", std::to_string(r.mellom(1, 50) * 1000)}); break;
                default: e.par.push_back({"XORDUTB", std::to_string(r.mellom(1, 20) * 1000)}); break;
            }
            l.endringer.push_back(e);
        }
    }
    // A framework loan: the same loan drawn 10 % to 100 %.
    if (r.sjanse(6) && l.endringer.empty()) l.par.push_back({"RAMMELN", "1"});
    return l;
}

inline Tilfelle lagTilfelle(Tilfeldig& r) {
    Tilfelle t;
    const int antall = r.sjanse(70) ? 1 : r.mellom(2, 5);
    Dag utb{r.mellom(2023, 2028), r.mellom(1, 12), r.sjanse(85) ? r.mellom(1, 28) : r.mellom(29, 31)};
    // Not 29 February: that day does not exist in the 365-day convention.
    utb.d = std::min(utb.d, utb.m == 2 ? 28 : testplan::dagerIMnd(utb.y, utb.m));
    const bool sammeDatoer = r.sjanse(60);
    const int termPrAar = r.velg({12, 12, 12, 4, 2, 1, 6});
    std::optional<Dag> forfall;
    if (r.sjanse(60)) {
        forfall = plussMnd(utb, r.velg({1, 1, 2}) * (12 / termPrAar == 1 ? 1 : 1));
        forfall->d = std::min(r.sjanse(70) ? utb.d : r.mellom(1, 28), testplan::dagerIMnd(forfall->y, forfall->m));
        if (forfall->noekkel() <= utb.noekkel()) forfall = plussMnd(utb, 1);
        // 29 February does not exist in the 365-day convention.
        if (forfall->m == 2) forfall->d = std::min(forfall->d, 28);
    }
    for (int i = 0; i < antall; ++i) {
        if (i > 0 && !sammeDatoer) {
            utb = plussMnd(utb, r.mellom(0, 14));
            utb.d = std::min(r.mellom(1, 28), testplan::dagerIMnd(utb.y, utb.m));
            forfall.reset();
        }
        t.laan.push_back(lagLaan(r, utb, forfall, sammeDatoer ? termPrAar : r.velg({12, 4, 1})));
    }
    return t;
}


inline std::u16string u16(const std::string& s) {
    std::u16string out;
    // The inputs are ASCII but for "Å".
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = s[i];
        if (c == 0xC3 && i + 1 < s.size()) {
            out += char16_t(0xC0 + (static_cast<unsigned char>(s[i + 1]) & 0x3F));
            ++i;
        } else {
            out += char16_t(c);
        }
    }
    return out;
}
}  // namespace testgen
