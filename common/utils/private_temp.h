// The program's private temporary folder. Every file the program writes under
// a fixed name (the hand-over files, "report.rtf", help pages, the e-mail
// attachment, the support dump) goes here, never directly into a shared /tmp
// where another user could have placed a file or a link under that name.
#pragma once

#include "common/utils/error.h"

#include <filesystem>

namespace mirvo::utils {

// The private temporary folder could not be made or is not safe to use.
class EPrivateTemp : public EKavelin {
public:
    using EKavelin::EKavelin;
};

// $TMPDIR when it is a folder (created with mode 0700 when missing) that
// belongs to the user and that no one else may write; otherwise -- unset, a
// shared folder, a symbolic link, another user's folder -- /tmp/mirvo-<uid>,
// created with mode 0700. That folder must pass the same test (no link, a
// folder of the user's own, writable by no one else) or EPrivateTemp is
// thrown with a Norwegian message.
//
// Files of fixed names are written there with TLinks::replace (atomic_file.h),
// so that a link under such a name is replaced, never followed.
std::filesystem::path privateTempDir();

// Points $TMPDIR at privateTempDir() when it is set but not safe, so that
// the libraries a program uses (Qt's runtime folder and temporary files)
// keep out of it as the program's own files do. Called at the start of a
// program, before any library reads it; a failure leaves TMPDIR alone.
void keepLibrariesOutOfAnUnsafeTmpdir();

// The same rules under a given base instead of /tmp (for tests); `env` is the
// value of TMPDIR or null.
std::filesystem::path privateTempDir(const char* env, const std::filesystem::path& sharedBase);

}  // namespace mirvo::utils
