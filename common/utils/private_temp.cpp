#include "common/utils/private_temp.h"

#include "common/text/encoding.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace mirvo::utils {

namespace {

[[noreturn]] void refuse(const std::filesystem::path& dir, const char* why) {
    std::string text = "Kan ikke bruke den midlertidige mappen " + dir.string() + ": " + why;
    throw EPrivateTemp(mirvo::text::fromUtf8(text));
}

// Checks an existing entry without following a link.
void checkOwnFolder(const std::filesystem::path& dir, bool privateOnly) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) refuse(dir, std::strerror(errno));
    if (S_ISLNK(st.st_mode)) refuse(dir, "den er en symbolsk lenke.");
    if (!S_ISDIR(st.st_mode)) refuse(dir, "den er ikke en mappe.");
    if (st.st_uid != ::geteuid()) refuse(dir, "den tilhører en annen bruker.");
    if (privateOnly && (st.st_mode & (S_IWGRP | S_IWOTH))) refuse(dir, "andre brukere kan skrive i den.");
}

}  // namespace

std::filesystem::path privateTempDir(const char* env, const std::filesystem::path& sharedBase) {
    if (env && *env) {
        std::filesystem::path dir(env);
        std::error_code ec;
        if (!std::filesystem::exists(dir, ec)) {
            std::filesystem::create_directories(dir, ec);
            if (ec) refuse(dir, ec.message().c_str());
        }
        if (!std::filesystem::is_directory(dir, ec)) refuse(dir, "den er ikke en mappe.");
        return dir;
    }
    std::filesystem::path dir = sharedBase / ("mirvo-" + std::to_string(::geteuid()));
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) refuse(dir, std::strerror(errno));
    checkOwnFolder(dir, true);
    return dir;
}

std::filesystem::path privateTempDir() { return privateTempDir(std::getenv("TMPDIR"), "/tmp"); }

}  // namespace mirvo::utils
