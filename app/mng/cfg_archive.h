// ZIP archives of the configuration, packed and unpacked in memory. The
// unpacking trusts nothing in the archive: every entry must be a plain file
// whose name the caller allows, and the archive must stay within a number of
// entries and a number of unpacked bytes; anything else refuses the whole
// archive with a clear Norwegian message before a byte is written anywhere.
#pragma once

#include "common/utils/error.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mirvo::mng {

class EArchive : public mirvo::utils::EKavelin {
    using EKavelin::EKavelin;
};

struct TArchiveEntry {
    std::string name;
    std::string data;
};

struct TUnpackRules {
    // Whether a name (already checked to be a plain, relative name without
    // "..", backslashes or folders) may be in the archive.
    std::function<bool(std::string_view name)> allowed;
    size_t maxEntries = 100;
    uint64_t maxBytes = uint64_t(50) << 20;
};

// The archive's bytes; without entries a valid empty archive.
std::string packZip(const std::vector<TArchiveEntry>& entries);

// The archive's files, in the archive's order; throws EArchive.
std::vector<TArchiveEntry> unpackZip(std::string_view zip, const TUnpackRules& rules);

}  // namespace mirvo::mng
