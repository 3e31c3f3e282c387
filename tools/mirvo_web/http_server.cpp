#include "tools/mirvo_web/http_server.h"

#include "tools/mirvo_web/web_bitkropp.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <istream>
#include <limits>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <streambuf>
#include <thread>

namespace mirvo::tools {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using TKlokke = std::chrono::steady_clock;
using TArbeid = net::executor_work_guard<net::io_context::executor_type>;

long long mikrosekunderSiden(TKlokke::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(TKlokke::now() - start).count();
}

bool likUtenomStore(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The media type of a Content-Type header, without parameters, lower case.
std::string medietype(std::string_view s) {
    std::string t(s.substr(0, s.find(';')));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return t;
}

// ---- the batch's body and answer on a blocking socket -------------------------

// Reads the batch's body over the blocking socket: `lengde` bytes, or
// without a length the chunks of "Transfer-Encoding: chunked", decoded as
// they arrive (at most `grense` bytes of data). First what was read with
// the header. A line is given on only when its line break has come, or when
// the body has ended as it should: a body that breaks off, cannot be read
// on or grows too large loses its unfinished last line instead of having it
// calculated as if it were whole. A line longer than `maksLinje` is given
// on as it comes (the batch refuses it anyway), so memory stays bounded.
class TKroppLeser : public std::streambuf {
public:
    TKroppLeser(int fd, std::string forhaand, std::optional<uint64_t> lengde, uint64_t grense, size_t maksLinje)
        : FFd(fd), FForhaand(std::move(forhaand)), FBit(!lengde), FIgjen(lengde.value_or(0)), FGrense(grense),
          FMaksLinje(maksLinje) {
        if (!FBit && FForhaand.size() > FIgjen) FForhaand.resize(FIgjen);
    }
    // The connection broke, timed out or sent a body that cannot be read.
    bool avbrutt() const { return FAvbrutt; }
    // The chunked body was more than the limit (what came before is read).
    bool forStor() const { return FForStor; }
    // Why the chunked body could not be read ("" when it could).
    const std::string& feil() const { return FDekoder.feil(); }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        FBuf.clear();
        while (FBuf.empty()) {
            if (slutt()) {
                // The unfinished line is kept only when the body is whole.
                if (!FAvbrutt && !FForStor) FBuf.swap(FRest);
                FRest.clear();
                if (FBuf.empty()) return traits_type::eof();
                break;
            }
            if (!FForhaand.empty()) {
                FRaa.swap(FForhaand);
                FForhaand.clear();
            } else if (!lesRaa()) {
                continue;
            }
            std::string data;
            if (!FBit) {
                FIgjen -= FRaa.size();
                data.swap(FRaa);
            } else {
                FDekoder.mat(FRaa, data);
                if (FDekoder.tilstand() == TBitDekoder::TTilstand::feil) FAvbrutt = true;
                if (FDekoder.data() > FGrense) {
                    FForStor = true;
                    data.resize(data.size() - size_t(std::min<uint64_t>(data.size(), FDekoder.data() - FGrense)));
                }
            }
            FRaa.clear();
            FRest += data;
            const size_t linjeskift = FRest.rfind('\n');
            if (linjeskift != std::string::npos) {
                FBuf.assign(FRest, 0, linjeskift + 1);
                FRest.erase(0, linjeskift + 1);
            } else if (FRest.size() > FMaksLinje) {
                FBuf.swap(FRest);
            }
        }
        setg(FBuf.data(), FBuf.data(), FBuf.data() + FBuf.size());
        return traits_type::to_int_type(*gptr());
    }

private:
    // The body has ended, well or badly.
    bool slutt() const {
        if (FAvbrutt || FForStor) return true;
        return FBit ? FDekoder.tilstand() != TBitDekoder::TTilstand::lesing : FIgjen == 0;
    }

    bool lesRaa() {
        FRaa.resize(size_t(FBit ? 64 * 1024 : std::min<uint64_t>(FIgjen, 64 * 1024)));
        ssize_t n;
        do n = ::recv(FFd, FRaa.data(), FRaa.size(), 0);
        while (n < 0 && errno == EINTR);
        if (n <= 0) {
            FAvbrutt = true;
            FIgjen = 0;
            FRaa.clear();
            return false;
        }
        FRaa.resize(size_t(n));
        return true;
    }

    int FFd;
    std::string FForhaand;
    bool FBit;
    uint64_t FIgjen;
    uint64_t FGrense;
    size_t FMaksLinje;
    TBitDekoder FDekoder;
    std::string FRaa;
    std::string FRest;  // the start of a line whose line break has not come
    std::string FBuf;
    bool FAvbrutt = false;
    bool FForStor = false;
};

bool sendAlt(int fd, const char* data, size_t n) {
    while (n > 0) {
        ssize_t s = ::send(fd, data, n, MSG_NOSIGNAL);
        if (s < 0 && errno == EINTR) continue;
        if (s <= 0) return false;
        data += s;
        n -= size_t(s);
    }
    return true;
}

// Writes what it is given as chunks of a chunked answer, one per flush.
class TBitSkriver : public std::streambuf {
public:
    explicit TBitSkriver(int fd) : FFd(fd) { FBuf.reserve(64 * 1024); }
    bool feilet() const { return FFeilet; }
    size_t bytes() const { return FBytes; }
    void avslutt() {
        sync();
        if (!FFeilet) FFeilet = !sendAlt(FFd, "0\r\n\r\n", 5);
    }

protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) FBuf.push_back(char(c));
        if (FBuf.size() >= 64 * 1024) sync();
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        FBuf.append(s, size_t(n));
        if (FBuf.size() >= 64 * 1024) sync();
        return n;
    }
    int sync() override {
        if (FBuf.empty() || FFeilet) {
            FBuf.clear();
            return 0;
        }
        char hode[32];
        const int h = std::snprintf(hode, sizeof hode, "%zx\r\n", FBuf.size());
        FBuf += "\r\n";
        FFeilet = !sendAlt(FFd, hode, size_t(h)) || !sendAlt(FFd, FBuf.data(), FBuf.size());
        FBytes += FBuf.size() - 2;
        FBuf.clear();
        return 0;
    }

