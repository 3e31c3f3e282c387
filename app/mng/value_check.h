// The gate every value passes before it enters a data item, whoever brings
// it: typing, a field script, a case or defaults file, the command line, the
// hand-over file. The value of a calculation field may not change the shape
// of the calculation input text (its pairs are separated by ";" and line
// breaks, and a zero ends it), and a choice field takes only the values of
// its list. A refused value
// raises EData with a Norwegian message that names the field; the item keeps
// what it had.
#pragma once

#include <string>
#include <string_view>

#include "app/mng/data_item.h"

namespace mirvo::mng {

// Whether the text holds a character that separates or ends pairs of the
// calculation input.
bool breaksCalcText(std::u16string_view text);

// Throws EData when the value may not be stored in a field of this
// configuration. An empty text (no value) is always accepted.
void checkFieldValue(const ui::config::TInputElementOppsett& cfg, std::u16string_view valueText);

// Throws EData when a change row's date text may not be stored.
void checkChangeDate(const ui::config::TInputElementOppsett& cfg, std::u16string_view date);

}  // namespace mirvo::mng
