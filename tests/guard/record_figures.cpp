// Records what the library answers, through its C exports only: for every
// input the input code, each result identifier's raw and formatted answer
// with its code, the error text of every failing code, and the handle's
// kept error. One file per group of inputs in the folder given:
//   tester.txt     the input texts of the tests (test_inputs.txt)
//   fuzz-<name>    each file of the loan-input fuzz corpus
//   generert-<n>.txt  n seeded cases: loans, portfolios and framework loans
//   tekster.txt    the error texts of all codes below 2000
// check_figures.py compares the files' digests with the committed ones, so
// a change to the engine that moves any figure or text fails.
//
//   record_figures <out-folder> <test_inputs.txt> <corpus-folder> [cases]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/encoding.h"
#include "mirvo32.h"
#include "../support/laan_generator.h"

namespace {

namespace fs = std::filesystem;

// Identifiers asked of every loan: each kind of result once, some synonyms,
// and the forms with an argument. Reports are also asked with a parameter.
struct Sporsmaal {
    // The identifier passed unchanged to the result exports; its UTF-8 form also starts each
    // recorded line.
    const char16_t* id;
    // When true, the identifier is asked once for each value in kRapportParam; otherwise it is
    // asked only with parameter 0.
    bool rapport;
};
// Each entry adds two lines per parameter asked, raw and formatted: a scalar gives 2 lines and a
// report 6. Reordering entries reorders every loan's record and changes its digest.
constexpr Sporsmaal kLaanId[] = {
    {u"EFFRNT", false},      {u"APR", false},         {u"TERMBELOP", false},   {u"TERMBELOP2", false},
    {u"TERMINBELOP", false}, {u"INNBET1", false},     {u"INNBET2", false},     {u"INFRDTO", false},
    {u"TSUMINNB", false},    {u"TSUMRNT", false},     {u"TSUMGB", false},      {u"TOTSUM", false},
    {u"LOPETID", false},     {u"TOTANTTERM", false},  {u"SNITTRNT1", false},   {u"LBELOP", false},
    {u"NETTOLBELOP", false}, {u"GARPROV", false},     {u"REALRNT", false},     {u"OSUM_BRNT", false},
    {u"12MNDBRNT", false},   {u"OSUM_PRNT", false},   {u"OSUM_BPROV", false},  {u"OSUM_PPROV", false},
    {u"OSUM_AVDR", false},   {u"VERSJON", false},     {u"EFFRNT10", false},    {u"EFFRNT50", false},
    {u"APR100", false},      {u"INSTVSTERM_LN", false}, {u"INSTVSTERM_LN10", false}, {u"NOSUCH", false},
    {u"NBPLAN", true},       {u"FORLOP", true},       {u"NBPLAN_REL", true},   {u"NBPLAN_NV", true},
    {u"NBPLAN_SR", true},    {u"FORLOPENH", true},    {u"AARSSUMMER", true},   {u"TERMBELOPVSLOPETID", true},
    {u"12MND", true},        {u"OBS", true},          {u"OBS_PRE", true},      {u"APR_REPORT", true},
    {u"RB_NBPLAN", true},    {u"IRB_FORLOP", true},   {u"MNBPLAN_NV", true},
};
// The parameters a report identifier is asked with; scalars skip every value but 0.
constexpr uint16_t kRapportParam[] = {0, 5, 99};

// Asked only when a generated case holds more than one loan, with the same parameter rule as
// loans.
constexpr Sporsmaal kPortefoljeId[] = {
    {u"LBELOP", false},   {u"TSUMINNB", false},    {u"TSUMRNT", false},     {u"TSUMGB", false},
    {u"EFFRNT", false},   {u"12MNDAVDRAG", false}, {u"12MNDBRNT", false},   {u"12MNDBPROV", false},
    {u"TERMBELOP", false}, {u"INFRDTO", false},    {u"NBPLAN", true},       {u"FORLOP", true},
    {u"AARSSUMMER", true},
};

// Each identifier is asked with every value of kRammeParam, raw and formatted, whatever its kind.
// So 15 identifiers give 120 answer lines per framework loan, and the lowercase and unknown ones
// are recorded like the rest.
const char16_t* const kRammeId[] = {u"FORLOP",     u"FORLOP2",    u"FORLOPA",     u"EFFRNT",  u"EFFRNTETB",
                                    u"EFFRNT0",    u"EFFRNT3",    u"EFFRNT10",    u"EFFRNTETB2", u"RNT12MDRORD",
                                    u"RNT12MDRTILL", u"BEVILGNINGNY", u"VERSJON", u"forlop", u"NOSUCH"};
constexpr int32_t kRammeParam[] = {0, 35, 50, 100};

// A function-local static, so one buffer is allocated on first use and shared by the loan,
// portfolio and framework recorders; its full size is the capacity of every full-size call.
std::vector<char16_t>& buffer() {
    static std::vector<char16_t> b(400000);
    return b;
}

// One line per answer: newlines and backslashes escaped.
std::string linje(std::u16string_view s) {
    // The text is converted to UTF-8 before escaping byte by byte. UTF-8 multibyte sequences never
    // contain the bytes '\n', '\r' or '\\', so they pass through intact.
    std::string u = mirvo::text::toUtf8(std::u16string(s));
    std::string o;
    o.reserve(u.size());
    for (char c : u) {
        if (c == '\n') o += "\\n";
        else if (c == '\r') o += "\\r";
        else if (c == '\\') o += "\\\\";
        else o += c;
    }
    return o;
}

std::string smal(const char16_t* s) { return mirvo::text::toUtf8(std::u16string(s)); }

// Writes one record file. Each method appends lines to the same stream in call order, and the file
// closes when the object leaves its block in main.
class Opptak {
public:
    // Binary mode writes '\n' as a single byte, with no CRLF translation.
    explicit Opptak(const fs::path& fil) : FUt(fil, std::ios::binary) {}
    bool ok() const { return bool(FUt); }

