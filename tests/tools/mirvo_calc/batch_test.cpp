#include "tools/mirvo_calc/batch.h"

#include <gtest/gtest.h>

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

std::string jsonText(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\n') out += "\\n";
        else out += c;
    }
    return out + "\"";
}

// A raw number stands bare in the answer, with "." for the decimal sign the
// input decided; any other text is a JSON string.
std::string jsonValue(std::string s) {
    static const std::regex number(R"(-?(0|[1-9][0-9]*)([.,][0-9]+)?)");
    if (!std::regex_match(s, number)) return jsonText(s);
    std::replace(s.begin(), s.end(), ',', '.');
    return s;
}

std::vector<std::string> linesOf(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

}  // namespace

TEST(BatchInput, TextLinesAndJsonObjects) {
    struct Case {
        const char* line;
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
        {R"({"A": 1e6})", nullptr, "eksponent"},
        {R"({"A": 1.})", nullptr, "ugyldig tall"},
        {R"({"A": 1} x)", nullptr, "tekst etter"},
        {R"({"A": "x)", nullptr, "avsluttende"},
        {R"({"A": [1]})", nullptr, "ugyldig verdi"},
        {R"({"A": "\ud800"})", nullptr, "surrogat"},
        {R"({"A" 1})", nullptr, "\":\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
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
        if (!ok) {
            ++failed;
            EXPECT_EQ(answers[i], R"({"feilkode": 200, "feilmelding": "Ukjent felt!"})");
            continue;
        }
        std::string expected = "{\"TERMBELOP\": " + termbelop + ", \"EFFRNT\": " + jsonValue(direct(loans[i], "EFFRNT", ok)) +
                               ", \"INFRDTO\": " + jsonValue(direct(loans[i], "INFRDTO", ok)) +
                               ", \"NBPLAN\": " + jsonText(direct(loans[i], "NBPLAN", ok)) + "}";
        EXPECT_EQ(answers[i], expected);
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
    ASSERT_EQ(answer.rfind("{\"TERMBELOP\": ", 0), 0u) << answer;
    double termbelop = std::stod(answer.substr(14));
    EXPECT_NEAR(termbelop, formula, 1.0) << answer;
    // A nominal 4.5 % paid monthly is an effective (1 + r)^12 − 1 = 4.594 %;
    // the fee-free loan's effective rate lies within rounding of it.
    size_t at = answer.find("\"EFFRNT\": ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(std::stod(answer.substr(at + 10)), 100 * (std::pow(1 + r, 12) - 1), 0.01) << answer;
}

TEST(Batch, FormattedResultsAreStrings) {
    TBatchOptions o;
    o.formatted = true;
    o.results = {"LBELOP"};
    EXPECT_EQ(calculateBatchLine("LBELOP=1000000;RNTSATS=4,5;LOPETID=25;UTBDTO=15.01.2025", o),
              "{\"LBELOP\": \"1 000 000\"}");
}
