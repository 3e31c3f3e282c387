/*
 * Writes the diagnostic log: one process-wide TLogFile, created by startLog in the first writable
 * folder and fed by logLine. The file is opened on its first write, by begin: it is either
 * replaced in one step or appended to, starts with the StartTime line, and after that each line
 * carries the time elapsed since the start. A symbolic link under the log's name is followed only
 * outside the temporary folders. The first failed write sets FFailed, and every later write is
 * dropped.
 */
#include "app/log/logfile.h"

#include <fcntl.h>
#include <unistd.h>

#include "common/text/casing.h"
#include "common/text/encoding.h"
#include "common/utils/atomic_file.h"
#include "common/utils/file_utils.h"
#include "common/utils/private_temp.h"

namespace mirvo::log {
namespace {

// The message of the ELogFile that setInitRewrite raises once begin has run.
constexpr const char* kInitRewriteError = "Kan ikke sette TLogFile property InitRewrite etter at logg er påbegynt";

// Pads to at least two digits: 7 gives "07", 123 stays "123".
void twoDigits(std::string& out, long long v) {
    if (v < 10) out += '0';
    out += std::to_string(v);
}

std::unique_ptr<TLogFile>& theLog() {
    static std::unique_ptr<TLogFile> log;
    return log;
}

}  // namespace

std::string startLine(std::time_t wall) {
    std::tm t{};
    // localtime_r fills a local tm without sharing a static buffer; tm_mon counts from 0 and
    // tm_year from 1900, hence the +1 and +1900.
    localtime_r(&wall, &t);
    std::string s = "StartTime ";
    twoDigits(s, t.tm_mday);
    s += '.';
    twoDigits(s, t.tm_mon + 1);
    s += '.' + std::to_string(t.tm_year + 1900) + ' ';
    twoDigits(s, t.tm_hour);
    s += ':';
    twoDigits(s, t.tm_min);
    s += ':';
    twoDigits(s, t.tm_sec);
    return s;
}

std::string elapsedPrefix(std::chrono::nanoseconds elapsed) {
    // Works in centiseconds: 3723.45 s is 372345 cs, which gives hours 1, minutes 62 % 60 = 2,
    // seconds 3723 % 60 = 3 and 45, so "[01:02:03:45] ". A negative span is shown as zero.
    long long cs = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 10;
    if (cs < 0) cs = 0;
    std::string s = "[";
    twoDigits(s, cs / 360000);
    s += ':';
    twoDigits(s, cs / 6000 % 60);
    s += ':';
    twoDigits(s, cs / 100 % 60);
    s += ':';
    twoDigits(s, cs % 100);
    return s + "] ";
}

namespace {

// Where the log at `file` is written: the file itself, or, when it is a link
// outside the temporary folders, the file the link leads to.
std::filesystem::path logTarget(const std::filesystem::path& file) {
    // All filesystem calls use error codes, so a failed check falls back to the file itself.
    std::error_code ec;
    if (!std::filesystem::is_symlink(file, ec)) return file;
    const std::filesystem::path folder = std::filesystem::absolute(file, ec).parent_path();
    std::filesystem::path temps[] = {std::filesystem::temp_directory_path(ec), {}};
    try {
        // Without a private temporary folder only the system temporary folder is checked.
        temps[1] = utils::privateTempDir();
    } catch (const std::exception&) {
    }
    for (const auto& t : temps)
        if (!t.empty() && std::filesystem::equivalent(folder, t, ec)) return file;
    // The link's own target, which need not exist yet.
    const std::filesystem::path target = std::filesystem::read_symlink(file, ec);
    if (ec || target.empty()) return file;
    // A relative target is taken from the link's folder: /opt/app/x.log pointing to ../log/x.log
    // gives /opt/app/../log/x.log.
    return target.is_absolute() ? target : folder / target;
}

}  // namespace

TLogFile::TLogFile(std::filesystem::path file, std::time_t startWall, TClock::time_point startTick)
    : FFile(std::move(file)), FStartWall(startWall), FStartTick(startTick) {}

TLogFile::~TLogFile() {
    if (FStream) std::fclose(FStream);
}

void TLogFile::setInitRewrite(bool value) {
    // Once begin has run, the choice of rewrite or append has been used, so a later change is
    // refused.
    if (FStarted) throw ELogFile(kInitRewriteError);
    FInitRewrite = value;
}

void TLogFile::begin() {
    // Set first, so a failed start is never retried on the next write.
    FStarted = true;
    try {
        std::string first = startLine(FStartWall) + "\n";
        // In the temporary folder a link under the log's name is never
        // followed (replaced by the rewrite, refused by the append). In the
        // program's own folders it is the installation's choice of place
        // (a link into the system's log folder), and the log goes there.
        const std::filesystem::path file = logTarget(FFile);
        auto openForAppend = [this, &file] {
            // O_NOFOLLOW refuses a link as the last part of the path, O_APPEND puts each write at
            // the end, and the 0666 mode is reduced by the umask.
            const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
            FStream = fd < 0 ? nullptr : ::fdopen(fd, "ab");
            // When fdopen fails the descriptor is closed here, since no stream owns it.
            if (fd >= 0 && !FStream) ::close(fd);
            if (!FStream) FFailed = true;
        };
        if (FInitRewrite) {
            // The earlier run's log is replaced in one step.
            utils::writeFileAtomic(file, first);
            // The start line is already in the replaced file, so only the stream is opened.
            openForAppend();
        } else {
            openForAppend();
            // In append mode the start line follows the earlier content.
            if (FStream) append(first);
        }
    } catch (const std::exception&) {
        FFailed = true;
    }
}

void TLogFile::append(const std::string& bytes) {
    if (FFailed || !FStream) return;
    // Each line is flushed at once, so it is in the file before the next call; on a short write or
    // a failed flush the stream is closed and writing stops for good.
    if (std::fwrite(bytes.data(), 1, bytes.size(), FStream) != bytes.size() || std::fflush(FStream) != 0) {
        FFailed = true;
        std::fclose(FStream);
        FStream = nullptr;
    }
}

void TLogFile::write(std::u16string_view text) { write(text, TClock::now()); }

void TLogFile::write(std::u16string_view text, TClock::time_point at) {
    // The file is opened by the first write, not by the constructor.
    if (!FStarted) begin();
    if (FFailed) return;
    std::u16string flat;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            // "\r\n" counts as one break, so "a\r\nb\nc" is written as "a | b | c".
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            flat += u" | ";
        } else {
            flat += c;
        }
    }
    append(elapsedPrefix(at - FStartTick) + text::toUtf8(flat) + "\n");
}

