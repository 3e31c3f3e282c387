// The support e-mail ("Brukerstøtte - Epost til Kavelin"): the open case is
// dumped to "DataDump.mvs" in the program's private temporary folder and,
// with every "*.xml" file of the configuration folder, packed into one ZIP
// archive, which goes to the support address of the deployment through the
// program's e-mail step. Without a support address, or without an e-mail
// step, the user is told so and nothing is sent.
#pragma once

#include <QString>

#include <filesystem>
#include <functional>

class QWidget;

namespace mirvo::mng {
class TPortfolioData;
}

namespace mirvo::main {

struct TSupportMail {
    QString recipient;
    QString subject;  // "Support " + product name + " " + file version
    QString body;     // one line break
    std::filesystem::path attachment;
};

// Sends a prepared e-mail with its attachment (the output channels' e-mail step).
using TSupportMailStep = std::function<void(QWidget* parent, const TSupportMail& mail)>;
void setSupportMailStep(TSupportMailStep step);
// The support address of the deployment settings; empty when none is set.
using TSupportAddress = std::function<QString()>;
void setSupportAddress(TSupportAddress address);

// Dumps the case and packs it with the configuration's XML files into
// `dir` / "MirvoSupport.zip"; `progress` hears 0..1 while the archive is
// written. Raises EKavelin with a Norwegian message on failure.
std::filesystem::path packSupportFiles(const mng::TPortfolioData& sak, const std::filesystem::path& cfgDir,
                                       const std::filesystem::path& dir,
                                       const std::function<void(double)>& progress = {});

// The whole step with a progress window and message boxes, for the
// configuration folder and the private temporary folder of the program.
void sendSupportMail(QWidget* parent, const mng::TPortfolioData& sak);
void sendSupportMail(QWidget* parent, const mng::TPortfolioData& sak, const std::filesystem::path& cfgDir,
                     const std::filesystem::path& dir);

}  // namespace mirvo::main
