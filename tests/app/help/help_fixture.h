// Help texts over files in a temporary configuration folder, with the user
// or admin mode chosen by the test.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/help/help_cfg.h"
#include "tests/support/temp_dir.h"

namespace mirvo::test {

struct THelpFiles {
    TempDir dir;
    bool userMode = true;

    std::filesystem::path standard() const { return dir / "HelpConfig.xml"; }
    std::filesystem::path custom() const { return dir / "custom_HelpConfig.xml"; }

    // The file choice of the application state: the "custom_" copy in the
    // user modes (for reading only when it exists), the standard file else.
    help::THelpCfgSetup setup() {
        help::THelpCfgSetup s;
        s.fileName = [this](bool forSave) {
            if (!userMode) return standard().u16string();
            if (forSave || std::filesystem::exists(custom())) return custom().u16string();
            return standard().u16string();
        };
        s.userMode = [this] { return userMode; };
        s.cfgFile = [this](std::u16string_view name) { return dir.path() / std::filesystem::path(name); };
        return s;
    }
    std::unique_ptr<help::THelpCfgMng> open() { return std::make_unique<help::THelpCfgMng>(setup()); }
};

// <item> of one topic with the given children (already written as XML).
inline std::string topicXml(const std::string& id, const std::string& title, const std::string& content,
                            const std::string& keywords = {}, const std::string& children = {}) {
    return "<item><id>" + id + "</id><title>" + title + "</title><content>" + content + "</content><keywords>" +
           keywords + "</keywords>" + children + "</item>";
}

inline std::string helpFileXml(const std::string& children) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + topicXml("Root", "Mirvo Hjelpetekst", "", "", children) +
           "\n";
}

}  // namespace mirvo::test
