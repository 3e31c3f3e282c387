/*
 * Chooses the private temporary folder. TMPDIR is tried first: it is created when missing and
 * checked with lstat. Any refusal there makes the code fall back to a per-user folder under the
 * shared base, which must pass the same check or the refusal is thrown.
 * keepLibrariesOutOfAnUnsafeTmpdir runs this choice and rewrites TMPDIR when the choice differs.
 */
#include "common/utils/private_temp.h"

#include "common/text/encoding.h"
#include "common/utils/os_error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace mirvo::utils {

namespace {

// Builds the message from the folder and a Norwegian reason ending in a full stop, converts it
// from UTF-8 and throws EPrivateTemp; every refusal in this file comes through here.
[[noreturn]] void refuse(const std::filesystem::path& dir, const char* why) {
    std::string text = "Kan ikke bruke den midlertidige mappen " + dir.string() + ": " + why;
    throw EPrivateTemp(mirvo::text::fromUtf8(text));
}

// Checks an existing entry without following a link.
void checkOwnFolder(const std::filesystem::path& dir) {
    // lstat reports the entry itself, so a link is caught as a link before the folder test; the
    // tests run in order and the first failing one is reported, and only group or other write bits
    // refuse, not read bits.
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) refuse(dir, (osErrorText(errno) + ".").c_str());
    if (S_ISLNK(st.st_mode)) refuse(dir, "den er en symbolsk lenke.");
    if (!S_ISDIR(st.st_mode)) refuse(dir, "den er ikke en mappe.");
    if (st.st_uid != ::geteuid()) refuse(dir, "den tilhører en annen bruker.");
    if (st.st_mode & (S_IWGRP | S_IWOTH)) refuse(dir, "andre brukere kan skrive i den.");
}

// $TMPDIR when it is a folder of the user's own that nobody else can write
// (created so when missing); a shared folder, a link or a folder of another
// user is passed over.
bool isOwnPrivateFolder(const std::filesystem::path& dir) {
    struct stat st {};
    // Only a missing entry is created; parent errors go into ec and the mkdir result is ignored,
    // because checkOwnFolder judges whatever exists afterwards.
    if (::lstat(dir.c_str(), &st) != 0 && errno == ENOENT) {
        std::error_code ec;
        if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
        (void)::mkdir(dir.c_str(), 0700);
    }
    // Turns any refusal into false, so the caller falls back to the shared base instead of
    // failing.
    try {
        checkOwnFolder(dir);
        return true;
    } catch (const EPrivateTemp&) {
        return false;
    }
}

}  // namespace

std::filesystem::path privateTempDir(const char* env, const std::filesystem::path& sharedBase) {
    if (env && *env && isOwnPrivateFolder(env)) return std::filesystem::path(env);
    // For example an effective uid of 1000 gives <sharedBase>/mirvo-1000.
    std::filesystem::path dir = sharedBase / ("mirvo-" + std::to_string(::geteuid()));
    // EEXIST is accepted because the folder is reused from run to run; the check below then
    // decides whether what exists may be used.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) refuse(dir, (osErrorText(errno) + ".").c_str());
    checkOwnFolder(dir);
    return dir;
}

std::filesystem::path privateTempDir() { return privateTempDir(std::getenv("TMPDIR"), "/tmp"); }

void keepLibrariesOutOfAnUnsafeTmpdir() {
    const char* env = std::getenv("TMPDIR");
    if (!env || !*env) return;
    try {
        const std::filesystem::path dir = privateTempDir();
        // A TMPDIR that passes comes back as the same path and is left alone; only a replaced one
        // is written, overwriting the old value.
        if (dir != std::filesystem::path(env)) ::setenv("TMPDIR", dir.c_str(), 1);
    } catch (const EPrivateTemp&) {
    }
}

}  // namespace mirvo::utils
