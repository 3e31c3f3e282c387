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

// $TMPDIR when it is set (the user chose it; it is created when missing),
// otherwise /tmp/mirvo-<uid>, created with mode 0700. A folder that is a
// symbolic link, not a folder, or owned by another user is refused, and so is
// one that others may write. Throws EPrivateTemp with a Norwegian message.
std::filesystem::path privateTempDir();

// The same rules under a given base instead of /tmp (for tests); `env` is the
// value of TMPDIR or null.
std::filesystem::path privateTempDir(const char* env, const std::filesystem::path& sharedBase);

}  // namespace mirvo::utils
