// TCfgStoreMng: the configuration on the maker's server. "backup" registers
// the installation under a six-digit configuration ID and uploads its
// configuration as a ZIP archive, "restore" brings the archive of an ID (or
// the standard configuration) back into the configuration folder, "reset"
// throws the bank's own configuration away.
//
// A restore never leaves a half-changed configuration: the archive is
// downloaded, checked and unpacked into a folder of its own, its product
// configuration is read, and only then are the files moved into place by
// renames (undone when one fails).
//
// backupConfig, restoreConfig and resetConfig are what the menu, the
// configuration dialogs and mirvo-oppsett call: each answers the message to
// show on success or throws ECfgStore with the message of the failure. Line
// breaks in the messages are single carriage returns.
#pragma once

#include "app/mng/net_transfer.h"
#include "app/ui/settings/app_state.h"
#include "app/ui/settings/deployment.h"
#include "common/utils/error.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace mirvo::mng {

// A message box's caption and text.
struct TCfgMessage {
    std::u16string title;
    std::u16string text;
};

class ECfgStore : public mirvo::utils::EKavelin {
public:
    ECfgStore(std::u16string title, std::u16string text) : EKavelin(text), FTitle(std::move(title)) {}
    const std::u16string& title() const { return FTitle; }
    TCfgMessage messageBox() const { return {FTitle, message()}; }

private:
    std::u16string FTitle;
};

// Where the operations find the installation: the servers, the program
// folder with "stdCfg.id", the configuration folder with the files the
// archive carries, and the application state (mode, IDs) they read and write.
struct TCfgStorePlace {
    mirvo::ui::settings::TDeployment deployment;
    std::filesystem::path programDir;
    std::filesystem::path cfgDir;
    // The user's default values ("Defaults.xml"), where the program keeps
    // them; empty: in the configuration folder.
    std::filesystem::path defaultsFile;
    // The settings file that holds "Deployment" (named in the message when
    // the server is not set up).
    std::filesystem::path deploymentFile;
    mirvo::ui::settings::TAppState* state = nullptr;
    // The server session; empty: FTP as the deployment says.
    std::function<std::unique_ptr<TCfgServer>()> server;
};

// The running program's place: the folder manager, its state, deployment.
TCfgStorePlace programCfgPlace();

inline constexpr char kCfgRegister[] = "cfgIDs.txt";
// "custom-" + six digits + ".zip", "standard-" + four digits + ".zip".
std::string customArchiveName(int32_t id);
std::string standardArchiveName(int32_t number);

// A register line's ID and name. Lines "ID=name"; the IDs of the text.
std::vector<int32_t> registeredIDs(std::string_view registerText);

class TCfgStoreMng {
public:
    explicit TCfgStoreMng(TCfgStorePlace place);
    ~TCfgStoreMng();

    // Backup. Answers the ID it registered, none when the installation had
    // one (or the standard configuration was uploaded).
    std::optional<int32_t> saveConfig();
    // Restore of the ID, or of the standard configuration without one.
    void loadConfig(std::optional<int32_t> id);

private:
    TCfgServer& server();
    int32_t registerNewID();
    std::string packConfig() const;

    TCfgStorePlace FPlace;
    std::unique_ptr<TCfgServer> FServer;
};

// Each throws ECfgStore with the message of the failure; "the server is not
// set up" without a configuration server.
TCfgMessage backupConfig(const TCfgStorePlace& place);
TCfgMessage restoreConfig(const TCfgStorePlace& place, std::optional<int32_t> id);
// Without an own configuration this is the restore of the standard one.
TCfgMessage resetConfig(const TCfgStorePlace& place);

}  // namespace mirvo::mng
