// Batch calculation of many installment loans through the public interface:
// one loan per input line, calculated on several threads (one calculator per
// loan), one JSON line per loan written in input order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirvo::tools {

struct TBatchOptions {
    // Result identifiers asked of every loan ("TERMBELOP", "EFFRNT", ...).
    std::vector<std::string> results{"TERMBELOP", "EFFRNT"};
    uint16_t funcParam = 99;
    bool formatted = false;
    // Worker threads; 0 takes the number of cores.
    unsigned jobs = 0;
    // Lines read and calculated before their answers are written.
    std::size_t blockLines = 4096;
    // The longest input line in bytes (0: no limit). A longer line is not
    // kept: it gets an error answer, and the lines after it are read on.
    std::size_t maxLineBytes = 0;
};

struct TBatchSummary {
    std::size_t loans = 0;
    std::size_t failed = 0;
};

// One input line as the library's input text: the line itself, or a JSON
// object of name/value pairs ({"LBELOP": 1000000, "UTBDTO": "15.01.2025"})
// turned into NAME=value pairs. A value that would change the structure of
// the input text (";", "=", a line break) or a name that is not a plain
// identifier is refused. Returns the text, or nullopt with `error` set.
std::optional<std::u16string> batchInput(std::string_view line, std::string& error);

// Calculates one line and returns its answer: a JSON object of the results
// (numbers as JSON numbers, other texts as strings) or
// {"feilkode": N, "feilmelding": "..."} (feilkode null for a line that could
// not be read).
std::string calculateBatchLine(std::string_view line, const TBatchOptions& options);

// Reads `in` to its end and writes an answer line per input line to `out`, in
// input order. `progress`, when given, receives a running count.
TBatchSummary runBatch(std::istream& in, std::ostream& out, const TBatchOptions& options,
                       std::ostream* progress = nullptr);

}  // namespace mirvo::tools
