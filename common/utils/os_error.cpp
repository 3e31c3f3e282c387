/*
 * Turns operating-system error codes and caught exceptions into Norwegian messages for the user;
 * fileErrorText and failureText build whole sentences around osErrorText.
 */
#include "common/utils/os_error.h"

#include <cerrno>
#include <new>
#include <system_error>

namespace mirvo::utils {

std::string osErrorText(int code) {
    switch (code) {
    // Zero, as left by an errno that was never set, still gets a text.
    case 0: return "ukjent feil";
    case ENOENT: return "filen eller mappen finnes ikke";
    case EACCES:
    case EPERM: return "ingen tilgang (skrivebeskyttet)";
    case ENOSPC: return "disken er full";
    case EDQUOT: return "diskkvoten er brukt opp";
    case EROFS: return "disken er skrivebeskyttet";
    case EFBIG: return "filen er for stor";
    case EIO: return "lese- eller skrivefeil på disken";
    case EISDIR: return "det er en mappe, ikke en fil";
    case ENOTDIR: return "en del av stien er ikke en mappe";
    case EEXIST: return "filen finnes fra før";
    case ENAMETOOLONG: return "navnet er for langt";
    case ELOOP: return "for mange symbolske lenker";
    case EMFILE:
    case ENFILE: return "for mange åpne filer";
    case EBUSY:
    case ETXTBSY:
    // On Linux EWOULDBLOCK equals EAGAIN, so this case also covers EAGAIN.
    case EWOULDBLOCK: return "filen er i bruk av et annet program";
    case EXDEV: return "filen kan ikke flyttes til en annen disk";
    case ENOTEMPTY: return "mappen er ikke tom";
    case ENXIO:
    case ENODEV: return "enheten finnes ikke";
    case ENOMEM: return "ikke nok minne";
    case EINTR: return "avbrutt";
    case EBADF: return "filen er allerede lukket";
    case EINVAL: return "ugyldig forespørsel";
    case ESTALE: return "nettverksfilen er ikke lenger tilgjengelig";
    case ETIMEDOUT: return "tidsavbrudd";
    // Codes without a text of their own are shown by number.
    default: return "systemfeil nr. " + std::to_string(code);
    }
}

std::string fileErrorText(std::string_view action, const std::filesystem::path& file, int code) {
    return "Kan ikke " + std::string(action) + " «" + file.string() + "»: " + osErrorText(code) + ".";
}

std::string failureText(const std::exception& e) {
    // Checked before std::system_error, which filesystem_error derives from, so that the path can
    // be named.
    if (const auto* fe = dynamic_cast<const std::filesystem::filesystem_error*>(&e)) {
        // Only the generic and system categories hold errno values; numbers from other categories
        // would be misread.
        const std::string reason = fe->code().category() == std::generic_category() ||
                                           fe->code().category() == std::system_category()
                                       ? osErrorText(fe->code().value())
                                       : "ukjent feil";
        // Some filesystem errors carry no path, and then the message names none.
        if (fe->path1().empty()) return "Filoperasjonen mislyktes: " + reason + ".";
        return "Kan ikke bruke «" + fe->path1().string() + "»: " + reason + ".";
    }
    if (const auto* se = dynamic_cast<const std::system_error*>(&e))
        if (se->code().category() == std::generic_category() || se->code().category() == std::system_category())
            return "Systemfeil: " + osErrorText(se->code().value()) + ".";
    // Out of memory gets a fixed text of its own.
    if (dynamic_cast<const std::bad_alloc*>(&e)) return "Ikke nok minne.";
    // Any other exception shows its own what() text.
    return e.what();
}

}  // namespace mirvo::utils
