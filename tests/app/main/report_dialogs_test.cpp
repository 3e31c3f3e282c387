// The report commands of the main window, driven as a user drives them: the
// PDF of a case with two loans, the options window of a schedule, the CSV
// export of the shown schedule, the PDF handed to the mail program (and the
// clipboard when there is none), and Escape out of every dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <functional>

#include "app/dlg/form_rapport.h"
#include "app/dlg/print_mng.h"
#include "app/frame/frame_reports.h"
#include "app/help/help_cfg.h"
#include "app/help/help_mng.h"
#include "app/main/report_commands.h"
#include "app/rtf/printoptions.h"
#include "app/widgets/file_dlg.h"
#include "app/widgets/msgbox.h"
#include "common/text/encoding.h"
#include "tests/app/main/main_window_fixture.h"
#include "tests/app/report/cupsd_server.h"
#include "tests/support/source_dir.h"

namespace mirvo::main {
namespace {

namespace fs = std::filesystem;
using mirvo::test::makeMainWindow;
using mirvo::test::readBytes;
using mirvo::test::TempDir;

// Sets environment variables for one test and restores them afterwards.
class TEnv {
public:
    // Saves the variable's current value before overwriting it, so the destructor can put it back.
    // Setting the same name twice stores two entries: the first holds the value from before the
    // test and the second holds the first override.
    void set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        FOld.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value.c_str(), 1);
    }
    // Restores in reverse order of setting, so for a name set twice the value from before the test
    // is written last and wins. A variable that was unset before the test is unset again instead
    // of being set to an empty string.
    ~TEnv() {
        for (auto it = FOld.rbegin(); it != FOld.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
            else unsetenv(it->first.c_str());
        }
    }

private:
    // Each entry pairs a variable name with its earlier value. nullopt marks a variable that did
    // not exist, which the destructor unsets.
    std::vector<std::pair<std::string, std::optional<std::string>>> FOld;
};

// Records the message boxes and answers OK.
struct TBoxes {
    // Every box the code under test would have shown, in the order asked. Tests check captions and
    // texts here instead of on screen.
    std::vector<mirvo::widgets::TMsgBox> shown;
    // Installs a responder that records each box and answers OK, so no box ever blocks a test. It
    // stays active until this object goes out of scope, where the destructor installs an empty
    // responder.
    TBoxes() {
        mirvo::widgets::setMsgResponder([this](const mirvo::widgets::TMsgBox& b) {
            shown.push_back(b);
            return QMessageBox::Ok;
        });
    }
    ~TBoxes() { mirvo::widgets::setMsgResponder({}); }
};

// toStdString gives UTF-8, so the Norwegian letters in expected texts compare byte for byte with
// the literals in this file.
std::string u8(const QString& s) { return s.toStdString(); }

// Writes an executable shell script.
void script(const fs::path& file, const std::string& text) {
    // The shebang makes the file runnable through PATH. Setting owner_all replaces the mode, so
    // only the owner gets read, write and execute.
    std::ofstream(file) << "#!/bin/sh\n" << text;
    fs::permissions(file, fs::perms::owner_all);
}

