// The file names a product configuration list asks for (false: to load,
// true: to save), for tests that only read a configuration: a save gets no
// file name and fails, so the shipped configuration in the source tree is
// never overwritten by a test.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/source_dir.h"

namespace mirvo::test {

inline std::function<std::u16string(bool)> readOnlyConfiguration(std::filesystem::path file) {
    return [file = std::move(file)](bool forSave) { return forSave ? std::u16string() : file.u16string(); };
}

// data/Configurations.xml, read only.
inline std::function<std::u16string(bool)> shippedConfigurationReadOnly() {
    return readOnlyConfiguration(dataFile("Configurations.xml"));
}

}  // namespace mirvo::test
