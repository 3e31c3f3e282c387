/*
 * Opens each report command's dialog modally over the main window. The dialogs read the case
 * through reportCase, which pairs the window's case with a callback into the main manager, and
 * start their schedules at the result frame's detail level. Only the print dialog needs a printer
 * setup, taken from setReportPrinterSetup or else from the folder manager.
 */
#include "app/main/report_commands.h"

#include "app/dlg/form_rapport.h"
#include "app/frame/frame_reports.h"
#include "app/main/app_globals.h"
#include "app/main/form_main.h"
#include "app/main/main_mng.h"
#include "app/mng/data_mng.h"
#include "app/rtf/printoptions.h"
#include "common/utils/app_mng.h"

namespace mirvo::main {

namespace {

// Null until setReportPrinterSetup; while null, printerSetup() falls back to the folder manager's
// setup.
mirvo::rtf::TPrinterSetup* gSetup = nullptr;

mirvo::rtf::TPrinterSetup& printerSetup() {
    return gSetup ? *gSetup : mirvo::rtf::printerSetup(mirvo::utils::appMng());
}

}  // namespace

void setReportPrinterSetup(mirvo::rtf::TPrinterSetup* setup) { gSetup = setup; }

report::TReportCase reportCase(TformMain& window) {
    report::TReportCase c;
    c.sak = &window.sak();
    TMainMng* mng = &window.mainMng();
    // Captures a raw pointer, so each call builds the input anew with the frame's current options;
    // the callback must not outlive the window.
    c.beregningsgrunnlag = [mng](int i) { return mng->getBeregningsgrunnlag(i); };
    c.versjon = programVersion();
    return c;
}

int startDetail(TformMain& window) { return window.frameReports().arssummerFra(); }

void cmdUtskrift(TformMain& window) {
    dlg::TFormPrint f(reportCase(window), startDetail(window), printerSetup(), &window);
    f.exec();
}

void cmdPdf(TformMain& window) {
    dlg::TFormPDF f(reportCase(window), startDetail(window), &window);
    f.exec();
}

void cmdEpost(TformMain& window) {
    dlg::TFormEpost f(reportCase(window), startDetail(window), &window);
    f.exec();
}

void cmdEksporter(TformMain& window) {
    dlg::TFormExport f(window.frameReports(), &window);
    f.exec();
}

}  // namespace mirvo::main
