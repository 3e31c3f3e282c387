/*
 * Keeps settings files in memory as lists of sections that hold raw lines, with a process-wide
 * registry so that every handle on one path shares a single TIniFile. TIniFileList::open
 * normalises the path and either reuses a loaded file by raising its open count or loads a new
 * one; close lowers the count, and at zero saves the file and destroys it. load parses the decoded
 * file text into sections, setValue and the section edits set change flags, and save writes text()
 * atomically only while one of these flags is set. The first entry of FSections is the unnamed
 * section: the constructor creates it and deleteSection refuses it.
 */
#include "app/ui/ini/ini_file.h"

#include "app/ui/ini/ini_values.h"
#include "app/ui/ini/kav_ini.h"
#include "common/text/casing.h"
#include "common/text/encoding.h"
#include "common/utils/atomic_file.h"
#include "common/utils/file_utils.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace mirvo::ui::ini {
namespace {

// Upper-cases like the quick test of a key lookup: ASCII letters directly,
// everything above "z" with the locale-independent casing.
char16_t upperFirst(char16_t c) {
    // Clearing bit 0x20 turns 'a'..'z' into 'A'..'Z', e.g. 'k' (0x6B) becomes 'K' (0x4B).
    if (c >= u'a' && c <= u'z') return char16_t(c & ~0x20);
    // Characters up to 'z' that are not lower-case letters come back unchanged.
    return c > u'z' ? text::upperChar(c) : c;
}

// Same file in the list: exact path after normalising (file names on Linux
// differ by case, so two spellings may be two files).
std::filesystem::path fileKey(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(p, ec);
    // When the absolute path cannot be formed, the path is used as given.
    if (ec) abs = p;
    // lexically_normal drops "." and ".." parts without touching the file system, so symbolic
    // links are not resolved and two links to one file stay two entries.
    std::u16string s = abs.lexically_normal().u16string();
    while (s.size() > 1 && s.back() == u'/') s.pop_back();
    return std::filesystem::path(s);
}

// Bytes of the file: Windows-1252 when every character has a byte there,
// otherwise UTF-8 with a byte-order mark so that nothing is lost.
std::string encodeIniText(const std::u16string& text) {
    std::string ansi = text::toCp1252(text);
    // The round trip reproduces the text only when no character was lost in Windows-1252.
    if (text::fromCp1252(ansi) == text) return ansi;
    // These three bytes are the UTF-8 byte-order mark.
    return "\xEF\xBB\xBF" + text::toUtf8(text);
}

}  // namespace

// ---- TIniSection ----

TIniSection::TIniSection(std::u16string_view name) : FName(name), FCompareName(text::upperCase(name)) {}

std::optional<size_t> TIniSection::findKey(std::u16string_view key) const {
    if (key.empty()) return std::nullopt;
    std::u16string k = text::upperCase(key);
    for (size_t i = 0; i < FLines.size(); ++i) {
        const std::u16string& line = FLines[i];
        // A cheap first-character test skips most lines before the name is cut out and
        // upper-cased.
        if (line.empty() || upperFirst(line[0]) != k[0]) continue;
        // The name is the text before the first "=", or the whole line when there is none, so a
        // line without "=" can match a key.
        std::u16string_view name = trimIni(std::u16string_view(line).substr(0, line.find(u'=')));
        if (name.size() == k.size() && text::upperCase(name) == k) return i;
    }
    return std::nullopt;
}

std::optional<std::u16string_view> TIniSection::rawValue(std::u16string_view key) const {
    auto i = findKey(key);
    if (!i) return std::nullopt;
    const std::u16string& line = FLines[*i];
    size_t eq = line.find(u'=');
    // A matching line without "=" yields an empty value, not "missing".
    if (eq == std::u16string::npos) return std::u16string_view();
    return std::u16string_view(line).substr(eq + 1);
}

void TIniSection::setValue(std::u16string_view key, std::u16string_view valueText) {
    if (auto i = findKey(key)) {
        std::u16string& line = FLines[*i];
        // Keeps the name part as written, spacing and case included, and replaces only the value.
        line = line.substr(0, line.find(u'='));
        line += u'=';
        line += valueText;
    } else {
        std::u16string line(key);
        line += u'=';
        line += valueText;
        FLines.push_back(std::move(line));
    }
    // Read by TIniFile::changed, so that the next save writes the file.
    FChanged = true;
}

// ---- TIniFile ----

TIniFile::TIniFile(std::filesystem::path name, TIniOpenMode mode) : FName(std::move(name)), FOpenMode(mode) {
    FSections.push_back(std::make_unique<TIniSection>(u""));
}

bool TIniFile::load() {
    try {
        // O_CREAT with O_EXCL creates the file only when it is absent; a new file is empty, so
        // there is nothing to parse.
        if (FOpenMode == TIniOpenMode::imOpenCreate) {
            int fd = ::open(FName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                FError = 0;
                return true;
            }
            // An existing file (EEXIST) falls through and is read like any other.
            if (errno != EEXIST) {
                FError = errno;
                return false;
            }
        }
        // imOpenCreate opens an existing file for read and write, imOpen for read only.
        auto mode = FOpenMode == TIniOpenMode::imOpen ? utils::TFileMode::fmOpenRead
                                                      : utils::TFileMode::fmOpenReadWrite;
        parse(utils::decodeTextFile(utils::openFileWithRetry(FName, mode).readAll()));
        FError = 0;
        return true;
    } catch (const utils::EFOpenError& e) {
        FError = e.code();
        return false;
    }
}

