/*
 * Builds the HTML of the help pages: a fixed style block, a topic's page, and links to child
 * topics. A topic whose body is "#" plus an ID is replaced by the topic it names, following such
 * chains while guarding against loops. Picture paths are taken from the page's img elements, kept
 * only when they name a file directly inside the help pictures folder, and copied from the
 * configuration folder into the page folder.
 */
#include "app/help/help_page.h"

#include "app/help/help_cfg.h"
#include "common/text/casing.h"

#include <set>
#include <system_error>

namespace mirvo::help {
namespace {

// Put in front of every topic page by topicHtml.
constexpr std::u16string_view kStyle =
    u"<style>* {font-size:13px; align:left;} body { margin:10px; padding:0; font-family: Arial, Helvetica, "
    u"sans-serif;} h1 { font-size:19px; align:left; font-weight:bold; } h2 { font-size:17px; align:left; "
    u"font-weight:bold; } h3 { font-size:15px; align:left; font-weight:bold; } h4 { font-size:13px; "
    u"align:left; font-weight:bold;} td { vertical-align:text-top; horizontal-align:left; padding-left:10px; "
    u"padding-bottom:5px;} </style>";

// Everything at or below a space counts as blank, control characters included.
std::u16string_view trimmed(std::u16string_view s) {
    while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
    while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
    return s;
}

// The topic whose page a "#ID" body stands for, following further "#"
// bodies; none when the ID names no topic or the chain leads back round.
const THelpCfgItem* pageTopic(const THelpCfgItem& topic) {
    // Follows the "#" bodies until a body without "#", an unknown ID or a topic without owner.
    // With A "#B", B "#C" and C a real text, the result is C. A loop such as A "#B", B "#A"
    // returns A itself, and an unknown ID stops at the last topic reached.
    std::set<const THelpCfgItem*> seen{&topic};
    const THelpCfgItem* t = &topic;
    while (t->content().starts_with(u"#") && t->owner()) {
        const THelpCfgItem* target = t->owner()->findItem(trimmed(std::u16string_view(t->content()).substr(1)));
        if (!target) break;
        if (!seen.insert(target).second) return &topic;
        t = target;
    }
    return t;
}

}  // namespace

std::u16string_view pageStyle() { return kStyle; }

std::u16string link(std::u16string_view target, std::u16string_view text) {
    std::u16string out = u"<a href=\"";
    out += target;
    out += u"\">";
    out += text;
    out += u"</a>";
    return out;
}

std::u16string topicHtml(const THelpCfgItem& topic) {
    const THelpCfgItem& t = *pageTopic(topic);
    std::u16string out(kStyle);
    out += u"<h1>" + t.title() + u"</h1><hr>";
    // The length is counted in UTF-16 units, so a body of up to 10 units, such as an unresolved
    // "#X", shows one "goto:" link per child topic, one per line.
    if (t.content().size() <= 10) {
        for (size_t i = 0; i < t.count(); ++i) out += link(u"goto:" + t.item(i).id(), t.item(i).title()) + u"<br>";
    } else {
        out += t.content();
    }
    return out;
}

std::vector<std::u16string> imagePaths(std::u16string_view html) {
    std::vector<std::u16string> out;
    // The search runs on an upper-cased copy so that "<img" and "src=" match in any case. The
    // paths are cut from the original text at the positions found in the copy.
    const std::u16string upper = mirvo::text::upperCase(html);
    size_t pos = 0;
    while ((pos = upper.find(u"<IMG", pos)) != std::u16string::npos) {
        size_t end = upper.find(u'>', pos);
        if (end == std::u16string::npos) break;
        // Only a double-quoted SRC that lies before this tag's closing ">" is taken. For <img
        // src="HelpImages/a.png"> the path is HelpImages/a.png.
        size_t src = upper.find(u"SRC=\"", pos);
        if (src != std::u16string::npos && src < end) {
            size_t start = src + 5;
            size_t close = upper.find(u'"', start);
            if (close != std::u16string::npos && close < end) out.emplace_back(html.substr(start, close - start));
        }
        // The search goes on after the tag, so each img element yields at most one path.
        pos = end;
    }
    return out;
}

std::optional<std::u16string> helpImageName(std::u16string_view path) {
    // Either separator is accepted, so "helpimages\x.png" gives "x.png", while
    // "HelpImages/sub/x.png" gives none, because of the second separator.
    size_t sep = path.find_first_of(u"\\/");
    if (sep == std::u16string_view::npos) return std::nullopt;
    if (!mirvo::text::sameText(path.substr(0, sep), kHelpImagesDir)) return std::nullopt;
    std::u16string_view name = path.substr(sep + 1);
    // A colon, a further separator, "." or ".." in the name would reach outside the pictures
    // folder, so each of these gives none.
    if (name.empty() || name == u"." || name == u".." || name.find_first_of(u"\\/:") != std::u16string_view::npos)
        return std::nullopt;
    for (char16_t c : name)
        if (c < u' ') return std::nullopt;
    return std::u16string(name);
}

void copyImages(std::u16string_view html, const THelpCfgItem& anyTopic, const std::filesystem::path& pageDir) {
    THelpCfgMng* mng = anyTopic.owner();
    // A topic without an owner has no configuration folder, so nothing is copied.
    if (!mng) return;
    for (const std::u16string& path : imagePaths(html)) {
        std::optional<std::u16string> name = helpImageName(path);
        if (!name) continue;
        // The error_code forms of create_directories and copy_file do not throw, so a missing
        // picture is passed over and the loop goes on; existing copies are overwritten.
        std::error_code ec;
        const std::filesystem::path source = mng->cfgFile(std::u16string(kHelpImagesDir) + u"/" + *name);
        const std::filesystem::path dir = pageDir / std::filesystem::path(std::u16string(kHelpImagesDir));
        std::filesystem::create_directories(dir, ec);
        std::filesystem::copy_file(source, dir / std::filesystem::path(*name),
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
}

}  // namespace mirvo::help
