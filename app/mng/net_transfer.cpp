/*
 * Carries out FTP and HTTP transfers through libcurl easy handles. Every request ends in perform,
 * which turns a curl failure into an ETransfer and picks its kind from the sink's flags
 * (cancelled, too large) or from curl's code. Downloads pass their bytes through writeData into a
 * TSink that fills a string or an atomic file and keeps the byte limit; uploads are read from a
 * TUploadSource. The FTP client keeps one handle for its whole life and clears its options in
 * prepare before each request, while each HTTP call makes and frees a handle of its own.
 */
#include "app/mng/net_transfer.h"

#include "common/text/encoding.h"
#include "common/utils/atomic_file.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <random>

namespace mirvo::mng {
namespace {

using mirvo::text::fromUtf8;
using mirvo::ui::settings::TCfgTls;

void globalInit() {
    // The static local runs curl_global_init once per process, on the first handle made; later
    // calls only reuse the stored code.
    static const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)rc;
}

struct TCurlDeleter {
    // Lets TCurlPtr free the handle on every exit, including an ETransfer thrown out of perform.
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using TCurlPtr = std::unique_ptr<CURL, TCurlDeleter>;

CURL* newHandle() {
    globalInit();
    CURL* c = curl_easy_init();
    // A handle that cannot be made fails as tkFailed, so callers only ever have to catch
    // ETransfer.
    if (!c) throw ETransfer(u"Kan ikke starte nettverksoverføring", ETransfer::tkFailed);
    return c;
}

// Where the bytes of a download go, with the limit and the progress.
struct TSink {
    // httpGet and FTP downloads set memory, httpGetToFile sets file; writeData writes to whichever
    // is set.
    std::string* memory = nullptr;
    mirvo::utils::TAtomicFile* file = nullptr;
    size_t maxBytes = 0;
    // Bytes accepted so far, compared against maxBytes before each chunk is taken.
    size_t received = 0;
    bool tooLarge = false;
    // Points at the request's TProgress; it stays null for FTP downloads, so progressData never
    // cancels those.
    const TProgress* progress = nullptr;
    bool cancelled = false;
};

size_t writeData(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<TSink*>(user);
    const size_t n = size * count;
    // The check comes before anything is stored, so at most maxBytes bytes are ever kept.
    // Returning 0, fewer bytes than offered, makes curl abort the transfer, and perform then
    // reports it as tkTooLarge. Example: with maxBytes 100 and received 90, a chunk of 20 is
    // refused whole.
    if (sink->received + n > sink->maxBytes) {
        sink->tooLarge = true;
        return 0;
    }
    sink->received += n;
    if (sink->memory) sink->memory->append(data, n);
    if (sink->file) sink->file->write(std::string_view(data, n));
    return n;
}

int progressData(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* sink = static_cast<TSink*>(user);
    // An empty progress function never cancels. total is 0 while the size is unknown. A nonzero
    // return aborts the transfer, and perform reports it as tkCancelled.
    if (sink->progress && *sink->progress && !(*sink->progress)(int64_t(now), int64_t(total))) {
        sink->cancelled = true;
        return 1;
    }
    return 0;
}

struct TUploadSource {
    std::string_view data;
};

size_t readData(char* buffer, size_t size, size_t count, void* user) {
    auto* src = static_cast<TUploadSource*>(user);
    // Gives at most what is left of the data. Returning 0 once the data is used up tells curl the
    // upload is complete.
    const size_t n = std::min(size * count, src->data.size());
    src->data.copy(buffer, n);
    src->data.remove_prefix(n);
    return n;
}

// Performs the request; a failure becomes an ETransfer with curl's text.
void perform(CURL* c, const TSink* sink) {
    // The buffer lives on the stack, so the option is cleared again after the call; the FTP handle
    // is reused and must not keep pointing at it.
    char errbuf[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    const CURLcode rc = curl_easy_perform(c);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    if (rc == CURLE_OK) return;
    // Cancel and size limit are checked before curl's text, because curl reports both as plain
    // aborts.
    if (sink && sink->cancelled) throw ETransfer(u"Nedlastingen ble avbrutt", ETransfer::tkCancelled);
    if (sink && sink->tooLarge)
        throw ETransfer(u"Filen er større enn " + fromUtf8(std::to_string(sink->maxBytes >> 20)) + u" MB",
                        ETransfer::tkTooLarge);
    // curl's detailed message is preferred over the generic text for the code, and trailing line
    // breaks are dropped.
    std::string text = errbuf[0] ? errbuf : curl_easy_strerror(rc);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // Only a missing remote file becomes tkNotFound. An HTTP 404 fails through FAILONERROR with a
    // different code, so it stays tkFailed.
    const bool notFound = rc == CURLE_REMOTE_FILE_NOT_FOUND;
    throw ETransfer(fromUtf8(text), notFound ? ETransfer::tkNotFound : ETransfer::tkFailed);
}

}  // namespace

TFtpSetup TFtpSetup::fromDeployment(const mirvo::ui::settings::TDeployment& d) {
    TFtpSetup s;
    s.host = mirvo::text::toUtf8(d.CfgHost);
    s.port = d.CfgPort;
    s.user = mirvo::text::toUtf8(d.CfgUser);
    s.password = mirvo::text::toUtf8(d.CfgPassword);
    s.tls = d.CfgTls;
    s.caFile = mirvo::text::toUtf8(d.CfgCaFile);
    return s;
}

TFtpClient::TFtpClient(TFtpSetup setup) : FSetup(std::move(setup)), FCurl(newHandle()) {}

TFtpClient::~TFtpClient() { curl_easy_cleanup(static_cast<CURL*>(FCurl)); }

std::string TFtpClient::url(std::string_view name) const {
    std::string host = FSetup.host;
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    return "ftp://" + host + ":" + std::to_string(FSetup.port) + "/" + std::string(name);
}

// Settings of every request; the handle keeps its connection between them.
void TFtpClient::prepare(std::string_view name) {
    auto* c = static_cast<CURL*>(FCurl);
    // Clears options left by the previous request (NOBODY, UPLOAD, POSTQUOTE, callbacks) while
    // keeping the open connection for reuse.
    curl_easy_reset(c);
    const std::string u = url(name);
    curl_easy_setopt(c, CURLOPT_URL, u.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, FSetup.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, FSetup.password.c_str());
    // Passive mode: the client opens the data connection.
    curl_easy_setopt(c, CURLOPT_FTPPORT, nullptr);
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 1L);
    // Require demands TLS on every part, Off never uses it, and any other setting tries TLS and
    // goes on without it if refused.
    curl_easy_setopt(c, CURLOPT_USE_SSL,
                     FSetup.tls == TCfgTls::Require ? long(CURLUSESSL_ALL)
                     : FSetup.tls == TCfgTls::Off   ? long(CURLUSESSL_NONE)
                                                    : long(CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
    if (!FSetup.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, FSetup.caFile.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, FSetup.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, FSetup.stallTimeoutS);
    // Together with LOW_SPEED_TIME, this aborts a transfer that runs below 1 byte per second for
    // stallTimeoutS seconds.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, FSetup.stallTimeoutS);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
}

void TFtpClient::connect() {
    // The empty name addresses the login folder. With NOBODY no file is fetched, so the request
    // succeeds or fails on connecting and logging in.
    prepare("");
    auto* c = static_cast<CURL*>(FCurl);
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    perform(c, nullptr);
}

std::optional<std::string> TFtpClient::download(std::string_view name, size_t maxBytes) {
    prepare(name);
    auto* c = static_cast<CURL*>(FCurl);
    std::string data;
    TSink sink;
    sink.memory = &data;
    sink.maxBytes = maxBytes;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    try {
        perform(c, &sink);
    } catch (const ETransfer& e) {
        // A missing file gives no value; every other failure goes on to the caller.
        if (e.kind() == ETransfer::tkNotFound) return std::nullopt;
        throw;
    }
    return data;
}

void TFtpClient::upload(std::string_view name, std::string_view data) {
    // A name of its own per upload: two installations that upload the same
    // file at the same moment never write into one temporary file.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char tag[20];
    // Sixteen hex digits of a 64-bit value plus the terminator fit in tag[20], giving a name such
    // as "backup.xml.00ab12cd34ef5678.part".
    std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(random()));
    const std::string part = std::string(name) + "." + tag + ".part";
    prepare(part);
    auto* c = static_cast<CURL*>(FCurl);
    TUploadSource src{data};
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readData);
    curl_easy_setopt(c, CURLOPT_READDATA, &src);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(data.size()));
    curl_slist* rename = nullptr;
    // POSTQUOTE commands run only after the transfer has succeeded, so the rename onto the real
    // name happens only for a complete file.
    rename = curl_slist_append(rename, ("RNFR " + part).c_str());
    rename = curl_slist_append(rename, ("RNTO " + std::string(name)).c_str());
    curl_easy_setopt(c, CURLOPT_POSTQUOTE, rename);
    // Frees the command list on every way out, including an exception from perform.
    struct TFree {
        curl_slist* l;
        ~TFree() { curl_slist_free_all(l); }
    } freeList{rename};
    perform(c, nullptr);
}

