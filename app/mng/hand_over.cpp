#include "app/mng/hand_over.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "app/mng/data_mng.h"
#include "app/mng/mirvo_dll.h"
#include "app/ui/fmt/fillout.h"
#include "app/ui/fmt/numtext.h"
#include "app/ui/xml/xml_doc.h"
#include "app/ui/xml/xml_text.h"
#include "common/text/casing.h"
#include "common/text/encoding.h"
#include "common/utils/file_utils.h"
#include "common/utils/os_error.h"

namespace mirvo::mng {

namespace fs = std::filesystem;
using mirvo::ui::script::TOleVariant;
using mirvo::text::sameText;
using mirvo::utils::EKavelin;

namespace {

constexpr char16_t kFeltMaske[] = u"__ år  __ mnd";
constexpr char16_t kSvarMaske[] = u"__aar __mnd __dgr";

std::u16string errorText(const std::exception& e) {
    if (auto* k = dynamic_cast<const EKavelin*>(&e)) return k->message();
    return mirvo::text::fromUtf8(mirvo::utils::failureText(e));
}

std::u16string lowerID(std::u16string_view id) {
    std::u16string out(id);
    for (char16_t& c : out)
        if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c = char16_t(c + 0x20);
    return out;
}

// The hand-over document; failures name the reason only (the caller adds
// the file).
std::unique_ptr<mirvo::ui::xml::TXMLDoc> readDocument(const fs::path& file) {
    std::string bytes;
    try {
        bytes = mirvo::utils::readFileWithRetry(file);
    } catch (const std::exception& e) {
        throw EData(u"filen kan ikke åpnes (" + errorText(e) + u")");
    }
    if (const auto bad = mirvo::ui::xml::firstInvalidByte(bytes))
        throw EData(u"filen har et tegn som ikke er gyldig i tegnsettet " + mirvo::text::fromUtf8(bad->encoding) +
                    u" (byte nr. " + mirvo::text::fromUtf8(std::to_string(bad->offset + 1)) + u")");
    auto doc = std::make_unique<mirvo::ui::xml::TXMLDoc>();
    std::u16string text;
    try {
        std::istringstream in(bytes);
        doc->load(in);
        text = mirvo::ui::xml::decodeXmlFile(bytes);
    } catch (const std::exception& e) {
        throw EData(u"filen er ikke lesbar XML (" + errorText(e) + u")");
    }
    // The forgiving reader takes a file cut short as it stands: a file the
    // other program is still writing would be answered for the part written.
    if (!mirvo::ui::xml::endsComplete(text, *doc)) throw EData(u"filen er tom eller ufullstendig (avbrutt skriving?)");
    if (!doc->root() || !doc->root()->findChild(u"parametere"))
        throw EData(u"elementet \"parametere\" mangler");
    return doc;
}

// ---- periods ----------------------------------------------------------------------

enum class TEnhet { aar, mnd, dag };

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

std::optional<TEnhet> enhetAv(char16_t c);

// A unit word: begins with a unit's letter.
bool enhetAvOrd(std::u16string_view word) { return !word.empty() && enhetAv(word[0]).has_value(); }

// Whether the whole text is a period: numbers, each followed by nothing or
// a unit word ("år", "aar", "mnd", "dgr", ...), blanks, and "og" between
// the parts. "20;AVDRFRIHETY=10" and "20 x" are not.
bool isPeriodText(std::u16string_view text) {
    bool afterNumber = false, any = false;
    size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c == u' ' || c == u'\t') {
            ++i;
            continue;
        }
        const size_t start = i;
        if (isDigit(c)) {
            while (i < text.size() && isDigit(text[i])) ++i;
            afterNumber = any = true;
            continue;
        }
        if (!isLetter(c)) return false;
        while (i < text.size() && isLetter(text[i])) ++i;
        const std::u16string_view word = text.substr(start, i - start);
        if (mirvo::text::sameText(word, u"og")) {
            if (afterNumber) return false;  // "og" comes between a unit and the next number
        } else if (!afterNumber || !enhetAvOrd(word)) {
            return false;
        }
        afterNumber = false;
    }
    return any;
}

struct TPeriodeDel {
    std::u16string tall;
    TEnhet enhet;
};

std::optional<TEnhet> enhetAv(char16_t c) {
    switch (mirvo::text::upperChar(c)) {
        case u'Å': case u'A': case u'Y': return TEnhet::aar;
        case u'M': return TEnhet::mnd;
        case u'D': return TEnhet::dag;
        default: return std::nullopt;
    }
}