private:
    int FFd;
    std::string FBuf;
    bool FFeilet = false;
    size_t FBytes = 0;
};

class TSesjon;

// A request whose line could not be read, as the log shows it.
TForesporsel ukjentForesporsel() {
    TForesporsel f;
    f.metode = "-";
    f.sti = "-";
    return f;
}

}  // namespace

// ---- the server -----------------------------------------------------------------

struct THttpServer::TImpl : std::enable_shared_from_this<THttpServer::TImpl> {
    TServerOppsett oppsett;
    THandlere handlere;
    // One event loop per thread: a connection stays on one of them, so its
    // handlers never meet another thread's and nothing needs a lock.
    std::vector<std::unique_ptr<net::io_context>> ioer;
    std::vector<TArbeid> arbeid;  // keeps the loops running until the stop
    std::atomic<size_t> nesteIo{0};
    tcp::acceptor mottak;
    net::signal_set signaler;
    std::vector<std::thread> traader;
    std::vector<std::pair<std::string, std::string>> faste;  // headers of every answer
    std::string fasteTekst;                                 // the same as they are sent
    std::mutex laas;
    std::set<std::weak_ptr<TSesjon>, std::owner_less<std::weak_ptr<TSesjon>>> sesjoner;
    std::atomic<size_t> antallForbindelser{0};
    std::atomic<size_t> antallBatcher{0};
    std::atomic<bool> stopper{false};
    std::function<void()> stoppet;

    static std::vector<std::unique_ptr<net::io_context>> lagIoer(unsigned n) {
        std::vector<std::unique_ptr<net::io_context>> ioer;
        for (unsigned i = 0; i < std::max(1u, n); ++i) ioer.push_back(std::make_unique<net::io_context>(1));
        return ioer;
    }