namespace {

void prepareHttp(CURL* c, const THttpRequest& r, TSink& sink) {
    curl_easy_setopt(c, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A download begun over https stays on https: a redirect to plain http
    // would hand the file to anyone on the way.
    const bool secure = r.url.size() >= 8 && curl_strnequal(r.url.c_str(), "https://", 8);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    if (!r.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, r.caFile.c_str());
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    // Follows at most 5 redirects before failing.
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // An HTTP status of 400 or above fails the request instead of storing the error page.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, r.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Rounds milliseconds up to whole seconds, at least 1: 1000 gives 1, 1500 gives 2, 0 gives 1.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, std::max(1L, (r.readTimeoutMs + 999) / 1000));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    sink.maxBytes = r.maxBytes;
    // The pointer is always set, but progressData is only installed, and curl's progress reporting
    // only switched on, when a function is given.
    sink.progress = &r.progress;
    if (r.progress) {
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progressData);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &sink);
    }
}

}  // namespace

std::string httpGet(const THttpRequest& request) {
    // A fresh handle per call, freed when c leaves scope.
    TCurlPtr c(newHandle());
    std::string data;
    TSink sink;
    sink.memory = &data;
    prepareHttp(c.get(), request, sink);
    perform(c.get(), &sink);
    return data;
}

void httpGetToFile(const THttpRequest& request, const std::filesystem::path& file) {
    TCurlPtr c(newHandle());
    mirvo::utils::TAtomicFile out(file);
    TSink sink;
    sink.file = &out;
    prepareHttp(c.get(), request, sink);
    perform(c.get(), &sink);
    // Reached only when perform returns, so a failed, cancelled or oversized download never
    // commits the file.
    out.commit();
}

}  // namespace mirvo::mng
