/*
 * Builds name, meaning, unit and value entries from the loan library's keyword, result and prefix
 * tables, and writes them as plain text blocks or as roff .TP paragraphs. writeKeywords and
 * writeResultIds each gather their entries into a vector of TOppslag and pass it to the shared
 * write, which picks the layout from TListeForm. Names arrive as UTF-16 and are converted to
 * UTF-8, and empty name slots are dropped. In roff form every piece of text goes through roff() so
 * that backslashes, minus signs and a leading dot or quote survive the formatter.
 */
#include "tools/mirvo_calc/reference.h"

#include <ostream>
#include <string>
#include <vector>

#include "calc/loan/keyword_table.h"
#include "calc/loan/result_table.h"
#include "common/text/encoding.h"

namespace mirvo::tools {

namespace {

// One listed entry: its names in output order, then views of the table's meaning, unit and value
// texts, which are read only while write runs.
struct TOppslag {
    std::vector<std::string> navn;
    std::string_view betydning;
    std::string_view enhet;
    std::string_view verdier;  // empty: not shown
};

// The names of a fixed-size table array in UTF-8, skipping empty slots, so an array of three
// holding one name and two empty entries gives a single name.
template <size_t N>
std::vector<std::string> navnAv(const std::array<std::u16string_view, N>& navn) {
    std::vector<std::string> out;
    for (std::u16string_view n : navn)
        if (!n.empty()) out.push_back(mirvo::text::toUtf8(n));
    return out;
}

// Text for roff: backslashes doubled, minus signs as such, and a line that
// would begin with a control character protected.
std::string roff(std::string_view s) {
    std::string out;
    for (char c : s) {
        // Roff's \e prints a backslash and \- a true minus, so "a-b" becomes "a\-b".
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    // This is checked after escaping, and only on the first character of the text; \& is a
    // zero-width character that stops a leading '.' or '\'' from being read as a request.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

void write(std::ostream& out, const std::vector<TOppslag>& liste, TListeForm form) {
    // A blank line goes between text blocks only, never before the first or after the last.
    bool first = true;
    for (const TOppslag& o : liste) {
        if (form == TListeForm::Tekst) {
            if (!first) out << '\n';
            for (size_t i = 0; i < o.navn.size(); ++i) out << (i ? ", " : "") << o.navn[i];
            out << "\n  " << o.betydning << "\n  enhet: " << o.enhet << '\n';
            if (!o.verdier.empty()) out << "  verdier: " << o.verdier << '\n';
        } else {
            out << ".TP\n";
            // Each name is escaped on its own and set in bold, with ", " between the names.
            for (size_t i = 0; i < o.navn.size(); ++i) out << (i ? ", " : "") << "\\fB" << roff(o.navn[i]) << "\\fR";
            // The meaning and the unit each end with a full stop, and .br breaks the line inside
            // the same paragraph.
            out << '\n' << roff(o.betydning) << ".\n.br\nEnhet: " << roff(o.enhet) << '.';
            if (!o.verdier.empty()) out << "\n.br\nVerdier: " << roff(o.verdier) << '.';
            out << '\n';
        }
        first = false;
    }
}

}  // namespace

void writeKeywords(std::ostream& out, TListeForm form) {
    std::vector<TOppslag> liste;
    for (const mirvo::loan::TFeltInfo& f : mirvo::loan::kFelter)
        liste.push_back({navnAv(f.navn), f.betydning, f.enhet, f.verdier});
    write(out, liste, form);
}

void writeResultIds(std::ostream& out, TListeForm form) {
    std::vector<TOppslag> liste;
    for (const mirvo::loan::TResultatInfo& r : mirvo::loan::kResultater)
        liste.push_back({navnAv(r.id), r.betydning, r.enhet, {}});
    for (const mirvo::loan::TPrefiksInfo& p : mirvo::loan::kPrefikser)
        liste.push_back({{std::string(p.form)}, p.betydning, p.enhet, {}});
    write(out, liste, form);
}

}  // namespace mirvo::tools