// Runs pdftotext with the layout option and reads its standard output to the end, with its errors
// discarded. The result is empty when the tool is missing or fails. Callers treat an empty result
// as a reason to skip the text checks.
std::string pdfText(const fs::path& pdf) {
    std::string out;
    if (FILE* p = popen(("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Members are destroyed in reverse order of declaration: h and setup go first, then env restores
// the variables, and tmp is removed last, after nothing points into it any more.
class ReportDialogs : public ::testing::Test {
protected:
    // Points the configuration, documents and temporary folders into the test folder. It also puts
    // tmp/bin first on PATH, so the scripts written there shadow the real xdg-open, xdg-email and
    // similar tools.
    void SetUp() override {
        env.set("XDG_CONFIG_HOME", (tmp / "config").string());
        env.set("XDG_DOCUMENTS_DIR", (tmp / "Dok").string());
        fs::create_directories(tmp / "tmp");
        env.set("TMPDIR", (tmp / "tmp").string());
        fs::create_directories(tmp / "bin");
        env.set("PATH", (tmp / "bin").string() + ":" + std::getenv("PATH"));
        // No file manager or viewer starts from a test.
        script(tmp / "bin" / "xdg-open", "echo \"$@\" >> '" + (tmp / "xdg-open.txt").string() + "'\n");
        // Reads and writes printer choices in two ini files in the test folder and registers them
        // for the report commands. TearDown unregisters them before the object is destroyed.
        setup = std::make_unique<mirvo::rtf::TPrinterSetup>(tmp / "app.ini", tmp / "user.ini");
        setReportPrinterSetup(setup.get());
        h = makeMainWindow();
        h->window->show();
        // Every test starts with the two-loan case open. The assertion stops SetUp when the case
        // did not load both loans.
        h->window->openCase(QString::fromStdString(writeCase().string()));
        ASSERT_EQ(h->window->sak().count(), 2u);
    }
    // Clears the registered pointer while setup still exists, so no report code is left holding a
    // pointer to a destroyed object.
    void TearDown() override { setReportPrinterSetup(nullptr); }

    // Two serial loans of 120 000 and 60 000 paid out on 15.01.2025 over one year.
    fs::path writeCase() {
        // The empty callback discards any messages from the data layer while the case file is
        // built.
        mirvo::mng::TDataMng data(mirvo::ui::config::produktOppsett(), tmp / "Defaults.xml", tmp / "Saker",
                           [](const std::u16string&, const std::u16string&) {});
        mirvo::mng::TPortfolioData& sak = data.current();
        sak.reset(false, false);
        // The argument 2 picks the kind of product added for each amount, and each field is set
        // from text as a user would type it. With a one-year term and first due date 15.02.2025,
        // each loan has twelve monthly payments.
        for (const char16_t* amount : {u"120000", u"60000"}) {
            mirvo::mng::TProductData& loan = sak.add(2);
            for (auto [id, text] : {std::pair{u"LBELOP", amount}, {u"LOPETIDY", u"1"}, {u"LOPETIDM", u"0"},
                                    {u"UTBDTO", u"15.01.2025"}, {u"FORFDTO", u"15.02.2025"}})
                loan.getSection(u"Initial")->getData(id)->setValue(mirvo::ui::script::TOleVariant::fromText(text));
        }
        const fs::path file = tmp / "to.mvs";
        sak.save(file);
        return file;
    }

    // Triggers the action; `inDialog` runs once its dialog is open.
    template <class D>
    void withDialog(const char* action, std::function<void(D&)> inDialog) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr) << action;
            seen = true;
            inDialog(*d);
            if (d->isVisible()) d->reject();
        });
        h->window->action(action)->trigger();
        EXPECT_TRUE(seen) << action;
    }

    TempDir tmp;
    TEnv env;
    std::unique_ptr<mirvo::rtf::TPrinterSetup> setup;
    std::unique_ptr<mirvo::test::TWindowHolder> h;
};