    TImpl(TServerOppsett o, THandlere h)
        : oppsett(std::move(o)), handlere(std::move(h)), ioer(lagIoer(oppsett.traader)), mottak(*ioer[0]),
          signaler(*ioer[0], SIGTERM, SIGINT) {
        faste = sikkerhetshoder(oppsett.corsOpprinnelser);
        for (const auto& [navn, verdi] : faste) fasteTekst += navn + ": " + verdi + "\r\n";
        for (const auto& io : ioer) arbeid.push_back(net::make_work_guard(*io));
        beast::error_code ec;
        const auto adresse = net::ip::make_address(oppsett.adresse, ec);
        if (ec) throw std::runtime_error("ugyldig adresse \"" + oppsett.adresse + "\"");
        const tcp::endpoint ende(adresse, oppsett.port);
        mottak.open(ende.protocol(), ec);
        if (!ec) mottak.set_option(net::socket_base::reuse_address(true), ec);
        if (!ec) mottak.bind(ende, ec);
        if (!ec) mottak.listen(net::socket_base::max_listen_connections, ec);
        if (ec)
            throw std::runtime_error("kan ikke lytte på " + oppsett.adresse + ":" + std::to_string(oppsett.port) +
                                     ": " + ec.message());
    }

    bool tillattOpprinnelse(std::string_view o) const {
        for (const std::string& t : oppsett.corsOpprinnelser)
            if (t == "*" || t == o) return true;
        return false;
    }

    void godta();
    void stopp();
};

namespace {

class TSesjon : public std::enable_shared_from_this<TSesjon> {
public:
    TSesjon(tcp::socket&& s, net::io_context& io, std::shared_ptr<THttpServer::TImpl> server)
        : FStrom(std::move(s)), FIo(io), FServer(std::move(server)) {}
    ~TSesjon() { --FServer->antallForbindelser; }

    void start(bool avvis) {
        if (avvis) {
            FLukk = true;
            svar(ukjentForesporsel(), feilSvar(503, "For mange forbindelser; prøv igjen senere"), 11);
            return;
        }
        lesHode();
    }

    // On a stop: an idle connection is closed, a busy one after its answer.
    void avslutt() {
        net::dispatch(FStrom.get_executor(), [self = shared_from_this()] {
            self->FLukk = true;
            if (self->FLedig && self->FBuffer.size() == 0) self->FStrom.socket().close();
        });
    }

private:
    void lesHode() {
        if (FServer->stopper) return lukk();
        FParser.emplace();
        FParser->header_limit(uint32_t(FServer->oppsett.grenser.maksHode));
        // The body's limit depends on the path: set once the header is read.
        FParser->body_limit(std::numeric_limits<std::uint64_t>::max());
        FLedig = true;
        FStrom.expires_after(FServer->oppsett.grenser.lesetid);
        http::async_read_header(FStrom, FBuffer, *FParser,
                                [self = shared_from_this()](beast::error_code ec, size_t) { self->hodeLest(ec); });
    }

    TForesporsel foresporsel() const {
        const auto& m = FParser->get();
        TForesporsel f;
        f.metode = std::string(m.method_string());
        const std::string_view mal(m.target().data(), m.target().size());
        const size_t q = mal.find('?');
        f.sti = std::string(mal.substr(0, q));
        if (q != std::string_view::npos) f.query = std::string(mal.substr(q + 1));
        f.innholdstype = std::string(m[http::field::content_type]);
        f.aksepterer = std::string(m[http::field::accept]);
        return f;
    }

    void hodeLest(beast::error_code ec) {
        FLedig = false;
        FStart = TKlokke::now();
        if (ec == http::error::header_limit) return avvis(431, "Forespørselens hode er for stort");
        if (ec == http::error::body_limit) return avvis(413, "Forespørselen er for stor (høyst " +
                                                                 std::to_string(FServer->oppsett.grenser.maksKropp) +
                                                                 " byte)");
        if (ec) {
            // A closed or timed-out connection gets no answer; a request that
            // cannot be read gets 400.
            if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == net::error::operation_aborted ||
                ec == net::error::eof || ec == net::error::connection_reset || FBuffer.size() == 0)
                return lukk();
            return avvis(400, "Forespørselen kan ikke leses");
        }
        const auto& m = FParser->get();
        const std::string_view mal(m.target().data(), m.target().size());
        if (m.method() == http::verb::post && mal.substr(0, mal.find('?')) == FServer->handlere.batchSti)
            return batch();
        if (FServer->stopper) FLukk = true;
        const uint64_t grense = FServer->oppsett.grenser.maksKropp;
        if (const auto lengde = FParser->content_length(); lengde && *lengde > grense)
            return avvis(413, "Forespørselen er for stor (høyst " + std::to_string(grense) + " byte)");
        FParser->body_limit(grense);
        if (likUtenomStore(std::string_view(m[http::field::expect].data(), m[http::field::expect].size()),
                           "100-continue")) {
            auto fortsett = std::make_shared<http::response<http::empty_body>>(http::status::continue_, m.version());
            FStrom.expires_after(FServer->oppsett.grenser.skrivetid);
            http::async_write(FStrom, *fortsett, [self = shared_from_this(), fortsett](beast::error_code ec, size_t) {
                if (ec) return self->lukk();
                self->lesKropp();
            });
            return;
        }
        lesKropp();
    }

