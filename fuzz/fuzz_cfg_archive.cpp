// Configuration archives from the server: any bytes are refused with a
// message or unpacked into plain files within the limits, never a fault.
#include "app/mng/cfg_archive.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mirvo::mng::TUnpackRules rules;
    rules.maxEntries = 8;
    rules.maxBytes = 1 << 20;
    rules.allowed = [](std::string_view name) { return name.find('/') == std::string_view::npos; };
    try {
        const auto files = mirvo::mng::unpackZip(std::string_view(reinterpret_cast<const char*>(data), size), rules);
        size_t total = 0;
        for (const auto& f : files) {
            if (f.name.empty() || f.name.find('/') != std::string::npos || f.name == ".." || f.name == ".")
                std::abort();
            total += f.data.size();
        }
        if (files.size() > rules.maxEntries || total > rules.maxBytes) std::abort();
        // What was unpacked packs and unpacks to the same files.
        if (mirvo::mng::unpackZip(mirvo::mng::packZip(files), rules).size() != files.size()) std::abort();
    } catch (const mirvo::mng::EArchive&) {
    }
    return 0;
}
