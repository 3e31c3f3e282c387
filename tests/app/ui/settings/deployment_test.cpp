/*
 * Checks readDeployment, which reads the [Deployment] section of a settings file into a
 * TDeployment and fills in a default for each key that is absent or that it cannot use. Each test
 * writes the raw bytes of the file into a temporary directory, with carriage returns as line ends.
 * It then compares the fields and the derived helpers cfgServerText, hasCfgServer and
 * hasDownloadServer.
 */
#include "app/ui/settings/deployment.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using namespace mirvo::ui::settings;
using mirvo::test::TempDir;
using mirvo::test::writeBytes;

// The [Config] section before [Deployment] is passed over. CfgPort, DownloadScheme and WebAddress
// are not in the file, so they come back as their defaults: 5021, "https" and the fixed web
// address.
TEST(Deployment, ReadsTheSectionAndKeepsDefaultsForWhatIsMissing) {
    TempDir dir;
    writeBytes(dir / "Mirvo.ini",
               "[Config]\rPreventWebUpdate=Nei\r[Deployment]\rCfgHost=ftp.bank.no\rCfgUser=mirvo\r"
               "CfgPassword=hemmelig\rCfgTls=REQUIRE\rDownloadHost=nedlasting.bank.no\rSupportAddress=it@bank.no\r"
               "InstallationName=Filial Bod\xF8\r");  // Windows-1252, as settings files are
    const TDeployment d = readDeployment(dir / "Mirvo.ini");
    EXPECT_EQ(d.CfgHost, u"ftp.bank.no");
    EXPECT_EQ(d.CfgPort, 5021);
    EXPECT_EQ(d.CfgUser, u"mirvo");
    EXPECT_EQ(d.CfgPassword, u"hemmelig");
    EXPECT_EQ(d.CfgTls, TCfgTls::Require);
    EXPECT_EQ(d.DownloadHost, u"nedlasting.bank.no");
    EXPECT_EQ(d.DownloadScheme, u"https");
    EXPECT_EQ(d.SupportAddress, u"it@bank.no");
    EXPECT_EQ(d.WebAddress, u"https://www.kavelin.no");
    // The single byte 0xF8 comes back as ø, so the file is decoded from the single-byte code page
    // and not as UTF-8.
    EXPECT_EQ(d.InstallationName, u"Filial Bodø");
    // The host and the defaulted port are joined with a colon, so 5021 appears even though the
    // file names no port.
    EXPECT_EQ(d.cfgServerText(), u"ftp.bank.no:5021");
}

// A missing file does not make readDeployment fail; it yields a TDeployment made entirely of
// defaults.
TEST(Deployment, WithoutTheFileThereIsNoServer) {
    TempDir dir;
    const TDeployment d = readDeployment(dir / "Mirvo.ini");
    EXPECT_FALSE(d.hasCfgServer());
    EXPECT_FALSE(d.hasDownloadServer());
    EXPECT_TRUE(d.CfgUser.empty());
    EXPECT_TRUE(d.CfgPassword.empty());
    EXPECT_EQ(d.InstallationName, defaultInstallationName());
    // The default installation name contains an '@', which the test requires of
    // defaultInstallationName.
    EXPECT_NE(d.InstallationName.find(u'@'), std::u16string::npos);
}

// Port 2121 is kept, but 0 and 70000 both fall back to 5021. A TLS word that is not known, such as
// "kanskje", gives Try, and "off" maps to Off regardless of case. Any scheme other than http gives
// "https", and the scheme is compared without regard to case ("HTTPS").
TEST(Deployment, PortTlsAndSchemeTakeOnlyWhatTheyKnow) {
    struct {
        const char* lines;
        int port;
        TCfgTls tls;
        const char16_t* scheme;
    } cases[] = {
        {"CfgPort=2121\rCfgTls=off\rDownloadScheme=http\r", 2121, TCfgTls::Off, u"http"},
        {"CfgPort=0\rCfgTls=kanskje\rDownloadScheme=ftp\r", 5021, TCfgTls::Try, u"https"},
        {"CfgPort=70000\rCfgTls=Try\rDownloadScheme=HTTPS\r", 5021, TCfgTls::Try, u"https"},
    };
    for (const auto& c : cases) {
        // A fresh directory for each case, so no file from an earlier row can be read.
        TempDir dir;
        writeBytes(dir / "Mirvo.ini", std::string("[Deployment]\r") + c.lines);
        const TDeployment d = readDeployment(dir / "Mirvo.ini");
        EXPECT_EQ(d.CfgPort, c.port) << c.lines;
        EXPECT_EQ(d.CfgTls, c.tls) << c.lines;
        EXPECT_EQ(d.DownloadScheme, c.scheme) << c.lines;
    }
}