    void skriv(const std::string& s) { FUt << s << '\n'; }

    // Line format: label, code, escaped text, separated by spaces; for example "TERMBELOP r0 0
    // 834".
    void svar(const std::string& hva, uint32_t kode, const char16_t* tekst) {
        FUt << hva << ' ' << kode << ' ' << linje(tekst) << '\n';
    }

    // Code 0 adds no line; any other code adds the loan table's text for that code, indented under
    // the answer it belongs to.
    void laanFeil(uint32_t kode) {
        if (kode == 0) return;
        char16_t t[1024] = {};
        MVgeterror_w(uint16_t(kode), t, 1024);
        FUt << "  feil " << kode << ' ' << linje(t) << '\n';
    }

    void laan(void* h) {
        auto& b = buffer();
        for (const Sporsmaal& s : kLaanId) {
            const std::string id = smal(s.id);
            for (uint16_t p : kRapportParam) {
                // Scalars are asked only with parameter 0, so EFFRNT gives "EFFRNT r0" and "EFFRNT
                // f0", while NBPLAN gives r0, f0, r5, f5, r99 and f99 in that order.
                if (!s.rapport && p != 0) continue;
                for (bool fmt : {false, true}) {
                    // Cleared before each call, so an export that writes nothing records an empty
                    // text instead of the previous answer.
                    b[0] = 0;
                    const uint32_t kode = fmt ? MVgetfmtresult_w(h, s.id, p, b.data(), uint32_t(b.size()))
                                              : MVgetresult_w(h, s.id, p, b.data(), uint32_t(b.size()));
                    svar(id + (fmt ? " f" : " r") + std::to_string(p), kode, b.data());
                    laanFeil(kode);
                }
            }
        }
        // The narrow form of a scalar and of a small buffer.
        char smalt[64] = {};
        // The narrow export into 64 zero-filled bytes, so the line is empty if nothing is written.
        const uint32_t kode = MVgetresult(h, "TERMBELOP", 0, smalt, sizeof smalt);
        FUt << "TERMBELOP smal " << kode << ' ' << smalt << '\n';
        b[0] = 0;
        // A 40-unit capacity for a full schedule records how the export answers a buffer too small
        // for the report: its code and whatever text it leaves.
        const uint32_t kort = MVgetresult_w(h, u"NBPLAN", 99, b.data(), 40);
        svar("NBPLAN kort", kort, b.data());
        // Read after every query, so this records the error the handle keeps once all results have
        // been asked.
        FUt << "feilkode " << MVgeterrorcode(h) << '\n';
    }