// The PDF is proposed under XDG_DOCUMENTS_DIR. In the pick list, row 0 is a report heading, rows 1
// and 2 are the loans, row 3 is the italic combined entry, and row 4 starts the next report.
TEST_F(ReportDialogs, PdfOfACaseWithTwoLoans) {
    ASSERT_TRUE(h->window->action("actionRapportPDF")->isEnabled());
    TBoxes boxes;
    const fs::path pdf = tmp / "Dok" / "Kavelin" / "Mirvo" / fs::u8path("Låneberegning.pdf");
    withDialog<mirvo::dlg::TFormPDF>("actionRapportPDF", [&](mirvo::dlg::TFormPDF& d) {
        EXPECT_EQ(u8(d.windowTitle()), "Mirvo  -  Generer PDF");
        EXPECT_EQ(u8(d.edPdfFil->text()), pdf.string());
        ASSERT_GE(d.clbVelg->count(), 4);
        EXPECT_EQ(u8(d.clbVelg->item(0)->text()), "Rapport: Nedbetalingsplan");
        EXPECT_EQ(u8(d.clbVelg->item(1)->text()), "  • Serielån: 120 000");
        EXPECT_EQ(u8(d.clbVelg->item(3)->text()), "  • SAMLET RAPPORT");
        EXPECT_TRUE(d.clbVelg->item(3)->font().italic());

        // The options window of the first loan's schedule: the full course.
        d.clbVelg->setCurrentRow(1);
        // Selecting a loan row of the picked report opens its options window. It starts with
        // "from" checked and 2 years. Clicking "full" stores 99 under StdForløp in the year list
        // that the PDF uses.
        mirvo::dlg::TFormForlopsvalg* options = d.printMng().optionsWindow();
        ASSERT_NE(options, nullptr);
        EXPECT_TRUE(options->isVisible());
        EXPECT_EQ(u8(options->windowTitle()), "Rapport: Nedbetalingsplan");
        EXPECT_TRUE(options->rbFra->isChecked());
        EXPECT_EQ(options->edAntAr->value(), 2);
        options->rbFullt->click();
        EXPECT_EQ(d.printMng().antAarList().get(u"StdForløp"), 99);
        // An entry that is not picked has no options: the window closes.
        ASSERT_EQ(u8(d.clbVelg->item(4)->text()), "Rapport: Forløp med rentebuffer");
        d.clbVelg->setCurrentRow(4);
        EXPECT_FALSE(options->isVisible());

        // Unchecking "open PDF" keeps the fake xdg-open from being called. OK writes the file and
        // closes the dialog.
        d.chkApnePdf->setChecked(false);
        d.btnOK->click();
        EXPECT_FALSE(d.isVisible());
    });
    // On failure, the message shows the first box's text, which says why writing failed.
    EXPECT_TRUE(boxes.shown.empty()) << (boxes.shown.empty() ? "" : u8(boxes.shown[0].text));
    ASSERT_TRUE(fs::exists(pdf));
    const std::string text = pdfText(pdf);
    // The file's existence is checked before the skip, so only the text checks depend on pdftotext
    // being installed.
    if (text.empty()) GTEST_SKIP() << "pdftotext mangler";
    for (const char* s : {"LÅN 1: Serielån", "LÅN 2: Serielån", "SAMLET RAPPORT", "Beregnet av Mirvo"})
        EXPECT_NE(text.find(s), std::string::npos) << s;
    // The full course of loan 1: twelve payments.
    size_t payments = 0;
    // Counts every occurrence. `++at` moves past each hit so the same one is not found again. The
    // full course of one loan alone gives twelve payments.
    for (size_t at = 0; (at = text.find("Innbetaling", at)) != std::string::npos; ++at) ++payments;
    EXPECT_GE(payments, 12u);

    // The next proposal does not overwrite it.
    withDialog<mirvo::dlg::TFormPDF>("actionRapportPDF", [&](mirvo::dlg::TFormPDF& d) {
        // The first PDF now exists, so the next proposal appends " 2" to the name instead of
        // reusing it.
        EXPECT_EQ(d.edPdfFil->text().toStdString(), (pdf.parent_path() / fs::u8path("Låneberegning 2.pdf")).string());
    });
}