// The numbers of a period text with their units, read from the form the
// library takes ("25Å 6M", one group per blank); a number without a unit
// counts as years when no years were given.
std::vector<TPeriodeDel> periodeDeler(std::u16string_view text) {
    const std::u16string form = periodeForBeregning(text);
    std::vector<TPeriodeDel> deler;
    std::optional<std::u16string> utenEnhet;
    size_t i = 0;
    while (i < form.size()) {
        size_t end = form.find(u' ', i);
        if (end == std::u16string::npos) end = form.size();
        const std::u16string_view gruppe = std::u16string_view(form).substr(i, end - i);
        i = end + 1;
        size_t siffer = 0;
        while (siffer < gruppe.size() && gruppe[siffer] >= u'0' && gruppe[siffer] <= u'9') ++siffer;
        if (siffer == 0) continue;
        const std::u16string tall(gruppe.substr(0, siffer));
        if (std::optional<TEnhet> enhet = siffer < gruppe.size() ? enhetAv(gruppe[siffer]) : std::nullopt)
            deler.push_back({tall, *enhet});
        else if (!utenEnhet)
            utenEnhet = tall;
    }
    bool harAar = false;
    for (const auto& d : deler) harAar = harAar || d.enhet == TEnhet::aar;
    if (!harAar && utenEnhet) deler.insert(deler.begin(), {*utenEnhet, TEnhet::aar});
    return deler;
}

bool erNull(std::u16string_view tall) { return tall.find_first_not_of(u'0') == std::u16string_view::npos; }

}  // namespace

std::u16string periodeIMaske(std::u16string_view text, std::u16string_view mask) {
    const std::vector<TPeriodeDel> deler = periodeDeler(text);
    if (deler.empty()) throw EData(u"\"" + std::u16string(text) + u"\" er ikke en periode");
    // The mask's unit words ("år", "mnd"; "aar", "mnd", "dgr") by unit.
    std::vector<std::pair<TEnhet, std::u16string>> ord;
    for (const auto& p : mirvo::ui::fmt::splitFillOutMask(mask)) {
        const size_t start = p.unit.find_first_not_of(u' ');
        if (start == std::u16string::npos) continue;
        const size_t end = p.unit.find_last_not_of(u' ');
        if (auto enhet = enhetAv(p.unit[start])) ord.emplace_back(*enhet, p.unit.substr(start, end - start + 1));
    }
    // The parts spelled with those words, so that the fill-out form finds
    // each number before its unit; a part the mask has no place for must be 0.
    std::u16string stavet;
    for (const auto& d : deler) {
        auto it = std::find_if(ord.begin(), ord.end(), [&](const auto& o) { return o.first == d.enhet; });
        if (it != ord.end()) stavet += d.tall + u" " + it->second + u" ";
        else if (!erNull(d.tall))
            throw EData(u"Perioden \"" + std::u16string(text) + u"\" kan ikke skrives som \"" + std::u16string(mask) +
                        u"\"");
    }
    return mirvo::ui::fmt::makeFillOutStr(stavet, mask, false);
}

std::u16string svarTall(double value) {
    const long long ore = std::llround(value * 100);
    const long long abs = ore < 0 ? -ore : ore;
    std::u16string text = mirvo::text::fromUtf8(std::to_string(abs / 100));
    if (const long long rest = abs % 100; rest != 0) {
        text += u',';
        text += char16_t(u'0' + rest / 10);
        if (rest % 10) text += char16_t(u'0' + rest % 10);
    }
    return ore < 0 ? u"-" + text : text;
}

// ---- reading ----------------------------------------------------------------------

