// mirvo-skjermbilder: pictures of the program's windows over the shipped
// configuration, for looking at a layout without clicking through the
// program: the main window's views with a calculated case, the input frames
// of both loan kinds, and the configuration dialogs. Runs without a display.
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/dlg/form_calc_fields_cfg.h"
#include "app/dlg/form_input_oppsett.h"
#include "app/dlg/form_produkt_konfig.h"
#include "app/frame/frame_reports.h"
#include "app/frame/input/frame_input.h"
#include "app/frame/laan_list.h"
#include "app/main/form_main.h"
#include "app/mng/data_mng.h"
#include "app/ui/config/produkt_liste.h"
#include "app/widgets/msgbox.h"
#include "common/text/encoding.h"
#include "common/utils/error.h"
#include "tools/cli.h"

namespace {

namespace fs = std::filesystem;
using mirvo::ui::script::TOleVariant;
using namespace mirvo;

// Shown by kCli.help() for --help; the Norwegian text lists the output folder and the optional
// configuration, which defaults to data/Configurations.xml under MIRVO_SOURCE_DIR.
constexpr char kHelp[] =
    "Bruk: mirvo-skjermbilder MAPPE [KONFIGURASJON]\n"
    "      mirvo-skjermbilder --help | --version\n"
    "\n"
    "Lagrer bilder (PNG) av programmets vinduer i MAPPE: hovedvinduet i\n"
    "visningene mini, standard og maksi med en beregnet sak, inndatarammene\n"
    "for nedbetalingslån og rammelån, og konfigurasjonsdialogene.\n"
    "KONFIGURASJON er produktoppsettet (standard: data/Configurations.xml i\n"
    "kildetreet programmet ble bygget fra). Oppsettet endres ikke.\n"
    "Programmet trenger ingen skjerm.\n";

// Gives main its exit paths: help, version, wrong use and failure, each returning the process exit
// code.
constexpr tools::TCli kCli{"mirvo-skjermbilder", kHelp};

// Sets a field in the loan's "Initial" section from text; an id the section does not have is
// skipped without error.
void setValue(mng::TProductData& loan, std::u16string_view id, std::u16string_view text) {
    if (mng::TDataItem* item = loan.getSection(u"Initial")->getData(id))
        item->setValue(TOleVariant::fromText(text));
}

// Runs the event loop three times so that layout and paint events queued by show() or a view
// change, and events those queue in turn, are handled before the widget is grabbed.
void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Renders the widget to a pixmap and saves it, with the format taken from the file's extension; a
// failed write throws, which main reports through kCli.failure, and each written path is printed
// to stdout.
void save(QWidget& w, const fs::path& dir, const char* name) {
    settle();
    const fs::path file = dir / name;
    if (!w.grab().save(QString::fromStdString(file.string())))
        throw std::runtime_error("kan ikke skrive " + file.string());
    std::cout << file.string() << '\n';
}

// The data manager keeps its defaults and cases in the temporary work folder, and its messages go
// to stderr instead of a dialog.
void mainWindowViews(const fs::path& out, const fs::path& work) {
    mng::TDataMng data(ui::config::produktOppsett(), work / "Defaults.xml", work / "Saker",
                       [](const std::u16string& caption, const std::u16string& text) {
                           std::cerr << mirvo::text::toUtf8(caption) << ": " << mirvo::text::toUtf8(text) << '\n';
                       });
    main::TFormMainSetup s;
    s.cfgSaved = false;
    s.registerShell = false;
    s.data = &data;
    main::TformMain w(s);
    w.show();
    // The customer name, amount and rate are set on the first loan before addLoan(); selecting
    // index 0 afterwards makes the views show that first loan.
    setValue(w.sak().getItem(0), u"KUNDENAVN", u"Kari Nordmann");
    setValue(w.sak().getItem(0), u"LBELOP", u"2500000");
    setValue(w.sak().getItem(0), u"RNTSATS", u"4,9");
    w.addLoan();
    w.laanList().selectIndex(0);
    for (auto [mode, name] : {std::pair{main::TShowMode::smStd, "mirvo_std.png"},
                              std::pair{main::TShowMode::smMini, "mirvo_mini.png"},
                              std::pair{main::TShowMode::smMaxi, "mirvo_maxi.png"}}) {
        w.setView(mode);
        save(w, out, name);
    }
    // The combined-calculation picture is taken in the standard view, so the view is set back
    // after maxi.
    w.setView(main::TShowMode::smStd);
    w.frameReports().setSamletBeregning(true);
    save(w, out, "mirvo_samlet.png");

    // The input frames of an installment loan with two change lines and of
    // a framework loan.
    mng::TProductData& nbln = w.sak().getItem(0);
    // The input frame is a separate widget from the main window; the cast succeeds only for an
    // installment-loan frame, where two clicks add two change lines and the third opens the
    // details.
    auto frame = frame::input::createInputFrame(nbln);
    frame->resize(520, 700);
    frame->setLoan(&nbln);
    if (auto* f = dynamic_cast<frame::input::TFrameNblnInput*>(frame.get())) {
        f->btnNyEndring()->click();
        f->btnNyEndring()->click();
        f->btnVisDetaljer()->click();
    }
    frame->show();
    frame->adjustSize();
    save(*frame, out, "mirvo_inndata_nbln.png");
    // The first frame is destroyed before the framework loan's frame takes its place.
    frame.reset();
    // Adds the first framework-loan product of the configuration to the current case.
    mng::TProductData& rammelaan = data.current().add(ui::config::produktOppsett().firstIdOf(ui::config::TProduktGruppe::pgRammelaan));
    frame = frame::input::createInputFrame(rammelaan);
    frame->setLoan(&rammelaan);
    frame->resize(480, frame->sizeHint().height());
    frame->show();
    save(*frame, out, "mirvo_inndata_rmln.png");
}

void configurationDialogs(const fs::path& out, const fs::path& work, const fs::path& shipped) {
    // The dialogs work on a copy, so that nothing reaches the shipped file.
    const fs::path copy = work / "Configurations.xml";
    fs::copy_file(shipped, copy, fs::copy_options::overwrite_existing);
    // The bool is ignored, so reading and saving both use the copy.
    auto fileName = [copy](bool) { return copy.u16string(); };
    ui::config::TProduktOppsettListe live(fileName);
    // Opens the product list dialog twice over the same live list, once editable and once
    // read-only.
    for (bool readOnly : {false, true}) {
        dlg::TProdCfgSetup s;
        s.fileName = fileName;
        s.live = &live;
        s.readOnly = readOnly;
        dlg::TFormProduktKonfig list(s);
        list.show();
        save(list, out, readOnly ? "mirvo_produktoppsett_ro.png" : "mirvo_produktoppsett.png");
    }
    // A separate list for the editors, so their changes stay apart from the live list.
    ui::config::TProduktOppsettListe draft(fileName);
    dlg::TFormInputOppsett::TSetup s;
    // AvailableFields.xml is read from the same folder as the chosen configuration.
    s.availableFields = shipped.parent_path() / "AvailableFields.xml";
    dlg::TFormInputOppsett editor(draft[0], s);
    editor.show();
    save(editor, out, "mirvo_skjermbildeoppsett.png");
    dlg::TFormInsertElement insert(u"NBLN", u"Initial", s.availableFields);
    insert.show();
    save(insert, out, "mirvo_sett_inn.png");
    // Throws if the first product's report setup has no "Nøkkeltall" entry; main reports that as a
    // failure.
    ui::config::TBeregnetOppsettListe& keys = draft[0].rapportOppsettListe().itemByID(u"Nøkkeltall");
    dlg::TFormCalcFieldsCfg calc(u"Nøkkeltallsberegning", keys, dlg::cvAll, false);
    calc.show();
    save(calc, out, "mirvo_nokkeltall.png");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && tools::TCli::isHelpOption(argv[1])) return kCli.help();
    if (argc > 1 && tools::TCli::isVersionOption(argv[1])) return kCli.version();
    if (argc < 2 || argc > 3) return kCli.wrongUse("ventet MAPPE og eventuelt KONFIGURASJON");
    // Uses the offscreen platform only when QT_QPA_PLATFORM is unset or empty, so a caller can
    // still pick another.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const fs::path out = fs::u8path(argv[1]);
    const fs::path shipped = argc == 3 ? fs::u8path(argv[2]) : fs::path(MIRVO_SOURCE_DIR) / "data" / "Configurations.xml";
    // Message boxes are answered without showing them.
    widgets::setMsgResponder([](const widgets::TMsgBox& b) {
        std::cerr << b.caption.toStdString() << ": " << b.text.toStdString() << '\n';
        return QMessageBox::Ok;
    });
    // Deleted with its contents when main returns.
    QTemporaryDir work;
    try {
        std::error_code ec;
        // A folder that cannot be made is not reported here; it surfaces when the first picture
        // cannot be saved.
        fs::create_directories(out, ec);
        if (!work.isValid()) throw std::runtime_error("kan ikke lage en midlertidig mappe");
        const fs::path workDir = work.path().toStdString();
        // The global product configuration reads the shipped file; for saving its lambda returns
        // an empty path.
        ui::config::installProduktOppsett(std::make_unique<ui::config::TProduktOppsettListe>(
            [shipped](bool forSave) { return forSave ? std::u16string() : shipped.u16string(); }));
        mainWindowViews(out, workDir);
        configurationDialogs(out, workDir, shipped);
        return 0;
    } catch (const mirvo::utils::EKavelin& e) {
        return kCli.failure(mirvo::text::toUtf8(e.message()));
    } catch (const std::exception& e) {
        return kCli.failure(e.what());
    }
}