// A serial loan repayment-free from 15.05.2025 to 15.08.2025 by change rows:
// the library cannot calculate its course at the higher rate. The PDF of
// every report is written all the same, that course showing the library's
// message, and no error box appears.
TEST_F(ReportDialogs, PdfWithACourseTheLibraryCannotCalculate) {
    // Builds its own one-loan case: 120 000 over one year, plus two change rows that switch
    // repayment-free on at 15.05.2025 and off at 15.08.2025.
    mirvo::mng::TDataMng data(mirvo::ui::config::produktOppsett(), tmp / "Defaults.xml", tmp / "Saker",
                              [](const std::u16string&, const std::u16string&) {});
    mirvo::mng::TPortfolioData& sak = data.current();
    sak.reset(false, false);
    mirvo::mng::TProductData& loan = sak.add(2);
    for (auto [id, text] : {std::pair{u"LBELOP", u"120000"}, {u"LOPETIDY", u"1"}, {u"LOPETIDM", u"0"},
                            {u"UTBDTO", u"15.01.2025"}, {u"FORFDTO", u"15.02.2025"}})
        loan.getSection(u"Initial")->getData(id)->setValue(mirvo::ui::script::TOleVariant::fromText(text));
    // The cast relies on the "Changes" section being this type. Each appended row gets a value and
    // then its date.
    auto& changes = static_cast<mirvo::mng::TChangesDataSection&>(*loan.getSection(u"Changes"));
    for (auto [date, value] : {std::pair{u"15.05.2025", u"1"}, {u"15.08.2025", u"0"}}) {
        mirvo::mng::TChangeDataItem* row = changes.appendRow(u"AVDRAGFRI");
        row->setValue(mirvo::ui::script::TOleVariant::fromText(value));
        row->setDate(date);
    }
    const fs::path file = tmp / "fri.mvs";
    sak.save(file);
    h->window->openCase(QString::fromStdString(file.string()));
    ASSERT_EQ(h->window->sak().count(), 1u);

    TBoxes boxes;
    const fs::path pdf = tmp / "fri.pdf";
    withDialog<mirvo::dlg::TFormPDF>("actionRapportPDF", [&](mirvo::dlg::TFormPDF& d) {
        // With one loan, the list holds three report entries and no loan rows. All three are
        // checked so that every report is written.
        ASSERT_EQ(d.clbVelg->count(), 3);
        ASSERT_EQ(u8(d.clbVelg->item(1)->text()), "Forløp med rentebuffer");
        for (int i = 0; i < d.clbVelg->count(); ++i) d.clbVelg->item(i)->setCheckState(Qt::Checked);
        // file's folder is tmp, so this path is the same as `pdf` above.
        d.edPdfFil->setText(QString::fromStdString(file.parent_path().string() + "/fri.pdf"));
        d.chkApnePdf->setChecked(false);
        d.btnOK->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(boxes.shown.empty()) << (boxes.shown.empty() ? "" : u8(boxes.shown[0].text));
    ASSERT_TRUE(fs::exists(pdf));
    const std::string text = pdfText(pdf);
    if (text.empty()) GTEST_SKIP() << "pdftotext mangler";
    // The library's message must appear after the heading of the course that cannot be calculated.
    // Appearing anywhere else would not show that it stands in that report.
    const size_t title = text.find("Forløp med rentebuffer");
    ASSERT_NE(title, std::string::npos);
    const size_t message = text.find("Forløpet kan ikke beregnes: Lånet løper for lenge! For lavt terminbeløp!");
    ASSERT_NE(message, std::string::npos);
    EXPECT_GT(message, title);
    for (const char* s : {"Nedbetalingsplan", "Forløp med skatteeffekt/nåverdi", "Lånebeløp", "Beregnet av Mirvo"})
        EXPECT_NE(text.find(s), std::string::npos) << s;
}

// The dialog opens with the first report picked and its options window
// beside it, shown after the dialog so that it is in front of it.
TEST_F(ReportDialogs, OptionsWindowOpensInFrontBesideTheDialog) {
    // Records the object name of every top-level window as it receives its Show event. It returns
    // false so every event still reaches its target. It is installed on the whole application and
    // removed once the dialog has closed.
    struct TShows : QObject {
        std::vector<std::string> order;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
                order.push_back(o->objectName().toStdString());
            return false;
        }
    } shows;
    qApp->installEventFilter(&shows);
    withDialog<mirvo::dlg::TFormPDF>("actionRapportPDF", [&](mirvo::dlg::TFormPDF& d) {
        // Once the dialog's own start-up events are through.
        QTest::qWait(50);
        mirvo::dlg::TFormForlopsvalg* options = d.printMng().optionsWindow();
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(d.clbVelg->currentRow(), 0);
        EXPECT_EQ(u8(options->windowTitle()), "Rapport: Nedbetalingsplan");
        const QRect frame = d.frameGeometry();
        // The window sits 15 pixels right of the dialog's outer frame, top edges aligned. For a
        // frame at x 100 that is 400 wide, it lands at x 515.
        EXPECT_EQ(options->pos(), QPoint(frame.left() + frame.width() + 15, frame.top()));
    });
    qApp->removeEventFilter(&shows);
    const auto dialog = std::find(shows.order.begin(), shows.order.end(), "FormPDF");
    const auto window = std::find(shows.order.begin(), shows.order.end(), "FormForlopsvalg");
    ASSERT_NE(dialog, shows.order.end());
    ASSERT_NE(window, shows.order.end());
    // std::find gives the first show of each window, so the dialog must be shown before the
    // options window for it to end up in front.
    EXPECT_LT(dialog, window);
}

// The options window is a pop-up of the pick list: working in it keeps it
// open; focus or a click anywhere else in the dialog closes it.
TEST_F(ReportDialogs, OptionsWindowClosesWhenTheListLosesFocus) {
    withDialog<mirvo::dlg::TFormPDF>("actionRapportPDF", [&](mirvo::dlg::TFormPDF& d) {
        // Keyboard focus is given only inside the active window, so the dialog is made active
        // before focus is set in it.
        QApplication::setActiveWindow(&d);
        d.clbVelg->setFocus();
        ASSERT_TRUE(d.clbVelg->hasFocus());
        d.clbVelg->setCurrentRow(1);
        mirvo::dlg::TFormForlopsvalg* options = d.printMng().optionsWindow();
        ASSERT_NE(options, nullptr);
        ASSERT_TRUE(options->isVisible());

        // Focus to another field of the dialog.
        d.edPdfFil->setFocus();
        EXPECT_FALSE(options->isVisible());

        // Back in the list: the window opens again; a choice in it keeps it open.
        d.clbVelg->setFocus();
        // Row 2 is the second loan. The window reopens for it, and "annual sums" stores 0 for
        // StdForløp.
        d.clbVelg->setCurrentRow(2);
        ASSERT_TRUE(options->isVisible());
        QTest::mouseClick(options->rbArssummer, Qt::LeftButton);
        EXPECT_TRUE(options->rbArssummer->isChecked());
        EXPECT_EQ(d.printMng().antAarList().get(u"StdForløp"), 0);
        EXPECT_TRUE(options->isVisible());
        // Clicking another loan row inside the list only moves the selection, so the window stays
        // open.
        QTest::mouseClick(d.clbVelg->viewport(), Qt::LeftButton, {}, d.clbVelg->visualItemRect(d.clbVelg->item(1)).center());
        EXPECT_EQ(d.clbVelg->currentRow(), 1);
        EXPECT_TRUE(options->isVisible());

        // A click elsewhere in the dialog, on a control that takes no focus.
        d.chkApnePdf->setFocusPolicy(Qt::NoFocus);
        QTest::mouseClick(d.chkApnePdf, Qt::LeftButton);
        EXPECT_FALSE(options->isVisible());
        EXPECT_EQ(d.printMng().antAarList().get(u"StdForløp"), 0);
    });
}

TEST_F(ReportDialogs, ViewerThatFailsIsReportedAndTheFileStays) {
    TBoxes boxes;
    // Overwrites the fake viewer with one that fails. The report of that failure is the only box,
    // and the written PDF is left in place.
    script(tmp / "bin" / "xdg-open", "exit 4\n");
    withDialog<mirvo::dlg::TFormPDF>("actionRapportPDF", [&](mirvo::dlg::TFormPDF& d) {
        d.edPdfFil->setText(QString::fromStdString((tmp / "a.pdf").string()));
        d.chkApnePdf->setChecked(true);
        d.btnOK->click();
    });
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(u8(boxes.shown[0].caption), "PDF feil");
    EXPECT_EQ(u8(boxes.shown[0].text), "Kunne ikke starte opp verktøy for å vise generert PDF!");
    EXPECT_TRUE(fs::exists(tmp / "a.pdf"));
}

TEST_F(ReportDialogs, UnwritablePdfIsReportedAndTheDialogStaysOpen) {
    TBoxes boxes;
    // tmp/fil is a plain file, so no folder or PDF can be made beneath it. Writing fails, a box
    // names the file, and the dialog stays open for another path.
    mirvo::test::writeBytes(tmp / "fil", "x");
    withDialog<mirvo::dlg::TFormPDF>("actionRapportPDF", [&](mirvo::dlg::TFormPDF& d) {
        d.edPdfFil->setText(QString::fromStdString((tmp / "fil" / "a.pdf").string()));
        d.btnOK->click();
        EXPECT_TRUE(d.isVisible());
    });
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(u8(boxes.shown[0].text).find("Kan ikke skrive filen"), std::string::npos);
    // A failed report does not mark the open case as changed.
    EXPECT_FALSE(h->window->caseChanged());
}

TEST_F(ReportDialogs, CsvExportOfTheShownSchedule) {
    auto& frame = h->window->frameReports();
    ASSERT_TRUE(h->window->action("actionRapportEksporter")->isEnabled());
    const fs::path proposal = tmp / "Dok" / "Kavelin" / "Mirvo" / "FilEksport1.csv";
    const fs::path csv = tmp / "valgt.csv";
    std::vector<mirvo::widgets::TFileDlgRequest> asked;
    // Replaces the file dialog. Each request is recorded and answered with valgt.csv, so "Browse"
    // sets the destination without a window.
    mirvo::widgets::setFileDlgResponder([&](const mirvo::widgets::TFileDlgRequest& r) {
        asked.push_back(r);
        return QString::fromStdString(csv.string());
    });
    withDialog<mirvo::dlg::TFormExport>("actionRapportEksporter", [&](mirvo::dlg::TFormExport& d) {
        EXPECT_EQ(u8(d.windowTitle()), "Mirvo  -  Eksporter forløp til CSV-fil");
        EXPECT_EQ(u8(d.edDestinasjon->text()), proposal.string());
        // The proposed folder already exists when the dialog opens.
        EXPECT_TRUE(fs::is_directory(proposal.parent_path()));
        EXPECT_EQ(u8(d.cbForlop->itemText(0)), "Nedbetalingsplan");
        EXPECT_EQ(u8(d.cbForlop->itemText(1)), "Rentebuffer");
        d.btnBla->click();
        EXPECT_EQ(u8(d.edDestinasjon->text()), csv.string());
        d.btnEksporter->click();
    });
    // Removes the replacement so later tests get the normal file dialog.
    mirvo::widgets::setFileDlgResponder({});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(u8(asked[0].caption), "Mirvo -  Ekporter forløp");
    EXPECT_EQ(u8(asked[0].fileName), "FilEksport1.csv");
    EXPECT_TRUE(asked[0].save);
    // The frame shows the full course of the chosen tab.
    EXPECT_TRUE(frame.fulltForlopChosen());
    EXPECT_EQ(frame.activePageIndex(), 0);
    const std::string text = readBytes(csv);
    // The header line ends in CR LF, and fields are separated by semicolons.
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "Beskr.;Dato;Innbetalt;Renter;Avdrag;Gebyr;Restgjeld");
    EXPECT_NE(text.find("Innbetaling;15.03.2025;"), std::string::npos);
    // 120 000 repaid in twelve serial instalments is 10 000 each.
    EXPECT_NE(text.find(";10000;"), std::string::npos);
    EXPECT_EQ(text.find("sum"), std::string::npos);
    // Checks that the second line also ends in CR LF. If its CR is at position p, the first LF
    // after the header must be at p + 1.
    EXPECT_EQ(text.find("\n", text.find("\r\n") + 2) - 1, text.find("\r\n", text.find("\r\n") + 2));
}

