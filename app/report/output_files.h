// Where the outputs go: the proposed file names in the user's documents
// folder, writing a report as PDF, and opening a written file with the
// user's own program for its type.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/utils/error.h"

namespace mirvo::rtf {
class TRtfReport;
}

namespace mirvo::report {

// "Kavelin/Mirvo" in the user's documents folder (the XDG documents directory).
std::filesystem::path outputFolder();
// "Låneberegning.pdf" in the folder, or "Låneberegning 2.pdf", ... when taken.
std::filesystem::path proposePdfName(const std::filesystem::path& folder);
// "FilEksport" + N + ".csv" with the smallest N from 1 that is free; the folder is created.
std::filesystem::path proposeCsvName(const std::filesystem::path& folder);
// The e-mail attachment "Låneberegning.pdf" in the program's private temporary folder.
std::filesystem::path mailAttachmentName();

// An output file could not be written: "Kan ikke skrive filen «name»: reason".
class EUtdata : public mirvo::utils::EKavelin {
public:
    EUtdata(const std::filesystem::path& file, const std::string& reason);
};

// Runs a step that writes the file; a failure to write it becomes EUtdata.
void writingFile(const std::filesystem::path& file, const std::function<void()>& step);

// Writes the report as PDF; the file appears whole or not at all.
void writePdf(mirvo::rtf::TRtfReport& report, const std::filesystem::path& file);

// Opens the file with the user's program for its type (xdg-open); false
// when that could not be started or reported failure.
bool openWithViewer(const std::filesystem::path& file);
// Opens an address ("mailto:...") with the user's program for it; false as above.
bool openAddress(const std::string& url);

// Runs a program with arguments without a shell and waits at most
// timeoutMs for it: true when it exited with 0, or is still running then
// (a program that stays open has started). False when it could not start
// or failed.
bool runHelper(const std::vector<std::string>& argv, int timeoutMs = 10000);

}  // namespace mirvo::report
