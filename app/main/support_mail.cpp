/*
 * Packs the open case and the configuration's XML files into one ZIP archive with libzip and hands
 * it to the installed mail step. The step and the support address live in function-local statics
 * filled by the setters; until then they are empty, and sendSupportMail stops with a message
 * before packing anything. Packing failures become EKavelin, which sendSupportMail shows in a box.
 */
#include "app/main/support_mail.h"

#include <QApplication>
#include <QProgressDialog>

#include <zip.h>

#include <algorithm>
#include <memory>
#include <system_error>
#include <vector>

#include "app/widgets/msgbox.h"
#include "app/main/app_globals.h"
#include "app/mng/data_mng.h"
#include "app/ui/qt_text.h"
#include "common/text/casing.h"
#include "common/text/encoding.h"
#include "common/utils/app_mng.h"
#include "common/utils/error.h"
#include "common/utils/private_temp.h"
#include "common/utils/os_error.h"

namespace mirvo::main {
namespace {

using mirvo::utils::EKavelin;

const QString kCaption = QStringLiteral("Brukerstøtte");

TSupportMailStep& stepRef() {
    static TSupportMailStep s;
    return s;
}
TSupportAddress& addressRef() {
    static TSupportAddress a;
    return a;
}

// Must be read before zip_discard, which frees z.
std::u16string zipError(zip_t* z) { return mirvo::text::fromUtf8(zip_strerror(z)); }

// libzip passes back the std::function given at registration; an empty one is skipped.
void progressCallback(zip_t*, double done, void* state) {
    auto* f = static_cast<const std::function<void(double)>*>(state);
    if (*f) (*f)(done);
}

}  // namespace

void setSupportMailStep(TSupportMailStep step) { stepRef() = std::move(step); }
void setSupportAddress(TSupportAddress address) { addressRef() = std::move(address); }

std::filesystem::path packSupportFiles(const mng::TPortfolioData& sak, const std::filesystem::path& cfgDir,
                                       const std::filesystem::path& dir,
                                       const std::function<void(double)>& progress) {
    // The dump is always first; the sort below starts after it, so only the configuration files
    // are ordered by path.
    const std::filesystem::path dump = dir / "DataDump.mvs";
    sak.dump(dump);
    std::vector<std::filesystem::path> files{dump};
    std::error_code ec;
    // With the error_code overload a missing or unreadable folder just yields no configuration
    // files instead of throwing. The extension is compared upper-cased, so ".xml" and ".Xml" both
    // match.
    for (const auto& e : std::filesystem::directory_iterator(cfgDir, ec))
        if (e.is_regular_file(ec) && mirvo::text::upperCase(e.path().extension().u16string()) == u".XML")
            files.push_back(e.path());
    std::sort(files.begin() + 1, files.end());

    const std::filesystem::path archive = dir / "MirvoSupport.zip";
    int err = 0;
    // ZIP_TRUNCATE replaces an archive left by an earlier call rather than adding to it.
    zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) throw EKavelin(u"Kan ikke lage arkivet \"" + archive.u16string() + u"\" for brukerstøtte");
    for (const auto& f : files) {
        zip_source_t* src = zip_source_file(z, f.c_str(), 0, -1);
        // Entries are stored flat by file name alone; ZIP_FL_OVERWRITE lets a later file with the
        // same name replace an earlier entry.
        if (!src || zip_file_add(z, f.filename().c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            // A source not taken by zip_file_add is still owned here and must be freed.
            if (src) zip_source_free(src);
            const std::u16string why = zipError(z);
            zip_discard(z);
            throw EKavelin(u"Kan ikke legge \"" + f.u16string() + u"\" i arkivet for brukerstøtte: " + why);
        }
    }
    // Registered after all files are added, so progress covers only the writing in zip_close; 0.01
    // means roughly one call per percent. The const_cast only fits libzip's void* state;
    // progressCallback casts it back to const.
    zip_register_progress_callback_with_state(z, 0.01, progressCallback, nullptr,
                                              const_cast<std::function<void(double)>*>(&progress));
    // zip_close reads the source files and writes the archive; on failure the handle is still
    // open, so it is discarded.
    if (zip_close(z) < 0) {
        const std::u16string why = zipError(z);
        zip_discard(z);
        throw EKavelin(u"Kan ikke skrive arkivet \"" + archive.u16string() + u"\" for brukerstøtte: " + why);
    }
    return archive;
}

// Failing to get the private temporary folder is shown to the user and nothing is packed.
void sendSupportMail(QWidget* parent, const mng::TPortfolioData& sak) {
    std::filesystem::path dir;
    try {
        dir = mirvo::utils::privateTempDir();
    } catch (const EKavelin& e) {
        widgets::showError(parent, kCaption, mirvo::ui::qs(e.message()));
        return;
    }
    sendSupportMail(parent, sak, std::filesystem::path(mirvo::utils::appMng().getDefaultCfgDir()), dir);
}

void sendSupportMail(QWidget* parent, const mng::TPortfolioData& sak, const std::filesystem::path& cfgDir,
                     const std::filesystem::path& dir) {
    // A blank or whitespace-only address counts as none.
    const QString address = addressRef() ? addressRef()().trimmed() : QString();
    if (address.isEmpty()) {
        widgets::showInfo(parent, kCaption,
                      QStringLiteral("Det er ikke satt opp noen adresse for brukerstøtte i denne installasjonen. "
                                     "Kontakt den som har installert Mirvo."));
        return;
    }
    if (!stepRef()) {
        widgets::showInfo(parent, kCaption, QStringLiteral("E-post kan ikke lages fra denne installasjonen av Mirvo."));
        return;
    }
    try {
        // An empty cancel text gives the dialog no cancel button; the range 0..100 matches the
        // scaled fraction below.
        QProgressDialog progress(QStringLiteral("Pakker saken og konfigurasjonen for brukerstøtte ..."), QString(), 0,
                                 100, parent);
        progress.setWindowTitle(kCaption);
        // Shows the dialog at once instead of after Qt's default delay.
        progress.setMinimumDuration(0);
        progress.setValue(0);
        // A fraction of 0.37 becomes 37. Events are processed without user input so the dialog
        // repaints while no other command can start.
        std::function<void(double)> report = [&progress](double done) {
            progress.setValue(int(done * 100));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        TSupportMail mail;
        mail.attachment = packSupportFiles(sak, cfgDir, dir, report);
        progress.setValue(100);
        mail.recipient = address;
        // When the application name is not set, the executable's name is used in the subject.
        const QString product = QApplication::applicationName().isEmpty()
                                    ? mirvo::ui::qs(mirvo::utils::appMng().getExeName())
                                    : QApplication::applicationName();
        mail.subject = QStringLiteral("Support ") + product + u' ' + mirvo::ui::qs(fileVersion());
        mail.body = QStringLiteral("\n");
        // The step runs inside the try, so its own failures reach the same message boxes.
        stepRef()(parent, mail);
    } catch (const EKavelin& e) {
        widgets::showError(parent, kCaption, mirvo::ui::qs(e.message()));
    } catch (const std::exception& e) {
        widgets::showError(parent, kCaption, QString::fromStdString(mirvo::utils::failureText(e)));
    }
}

}  // namespace mirvo::main