    void portefolje(void* pf) {
        auto& b = buffer();
        for (const Sporsmaal& s : kPortefoljeId) {
            const std::string id = smal(s.id);
            for (uint16_t p : kRapportParam) {
                if (!s.rapport && p != 0) continue;
                for (bool fmt : {false, true}) {
                    b[0] = 0;
                    const uint32_t kode = fmt ? PFgetfmtresult_w(pf, s.id, p, b.data(), uint32_t(b.size()))
                                              : PFgetresult_w(pf, s.id, p, b.data(), uint32_t(b.size()));
                    svar("PF " + id + (fmt ? " f" : " r") + std::to_string(p), kode, b.data());
                    // Here the text comes from the portfolio handle's kept error, not from a table
                    // looked up by code as for loans and framework loans.
                    if (kode != 0) {
                        char16_t t[1024] = {};
                        PFgeterror_w(pf, t, 1024);
                        FUt << "  feil " << kode << ' ' << linje(t) << '\n';
                    }
                }
            }
        }
    }

    // Creates, records and frees its own framework handle. Queries go on even when input fails, so
    // a refused text still records every answer code.
    void ramme(const std::u16string& inn) {
        void* h = RLinitialize();
        FUt << "RL inn " << RLinput_w(h, inn.c_str()) << ' ' << linje(inn) << '\n';
        auto& b = buffer();
        for (const char16_t* id : kRammeId) {
            const std::string navn = smal(id);
            for (int32_t p : kRammeParam) {
                for (bool fmt : {false, true}) {
                    b[0] = 0;
                    const uint32_t kode = fmt ? RLgetfmtresult_w(h, id, p, b.data(), uint32_t(b.size()))
                                              : RLgetresult_w(h, id, p, b.data(), uint32_t(b.size()));
                    svar("RL " + navn + (fmt ? " f" : " r") + std::to_string(p), kode, b.data());
                    if (kode != 0) {
                        char16_t t[1024] = {};
                        RLgeterror_w(uint16_t(kode), t, 1024);
                        FUt << "  feil " << kode << ' ' << linje(t) << '\n';
                    }
                }
            }
        }
        b[0] = 0;
        // FORLOPA with a 200-unit capacity, to record how a short buffer is answered.
        const uint32_t kort = RLgetresult_w(h, u"FORLOPA", 0, b.data(), 200);
        svar("RL FORLOPA kort", kort, b.data());
        RLterminate(h);
    }

