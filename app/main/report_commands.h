// The report commands of the main window: print, PDF file, PDF to the mail
// program and the CSV export, each through its dialog over the open case.
#pragma once

#include "app/report/report_case.h"

namespace mirvo::rtf {
class TPrinterSetup;
}

namespace mirvo::main {

class TformMain;

// The open case as the output dialogs read it: each loan's input as the main
// manager makes it (with the result frame's options).
report::TReportCase reportCase(TformMain& window);
// The detail level every schedule starts with: the result frame's number of
// "Årssummer fra N. årsskifte".
int startDetail(TformMain& window);

void cmdUtskrift(TformMain& window);
void cmdPdf(TformMain& window);
void cmdEpost(TformMain& window);
void cmdEksporter(TformMain& window);

// The printer setup the print dialog uses (the program's own by default;
// tests give one over files of their own).
void setReportPrinterSetup(mirvo::rtf::TPrinterSetup* setup);

}  // namespace mirvo::main