TEST_F(ReportDialogs, CsvExportToAFolderThatIsNotThereLeavesTheScreen) {
    TBoxes boxes;
    mirvo::test::writeBytes(tmp / "fil", "x");
    withDialog<mirvo::dlg::TFormExport>("actionRapportEksporter", [&](mirvo::dlg::TFormExport& d) {
        // Row 1 picks the second course. Writing below a plain file fails, so one box is shown,
        // the dialog stays open, and the frame stays on page 0.
        d.cbForlop->setCurrentIndex(1);
        d.edDestinasjon->setText(QString::fromStdString((tmp / "fil" / "x.csv").string()));
        d.btnEksporter->click();
        EXPECT_TRUE(d.isVisible());
    });
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(u8(boxes.shown[0].text).find("Kan ikke skrive filen"), std::string::npos);
    EXPECT_EQ(h->window->frameReports().activePageIndex(), 0);
}

TEST_F(ReportDialogs, PdfGoesToTheMailProgramAsTheOnlyAttachment) {
    TBoxes boxes;
    const fs::path args = tmp / "xdg-email.txt";
    // The fake mail program writes each argument on its own line, so the file shows exactly which
    // arguments it was given and in what order.
    script(tmp / "bin" / "xdg-email", "for a in \"$@\"; do echo \"$a\" >> '" + args.string() + "'; done\n");
    withDialog<mirvo::dlg::TFormEpost>("actionRapportEpost", [&](mirvo::dlg::TFormEpost& d) {
        EXPECT_EQ(u8(d.windowTitle()), "Mirvo  -  Generer til vedlegg i epost");
        d.btnOK->click();
    });
    EXPECT_TRUE(boxes.shown.empty());
    const fs::path attachment = tmp / "tmp" / fs::u8path("Låneberegning.pdf");
    // Exactly two arguments: the attach flag and the PDF written into TMPDIR under the proposed
    // name.
    EXPECT_EQ(readBytes(args), "--attach\n" + attachment.string() + "\n");
    EXPECT_EQ(readBytes(attachment).substr(0, 5), "%PDF-");
}

