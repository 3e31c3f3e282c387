// The output dialogs of the main window: print ("Mirvo  -  Utskrift"), PDF
// file ("Mirvo  -  Generer PDF"), PDF as e-mail attachment ("Mirvo  -
// Generer til vedlegg i epost") and the CSV export of a schedule ("Mirvo  -
// Eksporter forløp til CSV-fil"). Each output runs when the user presses OK
// (Eksporter); a failure is shown and the dialog stays open, with the case
// and the screen as they were.
#pragma once

#include <QDialog>

#include <filesystem>

#include "app/report/report_case.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace mirvo::rtf {
class TPrinterSetup;
}
namespace mirvo::frame {
class TFrameReports;
}

namespace mirvo::dlg {

class TPrintMng;

// The common part: the pick list "Velg" and OK / Avbryt.
class TFormRapport : public QDialog {
    Q_OBJECT
public:
    TFormRapport(const report::TReportCase& sak, int startDetail, const QString& caption, QWidget* parent);
    ~TFormRapport() override;

    TPrintMng& printMng() { return *FPrintMng; }
    QListWidget* clbVelg;
    QPushButton* btnOK;
    QPushButton* btnAvbryt;

    void accept() override;

protected:
    // The output; true when done (the dialog closes).
    virtual bool makeOutput() = 0;
    void addRow(const QString& label, QWidget* field);
    report::TReportCase FCase;

private:
    TPrintMng* FPrintMng;
};

class TFormPrint : public TFormRapport {
    Q_OBJECT
public:
    TFormPrint(const report::TReportCase& sak, int startDetail, mirvo::rtf::TPrinterSetup& setup, QWidget* parent);
    QComboBox* cbPrinter;
    QComboBox* cbEksemplarer;
    QComboBox* cbPapirkilde1;
    QComboBox* cbPapirkilde2;

protected:
    bool makeOutput() override;

private:
    void fillPaperSources();
    mirvo::rtf::TPrinterSetup& FSetup;
};

class TFormPDF : public TFormRapport {
    Q_OBJECT
public:
    TFormPDF(const report::TReportCase& sak, int startDetail, QWidget* parent);
    QLineEdit* edPdfFil;
    QPushButton* btnBla;
    QCheckBox* chkApnePdf;

protected:
    bool makeOutput() override;
};

class TFormEpost : public TFormRapport {
    Q_OBJECT
public:
    TFormEpost(const report::TReportCase& sak, int startDetail, QWidget* parent);

protected:
    bool makeOutput() override;
};

class TFormExport : public QDialog {
    Q_OBJECT
public:
    TFormExport(frame::TFrameReports& frame, QWidget* parent);
    QComboBox* cbForlop;
    QLineEdit* edDestinasjon;
    QPushButton* btnBla;
    QCheckBox* chkApneCsv;
    QPushButton* btnEksporter;
    QPushButton* btnAvbryt;

    void accept() override;

private:
    frame::TFrameReports& FFrame;
};

// The texts of the PDF viewer's failure.
inline constexpr const char* kPdfFeilTittel = "PDF feil";
inline constexpr const char* kPdfFeilTekst = "Kunne ikke starte opp verktøy for å vise generert PDF!";

}  // namespace mirvo::dlg
