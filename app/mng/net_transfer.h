// File transfers on libcurl: an FTP session with the configuration server
// (passive mode, explicit TLS as the deployment says, time-outs) and HTTP
// downloads from the update server. Every failure is an ETransfer whose
// message is the system's text of it; nothing here shows anything.
#pragma once

#include "app/ui/settings/deployment.h"
#include "common/utils/error.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace mirvo::mng {

class ETransfer : public mirvo::utils::EKavelin {
public:
    enum TKind { tkFailed, tkNotFound, tkCancelled, tkTooLarge };
    ETransfer(std::u16string message, TKind kind) : EKavelin(std::move(message)), FKind(kind) {}
    TKind kind() const { return FKind; }

private:
    TKind FKind;
};

struct TFtpSetup {
    std::string host;
    int port = mirvo::ui::settings::TDeployment::kDefaultCfgPort;
    std::string user;
    std::string password;
    mirvo::ui::settings::TCfgTls tls = mirvo::ui::settings::TCfgTls::Try;
    std::string caFile;
    long connectTimeoutMs = 10000;
    // A transfer that moves no byte for this long is broken off.
    long stallTimeoutS = 20;

    static TFtpSetup fromDeployment(const mirvo::ui::settings::TDeployment& d);
};

// The configuration server as the backup and restore see it: whole files
// by name in the login folder.
class TCfgServer {
public:
    virtual ~TCfgServer() = default;
    // Logs in; fails when the server cannot be reached or refuses the user.
    virtual void connect() = 0;
    // The file's bytes; none when the server has no such file. A file above
    // maxBytes fails.
    virtual std::optional<std::string> download(std::string_view name, size_t maxBytes) = 0;
    // Stores the file under a temporary name and renames it into place
    // once it is complete, so a broken upload never leaves half a file
    // under the name.
    virtual void upload(std::string_view name, std::string_view data) = 0;
};

// One FTP session: one connection, reused by every request of the object.
class TFtpClient : public TCfgServer {
public:
    explicit TFtpClient(TFtpSetup setup);
    ~TFtpClient() override;
    TFtpClient(const TFtpClient&) = delete;
    TFtpClient& operator=(const TFtpClient&) = delete;

    void connect() override;
    std::optional<std::string> download(std::string_view name, size_t maxBytes) override;
    void upload(std::string_view name, std::string_view data) override;

private:
    void prepare(std::string_view name);
    std::string url(std::string_view name) const;

    TFtpSetup FSetup;
    void* FCurl;
};

// Progress of a download: bytes so far and in all (0 when unknown); false
// breaks the download off (ETransfer tkCancelled).
using TProgress = std::function<bool(int64_t now, int64_t total)>;

struct THttpRequest {
    std::string url;
    long connectTimeoutMs = 1000;
    // A download that receives nothing for this long is broken off.
    long readTimeoutMs = 1000;
    size_t maxBytes = size_t(512) << 20;
    TProgress progress;
    // The certificate authorities of an https server; empty: the system's.
    std::string caFile;
};

// A request over https follows redirects to https addresses only.

// GET into memory; HTTP errors (404 and so on) fail.
std::string httpGet(const THttpRequest& request);
// GET into a file, replaced only when the download is complete.
void httpGetToFile(const THttpRequest& request, const std::filesystem::path& file);

}  // namespace mirvo::mng