TEST_F(ReportDialogs, WithoutAMailProgramTheFileGoesToTheClipboard) {
    TBoxes boxes;
    // The mail program fails. The PDF is then put on the clipboard as a single file URL, and the
    // user is told in one box.
    script(tmp / "bin" / "xdg-email", "exit 3\n");
    withDialog<mirvo::dlg::TFormEpost>("actionRapportEpost", [&](mirvo::dlg::TFormEpost& d) { d.btnOK->click(); });
    ASSERT_GE(boxes.shown.size(), 1u);
    EXPECT_EQ(u8(boxes.shown[0].caption), "Sende epost med vedlegg fra Kavelin-applikasjon");
    EXPECT_EQ(u8(boxes.shown[0].text).rfind("Filvedlegg er klargjort i utklippstavlen.", 0), 0u);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls()[0].toLocalFile().toStdString(), (tmp / "tmp" / fs::u8path("Låneberegning.pdf")).string());
    // Then the mail program is opened on an empty message.
    EXPECT_EQ(readBytes(tmp / "xdg-open.txt"), "mailto:\n");
    EXPECT_EQ(boxes.shown.size(), 1u);

    // Without anything to open "mailto:" with either, the user is told.
    script(tmp / "bin" / "xdg-open", "exit 3\n");
    withDialog<mirvo::dlg::TFormEpost>("actionRapportEpost", [&](mirvo::dlg::TFormEpost& d) { d.btnOK->click(); });
    // Run again with xdg-open failing too: the clipboard box is shown again, then the box at index
    // 2 reports the mail client that could not start.
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(u8(boxes.shown[2].caption), "Mailto shell error!");
    EXPECT_EQ(u8(boxes.shown[2].text), "Kunne ikke starte epost klient!");
}