namespace {

// The values of "parametere" by name, in document order, after the
// term-amount rules: a term amount given beside a term is dropped (the
// term decides), and a serial loan takes it as its repayment.
std::vector<std::pair<std::u16string, std::u16string>> importValues(const mirvo::ui::xml::TXMLElement& parametere) {
    std::vector<std::pair<std::u16string, std::u16string>> values;
    for (size_t i = 0; i < parametere.childCount(); ++i) {
        const auto& child = parametere.getChildByIndex(i);
        const std::u16string value = child.valueText();
        // A NUL would cut the value short where the calculation reads it.
        if (value.find(u'\0') != std::u16string::npos)
            throw EData(lowerID(child.name()) + u": verdien inneholder et NUL-tegn");
        values.emplace_back(child.name(), value);
    }
    auto find = [&](std::u16string_view name) -> std::pair<std::u16string, std::u16string>* {
        for (auto& v : values)
            if (sameText(v.first, name)) return &v;
        return nullptr;
    };
    auto* termbelop = find(u"termbelop");
    const auto* lopetid = find(u"lopetid");
    if (termbelop && lopetid && mirvo::ui::fmt::readNumber(termbelop->second) > 0 &&
        lopetid->second.find_first_of(u"0123456789") != std::u16string::npos)
        termbelop->second.clear();
    const auto* lntype = find(u"lntype");
    if (lntype && sameText(lntype->second, u"SERIE")) {
        const std::u16string avdrag = termbelop ? termbelop->second : std::u16string();
        if (auto* a = find(u"avdrag")) a->second = avdrag;
        else values.emplace_back(u"avdrag", avdrag);
    }
    return values;
}

// A period handed over for a window that asks for it in parts (LOPETIDY,
// LOPETIDM, LOPETIDD): each part gets its number, parts not given are
// emptied. Nothing when the window has no such parts.
void setPeriodParts(TDataSection& initial, std::u16string_view name, std::u16string_view text) {
    const std::u16string id = mirvo::text::upperCase(name);
    TDataItem* aar = initial.getData(id + u"Y");
    TDataItem* mnd = initial.getData(id + u"M");
    TDataItem* dag = initial.getData(id + u"D");
    if (!aar && !mnd && !dag) return;
    const std::vector<TPeriodeDel> deler = periodeDeler(text);
    if (deler.empty() || !isPeriodText(text))
        throw EData(lowerID(name) + u": \"" + std::u16string(text) + u"\" er ikke en periode");
    for (auto [item, enhet] : {std::pair{aar, TEnhet::aar}, std::pair{mnd, TEnhet::mnd}, std::pair{dag, TEnhet::dag}}) {
        std::u16string tall;
        for (const auto& d : deler)
            if (d.enhet == enhet) tall = d.tall;
        if (!item) {
            if (!erNull(tall) && !tall.empty())
                throw EData(lowerID(name) + u": produktet har ikke plass til hele perioden \"" +
                            std::u16string(text) + u"\"");
            continue;
        }
        item->setValue(TOleVariant::fromText(tall));
        item->setActive(true);
    }
}

void importInto(TDataSection& initial, const std::vector<std::pair<std::u16string, std::u16string>>& values) {
    for (const auto& [name, text] : values) {
        if (text.empty()) continue;
        TDataItem* item = initial.getData(name);
        if (!item) {
            if (sameText(name, u"lopetid") || sameText(name, u"avdrfrihet"))
                setPeriodParts(initial, name, text);
            continue;
        }
        // ";" would end the value in the calculation's input and start
        // another field there.
        if (text.find(u';') != std::u16string::npos)
            throw EData(lowerID(name) + u": \"" + text + u"\" inneholder \";\", som ikke kan stå i en verdi");
        std::u16string value = text;
        if (item->cfg().kind() == ui::config::TCtrlKind::ckPeriod) {
            try {
                if (!isPeriodText(text)) throw EData(u"\"" + text + u"\" er ikke en periode");
                value = periodeIMaske(text, kFeltMaske);
            } catch (const EKavelin& e) {
                throw EData(lowerID(name) + u": " + e.message());
            }
        }
        item->setValue(TOleVariant::fromText(value));
        item->setActive(true);
        if (item->cfg().kind() == ui::config::TCtrlKind::ckNum && !mirvo::ui::fmt::tryReadNumber(value))
            throw EData(lowerID(name) + u": \"" + value + u"\" er ikke et tall");
    }
    // Of the alternatives of one place, the last one active in the window stays.
    for (size_t i = 0; i < initial.count(); ++i) {
        TDataItem& item = initial.getItem(i);
        if (!item.active() || !item.place() || item.place()->count() < 2) continue;
        for (size_t j = i + 1; j < initial.count(); ++j)
            if (initial.getItem(j).place() == item.place() && initial.getItem(j).active()) {
                item.setActive(false);
                break;
            }
    }
}

// Refuses the "Changes" window while it lives.
class TWithoutChanges {
public:
    explicit TWithoutChanges(TPortfolioData& sak) : FSak(sak), FOuter(sak.FOnCanLoadSection) {
        FSak.FOnCanLoadSection = [this](std::u16string_view id, bool& allowed) {
            if (FOuter) FOuter(id, allowed);
            if (sameText(id, u"Changes")) allowed = false;
        };
    }
    ~TWithoutChanges() { FSak.FOnCanLoadSection = std::move(FOuter); }

private:
    TPortfolioData& FSak;
    std::function<void(std::u16string_view, bool&)> FOuter;
};

}  // namespace

std::unique_ptr<TProductData> readHandOver(TPortfolioData& sak, const fs::path& input) {
    try {
        auto doc = readDocument(input);
        const mirvo::ui::xml::TXMLElement& parametere = *doc->root()->findChild(u"parametere");
        const int32_t productID = sak.produkter().findClosestProductID(parametere);
        if (productID <= 0) {
            const mirvo::ui::xml::TXMLElement* lntype = parametere.findChild(u"lntype");
            if (!lntype || lntype->valueText().empty())
                throw EData(u"Ingen produkt passer til lånetypen (\"lntype\" mangler)");
            throw EData(u"Ingen produkt passer til lånetypen \"" + lntype->valueText() + u"\"");
        }
        if (sak.produkter().itemById(productID)->produktgruppe() != ui::config::TProduktGruppe::pgNedbetlaan)
            throw EData(kKunNedbetlaan);
        TWithoutChanges withoutChanges(sak);
        return sak.newFilledLoan(productID, [&](TProductData& loan) {
            if (TDataSection* initial = loan.getSection(u"Initial")) importInto(*initial, importValues(parametere));
        });
    } catch (const EKavelin& e) {
        throw EData(u"Kan ikke lese overleveringsfilen \"" + input.u16string() + u"\": " + e.message());
    }
}

