// Reading the answer that import mode writes for the other program.
#pragma once

#include <filesystem>
#include <string>

#include "app/ui/xml/xml_doc.h"
#include "common/text/encoding.h"

namespace mirvo::test {

// A value of "parametere" in the answer file; "<mangler>" when it has none.
inline std::string handOverAnswer(const std::filesystem::path& output, const char16_t* name) {
    mirvo::ui::xml::TXMLDoc doc;
    doc.load(output);
    const auto* e = doc.root()->findChild(std::u16string(u"parametere\\") + name);
    return e ? mirvo::text::toUtf8(e->valueText()) : "<mangler>";
}

}  // namespace mirvo::test
