// Case files of an earlier version: settings files with the product's
// description in section "SaveID" and the values of the windows in
// sections of their own. They are read by converting them into the case
// format; they are never written.
#pragma once

#include <filesystem>
#include <memory>

namespace mirvo::ui::xml {
class TXMLDoc;
}
namespace mirvo::ui::config {
class TProduktOppsettListe;
}

namespace mirvo::mng {

// The old case as a case document (root "file" with one "product"), or
// none when the file is not an old case. An old case whose product is not
// configured throws EData saying so (without the file's name).
std::unique_ptr<mirvo::ui::xml::TXMLDoc> convertOldCase(const std::filesystem::path& file,
                                                      const ui::config::TProduktOppsettListe& produkter);

// Where a converted case is saved: the old name with the extension ".mvs"
// when that is another file that does not exist yet, otherwise the next
// free name + "-" + n + ".mvs" beside it. The old file is never the target.
std::filesystem::path nameForConvertedCase(const std::filesystem::path& oldFile);

}  // namespace mirvo::mng