    // A loan text in the wide and the narrow (Windows-1252) form.
    void laanTekst(const std::u16string& inn) {
        // The wide run records the full loan. The narrow run of the same text in Windows-1252
        // records only its input code, the schedule's code and the schedule decoded back from
        // 1252.
        void* h = MVinitialize();
        FUt << "MV inn " << MVinput_w(h, inn.c_str()) << ' ' << linje(inn) << '\n';
        laan(h);
        MVterminate(h);
        const std::string ansi = mirvo::text::toCp1252(inn);
        void* n = MVinitialize();
        const uint32_t kode = MVinput(n, ansi.c_str());
        // 4096 zero-filled bytes whatever the schedule's length; the line records whatever the
        // export left there.
        char ut[4096] = {};
        const uint32_t r = MVgetresult(n, "NBPLAN", 99, ut, sizeof ut);
        FUt << "MV smal " << kode << ' ' << r << ' ' << linje(mirvo::text::fromCp1252(ut)) << '\n';
        MVterminate(n);
    }

private:
    std::ofstream FUt;
};

// Reverses the input file's escapes. \n, \r and \t become control characters, and any other
// escaped character stands for itself. \0 ends the text as a C string would: "LBELOP=1\0X" gives
// "LBELOP=1".
std::u16string fraEscapet(const std::string& s) {
    std::string o;
    for (size_t i = 0; i < s.size(); ++i) {
        // A backslash as the last character has nothing to escape, so it is copied as is.
        if (s[i] != '\\' || i + 1 == s.size()) {
            o += s[i];
            continue;
        }
        const char c = s[++i];
        if (c == 'n') o += '\n';
        else if (c == 'r') o += '\r';
        else if (c == 't') o += '\t';
        else if (c == '0') break;  // the C string ends there
        else o += c;
    }
    // The whole line is decoded as UTF-8 after unescaping, so escapes act on bytes and never split
    // a multibyte character.
    return mirvo::text::fromUtf8(o);
}

// Framework loans drawn from their keyword space.
std::u16string lagRamme(testgen::Tilfeldig& r) {
    using testgen::tall2;
    // Every value comes from the shared generator in a fixed order, so adding or moving a keyword
    // shifts every later draw and changes the recorded figures. Amounts are a base plus up to 999:
    // base 250000 and a draw of 437 give 250437.
    std::string s = "ORDBEVILGNING=" + std::to_string(r.velg({100000, 250000, 1000000, 5000000}) + r.mellom(0, 999));
    // Rates are drawn in hundredths: a draw of 1234 becomes 12.34 before tall2 formats it.
    s += ";ORDRENTESATS=" + tall2(r.mellom(0, 1500) / 100.0);
    if (r.sjanse(50)) s += ";ORDPROVISJON=" + tall2(r.mellom(0, 300) / 100.0);
    if (r.sjanse(30)) s += ";ORDPROVISJONMIN=" + std::to_string(r.mellom(0, 2000));
    if (r.sjanse(30)) s += ";ORDPROVISJONPER=" + std::to_string(r.velg({1, 3, 6, 12, 40}));
    // The additional-grant keywords appear only in a block that opens with TILLBEVILGNING.
    if (r.sjanse(35)) {
        s += ";TILLBEVILGNING=" + std::to_string(r.mellom(1, 50) * 10000);
        s += ";TILLRENTESATS=" + tall2(r.mellom(0, 1500) / 100.0);
        if (r.sjanse(40)) s += ";TILLPROVISJON=" + tall2(r.mellom(0, 300) / 100.0);
        if (r.sjanse(30)) s += ";TILLBEVILGNING2=" + std::to_string(r.mellom(1, 20) * 10000);
        if (r.sjanse(30)) s += ";TILLRENTESATS2=" + tall2(r.mellom(0, 1500) / 100.0);
    }
    if (r.sjanse(25)) s += ";OVERTRRENTE=" + tall2(r.mellom(0, 2500) / 100.0);
    if (r.sjanse(25)) {
        s += ";TRAPPERENTESATS=" + tall2(r.mellom(0, 1500) / 100.0);
        if (r.sjanse(80)) s += ";TRAPPEGRENSEBELOP=" + std::to_string(r.mellom(1, 90) * 10000);
        if (r.sjanse(30)) s += ";TRAPPEGRENSETYPE=" + std::to_string(r.mellom(0, 3));
        if (r.sjanse(30)) s += ";TRAPPERENTETYPE=" + std::to_string(r.mellom(0, 2));
    }
    if (r.sjanse(30)) s += ";UTNYTTPROVISJON=" + tall2(r.mellom(0, 200) / 100.0);
    if (r.sjanse(20)) s += ";STARTBEREGN=" + std::to_string(r.mellom(0, 100));
    if (r.sjanse(30)) s += ";KONTOHOLDSGEBYR=" + std::to_string(r.mellom(0, 500));
    if (r.sjanse(30)) s += ";KONTOHOLDSGEBYRPER=" + std::to_string(r.velg({1, 3, 12}));
    if (r.sjanse(30)) s += ";ETABLERINGSOMK=" + std::to_string(r.mellom(0, 5000));
    if (r.sjanse(20)) s += ";DEPOTOMK=" + std::to_string(r.mellom(0, 2000));
    if (r.sjanse(30)) s += ";RENTEKAPITALISERING=" + std::to_string(r.velg({1, 3, 6, 12}));
    // Term lengths are drawn as text, with unit forms such as "2Y 6M" and "3 ÅR". The string is
    // built in UTF-8 and decoded at the end, so Å reaches the engine as one character.
    if (r.sjanse(30)) s += ";AVTALEPER=" + std::string(r.velg({"12", "24", "2Y", "3 ÅR", "6M", "2Y 6M", "120"}));
    // The drawn digit is part of the keyword's name; a second draw gives its value.
    if (r.sjanse(20)) s += ";UTNGRAD" + std::to_string(r.mellom(0, 9)) + "=" + std::to_string(r.mellom(0, 100));
    return mirvo::text::fromUtf8(s);
}

void generert(Opptak& ut, uint64_t antall) {
    // A fixed seed makes the sequence repeat. lagTilfelle and lagRamme draw from the same
    // generator, so each framework loan drawn also shifts the loans generated after it.
    testgen::Tilfeldig r{4141};
    for (uint64_t i = 0; i < antall; ++i) {
        const testgen::Tilfelle tf = testgen::lagTilfelle(r);
        ut.skriv("# tilfelle " + std::to_string(i));
        // The loans of a case are freed only after any portfolio built from them has been
        // terminated.
        std::vector<void*> laan;
        for (const testgen::LaanSpek& s : tf.laan) {
            const std::u16string inn = testgen::u16(s.inndata());
            void* h = MVinitialize();
            // Unlike laanTekst, generated loans get only the wide run; the input is recorded
            // escaped through svar.
            ut.svar("MV inn", MVinput_w(h, inn.c_str()), inn.c_str());
            ut.laan(h);
            laan.push_back(h);
        }
        // A single loan gets no portfolio record.
        if (laan.size() > 1) {
            void* pf = PFinitialize();
            for (void* h : laan) PFadd(pf, h);
            ut.portefolje(pf);
            PFterminate(pf);
        }
        for (void* h : laan) MVterminate(h);
        // Cases 0, 5, 10 and so on add a framework loan, so 5000 cases give 1000 of them.
        if (i % 5 == 0) ut.ramme(lagRamme(r));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The exit code is 2 for wrong usage, 1 when the input file can't be read or the generated
    // file's stream has failed, and 0 otherwise.
    if (argc < 4) {
        std::fprintf(stderr, "bruk: record_figures <ut-mappe> <test_inputs.txt> <korpus-mappe> [tilfeller]\n");
        return 2;
    }
    const fs::path ut = argv[1];
    // Defaults to 5000 cases. The count also names the output file, and text that strtoull can't
    // read gives 0 cases.
    const uint64_t antall = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 5000;
    fs::create_directories(ut);

    {
        Opptak o(ut / "tekster.txt");
        // Both tables are recorded for every code from 0 to 1999, which makes 4000 lines. t is
        // cleared in between, so an RL call that writes nothing doesn't repeat the MV text.
        for (uint16_t k = 0; k < 2000; ++k) {
            char16_t t[1024] = {};
            MVgeterror_w(k, t, 1024);
            o.svar("MV", k, t);
            t[0] = 0;
            RLgeterror_w(k, t, 1024);
            o.svar("RL", k, t);
        }
    }
    {
        std::ifstream inn(argv[2], std::ios::binary);
        if (!inn) {
            std::fprintf(stderr, "record_figures: %s kan ikke leses\n", argv[2]);
            return 1;
        }
        Opptak o(ut / "tester.txt");
        std::string l;
        while (std::getline(inn, l)) {
            // Blank lines and lines starting with '#' are skipped. Each other line is run both as
            // a loan text and as a framework text.
            if (l.empty() || l[0] == '#') continue;
            const std::u16string tekst = fraEscapet(l);
            o.laanTekst(tekst);
            o.ramme(tekst);
        }
    }
    {
        std::vector<fs::path> filer;
        for (const auto& e : fs::directory_iterator(argv[3]))
            if (e.is_regular_file()) filer.push_back(e.path());
        // Sorted so the order of records doesn't depend on the order the directory iterator
        // returns.
        std::sort(filer.begin(), filer.end());
        for (const fs::path& f : filer) {
            std::ifstream inn(f, std::ios::binary);
            // The whole file is read as raw bytes and decoded as UTF-8; each corpus file gets its
            // own record named after it.
            const std::string bytes((std::istreambuf_iterator<char>(inn)), std::istreambuf_iterator<char>());
            Opptak o(ut / ("fuzz-" + f.filename().string()));
            o.laanTekst(mirvo::text::fromUtf8(bytes));
        }
    }
    {
        Opptak o(ut / ("generert-" + std::to_string(antall) + ".txt"));
        generert(o, antall);
        // The stream state is checked only for this last file.
        if (!o.ok()) return 1;
    }
    return 0;
}