void TIniFile::parse(std::u16string_view text) {
    TIniSection* current = FSections.front().get();
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find_first_of(u"\r\n", i);
        if (end == std::u16string_view::npos) end = text.size();
        std::u16string_view line = text.substr(i, end - i);
        // CR LF counts as one break, a lone CR or LF as one each; after the last line, i passes
        // the end and the loop stops.
        i = text.substr(end, 2) == u"\r\n" ? end + 2 : end + 1;
        // Empty lines are dropped; text() writes one blank line after each section instead.
        if (line.empty()) continue;
        if (line[0] == u'[') {
            std::u16string_view name = line.substr(1);
            // The header name runs to the first "]" or the end of the line; a repeated name adds a
            // second section, which findSection never returns.
            current = &addSection(name.substr(0, name.find(u']')));
        } else {
            current->addLine(line);
        }
    }
    // addSection set FChanged during parsing; clearing it keeps a freshly loaded file from being
    // written back.
    FChanged = false;
    for (auto& s : FSections) s->setChanged(false);
}

std::u16string TIniFile::text() const {
    std::u16string out;
    for (const auto& s : FSections) {
        bool isUnnamed = s.get() == FSections.front().get();
        // An empty unnamed section is skipped, so the file does not begin with a blank line.
        if (isUnnamed && s->lines().empty()) continue;
        if (!isUnnamed) out += u"[" + s->name() + u"]\r";
        for (const auto& line : s->lines()) out += line + u"\r";
        out += u"\r";
    }
    return out;
}

void TIniFile::save() {
    if (!changed()) return;
    try {
        utils::writeFileAtomic(FName, encodeIniText(text()));
    } catch (const utils::EFileWriteError& e) {
        FError = e.code();
        return;
    }
    FError = 0;
    FChanged = false;
    for (auto& s : FSections) s->setChanged(false);
}

bool TIniFile::changed() const {
    return FChanged || std::any_of(FSections.begin(), FSections.end(), [](const auto& s) { return s->changed(); });
}

TIniSection* TIniFile::findSection(std::u16string_view name) const {
    std::u16string key = text::upperCase(name);
    for (const auto& s : FSections)
        if (s->compareName() == key) return s.get();
    return nullptr;
}

TIniSection& TIniFile::addSection(std::u16string_view name) {
    FSections.push_back(std::make_unique<TIniSection>(name));
    FChanged = true;
    return *FSections.back();
}

bool TIniFile::deleteSection(TIniSection& section) {
    if (&section == FSections.front().get()) return false;
    // The section is found by address, not by name.
    auto it = std::find_if(FSections.begin(), FSections.end(), [&](const auto& s) { return s.get() == &section; });
    if (it == FSections.end()) return false;
    // Erasing destroys the section, so pointers to it must be redirected first
    // (TKavIni::deleteSection calls sectionDeleted before this).
    FSections.erase(it);
    FChanged = true;
    return true;
}

// ---- TIniFileList ----

TIniFileList& TIniFileList::instance() {
    // A function-local static, built on first use and destroyed at process exit, which runs the
    // destructor below.
    static TIniFileList list;
    return list;
}

TIniFileList::~TIniFileList() {
    // Handles still open at the end of the process: their changes are kept.
    for (auto& f : FOpenFiles) f->save();
}

TIniFile& TIniFileList::open(const std::filesystem::path& fileName, TIniOpenMode mode) {
    // The normalised key is both the lookup and the stored name, so "a/./b.ini" and "a/b.ini"
    // share one TIniFile.
    std::filesystem::path key = fileKey(fileName);
    for (auto& f : FOpenFiles) {
        if (f->FName == key) {
            // A shared file keeps the mode of its first open; the mode passed here is ignored.
            ++f->FOpenCount;
            return *f;
        }
    }
    auto file = std::make_unique<TIniFile>(key, mode);
    // A file that fails to load is discarded; the message uses the path as the caller gave it.
    if (!file->load()) {
        std::string name = fileName.string();
        if (mode == TIniOpenMode::imOpenCreate) throw EIniCreateError("Cannot create file " + name, file->error());
        throw EIniOpenError("Cannot open file " + name, file->error());
    }
    file->FOpenCount = 1;
    FOpenFiles.push_back(std::move(file));
    return *FOpenFiles.back();
}

void TIniFileList::close(TIniFile& file) {
    // The count matches open and close calls; going below zero means close was called without an
    // open.
    if (--file.FOpenCount < 0) {
        // A program error that would corrupt the sharing of files.
        std::fputs("Error: Unbalanced inifile open/close\n", stderr);
        std::abort();
    }
    if (file.FOpenCount > 0) return;
    file.save();
    // Destroys the TIniFile, so the caller's reference is dangling afterwards.
    std::erase_if(FOpenFiles, [&](const auto& f) { return f.get() == &file; });
}

void TIniFileList::addHandle(TKavIni* handle) { FOpenIniObjects.push_back(handle); }

void TIniFileList::removeHandle(TKavIni* handle) { std::erase(FOpenIniObjects, handle); }

void TIniFileList::sectionDeleted(TIniFile& file, TIniSection& section) {
    for (TKavIni* h : FOpenIniObjects)
        if (h->FFile == &file && h->FSection == &section) h->FSection = &file.unnamed();
}

}  // namespace mirvo::ui::ini
