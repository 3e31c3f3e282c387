// The two small dialogs around the configuration server: the prompt to
// register a changed configuration ("Mirvo  -  Registrer konfigurasjon")
// and the dialog that fetches a configuration back ("Mirvo  -  Hent
// konfigurasjon"). The transfers themselves are those of cfg_transfer.h.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace mirvo::dlg {

class TFormRegCfg : public QDialog {
    Q_OBJECT
public:
    explicit TFormRegCfg(QWidget* parent = nullptr);
    QPushButton* btnRegistrerNaa = nullptr;
    QPushButton* btnRegistrerSenere = nullptr;
};

struct TRegCfgSetup {
    // Records that the configuration on the server is out of date
    // (saveCfgState(cfgID, false) of the application state).
    std::function<void()> markNotSaved;
};

// "Registrer nå" runs the backup; "Registrer senere", or a failed backup,
// marks the configuration as not saved. True when the backup ran.
bool askRegisterCfg(QWidget* parent, const TRegCfgSetup& setup);

class TFormCfgLoad : public QDialog {
    Q_OBJECT
public:
    // The standard configuration is offered when the bank has its own one
    // (cfgID not 0) or one not yet saved on the server.
    TFormCfgLoad(int32_t cfgID, bool cfgSaved, QWidget* parent = nullptr);

    QRadioButton* rbEgenKonfig = nullptr;
    QRadioButton* rbStandardKonfig = nullptr;
    QLabel* laID = nullptr;
    QLineEdit* edID = nullptr;
    QPushButton* btnLastNed = nullptr;
    QPushButton* btnAvbryt = nullptr;

    // Checks the ID of the first choice; the dialog stays open on an error.
    void accept() override;

private:
    void updateIdVisibility();
};

// What the restore dialog chose: the bank's own configuration with its ID,
// or the standard one.
struct TRestoreChoice {
    bool own = false;
    int32_t id = 0;
};

// Runs the restore dialog; none when it was cancelled.
std::optional<TRestoreChoice> chooseRestoreCfg(QWidget* parent, int32_t cfgID, bool cfgSaved);

// Runs the restore dialog and then the chosen transfer; true when a
// configuration was restored.
bool askRestoreCfg(QWidget* parent, int32_t cfgID, bool cfgSaved);

}  // namespace mirvo::dlg
