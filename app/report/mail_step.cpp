/*
 * Hands a message to the desktop's mail program. addresses splits the ";"-separated recipient and
 * copy lists. mailtoAddress encodes the addresses, subject and body into a mailto URL, and
 * xdgEmailCommand builds the xdg-email argument list that sendWithMailProgram runs through
 * runHelper. Attachments reach the mail program only through xdg-email's --attach.
 */
#include "app/report/mail_step.h"

#include "app/report/output_files.h"
#include "common/text/encoding.h"

namespace mirvo::report {

const char16_t* const kVedleggKlartTittel = u"Sende epost med vedlegg fra Kavelin-applikasjon";
const char16_t* const kVedleggKlartTekst =
    u"Filvedlegg er klargjort i utklippstavlen. Kjør 'Lim inn' kommando i epostprogrammet for å sette inn "
    u"filvedlegg.\n\nKlikk OK for å gå videre for å starte epostprogrammet (evt start manuelt dersom det ikke "
    u"startes automatisk)";
const char16_t* const kMailtoFeilTittel = u"Mailto shell error!";
const char16_t* const kMailtoFeilTekst = u"Kunne ikke starte epost klient!";

namespace {

using mirvo::text::toUtf8;

std::string urlEncoded(std::u16string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Works on UTF-8 bytes: letters, digits, "-._~" and "@" stay, and every other byte becomes
    // %XX. So "ø" gives "%C3%B8", and a comma inside an address cannot split it.
    for (unsigned char c : toUtf8(text)) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '@')
            out += char(c);
        else
            out += '%', out += hex[c >> 4], out += hex[c & 15];
    }
    return out;
}

std::vector<std::u16string> addresses(std::u16string_view list) {
    std::vector<std::u16string> out;
    while (!list.empty()) {
        size_t semi = list.find(u';');
        std::u16string_view a = list.substr(0, semi);
        while (!a.empty() && a.front() == u' ') a.remove_prefix(1);
        while (!a.empty() && a.back() == u' ') a.remove_suffix(1);
        if (!a.empty()) out.emplace_back(a);
        list = semi == std::u16string_view::npos ? std::u16string_view() : list.substr(semi + 1);
    }
    return out;
}

}  // namespace

std::string mailtoAddress(const TMailMessage& m) {
    std::string url = "mailto:";
    const auto to = addresses(m.recipients);
    for (size_t i = 0; i < to.size(); ++i) url += (i ? "," : "") + urlEncoded(to[i]);
    char sep = '?';
    auto param = [&](const char* name, std::u16string_view value) {
        if (value.empty()) return;
        url += sep;
        url += name;
        url += '=';
        url += urlEncoded(value);
        sep = '&';
    };
    param("subject", m.subject);
    std::u16string cc;
    for (const auto& a : addresses(m.cc)) cc += (cc.empty() ? u"" : u",") + a;
    param("cc", cc);
    param("body", m.body);
    return url;
}

std::vector<std::string> xdgEmailCommand(const TMailMessage& m) {
    std::vector<std::string> cmd{"xdg-email"};
    for (const auto& a : addresses(m.cc)) cmd.insert(cmd.end(), {"--cc", toUtf8(a)});
    if (!m.subject.empty()) cmd.insert(cmd.end(), {"--subject", toUtf8(m.subject)});
    if (!m.body.empty()) cmd.insert(cmd.end(), {"--body", toUtf8(m.body)});
    // Attachment paths are passed as they are, one --attach each.
    for (const auto& f : m.attachments) cmd.insert(cmd.end(), {"--attach", f.string()});
    // The recipients as one "mailto:" address: an address beginning with
    // "-" is never read as one of xdg-email's options.
    if (!addresses(m.recipients).empty()) {
        // This message holds only the recipients, so the subject and body are not repeated in the
        // URL.
        TMailMessage to;
        to.recipients = m.recipients;
        cmd.push_back(mailtoAddress(to));
    }
    return cmd;
}

bool sendWithMailProgram(const TMailMessage& m) { return runHelper(xdgEmailCommand(m)); }

bool sendFile(const std::filesystem::path& file, const std::u16string& recipient, const std::u16string& subject) {
    TMailMessage m;
    // The recipient text may itself hold several ";"-separated addresses.
    m.recipients = recipient;
    m.subject = subject;
    m.attachments.push_back(file);
    return sendWithMailProgram(m);
}

}  // namespace mirvo::report