// ---- holding the files ----------------------------------------------------------------

std::unique_ptr<THandOverLock> THandOverLock::tryTake(const THandOverFiles& files) {
    const fs::path name = files.input.parent_path() / "mirvo_import.lock";
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    // A folder where the lock cannot be made cannot take the answer either;
    // the import goes on and fails there with its own message.
    if (fd < 0) return std::unique_ptr<THandOverLock>(new THandOverLock(-1));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<THandOverLock>(new THandOverLock(fd));
}

THandOverLock::~THandOverLock() {
    if (FFd >= 0) ::close(FFd);
}

std::u16string handOverInUseText(const THandOverFiles& files) {
    return u"Overleveringsfilene i \"" + files.input.parent_path().u16string() +
           u"\" er i bruk: et annet Mirvo-vindu behandler en overlevering nå. Avslutt det, og prøv igjen.";
}

// ---- the answer ---------------------------------------------------------------------

namespace {

// An installment loan that gives its results as they are, also where they
// repeat the input (the display hides those).
class TSvarLaan : public mng::TNedbetLaan {
protected:
    void adjustOutput(std::u16string_view, std::u16string&) override {}
};

std::u16string nowText() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return mirvo::text::fromUtf8(buf);
}

bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

}  // namespace

void writeHandOverAnswer(const TProductData& loan, const THandOverFiles& files) {
    const std::u16string prefix = u"Kan ikke skrive svaret til \"" + files.output.u16string() + u"\": ";
    if (sameFile(files.input, files.output))
        throw EData(prefix + u"svarfilen kan ikke være overleveringsfilen selv");
    if (loan.productGroup() != ui::config::TProduktGruppe::pgNedbetlaan) throw EData(kKunNedbetlaan);
    std::unique_ptr<mirvo::ui::xml::TXMLDoc> doc;
    try {
        doc = readDocument(files.input);
    } catch (const EKavelin& e) {
        throw EData(prefix + u"overleveringsfilen \"" + files.input.u16string() + u"\" kan ikke leses igjen: " +
                    e.message());
    }
    doc->setFormattedOutput(true);
    mirvo::ui::xml::TXMLElement& root = *doc->root();
    // The calculation first: nothing is written for a loan that does not calculate.
    TSvarLaan beregning;
    beregning.setInput(loan.getCalcDataStr());
    std::u16string lopetid, termbelop;
    try {
        if (beregning.error() != 0) throw EData(beregning.errorMsg());
        lopetid = periodeIMaske(beregning.getOutputFmt(u"LOPETID", 0), kSvarMaske);
        const std::u16string raw = beregning.getOutput(u"TERMBELOP3", 0);
        const auto number = mirvo::ui::fmt::tryReadNumber(raw);
        if (!number) throw EData(u"terminbeløpet \"" + raw + u"\" er ikke et tall");
        termbelop = svarTall(*number);
    } catch (const EKavelin& e) {
        throw EData(prefix + u"lånet kan ikke beregnes: " + e.message());
    }
    try {
        root.getChild(u"context\\generated").setValue(nowText());
        mirvo::ui::xml::TXMLElement& parametere = root.getChild(u"parametere");
        parametere.clear();
        if (const TDataSection* initial = loan.getSection(u"Initial")) {
            for (size_t i = 0; i < initial->count(); ++i) {
                const TDataItem& item = initial->getItem(i);
                if (!item.active()) continue;
                const std::u16string text = item.valueText();
                if (!text.empty()) parametere.getList(lowerID(item.id())).add().setValue(text);
            }
        }
        parametere.getChild(u"lopetid").setValue(lopetid);
        parametere.getChild(u"termbelop").setValue(termbelop);
        if (mirvo::ui::xml::TXMLElement* avdrfrihet = parametere.findChild(u"avdrfrihet"))
            avdrfrihet->setValue(periodeIMaske(avdrfrihet->valueText(), kSvarMaske));
        doc->save(files.output);
    } catch (const EKavelin& e) {
        throw EData(prefix + e.message());
    } catch (const std::exception& e) {
        throw EData(prefix + mirvo::text::fromUtf8(mirvo::utils::failureText(e)));
    }
}

}  // namespace mirvo::mng
