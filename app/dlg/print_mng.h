// TPrintMng: the pick list of an output dialog. It fills the dialog's check
// list from the case, keeps it in step with the list's rules when the user
// checks entries, shows the options window "Rapport: xxx" beside the dialog
// for the selected schedule, and builds the picked report.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "app/report/report_builder.h"

class QButtonGroup;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QRadioButton;
class QSpinBox;
class QTimer;

namespace mirvo::rtf {
class TRtfReport;
}

namespace mirvo::dlg {

// The options window of a schedule: its title and detail level.
class TFormForlopsvalg : public QWidget {
    Q_OBJECT
public:
    explicit TFormForlopsvalg(QWidget* owner);
    void showFor(const QString& title, int level);
    int level() const;

    QLabel* lbTittel;
    QRadioButton* rbFullt;
    QRadioButton* rbArssummer;
    QRadioButton* rbFra;
    QSpinBox* edAntAr;

signals:
    void levelChanged(int level);
};

class TPrintMng : public QObject {
    Q_OBJECT
public:
    // The owner must hold a check list (a QListWidget); "Finner ikke
    // komponent av type TCheckListBox!" otherwise.
    explicit TPrintMng(QWidget* owner);
    ~TPrintMng() override;

    // Fills the list; runs once. start: the detail level every schedule starts with.
    void init(const report::TReportCase& sak, int start);
    report::TPickList& pickList() { return FList; }
    report::TAntAarList& antAarList() { return FAntAar; }
    // An empty title row before every schedule table (PDF output).
    bool FPDFFix = false;
    QListWidget* checkList() const { return FCheckListBox; }
    TFormForlopsvalg* optionsWindow() const { return FFormForlopsvalg; }

    // Builds the picked report with a progress window that can cancel it.
    std::unique_ptr<mirvo::rtf::TRtfReport> makeReport();

private:
    void fillList();
    void itemChanged(QListWidgetItem* item);
    void selectionChanged(int row);
    void placeOptions();
    void closeOptions();
    // The options window is a pop-up of the list: focus or a click
    // anywhere but in the list or the window closes it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusMoved(QWidget* now);
    bool keepsOptions(const QWidget* w) const;

    QWidget* FOwner;
    QListWidget* FCheckListBox = nullptr;
    QTimer* FCheckPosTimer = nullptr;
    QPointer<TFormForlopsvalg> FFormForlopsvalg;
    const report::TReportCase* FCase = nullptr;
    report::TPickList FList;
    report::TAntAarList FAntAar;
    bool FInitialized = false;
    bool FUpdating = false;
};

}  // namespace mirvo::dlg
