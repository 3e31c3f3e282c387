/*
 * Packs named byte strings into a ZIP archive held entirely in memory through libzip, and unpacks
 * one under caller rules. Packing writes into a growable buffer source that is kept alive past
 * zip_close, so the finished bytes can be read back out of it. Unpacking makes two passes over the
 * archive's directory. The first checks every name, file type, encryption, allowed name, duplicate
 * and declared size, and throws EArchive at the first problem. The second reads each entry in
 * chunks and counts the real bytes against the same limit.
 */
#include "app/mng/cfg_archive.h"

#include "common/text/encoding.h"

#include <zip.h>

#include <sys/stat.h>

#include <memory>
#include <set>

namespace mirvo::mng {
namespace {

using mirvo::text::fromUtf8;

// Every refusal carries the same Norwegian prefix, followed by the specific reason.
[[noreturn]] void refuse(const std::u16string& why) { throw EArchive(u"Arkivet kan ikke brukes: " + why); }

std::u16string quoted(std::string_view name) { return u"\"" + fromUtf8(name) + u"\""; }

struct TZipCloser {
    // zip_discard frees the archive without writing its changes; it runs when an error unwinds
    // before zip_close.
    void operator()(zip_t* z) const { zip_discard(z); }
};

// Names that could place a file anywhere but in the target folder.
bool isPlainName(std::string_view name) {
    // Example: "a/b.xml" passes, while "/a", "a/", a name with a backslash, "c:x" and "a//b" fail
    // here or in the loop below.
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    if (name.find('\\') != std::string_view::npos || name.find(':') != std::string_view::npos) return false;
    if (name.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // Splits the name on '/' and rejects any empty, "." or ".." part; after the last part, start
    // becomes size()+1, which ends the loop. For "a/../b" the second part is ".." and the name
    // fails.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

std::string packZip(const std::vector<TArchiveEntry>& entries) {
    // An archive without files is its end record alone (libzip writes
    // nothing for it).
    if (entries.empty()) return std::string("PK\x05\x06", 4) + std::string(18, '\0');
    zip_error_t error;
    zip_error_init(&error);
    // A growable buffer source with no initial data receives the written archive.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) throw EArchive(u"Kan ikke lage arkiv: " + fromUtf8(zip_error_strerror(&error)));
    zip_t* z = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!z) {
        zip_source_free(buffer);
        throw EArchive(u"Kan ikke lage arkiv: " + fromUtf8(zip_error_strerror(&error)));
    }
    // The extra reference keeps the buffer alive after zip_close or zip_discard drop the archive's
    // reference, so every path from here on must free buffer itself.
    zip_source_keep(buffer);
    std::unique_ptr<zip_t, TZipCloser> archive(z);
    // The message is taken before reset, because z is gone once the archive is discarded.
    auto fail = [&] {
        std::u16string text = fromUtf8(zip_strerror(z));
        archive.reset();
        zip_source_free(buffer);
        throw EArchive(u"Kan ikke lage arkiv: " + text);
    };
    for (const TArchiveEntry& e : entries) {
        // With freep 0 the source points at the entry's bytes without owning them, so entries must
        // stay alive until zip_close, which is when libzip reads them.
        zip_source_t* src = zip_source_buffer(z, e.data.data(), e.data.size(), 0);
        if (!src) fail();
        // With ZIP_FL_OVERWRITE, a repeated name replaces the earlier entry instead of failing.
        if (zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            // A source that zip_file_add rejected still belongs to the caller, so it is freed
            // here.
            zip_source_free(src);
            fail();
        }
    }
    if (zip_close(z) < 0) fail();
    // A successful zip_close has already freed the archive, so ownership is released rather than
    // discarded.
    archive.release();

    std::string out;
    zip_stat_t st;
    // The buffer now holds the finished archive; it is opened again for reading and copied out
    // whole.
    if (zip_source_stat(buffer, &st) < 0 || zip_source_open(buffer) < 0) {
        zip_source_free(buffer);
        throw EArchive(u"Kan ikke lage arkiv");
    }
    out.resize(size_t(st.size));
    const zip_int64_t n = zip_source_read(buffer, out.data(), st.size);
    zip_source_close(buffer);
    zip_source_free(buffer);
    // A short read fails the call instead of returning a truncated archive.
    if (n < 0 || zip_uint64_t(n) != st.size) throw EArchive(u"Kan ikke lage arkiv");
    return out;
}

std::vector<TArchiveEntry> unpackZip(std::string_view bytes, const TUnpackRules& rules) {
    zip_error_t error;
    zip_error_init(&error);
    // The source reads the caller's bytes in place, so they must stay valid until this function
    // returns.
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!src) refuse(fromUtf8(zip_error_strerror(&error)));
    // ZIP_CHECKCONS makes libzip check the archive's consistency while it opens it.
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!z) {
        zip_source_free(src);
        refuse(u"det er ikke et gyldig ZIP-arkiv (" + fromUtf8(zip_error_strerror(&error)) + u")");
    }
    std::unique_ptr<zip_t, TZipCloser> archive(z);

