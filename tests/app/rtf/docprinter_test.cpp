/*
 * Checks that TRtfToPDF::makeFile turns an RTF string into a PDF, creating missing folders,
 * leaving no ".tmp" file behind, writing A4 pages, and throwing ERtfError without writing anything
 * when the input is not RTF.
 */
#include "app/rtf/documentbuilder.h"

#include "app/rtf/rtfparser.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QGuiApplication>

#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"

namespace mirvo::rtf {
namespace {

int countOf(const std::string& s, const std::string& what) {
    int n = 0;
    // The search restarts one byte after each hit, so overlapping matches count: "aa" in "aaa"
    // gives 2.
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

TEST(RtfToPdf, WritesAPdfIntoANewFolder) {
    mirvo::test::ensureQtApp<QGuiApplication>();
    auto root = std::filesystem::temp_directory_path() / "mirvo_rtf_pdf_test";
    // Cleared first so that "sub" is missing and makeFile has to create it.
    std::filesystem::remove_all(root);
    auto dest = root / "sub" / "report.pdf";
    std::string rtf = "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}\\paperw11906\\paperh16838 Side en\\page Side to\\par}";
    TRtfToPDF::makeFile(rtf, dest);
    ASSERT_TRUE(std::filesystem::exists(dest));
    EXPECT_FALSE(std::filesystem::exists(dest.string() + ".tmp"));
    std::string pdf = mirvo::test::readBytes(dest);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    // Each listed ending excludes the page tree's "/Type /Pages"; one \page break gives two pages.
    EXPECT_EQ(countOf(pdf, "/Type /Page\n") + countOf(pdf, "/Type /Page\r") + countOf(pdf, "/Type /Page "), 2);
    // A4 in points: 595.3 x 841.9.
    EXPECT_NE(pdf.find("/MediaBox [0 0 595"), std::string::npos);

    EXPECT_THROW(TRtfToPDF::makeFile("not rtf", root / "bad.pdf"), ERtfError);
    EXPECT_FALSE(std::filesystem::exists(root / "bad.pdf"));
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace mirvo::rtf