    void lesKropp() {
        FStrom.expires_after(FServer->oppsett.grenser.lesetid);
        http::async_read(FStrom, FBuffer, *FParser, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec == http::error::body_limit)
                return self->avvis(413, "Forespørselen er for stor (høyst " +
                                            std::to_string(self->FServer->oppsett.grenser.maksKropp) + " byte)");
            if (ec == beast::error::timeout) return self->avvis(408, "Forespørselen kom ikke fram i tide");
            if (ec) return self->lukk();
            self->behandle();
        });
    }

    void behandle() {
        TForesporsel f = foresporsel();
        auto& m = FParser->get();
        f.kropp = std::move(m.body());
        const std::string opprinnelse(m[http::field::origin]);
        if (!m.keep_alive()) FLukk = true;
        // A CORS preflight is answered here.
        if (f.metode == "OPTIONS" && !opprinnelse.empty() && m.count(http::field::access_control_request_method)) {
            TSvar s;
            s.status = 204;
            s.innholdstype.clear();
            if (FServer->tillattOpprinnelse(opprinnelse)) {
                s.hoder.emplace_back("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
                s.hoder.emplace_back("Access-Control-Allow-Headers", "Content-Type, Accept");
                s.hoder.emplace_back("Access-Control-Max-Age", "600");
            }
            return svar(f, std::move(s), m.version(), opprinnelse);
        }
        const unsigned versjon = m.version();
        TForesporsel kopi;
        kopi.metode = f.metode;
        kopi.sti = f.sti;
        // Most answers are given at once, on this thread: then they are
        // written straight away; a later one (the reports) comes back here
        // through the connection's event loop.
        const auto traad = std::this_thread::get_id();
        FSynkront.reset();
        FIHandler = true;
        FServer->handlere.foresporsel(
            std::move(f), [self = shared_from_this(), arbeid = net::make_work_guard(FIo), kopi, versjon, opprinnelse,
                           traad](TSvar s) mutable {
                if (self->FIHandler && std::this_thread::get_id() == traad) {
                    self->FSynkront = std::move(s);
                    return;
                }
                net::post(self->FIo, [self, arbeid, kopi = std::move(kopi), s = std::move(s), versjon,
                                      opprinnelse]() mutable { self->svar(kopi, std::move(s), versjon, opprinnelse); });
            });
        FIHandler = false;
        if (FSynkront) {
            TSvar svaret = std::move(*FSynkront);
            FSynkront.reset();
            svar(kopi, std::move(svaret), versjon, opprinnelse);
        }
    }

    void avvis(unsigned status, const std::string& melding) {
        FLukk = true;
        FDrener = true;
        TForesporsel f = ukjentForesporsel();
        if (FParser && FParser->is_header_done()) f = foresporsel();
        svar(f, feilSvar(status, melding), 11);
    }

    void svar(const TForesporsel& f, TSvar s, unsigned versjon, const std::string& opprinnelse = {}) {
        if (FServer->stopper) FLukk = true;
        const bool head = f.metode == "HEAD";
        // The header as text: the fixed headers are made once, a handler's
        // header of the same name takes the place of a fixed one.
        std::string& h = FHode;
        h.clear();
        h += versjon == 10 ? "HTTP/1.0 " : "HTTP/1.1 ";
        h += std::to_string(s.status);
        h += ' ';
        const auto grunn = http::obsolete_reason(http::status(s.status));
        h.append(grunn.data(), grunn.size());
        h += "\r\n";
        auto linje = [&h](std::string_view navn, std::string_view verdi) {
            h.append(navn);
            h += ": ";
            h.append(verdi);
            h += "\r\n";
        };
        if (s.hoder.empty()) {
            h += FServer->fasteTekst;
        } else {
            for (const auto& fast : FServer->faste)
                if (std::none_of(s.hoder.begin(), s.hoder.end(),
                                 [&fast](const auto& e) { return likUtenomStore(e.first, fast.first); }))
                    linje(fast.first, fast.second);
        }
        if (!opprinnelse.empty() && FServer->tillattOpprinnelse(opprinnelse)) {
            linje("Access-Control-Allow-Origin", opprinnelse);
            linje("Vary", "Origin");
        }
        if (!s.innholdstype.empty()) linje("Content-Type", s.innholdstype);
        for (const auto& [navn, verdi] : s.hoder) linje(navn, verdi);
        const bool utenKropp = s.status < 200 || s.status == 204 || s.status == 304;
        if (!utenKropp) linje("Content-Length", std::to_string(s.kropp.size()));
        if (FLukk) linje("Connection", "close");
        else if (versjon == 10) linje("Connection", "keep-alive");
        h += "\r\n";
        FLoggPost = {f.metode, f.sti, s.status, s.kropp.size(), 0, s.laan};
        FKropp = std::move(s.kropp);
        if (head || utenKropp) FKropp.clear();
        FStrom.expires_after(FServer->oppsett.grenser.skrivetid);
        const std::array<net::const_buffer, 2> deler{net::buffer(FHode), net::buffer(FKropp)};
        net::async_write(FStrom, deler, [self = shared_from_this()](beast::error_code ec, size_t) {
            TLoggPost& post = self->FLoggPost;
            post.mikrosekunder = mikrosekunderSiden(self->FStart);
            if (post.metode != "-" || post.status != 0)
                if (self->FServer->handlere.logg) self->FServer->handlere.logg(post);
            // A large answer's memory is not kept for the next one.
            if (self->FKropp.capacity() > 256 * 1024) std::string().swap(self->FKropp);
            if (!ec && self->FDrener) return self->dren(0);
            if (ec || self->FLukk) return self->lukk();
            self->lesHode();
        });
    }

    // The batch: checked here, then read and answered on a thread of its
    // own over the blocking socket, so that the answer streams as it is
    // worked out.
    void batch() {
        const auto& m = FParser->get();
        const std::optional<uint64_t> lengde =
            FParser->content_length() ? std::optional<uint64_t>(*FParser->content_length()) : std::nullopt;
        // Without a length the body comes in chunks, read as they arrive.
        if (!lengde && !FParser->chunked()) return avvis(411, "Batchen må ha Content-Length eller sendes i biter (chunked)");
        const uint64_t grense = FServer->oppsett.grenser.maksBatchKropp;
        if (lengde && *lengde > grense)
            return avvis(413, "Batchen er for stor (høyst " + std::to_string(grense) + " byte)");
        const std::string type = medietype(std::string_view(m[http::field::content_type].data(),
                                                            m[http::field::content_type].size()));
        if (!type.empty() && type != "application/x-ndjson" && type != "application/jsonl" &&
            type != "application/json" && type != "text/plain")
            return avvis(415, "Batchen må være NDJSON (application/x-ndjson)");
        if (FServer->antallBatcher.fetch_add(1) >= FServer->oppsett.grenser.maksBatcher) {
            --FServer->antallBatcher;
            return avvis(503, "For mange batcher samtidig; prøv igjen senere");
        }
        const bool fortsett = likUtenomStore(
            std::string_view(m[http::field::expect].data(), m[http::field::expect].size()), "100-continue");
        std::string forhaand(static_cast<const char*>(FBuffer.data().data()), FBuffer.size());
        std::string opprinnelse(m[http::field::origin]);
        const unsigned versjon = m.version();
        beast::error_code ec;
        const int fd = ::dup(FStrom.socket().native_handle());
        FStrom.socket().close(ec);
        if (fd < 0) {
            --FServer->antallBatcher;
            return;
        }
        auto server = FServer;
        auto arbeid = std::make_shared<TArbeid>(net::make_work_guard(FIo));
        const auto start = FStart;
        const TForesporsel f = foresporsel();
        std::thread([server, arbeid, fd, forhaand = std::move(forhaand), lengde, grense, fortsett, opprinnelse, versjon,
                     start, f]() mutable {
            // Blocking from here on (the connection's asynchronous side made
            // the shared file description non-blocking).
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            timeval tid{server->oppsett.grenser.lesetid.count(), 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tid, sizeof tid);
            timeval skriv{server->oppsett.grenser.skrivetid.count(), 0};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &skriv, sizeof skriv);
            if (fortsett) sendAlt(fd, "HTTP/1.1 100 Continue\r\n\r\n", 25);
            std::string hode = versjon == 10 ? "HTTP/1.0 200 OK\r\n" : "HTTP/1.1 200 OK\r\n";
            hode += server->fasteTekst;
            if (!opprinnelse.empty() && server->tillattOpprinnelse(opprinnelse))
                hode += "Access-Control-Allow-Origin: " + opprinnelse + "\r\nVary: Origin\r\n";
            hode += "Content-Type: application/x-ndjson\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
            TKroppLeser leser(fd, std::move(forhaand), lengde, grense, server->oppsett.grenser.maksKropp);
            TBitSkriver skriver(fd);
            std::istream inn(&leser);
            std::ostream ut(&skriver);
            size_t laan = 0;
            unsigned status = 200;
            if (sendAlt(fd, hode.data(), hode.size())) {
                laan = server->handlere.batch(f.query, inn, ut);
                // A body that ends wrongly or too late: the answers so far,
                // then a line that says why the rest is missing.
                std::string slutt;
                if (leser.forStor()) {
                    status = 413;
                    slutt = "Batchen er for stor (høyst " + std::to_string(grense) + " byte); resten ble ikke lest";
                } else if (!leser.feil().empty()) {
                    status = 400;
                    slutt = "Batchen kan ikke leses videre: " + leser.feil();
                }
                if (!slutt.empty()) {
                    ut << "{\"feilkode\": null, \"feilmelding\": \"" << slutt << "\"}\n";
                    ut.flush();
                }
                if (status != 200 || !leser.avbrutt()) skriver.avslutt();
            }
            ::shutdown(fd, SHUT_WR);
            // What the client still sends of a body that was not read to its
            // end is read and thrown away for a while, so that closing does
            // not reset the connection before the client has the answer.
            if (status != 200) {
                timeval kort{2, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &kort, sizeof kort);
                char bort[16 * 1024];
                const auto frist = TKlokke::now() + std::chrono::seconds(2);
                for (size_t lest = 0; lest < 64 * server->oppsett.grenser.maksKropp && TKlokke::now() < frist;) {
                    const ssize_t n = ::recv(fd, bort, sizeof bort, 0);
                    if (n <= 0) break;
                    lest += size_t(n);
                }
            }
            ::close(fd);
            if (status == 200 && (leser.avbrutt() || skriver.feilet())) status = 499;
            if (server->handlere.logg)
                server->handlere.logg({f.metode, f.sti, status, skriver.bytes(), mikrosekunderSiden(start), unsigned(laan)});
            --server->antallBatcher;
        }).detach();
    }

    // After a refusal the rest of what the client sends is read and thrown
    // away for a while, so that closing does not reset the connection
    // before the client has read the answer.
    void dren(size_t lest) {
        beast::error_code ec;
        if (lest == 0) {
            FStrom.socket().shutdown(tcp::socket::shutdown_send, ec);
            FStrom.expires_after(std::chrono::seconds(2));
            FBuffer.consume(FBuffer.size());
        }
        if (lest > 64 * FServer->oppsett.grenser.maksKropp) return lukk();
        FStrom.async_read_some(FBuffer.prepare(64 * 1024), [self = shared_from_this(), lest](beast::error_code ec,
                                                                                               size_t n) {
            if (ec) return self->lukk();
            self->dren(lest + n);
        });
    }

    void lukk() {
        beast::error_code ec;
        FStrom.socket().shutdown(tcp::socket::shutdown_send, ec);
        FStrom.socket().close(ec);
    }

    beast::tcp_stream FStrom;
    net::io_context& FIo;
    beast::flat_buffer FBuffer;
    std::optional<http::request_parser<http::string_body>> FParser;
    std::shared_ptr<THttpServer::TImpl> FServer;
    TKlokke::time_point FStart = TKlokke::now();
    bool FLedig = false;
    bool FLukk = false;
    bool FDrener = false;
    // The answer a handler gave before it returned (see behandle()).
    std::atomic<bool> FIHandler{false};
    std::optional<TSvar> FSynkront;
    // The answer being written and what the log will say of it.
    std::string FHode;
    std::string FKropp;
    TLoggPost FLoggPost;
};

}  // namespace

