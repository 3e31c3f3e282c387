// The HTML of the help pages: the style block every page begins with,
// links, the topic page, and the pictures a page refers to.
//
// Pictures live in the configuration folder's "HelpImages" folder and are
// copied next to the page before it is shown. A picture path is used only
// when it names a file directly inside "HelpImages" ("HelpImages\x.png" or
// "HelpImages/x.png"); anything else (an absolute path, "..") is passed over.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirvo::help {

class THelpCfgItem;

inline constexpr std::u16string_view kHelpImagesDir = u"HelpImages";

// The style block at the start of every page.
std::u16string_view pageStyle();
// <a href="target">text</a>
std::u16string link(std::u16string_view target, std::u16string_view text);

// The page of a topic: a body "#ID" shows the page of that topic instead
// (when it exists and does not lead back round), a body of at most 10
// characters the list of the children, any other body as it stands.
std::u16string topicHtml(const THelpCfgItem& topic);

// The paths of the picture elements of a text, in order.
std::vector<std::u16string> imagePaths(std::u16string_view html);
// The file name of a picture path that stays inside "HelpImages"; none otherwise.
std::optional<std::u16string> helpImageName(std::u16string_view path);
// Copies every usable picture of the text from the configuration folder to
// pageDir/HelpImages; failed copies are passed over.
void copyImages(std::u16string_view html, const THelpCfgItem& anyTopic, const std::filesystem::path& pageDir);

}  // namespace mirvo::help