bool hasLogSwitch(const std::vector<std::u16string>& args) {
    // Index 0 is skipped as the program itself. The size 5 is the prefix and four letters, so
    // "-logg" matches while "/LOGGX" does not.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::u16string& a = args[i];
        if (a.size() == 5 && (a[0] == u'/' || a[0] == u'-') && text::upperCase(a.substr(1)) == u"LOGG") return true;
    }
    return false;
}

std::optional<std::filesystem::path> firstWritableFolder(const std::vector<std::filesystem::path>& folders) {
    // Empty entries are skipped.
    for (const auto& f : folders)
        if (!f.empty() && utils::isDirWritable(f)) return f;
    return std::nullopt;
}

TLogFile* activeLog() { return theLog().get(); }

TLogFile* startLog(std::u16string_view appName, const std::vector<std::filesystem::path>& folders) {
    auto folder = firstWritableFolder(folders);
    if (!folder) return nullptr;
    // Assigning destroys any earlier log, which closes its file.
    theLog() = std::make_unique<TLogFile>(*folder / std::filesystem::path(std::u16string(appName) + u".log"));
    return theLog().get();
}

// Closes the file; logLine does nothing after this.
void stopLog() { theLog().reset(); }

void logLine(std::u16string_view text) {
    if (TLogFile* log = activeLog()) log->write(text);
}

}  // namespace mirvo::log