void THttpServer::TImpl::godta() {
    net::io_context& io = *ioer[nesteIo++ % ioer.size()];
    mottak.async_accept(io, [self = shared_from_this(), &io](beast::error_code ec, tcp::socket s) {
        if (ec == net::error::operation_aborted || !self->mottak.is_open()) return;
        if (!ec) {
            const bool avvis = ++self->antallForbindelser > self->oppsett.grenser.maksForbindelser;
            // Answers are small and follow their requests at once.
            s.set_option(tcp::no_delay(true), ec);
            auto sesjon = std::make_shared<TSesjon>(std::move(s), io, self);
            {
                std::lock_guard vakt(self->laas);
                for (auto it = self->sesjoner.begin(); it != self->sesjoner.end();)
                    it = it->expired() ? self->sesjoner.erase(it) : std::next(it);
                self->sesjoner.insert(sesjon);
            }
            net::dispatch(io, [sesjon, avvis] { sesjon->start(avvis); });
        }
        self->godta();
    });
}

void THttpServer::TImpl::stopp() {
    if (stopper.exchange(true)) return;
    net::post(mottak.get_executor(), [self = shared_from_this()] {
        beast::error_code ec;
        self->mottak.close(ec);
        self->signaler.cancel(ec);
        {
            std::lock_guard vakt(self->laas);
            for (const auto& s : self->sesjoner)
                if (auto sesjon = s.lock()) sesjon->avslutt();
        }
        // The loops end when their last connection has had its answer.
        for (TArbeid& a : self->arbeid) a.reset();
    });
}

