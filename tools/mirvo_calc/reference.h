// The loan calculator's input keywords and result identifiers as a list for
// people (mirvo-calc --felter, --resultater), from the library's own tables:
// as text, or as roff paragraphs for a manual page.
//
// Text: one block per keyword or identifier, blocks separated by an empty
// line: the names on the first line (the Norwegian name first, synonyms
// after ", "), then lines indented by two blanks: the meaning, then
// "enhet: ..." and, for keywords, "verdier: ...".
//
// Roff: a .TP paragraph per keyword or identifier (no .TH or section
// heading), for a manual page to include.
#pragma once

#include <iosfwd>

namespace mirvo::tools {

enum class TListeForm { Tekst, Roff };

void writeKeywords(std::ostream& out, TListeForm form);
void writeResultIds(std::ostream& out, TListeForm form);

}  // namespace mirvo::tools
