#include "tools/mirvo_calc/batch.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/text/encoding.h"
#include "mirvo32.h"

using mirvo::tools::batchInput;
using mirvo::tools::calculateBatchLine;
using mirvo::tools::runBatch;
using mirvo::tools::TBatchOptions;

namespace {

// A result through the single-loan route: one calculator, a large buffer.
std::string direct(const std::string& input, const std::string& id, bool& ok) {
    void* h = MVinitialize();
    std::u16string buf(1 << 20, u'\0');
    uint32_t code = MVinput_w(h, mirvo::text::fromUtf8(input).c_str());
    if (code == 0)
        code = MVgetresult_w(h, mirvo::text::fromUtf8(id).c_str(), 99, buf.data(), uint32_t(buf.size()));
    MVterminate(h);
    ok = code == 0;
    return mirvo::text::toUtf8(buf.c_str());
}

using TJson = nlohmann::ordered_json;

// A raw number stands bare in the answer, with "." for the decimal sign the
// input decided; any other text is a JSON string.
TJson jsonValue(std::string s) {
    static const std::regex number(R"(-?(0|[1-9][0-9]*)([.,][0-9]+)?)");
    if (!std::regex_match(s, number)) return s;
    std::replace(s.begin(), s.end(), ',', '.');
    return TJson::parse(s);
}

std::vector<std::string> linesOf(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

}  // namespace

TEST(BatchInput, TextLinesAndJsonObjects) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view line;
        const char16_t* input;  // nullptr: refused
        const char* error;
    } cases[] = {
        {"LBELOP=1000000;RNTSATS=4,5", u"LBELOP=1000000;RNTSATS=4,5", nullptr},
        {"  LBELOP=1\r", u"LBELOP=1", nullptr},
        {R"({"LBELOP": 1000000, "RNTSATS": 4.5, "UTBDTO": "15.01.2025"})",
         u"LBELOP=1000000;RNTSATS=4.5;UTBDTO=15.01.2025;", nullptr},
        {R"( { "a_1" : -2 , "B":true,"C":false, "D": null } )", u"a_1=-2;B=1;C=0;", nullptr},
        {R"({"NAVN": "\u00e6\u00f8\u00e5 \ud83d\ude00 \"x\""})", u"NAVN=æøå 😀 \"x\";", nullptr},
        {"{}", u"", nullptr},
        {"", nullptr, "Tom inndatalinje"},
        {R"({"LNTYPE": "ANNUITET;AVDRFRIHETY=10"})", nullptr, "verdien til LNTYPE"},
        {R"({"A": "x=y"})", nullptr, "verdien til A"},
        {R"({"A": "x\ny"})", nullptr, "verdien til A"},
        {R"({"A;B": 1})", nullptr, "ugyldig feltnavn"},
        // Numbers as JSON writes them, exponents too (Python's json writes
        // 1e+16), given to the library as plain decimals, exactly.
        {R"({"A": 5e5, "B": 1e+16, "C": 1.5E-3, "D": -2.5e1, "E": 12345678901234567890.5e-2})",
         u"A=500000;B=10000000000000000;C=0.0015;D=-25;E=123456789012345678.905;", nullptr},
        {R"({"A": 0.25, "B": -3, "C": 1.50})", u"A=0.25;B=-3;C=1.50;", nullptr},
        {R"({"A": 1e999})", nullptr, "Ugyldig JSON"},
        {R"({"A": 01})", nullptr, "ugyldig tall"},
        {R"({"A": -007})", nullptr, "ugyldig tall"},
        {R"({"A": 1.})", nullptr, "ugyldig tall"},
        {R"({"A": .5})", nullptr, "ugyldig"},
        {R"({"A": 1} x)", nullptr, "tekst etter"},
        {R"({"A": "x)", nullptr, "avsluttende"},
        {R"({"A": [1]})", nullptr, "liste"},
        {R"({"A": {"B": 1}})", nullptr, "objekt"},
        {R"({"A": "\ud800"})", nullptr, "surrogat"},
        {R"({"A" 1})", nullptr, "Ugyldig JSON"},
        // Invalid UTF-8: a lone continuation byte, a cut sequence, an
        // overlong form of "/".
        {"{\"A\": \"\x80\"}", nullptr, "UTF-8"},
        {"{\"A\": \"\xC3\"}", nullptr, "UTF-8"},
        {"{\"A\": \"\xC0\xAF\"}", nullptr, "UTF-8"},
        // A byte order mark before the first line is no part of it.
        {"\xEF\xBB\xBF{\"LBELOP\": 1}", u"LBELOP=1;", nullptr},
        {"\xEF\xBB\xBFLBELOP=1", u"LBELOP=1", nullptr},
        // A zero character would end the library's text early: refused,
        // naming the field.
        {R"({"LBELOP": 1000000, "UTBDTO": "15.01.2025\u0000", "AVDRFRIHETY": 10})", nullptr, "Feltet UTBDTO"},
        {"LBELOP=1000000;UTBDTO=15.01.2025\0;AVDRFRIHETY=10"sv, nullptr, "Feltet UTBDTO"},
        {"LBELOP=1000000\0AVDRFRIHETY=10"sv, nullptr, "Feltet LBELOP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line));
        std::string error;
        auto input = batchInput(c.line, error);
        if (c.input) {
            ASSERT_TRUE(input.has_value()) << error;
            EXPECT_EQ(*input, c.input);
        } else {
            EXPECT_FALSE(input.has_value());
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(Batch, EveryLoanAsTheSingleLoanRouteGivesItInInputOrder) {
    // Varied annuities and serial loans, some failing, on more threads than
    // the block has lines at its end, and across several blocks.
    std::string input;
    std::vector<std::string> loans;
    for (int i = 0; i < 61; ++i) {
        std::string loan = "LBELOP=" + std::to_string(200000 + 37000 * i) + ";RNTSATS=" + std::to_string(2 + i % 7) +
                           ",25;LOPETID=" + std::to_string(5 + i % 26) + ";UTBDTO=" + std::to_string(10 + i % 18) +
                           ".03.2025" + (i % 5 == 0 ? ";LNTYPE=S" : "");
        if (i % 13 == 7) loan = "FOO=" + std::to_string(i);  // unknown field
        loans.push_back(loan);
        input += loan + "\n";
    }
    TBatchOptions o;
    o.results = {"TERMBELOP", "EFFRNT", "INFRDTO", "NBPLAN"};
    o.jobs = 3;
    o.blockLines = 7;
    std::istringstream in(input);
    std::ostringstream out;
    auto summary = runBatch(in, out, o);
    EXPECT_EQ(summary.loans, loans.size());
    std::vector<std::string> answers = linesOf(out.str());
    ASSERT_EQ(answers.size(), loans.size());
    size_t failed = 0;
    for (size_t i = 0; i < loans.size(); ++i) {
        SCOPED_TRACE(loans[i]);
        bool ok = false;
        std::string termbelop = direct(loans[i], "TERMBELOP", ok);
        const TJson answer = TJson::parse(answers[i]);
        if (!ok) {
            ++failed;
            // The refused pair is named beside the library's message.
            EXPECT_EQ(answer, TJson({{"feilkode", 200}, {"feilmelding", "Ukjent felt!"}, {"felt", loans[i]}}));
            continue;
        }
        const TJson expected = {{"TERMBELOP", jsonValue(termbelop)},
                                {"EFFRNT", jsonValue(direct(loans[i], "EFFRNT", ok))},
                                {"INFRDTO", jsonValue(direct(loans[i], "INFRDTO", ok))},
                                {"NBPLAN", direct(loans[i], "NBPLAN", ok)}};
        EXPECT_EQ(answer, expected);
        EXPECT_TRUE(answer["TERMBELOP"].is_number_integer() && answer["EFFRNT"].is_number_float());
    }
    EXPECT_EQ(summary.failed, failed);
    EXPECT_GT(failed, 0u);
}

TEST(Batch, AnnuityAgreesWithTheClosedFormula) {
    // 1,000,000 at 4.5 % over 25 years, monthly: P·r / (1 − (1 + r)^−n).
    const double r = 0.045 / 12;
    const double formula = 1000000 * r / (1 - std::pow(1 + r, -300));
    std::string answer = calculateBatchLine(
        R"({"LBELOP": 1000000, "RNTSATS": 4.5, "LOPETID": 25, "UTBDTO": "15.01.2025"})", TBatchOptions{});
    const TJson parsed = TJson::parse(answer);
    EXPECT_NEAR(parsed.at("TERMBELOP").get<double>(), formula, 1.0) << answer;
    // A nominal 4.5 % paid monthly is an effective (1 + r)^12 − 1 = 4.594 %;
    // the fee-free loan's effective rate lies within rounding of it.
    EXPECT_NEAR(parsed.at("EFFRNT").get<double>(), 100 * (std::pow(1 + r, 12) - 1), 0.01) << answer;
    // The same loan with its amount written with an exponent, as Python's
    // json module may write it.
    EXPECT_EQ(TJson::parse(calculateBatchLine(
                  R"({"LBELOP": 1e6, "RNTSATS": 4.5, "LOPETID": 25, "UTBDTO": "15.01.2025"})", TBatchOptions{})),
              parsed);
}

TEST(Batch, FormattedResultsAreStrings) {
    TBatchOptions o;
    o.formatted = true;
    o.results = {"LBELOP"};
    EXPECT_EQ(TJson::parse(calculateBatchLine("LBELOP=1000000;RNTSATS=4,5;LOPETID=25;UTBDTO=15.01.2025", o)),
              TJson({{"LBELOP", "1 000 000"}}));
}

TEST(Batch, ARefusedInputNamesItsPairAndAZeroCharacterStopsTheLine) {
    const struct {
        const char* line;
        TJson answer;
    } cases[] = {
        {"LBELOP=1000000;RNTSATS=4,5;UTBDTO=31.13.2025;LOPETID=25",
         {{"feilkode", 301}, {"feilmelding", "Ugyldig utbetalingsdato!"}, {"felt", "UTBDTO=31.13.2025"}}},
        {R"({"LBELOP": 1000000, "LNTYPE": "BALLONG"})",
         {{"feilkode", 117}, {"feilmelding", "Feil lånetype!"}, {"felt", "LNTYPE=BALLONG"}}},
        // Without the refusal the loan would be calculated without its
        // repayment-free years and the answer would look right.
        {R"({"LBELOP":1000000,"RNTSATS":3,"LOPETID":10,"UTBDTO":"15.01.2025\u0000","AVDRFRIHETY":10})",
         {{"feilkode", nullptr},
          {"feilmelding", "Feltet UTBDTO inneholder et nulltegn (\\0), som ville kuttet inndata"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(TJson::parse(calculateBatchLine(c.line, TBatchOptions{})), c.answer);
    }
}

TEST(Batch, ALineOverTheLimitIsAnsweredAsTooLongAndTheLinesAfterItAreCalculated) {
    // The limit counts bytes of a line without its line break; a long line
    // of any kind (text, JSON, blanks) is refused at every place in a block.
    const std::string loan = "LBELOP=1000000;RNTSATS=4,5;LOPETID=25;UTBDTO=15.01.2025";
    const std::string json = R"({"LBELOP": 1000000, "RNTSATS": 4.5, "LOPETID": 25, "UTBDTO": "15.01.2025"})";
    const size_t limit = json.size();
    struct TLine {
        std::string text;
        bool tooLong;
    };
    const std::vector<TLine> lines = {
        {loan, false},
        {loan + ";" + std::string(limit, 'X'), true},
        {json, false},  // exactly the limit
        {std::string(limit + 1, ' '), true},
        {json + " ", true},  // one byte over
        {loan, false},
        {std::string(10 * limit, '{'), true},
        {loan, false},
    };
    std::string input;
    for (const TLine& l : lines) input += l.text + "\n";
    input.pop_back();  // the last line without its line break
    for (size_t block : {size_t(1), size_t(3), size_t(100)}) {
        SCOPED_TRACE("block " + std::to_string(block));
        TBatchOptions o;
        o.results = {"TERMBELOP"};
        o.jobs = 2;
        o.blockLines = block;
        o.maxLineBytes = limit;
        std::istringstream in(input);
        std::ostringstream out;
        const auto summary = runBatch(in, out, o);
        const std::vector<std::string> answers = linesOf(out.str());
        ASSERT_EQ(answers.size(), lines.size());
        EXPECT_EQ(summary.loans, lines.size());
        EXPECT_EQ(summary.failed, 4u);
        // 1,000,000 at 4.5 % over 300 months: 5,558.32 by the annuity formula.
        const double r = 0.045 / 12;
        const double formula = 1000000 * r / (1 - std::pow(1 + r, -300));
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            const TJson a = TJson::parse(answers[i]);
            if (lines[i].tooLong) {
                EXPECT_EQ(a, TJson({{"feilkode", nullptr},
                                    {"feilmelding", "Linjen er for lang (høyst " + std::to_string(limit) + " byte)"}}));
            } else {
                ASSERT_TRUE(a.contains("TERMBELOP")) << answers[i];
                EXPECT_NEAR(a["TERMBELOP"].get<double>(), formula, 0.5);
            }
        }
    }
}