THttpServer::THttpServer(TServerOppsett oppsett, THandlere handlere)
    : FImpl(std::make_shared<TImpl>(std::move(oppsett), std::move(handlere))) {}

THttpServer::~THttpServer() {
    stopp();
    vent();
}

uint16_t THttpServer::port() const {
    beast::error_code ec;
    return FImpl->mottak.local_endpoint(ec).port();
}

void THttpServer::start(std::function<void()> stoppet) {
    FImpl->stoppet = std::move(stoppet);
    FImpl->signaler.async_wait([impl = FImpl](beast::error_code ec, int) {
        if (!ec) impl->stopp();
    });
    FImpl->godta();
    const unsigned n = unsigned(FImpl->ioer.size());
    FImpl->traader.reserve(n + 1);
    for (unsigned i = 0; i < n; ++i)
        FImpl->traader.emplace_back([impl = FImpl, i] { impl->ioer[i]->run(); });
    // A watcher reports when every thread has finished.
    FImpl->traader.emplace_back([impl = FImpl, n] {
        for (unsigned i = 0; i < n; ++i) impl->traader[i].join();
        while (impl->antallBatcher > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (impl->stoppet) impl->stoppet();
    });
}

void THttpServer::stopp() { FImpl->stopp(); }

void THttpServer::vent() {
    if (!FImpl->traader.empty() && FImpl->traader.back().joinable()) FImpl->traader.back().join();
}

std::vector<std::pair<std::string, std::string>> sikkerhetshoder(const std::vector<std::string>& corsOpprinnelser) {
    // The page may be embedded by the allowed origins only.
    std::string rammer = "'self'";
    for (const std::string& o : corsOpprinnelser) rammer += " " + (o == "*" ? std::string("*") : o);
    std::vector<std::pair<std::string, std::string>> hoder{
        {"Content-Security-Policy",
         "default-src 'self'; img-src 'self' data:; style-src 'self'; script-src 'self'; object-src 'none'; "
         "base-uri 'none'; form-action 'self'; frame-ancestors " +
             rammer},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
        {"Cache-Control", "no-store"},
        {"Server", "mirvo-web"}};
    if (corsOpprinnelser.empty()) hoder.emplace_back("X-Frame-Options", "SAMEORIGIN");
    return hoder;
}

}  // namespace mirvo::tools