TEST_F(ReportDialogs, EveryDialogClosesWithEscape) {
    for (const char* action : {"actionRapportPrint", "actionRapportPDF", "actionRapportEpost", "actionRapportEksporter"}) {
        bool closed = false;
        // Escape goes to whatever modal dialog the action opened. If it stays visible, close()
        // still ends it so that trigger() returns and the loop goes on.
        QTimer::singleShot(0, [&] {
            QWidget* d = QApplication::activeModalWidget();
            ASSERT_NE(d, nullptr) << action;
            QTest::keyClick(d, Qt::Key_Escape);
            closed = !d->isVisible();
            if (!closed) d->close();
        });
        h->window->action(action)->trigger();
        EXPECT_TRUE(closed) << action;
    }
    // Nothing was written.
    EXPECT_FALSE(fs::exists(tmp / "Dok" / "Kavelin" / "Mirvo" / fs::u8path("Låneberegning.pdf")));
}

// F1 anywhere in an output dialog opens the dialog's own topic of the
// shipped help, not the main window's behind it.
TEST_F(ReportDialogs, F1InEveryDialogOpensItsTopic) {
    // Help is set up from the test data: a fixed config file, non-user mode, and config names
    // resolved under the source data folder. Pages go to tmp/sider. install() lets F1 be handled.
    mirvo::help::THelpCfgSetup helpSetup;
    const std::u16string helpFile = mirvo::test::dataFile("HelpConfig.xml").u16string();
    helpSetup.fileName = [helpFile](bool) { return helpFile; };
    helpSetup.userMode = [] { return false; };
    helpSetup.cfgFile = [](std::u16string_view name) { return mirvo::test::sourceDir() / "data" / fs::path(name); };
    mirvo::help::THelpCfgMng helpCfg(helpSetup);
    fs::create_directories(tmp / "sider");
    mirvo::help::THelpMng help(helpCfg, tmp / "sider");
    help.install();
    const std::pair<const char*, const char*> cases[] = {
        {"actionRapportPrint", "hlpUtskrift"},
        {"actionRapportPDF", "hlpPDF"},
        {"actionRapportEpost", "hlpEpost"},
        {"actionRapportEksporter", "hlpEksport"},
    };
    for (const auto& [action, topic] : cases) {
        std::vector<std::string> shown;
        QTimer::singleShot(0, [&] {
            QWidget* d = QApplication::activeModalWidget();
            ASSERT_NE(d, nullptr) << action;
            QApplication::setActiveWindow(d);
            // On the dialog's first control and on one further down.
            QList<QWidget*> controls = d->findChildren<QWidget*>(QString(), Qt::FindChildrenRecursively);
            for (QWidget* w : {d->focusWidget() ? d->focusWidget() : d, controls.back()}) {
                QTest::keyClick(w, Qt::Key_F1);
                // currKey is read after each F1, so both keys must name the dialog's topic and not
                // the main window's.
                shown.push_back(help.currKey().toStdString());
            }
            d->close();
        });
        h->window->action(action)->trigger();
        EXPECT_EQ(shown, (std::vector<std::string>{topic, topic})) << action;
    }
}