    const zip_int64_t count = zip_get_num_entries(z, 0);
    // A negative count means libzip could not count the entries; it is refused like an archive
    // with too many.
    if (count < 0 || uint64_t(count) > rules.maxEntries)
        refuse(u"det har flere enn " + fromUtf8(std::to_string(rules.maxEntries)) + u" filer");
    // Every name and kind first, so a hostile entry refuses the archive
    // before anything is unpacked.
    std::set<std::string> seen;
    uint64_t declared = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) < 0 || !(st.valid & ZIP_STAT_NAME))
            refuse(u"en fil i arkivet kan ikke leses");
        const std::string name = st.name;
        if (!isPlainName(name)) refuse(u"ulovlig filnavn " + quoted(name));
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        // The attributes are only read for entries written on Unix, where their upper 16 bits hold
        // the file mode.
        if (zip_file_get_external_attributes(z, zip_uint64_t(i), 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            // Permission bits without a file type (as Python's zipfile
            // writes them) are a plain file.
            const mode_t mode = mode_t(attributes >> 16);
            if (S_ISLNK(mode)) refuse(u"lenken " + quoted(name) + u" er ikke tillatt");
            // Example: mode 0100644 is a regular file and passes, 0644 without type bits also
            // passes, and a folder (040755) is refused.
            if ((mode & S_IFMT) != 0 && !S_ISREG(mode)) refuse(quoted(name) + u" er ikke en vanlig fil");
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            refuse(quoted(name) + u" er kryptert");
        if (rules.allowed && !rules.allowed(name)) refuse(u"filen " + quoted(name) + u" hører ikke hjemme i konfigurasjonen");
        if (!seen.insert(name).second) refuse(u"filen " + quoted(name) + u" finnes to ganger");
        // Declared sizes only give an early refusal; entries without one count as zero here, and
        // the second pass measures them.
        declared += (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        if (declared > rules.maxBytes)
            refuse(u"det pakkes ut til mer enn " + fromUtf8(std::to_string(rules.maxBytes >> 20)) + u" MB");
    }

    std::vector<TArchiveEntry> out;
    uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        TArchiveEntry e;
        e.name = zip_get_name(z, zip_uint64_t(i), 0);
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f) refuse(u"filen " + quoted(e.name) + u" kan ikke pakkes ut (" + fromUtf8(zip_strerror(z)) + u")");
        // Reading in 64 KiB chunks keeps the stack buffer bounded and lets the limit stop a large
        // entry partway through.
        char chunk[65536];
        for (;;) {
            const zip_int64_t n = zip_fread(f, chunk, sizeof chunk);
            if (n < 0) {
                std::u16string why = fromUtf8(zip_file_strerror(f));
                zip_fclose(f);
                refuse(u"filen " + quoted(e.name) + u" er skadet (" + why + u")");
            }
            if (n == 0) break;
            // The sizes in the archive's directory are not trusted.
            total += uint64_t(n);
            // Example: with the default 50 MB limit, reading stops as soon as the running total
            // across all entries passes 52428800 bytes.
            if (total > rules.maxBytes) {
                zip_fclose(f);
                refuse(u"det pakkes ut til mer enn " + fromUtf8(std::to_string(rules.maxBytes >> 20)) + u" MB");
            }
            e.data.append(chunk, size_t(n));
        }
        zip_fclose(f);
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace mirvo::mng