TEST_F(ReportDialogs, PrintDialogOffersCopiesAndPaperSources) {
    withDialog<mirvo::dlg::TFormPrint>("actionRapportPrint", [&](mirvo::dlg::TFormPrint& d) {
        EXPECT_EQ(u8(d.windowTitle()), "Mirvo  -  Utskrift");
        // Three choices of copies, starting at 1. Paper sources exist only when some printer is
        // listed, so that check is skipped when none is.
        EXPECT_EQ(d.cbEksemplarer->count(), 3);
        EXPECT_EQ(u8(d.cbEksemplarer->currentText()), "1");
        if (d.cbPrinter->count() > 0) {
            EXPECT_EQ(u8(d.cbPapirkilde1->itemText(0)), "Standard");
        }
    });
    // Closing the dialog leaves the first job kind in the printer setup.
    EXPECT_TRUE(setup->jobKindExists(0));
}

// Printing two copies on a CUPS queue whose letterhead tray is chosen for
// page 1: each copy whole (page 1 from its tray, then the rest), copy after
// copy; the choice is kept for next time.
TEST_F(ReportDialogs, PrintsPageOneFromTheLetterheadTray) {
    // A CUPS server for this test. The tests in this file print only to its queue "Mirvo-Test",
    // which offers three paper sources.
    mirvo::test::TCupsServer server;
    MIRVO_REQUIRE_CUPSD(server);
    TBoxes boxes;
    withDialog<mirvo::dlg::TFormPrint>("actionRapportPrint", [&](mirvo::dlg::TFormPrint& d) {
        d.cbPrinter->setCurrentIndex(d.cbPrinter->findText(QStringLiteral("Mirvo-Test")));
        ASSERT_EQ(u8(d.cbPrinter->currentText()), "Mirvo-Test");
        ASSERT_EQ(d.cbPapirkilde1->count(), 3);
        d.cbPapirkilde1->setCurrentIndex(d.cbPapirkilde1->findText(QStringLiteral("Brevpapir")));
        d.cbPapirkilde2->setCurrentIndex(d.cbPapirkilde2->findText(QStringLiteral("Vanlig papir")));
        // Index 1 is two copies, as the reopened dialog shows below.
        d.cbEksemplarer->setCurrentIndex(1);
        d.btnOK->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(boxes.shown.empty()) << (boxes.shown.empty() ? "" : u8(boxes.shown[0].text));
    cups_job_t* jobs = nullptr;
    // Fetches every job of the queue, finished ones included. The map orders them by job id, which
    // CUPS hands out in increasing order of submission.
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "Mirvo-Test", 0, CUPS_WHICHJOBS_ALL);
    std::map<int, std::map<std::string, std::string>> byId;
    for (int i = 0; i < n; ++i) byId[jobs[i].id] = mirvo::test::TCupsServer::jobOptions(jobs[i].id);
    cupsFreeJobs(n, jobs);
    // In the order they print: tray and pages of each, one copy each.
    std::vector<std::string> order;
    for (auto& [id, o] : byId) {
        // Only the first two characters of the page range are kept, so "1-1" gives "1-" and "2-9"
        // gives "2-", whatever the page count.
        order.push_back(o["InputSlot"] + " " + o["page-ranges"].substr(0, 2));
        EXPECT_EQ(o["copies"], "1") << id;
    }
    // Two jobs per copy, page 1 from the letterhead tray and then the rest from plain paper, with
    // copy 2 following copy 1 whole. Each job prints one copy.
    EXPECT_EQ(order, (std::vector<std::string>{"Letterhead 1-", "Plain 2-", "Letterhead 1-", "Plain 2-"}));

    // The dialog opens with the same choices again.
    withDialog<mirvo::dlg::TFormPrint>("actionRapportPrint", [&](mirvo::dlg::TFormPrint& d) {
        // The choices from the last print come back when the dialog opens again.
        EXPECT_EQ(u8(d.cbPrinter->currentText()), "Mirvo-Test");
        EXPECT_EQ(u8(d.cbEksemplarer->currentText()), "2");
        EXPECT_EQ(u8(d.cbPapirkilde1->currentText()), "Brevpapir");
        EXPECT_EQ(u8(d.cbPapirkilde2->currentText()), "Vanlig papir");
    });
}

}  // namespace
}  // namespace mirvo::main
