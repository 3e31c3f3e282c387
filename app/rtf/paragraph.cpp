/*
 * Stores a paragraph as a byte buffer of text and inline command units, breaks it into lines for a
 * width, and draws those lines. The writer methods append characters and commands (format, colour,
 * tab, graphic, breaks, hyphens) to Buff. format builds FComLst from border and spacing bands
 * around the lines that TTextFormatter produces. The formatter scans the bytes and applies format
 * commands to the surface's character state so that widths match. It records each line's byte
 * range, starting state, metrics and indent, and it writes resolved tab widths back into Buff.
 * drawLine replays one line's byte range from its saved state and uses those tab widths, so format
 * must run before drawing.
 */
#include "app/rtf/paragraph.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "common/text/encoding.h"

namespace mirvo::rtf {

namespace {

// Values are stored in 16-bit fields and saturate; for example, 40000 is stored as 32767.
int clamp16(int v) { return std::clamp(v, -32768, 32767); }

// Reads a signed little-endian 16-bit value; it returns 0 when two bytes are not available at
// position at. For example, the bytes 0x10, 0x27 give 10000.
int read16(const std::string& b, size_t at) {
    if (at + 1 >= b.size()) return 0;
    return static_cast<std::int16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

// Does nothing when two bytes do not fit at position at.
void write16(std::string& b, size_t at, int v) {
    if (at + 1 >= b.size()) return;
    auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(clamp16(v)));
    b[at] = static_cast<char>(u & 0xFF);
    b[at + 1] = static_cast<char>(u >> 8);
}

// Byte length of the command or character starting with byte c.
size_t unitLength(unsigned char c) {
    // A graphic is the command byte plus a 2-byte index, a format unit is the command byte, a type
    // byte and a 2-byte value, a colour is the command byte plus 4 bytes, and a tab is the command
    // byte plus a 2-byte width.
    switch (c) {
    case cmd::graphic: return 3;
    case cmd::format: return 4;
    case cmd::color: return 5;
    case cmd::tab: return 3;
    default: return 1;
    }
}

bool isFormat(unsigned char c) { return c == cmd::format || c == cmd::color; }

// The text a byte prints as, or 0 when it prints nothing.
char16_t printed(unsigned char c) {
    // A non-breaking space or hyphen prints like its ordinary character, but the scanner treats it
    // as a plain character, so no line breaks at it.
    if (c == cmd::nbSpace) return u' ';
    if (c == cmd::nbHyphen) return u'-';
    if (c < 32) return 0;
    return mirvo::text::fromCp1252(c);
}

int charWidth(TDrawingSurface& s, char16_t c) { return s.textLength(std::u16string_view(&c, 1)); }

// Ascent and descent of the current character state, with displacement.
void lineMetrics(TDrawingSurface& s, int& asc, int& desc) {
    TTextMetrics m = s.getTextMetrics();
    int a = m.Ascent + m.Leading;
    int d = m.Descent;
    int disp = s.FCharStatus.FVerticalDisp;
    if (disp < 0) a -= disp;
    if (disp > 0) d += disp;
    asc = std::max(asc, a);
    desc = std::max(desc, d);
}

// Character widths and line metrics in the surface's character state, asked
// for character by character: measured once per state. Whoever changes the
// surface's state says so.
class TStateMeasure {
public:
    explicit TStateMeasure(TDrawingSurface& s) : FSurface(s) {}
    void changed() {
        FWidthsKnown = false;
        FMetricsKnown = false;
    }
    int width(char16_t c) {
        // Only codes below 256 are cached; others are measured on each call.
        if (c >= FWidths.size()) return charWidth(FSurface, c);
        if (!FWidthsKnown) {
            // The table is reset lazily on the first width asked for after changed(); −1 marks an
            // unmeasured character.
            FWidths.fill(-1);
            FWidthsKnown = true;
        }
        int& w = FWidths[c];
        if (w < 0) w = charWidth(FSurface, c);
        return w;
    }
    // As lineMetrics.
    void metrics(int& asc, int& desc) {
        // The current state's metrics are measured once, then merged into the caller's values by
        // maximum.
        if (!FMetricsKnown) {
            FAscent = FDescent = 0;
            lineMetrics(FSurface, FAscent, FDescent);
            FMetricsKnown = true;
        }
        asc = std::max(asc, FAscent);
        desc = std::max(desc, FDescent);
    }

private:
    TDrawingSurface& FSurface;
    std::array<int, 256> FWidths;
    bool FWidthsKnown = false, FMetricsKnown = false;
    int FAscent = 0, FDescent = 0;
};

int lineHeight(int asc, int desc, int lineSpace) {
    // A negative line space is an exact height, and a positive one is a minimum. Example: ascent +
    // descent 260 with line space 300 gives 300, and with −200 gives 200.
    if (lineSpace < 0) return -lineSpace;
    return std::max(asc + desc, lineSpace);
}

// Breaks a paragraph into lines for a width.
class TTextFormatter {
public:
    TTextFormatter(TAttributedText& par, TDrawingSurface& surface, int width)
        : FPar(par), FSurface(surface), FMeasure(surface), FWidth(width) {}

    void format(std::vector<std::unique_ptr<TTextSpace>>& out) {
        // A right indent that leaves less than 1 unit is ignored, and the full width is used
        // instead.
        FLimit = FWidth - FPar.rightIndent();
        if (FLimit < 1) FLimit = FWidth;
        FSurface.FCharStatus = FPar.FStartStatus;
        FMeasure.changed();
        size_t i = 0;
        bool first = true;
        bool pendingPageBreak = false;
        const std::string& b = FPar.Buff;
        for (;;) {
            Line line = scan(i, first ? FPar.leftIndent() + FPar.FFirstLineIndent : FPar.leftIndent());
            // A page break alone on a line produces no line; the flag moves to the next line. When
            // the break is the last byte, a zero-height line carries it instead.
            if (line.pageBreakOnly) {
                pendingPageBreak = true;
                i = line.next;
                if (i < b.size()) continue;
                line.last = true;
            }
            auto l = std::make_unique<TTextLine>();
            l->par = &FPar;
            l->LineBgnInx = line.begin;
            l->LineEndInx = line.end;
            l->FState = line.state;
            l->TotLineLength = line.endX - line.x0;
            l->Ascent = line.asc;
            l->Descent = line.desc;
            l->BreakCount = line.spaces;
            l->SoftHyphen = line.soft;
            l->PageBreak = pendingPageBreak;
            l->FHeight = line.pageBreakOnly ? 0 : lineHeight(line.asc, line.desc, FPar.LineSpace);
            // Room is measured from the line's end, indent included. Example: limit 5000, end 4200
            // and centred alignment give a shift of 400. An overfull line gets no shift.
            int room = FLimit - line.endX;
            int shift = 0;
            if (FPar.FAlign == TTextAlign::taRight) shift = room;
            if (FPar.FAlign == TTextAlign::taCentered) shift = room / 2;
            l->Indent = line.x0 + std::max(0, shift);
            pendingPageBreak = false;
            first = false;
            out.push_back(std::move(l));
            if (line.last) break;
            i = line.next;
        }
        // The last item pushed is always a line; the flag keeps drawLine from justifying it.
        static_cast<TTextLine&>(*out.back()).ersistelinje = true;
    }

private:
    struct Line {
        size_t begin = 0, end = 0, next = 0;
        int x0 = 0, endX = 0, asc = 0, desc = 0, spaces = 0;
        bool soft = false, last = false, pageBreakOnly = false;
        TCharStatus state;
    };
    struct Break {
        bool valid = false;
        size_t end = 0, next = 0;
        int endX = 0, asc = 0, desc = 0, spaces = 0;
        bool soft = false;
    };
    struct Placed {
        size_t next;
        int xAfter, asc, desc;
    };
    struct PendingTab {
        bool active = false;
        size_t at = 0;
        TTabPos stop;
        int xAtTab = 0;
    };

    // Resolves a right or centred tab against the text that followed it up to x.
    int resolveTab(PendingTab& t, int x) {
        if (!t.active) return 0;
        t.active = false;
        int text = x - t.xAtTab;
        int w = t.stop.align == TTextAlign::taRight ? t.stop.pos - t.xAtTab - text
                                                     : t.stop.pos - t.xAtTab - text / 2;
        w = std::max(0, w);
        write16(FPar.Buff, t.at + 1, w);
        return w;
    }

    // Re-applies the format commands in [from, to) to the surface.
    void advanceState(size_t from, size_t to) {
        const std::string& b = FPar.Buff;
        for (size_t i = from; i < to && i < b.size();) {
            auto c = static_cast<unsigned char>(b[i]);
            if (isFormat(c)) {
                i += FPar.applyCommand(i, FSurface.FCharStatus);
                FMeasure.changed();
            } else {
                i += unitLength(c);
            }
        }
    }

    // One line being scanned: where it stands and what it may break at.
    struct Scan {
        Line line;
        TCharStatus startState;
        size_t i = 0;
        int x = 0, asc = 0, desc = 0, spaces = 0;
        bool inSpaces = false, content = false;
        Break brk;
        PendingTab tab;
        std::vector<Placed> word;  // characters since the last break opportunity
    };

    // The line that starts at begin, x0 from the left edge: the longest run
    // that fits the width, broken after spaces, hyphens and tabs, else inside
    // a word with "-".
    Line scan(size_t begin, int x0) {
        // Format commands are applied to the surface while scanning, so every width is measured in
        // the state in force at that byte.
        const std::string& b = FPar.Buff;
        Scan sc;
        sc.line.begin = begin;
        sc.line.x0 = x0;
        sc.line.state = FSurface.FCharStatus;
        sc.startState = FSurface.FCharStatus;
        sc.x = x0;
        sc.i = begin;
        for (;;) {
            if (sc.i >= b.size()) {
                sc.line.last = true;
                return endWithoutBreak(sc, sc.i);
            }
            auto c = static_cast<unsigned char>(b[sc.i]);
            if (isFormat(c)) {
                sc.i += FPar.applyCommand(sc.i, FSurface.FCharStatus);
                FMeasure.changed();
                continue;
            }
            std::optional<Line> done;
            switch (c) {
            // The line-break byte belongs to this line, and the next line starts after it.
            case cmd::lineBreak: return endWithoutBreak(sc, sc.i + 1);
            case cmd::pageBreak: return pageBreak(sc);
            case cmd::tab: done = tabStop(sc); break;
            case cmd::optHyphen: optionalHyphen(sc); break;
            case ' ': space(sc); break;
            default: done = printable(sc, c); break;
            }
            if (done) return *done;
        }
    }

    // Ends the line: its last byte before end, the next line from next.
    Line finish(Scan& sc, size_t end, size_t next, int endX, int a, int d, int sp, bool soft) {
        Line& line = sc.line;
        // A pending tab is resolved only if it lies inside the line being ended.
        if (sc.tab.active && sc.tab.at < end) endX += resolveTab(sc.tab, endX);
        line.end = end;
        line.next = next;
        line.endX = endX;
        line.spaces = sp;
        line.soft = soft;
        // A line without measured characters still gets the current state's metrics, so an empty
        // line has height.
        if (a == 0 && d == 0) FMeasure.metrics(a, d);
        line.asc = a;
        line.desc = d;
        // The next line starts in the state at its first byte.
        FSurface.FCharStatus = sc.startState;
        FMeasure.changed();
        advanceState(line.begin, next);
        return line;
    }

    Line finishAtBreak(Scan& sc) {
        const Break& brk = sc.brk;
        return finish(sc, brk.end, brk.next, brk.endX, brk.asc, brk.desc, brk.spaces, brk.soft);
    }

    // The end of the text or a line break at end: trailing spaces do not count.
    Line endWithoutBreak(Scan& sc, size_t end) {
        // Inside trailing spaces, the break recorded at the first space gives the length and the
        // space count without those spaces.
        if (sc.inSpaces) return finish(sc, end, end, sc.brk.endX, sc.asc, sc.desc, sc.brk.spaces, false);
        return finish(sc, end, end, sc.x, sc.asc, sc.desc, sc.spaces, false);
    }

    // A page break: alone it makes a line of its own, else it ends the line.
    Line pageBreak(Scan& sc) {
        const size_t i = sc.i;
        if (!sc.content) {
            Line& line = sc.line;
            line.pageBreakOnly = true;
            line.next = i + 1;
            line.end = i + 1;
            line.endX = line.x0;
            FSurface.FCharStatus = sc.startState;
            FMeasure.changed();
            advanceState(line.begin, i + 1);
            return line;
        }
        // Either way the line ends just before the page-break byte, so the next scan starts on it
        // with no content and returns it as a page-break-only line.
        if (sc.inSpaces) sc.brk.next = i;
        else sc.brk = {true, i, i, sc.x, sc.asc, sc.desc, sc.spaces, false};
        return finishAtBreak(sc);
    }

    // A tab: moves to the next stop (a right or centred stop waits for the
    // text after it); a tab past the width ends the line before it.
    std::optional<Line> tabStop(Scan& sc) {
        const size_t i = sc.i;
        // Breaking before the tab is allowed only when the line has content and the tab is not its
        // first unit, so an overflowing tab at the start cannot end an empty line.
        Break before{sc.content && i > sc.line.begin, i, i, sc.x, sc.asc, sc.desc, sc.spaces, false};
        if (sc.inSpaces) before = sc.brk, before.next = i;
        // A right or centred tab still pending is resolved first, so the next stop is searched
        // from where its text really ends.
        sc.x += resolveTab(sc.tab, sc.x);
        TTabPos stop = FPar.FTabs.next(sc.x);
        if (stop.align == TTextAlign::taRight || stop.align == TTextAlign::taCentered) {
            sc.tab = {true, i, stop, sc.x};
            // Width 0 until resolveTab sees the text that follows.
            write16(FPar.Buff, i + 1, 0);
        } else {
            write16(FPar.Buff, i + 1, stop.pos - sc.x);
            sc.x = stop.pos;
        }
        // The tab is dropped from this line; the next scan starts at the tab byte and processes it
        // again.
        if (sc.x > FLimit && before.valid) {
            sc.tab.active = false;
            sc.brk = before;
            return finishAtBreak(sc);
        }
        FMeasure.metrics(sc.asc, sc.desc);
        sc.i += 3;
        sc.content = true;
        sc.inSpaces = false;
        // After a tab the line may break.
        sc.brk = {true, sc.i, sc.i, sc.x, sc.asc, sc.desc, sc.spaces, false};
        sc.word.clear();
        return std::nullopt;
    }

    // An optional hyphen: a break opportunity that prints "-" when taken.
    void optionalHyphen(Scan& sc) {
        int hw = FMeasure.width(u'-');
        // The hyphen's width counts only when the break is taken; x is unchanged, and the soft
        // flag makes drawLine print "-".
        sc.brk = {true, sc.i, sc.i + 1, sc.x + hw, sc.asc, sc.desc, sc.spaces, true};
        sc.inSpaces = false;
        sc.word.clear();
        ++sc.i;
    }

    // A space: the line may break before it; spaces at the end of a line do
    // not count to its length.
    void space(Scan& sc) {
        // The break is recorded at the first space of a run: length and space count as before the
        // run, while end and next move past every space. Trailing spaces are in the line's bytes
        // but not in its length or in its count of inner spaces.
        if (!sc.inSpaces) sc.brk = {true, sc.i, sc.i, sc.x, sc.asc, sc.desc, sc.spaces, false};
        sc.inSpaces = true;
        sc.x += FMeasure.width(u' ');
        FMeasure.metrics(sc.asc, sc.desc);
        ++sc.spaces;
        ++sc.i;
        sc.brk.end = sc.i;
        sc.brk.next = sc.i;
        sc.content = true;
        sc.word.clear();
    }

    // A character or an inline graphic; one that does not fit ends the line
    // at the last break opportunity, or inside a word wider than the line.
    std::optional<Line> printable(Scan& sc, unsigned char c) {
        const std::string& b = FPar.Buff;
        int w = 0, a = sc.asc, d = sc.desc;
        size_t len = unitLength(c);
        if (c == cmd::graphic) {
            size_t gi = static_cast<std::uint16_t>(read16(b, sc.i + 1));
            if (gi < FPar.FGraphicList.size()) {
                TSize sz = FPar.FGraphicList[gi]->measure(FSurface);
                // The graphic is measured on the same surface, so the cached widths and metrics
                // are dropped.
                FMeasure.changed();
                w = sz.cx;
                a = std::max(a, sz.cy);
                FMeasure.metrics(a, d);
            }
        } else if (char16_t ch = printed(c)) {
            w = FMeasure.width(ch);
            FMeasure.metrics(a, d);
        } else {
            sc.i += len;  // a stray control byte prints nothing
            return std::nullopt;
        }
        // The first unit of a line is always placed, so every line advances at least one unit.
        if (sc.content && sc.x + w > FLimit) {
            if (sc.brk.valid) return finishAtBreak(sc);
            if (!sc.word.empty()) {
                // A word wider than the line: keep the longest prefix that fits with "-".
                int hw = FMeasure.width(u'-');
                // Keeps the longest prefix whose width plus a hyphen fits, and at least 1
                // character. Example: ends at 300, 600, 900 and 1200, hyphen 100 and limit 1000
                // give k = 2, a 3-character line ending at 1000.
                size_t k = 0;
                for (size_t j = 1; j < sc.word.size(); ++j)
                    if (sc.word[j].xAfter + hw <= FLimit) k = j;
                const Placed& pl = sc.word[k];
                return finish(sc, pl.next, pl.next, pl.xAfter + hw, pl.asc, pl.desc, 0, true);
            }
        }
        sc.x += w;
        sc.asc = a;
        sc.desc = d;
        sc.content = true;
        sc.inSpaces = false;
        sc.i += len;
        sc.word.push_back({sc.i, sc.x, sc.asc, sc.desc});
        // A printed "-" is a break opportunity after itself; a non-breaking hyphen is a different
        // byte and is not.
        if (c == '-') {
            sc.brk = {true, sc.i, sc.i, sc.x, sc.asc, sc.desc, sc.spaces, false};
            sc.word.clear();
        }
        return std::nullopt;
    }

    TAttributedText& FPar;
    TDrawingSurface& FSurface;
    TStateMeasure FMeasure;
    int FWidth;
    int FLimit = 0;
};

}  // namespace

TAttributedText::TAttributedText() = default;
TAttributedText::TAttributedText(const TCharStatus& start) : FStartStatus(start) {}

void TAttributedText::textOut(std::string_view bytes) {
    for (char ch : bytes) {
        // Bytes below 32 are commands; text never carries them.
        if (static_cast<unsigned char>(ch) >= 32) Buff.push_back(ch);
    }
}

void TAttributedText::putFormat(unsigned char type, int value) {
    Buff.push_back(static_cast<char>(cmd::format));
    Buff.push_back(static_cast<char>(type));
    Buff.append(2, '\0');
    // write16 saturates the value to 16 bits.
    write16(Buff, Buff.size() - 2, value);
}

void TAttributedText::changeFontName(const std::u16string& name, std::uint8_t charset) {
    // The font is stored as a registry index, which applyCommand turns back into a name and
    // charset.
    putFormat(cmd::fmtFont, static_cast<std::int16_t>(registerFont(name, charset)));
}
void TAttributedText::changeFontHeight(int twips) { putFormat(cmd::fmtHeight, std::clamp(twips, 1, 32767)); }
void TAttributedText::changeVerticalDisplacement(int twips) { putFormat(cmd::fmtDisplacement, twips); }
void TAttributedText::changeExpansion(int twips) { putFormat(cmd::fmtExpansion, twips); }
void TAttributedText::setAttribute(TCharAttributes bit, bool on) {
    // The sign carries on or off; applyCommand sets the bits for a positive value and clears them
    // for a negative one.
    putFormat(cmd::fmtAttrib, on ? int(bit) : -int(bit));
}
void TAttributedText::setAttributes(TCharAttributes set) {
    putFormat(cmd::fmtAttribSet, static_cast<std::int16_t>(set));
}

void TAttributedText::changeFontColor(TColor c) {
    Buff.push_back(static_cast<char>(cmd::color));
    // Four bytes, lowest first, as applyCommand reads them back.
    for (int k = 0; k < 4; ++k) Buff.push_back(static_cast<char>((c >> (8 * k)) & 0xFF));
}

void TAttributedText::tabulator() {
    Buff.push_back(static_cast<char>(cmd::tab));
    // Width 0 until the formatter writes the tab's width.
    Buff.append(2, '\0');
}
void TAttributedText::lineBreak() { Buff.push_back(static_cast<char>(cmd::lineBreak)); }
void TAttributedText::pageBreak() { Buff.push_back(static_cast<char>(cmd::pageBreak)); }
void TAttributedText::nonBreakingSpace() { Buff.push_back(static_cast<char>(cmd::nbSpace)); }
void TAttributedText::nonBreakingHyphen() { Buff.push_back(static_cast<char>(cmd::nbHyphen)); }
void TAttributedText::optionalHyphen() { Buff.push_back(static_cast<char>(cmd::optHyphen)); }

void TAttributedText::addGraphic(std::unique_ptr<TInlineGraphic> graphic) {
    // The index must fit in the 2-byte field. It is read back as unsigned, so indexes above 32767
    // round-trip through the int16 cast.
    if (!graphic || FGraphicList.size() >= 0xFFFF) return;
    Buff.push_back(static_cast<char>(cmd::graphic));
    Buff.append(2, '\0');
    write16(Buff, Buff.size() - 2, static_cast<std::int16_t>(FGraphicList.size()));
    FGraphicList.push_back(std::move(graphic));
}

// For any truncated command it still returns the unit length, so loops keep advancing; a colour
// needs all 4 bytes present to take effect.
size_t TAttributedText::applyCommand(size_t i, TCharStatus& st) const {
    auto c = static_cast<unsigned char>(Buff[i]);
    if (c == cmd::color) {
        if (i + 4 < Buff.size()) {
            TColor col = 0;
            for (int k = 0; k < 4; ++k) col |= TColor(static_cast<unsigned char>(Buff[i + 1 + k])) << (8 * k);
            st.FColor = col;
        }
        return 5;
    }
    if (c != cmd::format || i + 3 >= Buff.size()) return unitLength(c);
    int v = read16(Buff, i + 2);
    switch (static_cast<unsigned char>(Buff[i + 1])) {
    case cmd::fmtFont: {
        TRegisteredFont f = registeredFont(static_cast<std::uint16_t>(v));
        st.FName = f.name;
        st.FCharset = f.charset;
        break;
    }
    case cmd::fmtHeight: st.FHeight = v; break;
    case cmd::fmtAttrib:
        if (v > 0) st.FAttributes |= static_cast<TCharAttributes>(v);
        else st.FAttributes &= static_cast<TCharAttributes>(~(-v));
        break;
    case cmd::fmtAttribSet: st.FAttributes = static_cast<TCharAttributes>(v); break;
    case cmd::fmtExpansion: st.FExpand = v; break;
    case cmd::fmtDisplacement: st.FVerticalDisp = v; break;
    default: break;
    }
    return 4;
}

bool TAttributedText::drawsInsideLines() const {
    // The paragraph qualifies only with no border, no graphics, no negative indent, every line
    // within FormalWidth, and a state that never has displacement, orientation, subscript or
    // superscript. The buffer is walked with the same command replay drawing uses.
    if (Borders.hasBorder() || !FGraphicList.empty() || leftIndent() < 0 || rightIndent() < 0) return false;
    for (const auto& item : FComLst) {
        if (item->isVerticalSpace()) continue;
        const auto& line = static_cast<const TTextLine&>(*item);
        if (line.Indent < 0 || line.Indent + line.TotLineLength > FormalWidth) return false;
    }
    auto plain = [](const TCharStatus& s) {
        return s.FVerticalDisp == 0 && s.FOrientation == 0 && !s.has(attr::subscript) && !s.has(attr::superscript);
    };
    TCharStatus state = FStartStatus;
    if (!plain(state)) return false;
    for (size_t i = 0; i < Buff.size();) {
        if (!isFormat(static_cast<unsigned char>(Buff[i]))) {
            i += unitLength(static_cast<unsigned char>(Buff[i]));
            continue;
        }
        i += applyCommand(i, state);
        if (!plain(state)) return false;
    }
    return true;
}

std::vector<TTextLine*> TAttributedText::lines() const {
    std::vector<TTextLine*> out;
    for (const auto& item : FComLst)
        if (!item->isVerticalSpace()) out.push_back(static_cast<TTextLine*>(item.get()));
    return out;
}

void TAttributedText::format(TDrawingSurface& papir, int minheight) {
    FComLst.clear();
    int width = FormalWidth;
    FTextWidth = width - leftIndent() - rightIndent();

    auto band = [&](int height, TVerticalSpace::Kind kind, unsigned rmask) {
        auto v = std::make_unique<TVerticalSpace>();
        v->par = this;
        v->FHeight = height;
        v->kind = kind;
        v->rmask = rmask;
        return v;
    };
    const TBorderSide& top = Borders.side(biTop);
    const TBorderSide& bottom = Borders.side(biBottom);
    // Bit 1 stands for the left border and bit 2 for the right; drawBand reads the same bits.
    unsigned sides = (Borders.side(biLeft).LineWidth > 0 ? 1u : 0u) | (Borders.side(biRight).LineWidth > 0 ? 2u : 0u);

    std::vector<std::unique_ptr<TTextSpace>> items;
    if (BorderFirst && top.LineWidth + top.Space > 0)
        items.push_back(band(top.LineWidth + top.Space, TVerticalSpace::TopBorder, sides));
    // The space before gets side borders only when there is no top border.
    if (FSpaceBefore != 0) items.push_back(band(FSpaceBefore, TVerticalSpace::Space, BorderFirst ? 0u : sides));

    // The formatter changes the surface's character state; the caller's state is restored
    // afterwards.
    TCharStatus saved = papir.FCharStatus;
    TTextFormatter(*this, papir, width).format(items);
    papir.FCharStatus = saved;

    int total = 0;
    for (const auto& it : items) total += it->getHeight();
    int tail = (BorderLast ? bottom.LineWidth + bottom.Space : 0) + FSpaceAfter;
    if (total + tail < minheight) items.push_back(band(minheight - total - tail, TVerticalSpace::Space, sides));
    if (BorderLast && bottom.LineWidth + bottom.Space > 0)
        items.push_back(band(bottom.LineWidth + bottom.Space, TVerticalSpace::BottomBorder, sides));
    if (FSpaceAfter != 0) items.push_back(band(FSpaceAfter, TVerticalSpace::Space, 0));

    FComLst = std::move(items);
    FHeight = 0;
    for (const auto& it : FComLst) FHeight += it->getHeight();
}

void TAttributedText::drawBand(TDrawingSurface& surface, const TTextSpace& item, TPoint topLeft, unsigned sides) {
    int left = topLeft.x + leftIndent();
    int right = topLeft.x + FormalWidth - rightIndent();
    int top = topLeft.y, bottom = topLeft.y + item.getHeight();
    if (color != clWhite) surface.fillRect({left, top, right, bottom}, color);
    auto vline = [&](const TBorderSide& s, int x) {
        surface.pen(s.LineWidth, s.Color, TLineStyle::lsSolid);
        surface.line({x, top}, {x, bottom});
    };
    // Side lines sit outside the indented area, offset by each side's Space.
    if (sides & 1) vline(Borders.side(biLeft), left - Borders.side(biLeft).Space);
    if (sides & 2) vline(Borders.side(biRight), right + Borders.side(biRight).Space);
}

void TVerticalSpace::draw(TDrawingSurface& surface, TPoint topLeft, double) {
    if (!par) return;
    par->drawBand(surface, *this, topLeft, rmask);
    auto hline = [&](const TBorderSide& s, int y) {
        surface.pen(s.LineWidth, s.Color, TLineStyle::lsSolid);
        surface.line({topLeft.x + par->leftIndent(), y}, {topLeft.x + par->FormalWidth - par->rightIndent(), y});
    };
    // The horizontal line is centred on its width, half inside the band's top or bottom edge.
    if (kind == TopBorder) hline(par->Borders.side(biTop), topLeft.y + par->Borders.side(biTop).LineWidth / 2);
    if (kind == BottomBorder)
        hline(par->Borders.side(biBottom), topLeft.y + FHeight - par->Borders.side(biBottom).LineWidth / 2);
}

void TTextLine::draw(TDrawingSurface& surface, TPoint topLeft, double) {
    if (par) par->drawLine(surface, *this, topLeft);
}

void TAttributedText::drawLine(TDrawingSurface& surface, const TTextLine& line, TPoint topLeft) {
    // Zero-height lines, such as page-break carriers, get no background or side lines.
    if (line.getHeight() > 0) {
        unsigned sides = (Borders.side(biLeft).LineWidth > 0 ? 1u : 0u) | (Borders.side(biRight).LineWidth > 0 ? 2u : 0u);
        drawBand(surface, line, topLeft, sides);
    }
    TColor savedBack = surface.FColor;
    if (color != clWhite) surface.FColor = color;
    // Drawing restarts from the state recorded for this line, not from wherever the previous line
    // left the surface.
    surface.FCharStatus = line.FState;
    TStateMeasure measure(surface);
    int baseline = topLeft.y + line.Ascent;
    int x = topLeft.x + line.Indent;

    // Justification shares the missing width over the line's inner spaces.
    int extra = 0, spacesLeft = 0;
    // The space between the line's end and the limit is shared over its inner spaces; the last
    // line and lines without inner spaces are left as they are.
    if (FAlign == TTextAlign::taJustify && !line.ersistelinje && line.BreakCount > 0) {
        int lineStart = line.Indent;
        int limit = FormalWidth - rightIndent();
        extra = std::max(0, limit - lineStart - line.TotLineLength);
        spacesLeft = line.BreakCount;
    }

    std::u16string run;
    int runX = x;
    // Characters collect into runs that are drawn at the baseline whenever a command, space, tab
    // or graphic interrupts them.
    auto flush = [&]() {
        if (!run.empty()) surface.textOut(runX, baseline, run);
        run.clear();
        runX = x;
    };
    for (size_t i = line.LineBgnInx; i < line.LineEndInx && i < Buff.size();) {
        auto c = static_cast<unsigned char>(Buff[i]);
        if (isFormat(c)) {
            flush();
            i += applyCommand(i, surface.FCharStatus);
            measure.changed();
            continue;
        }
        if (c == cmd::tab) {
            flush();
            // Uses the tab width that the formatter wrote into the buffer.
            x += read16(Buff, i + 1);
            runX = x;
            i += 3;
            continue;
        }
        if (c == cmd::graphic) {
            flush();
            size_t gi = static_cast<std::uint16_t>(read16(Buff, i + 1));
            if (gi < FGraphicList.size()) {
                TInlineGraphic& g = *FGraphicList[gi];
                int w = g.measure(surface).cx;
                g.drawAt(surface, x, baseline);
                measure.changed();
                x += w;
            }
            runX = x;
            i += 3;
            continue;
        }
        if (c == ' ') {
            flush();
            x += measure.width(u' ');
            if (spacesLeft > 0) {
                // The remainder goes to the later spaces. Example: 10 extra over 3 spaces gives 3,
                // 3 and 4.
                int share = extra / spacesLeft;
                extra -= share;
                --spacesLeft;
                x += share;
            }
            runX = x;
            ++i;
            continue;
        }
        if (char16_t ch = printed(c)) {
            if (run.empty()) runX = x;
            run += ch;
            x += measure.width(ch);
        }
        ++i;
    }
    flush();
    // A soft hyphen marks a line that broke at an optional hyphen or inside a word, and it is
    // drawn after the last character.
    if (line.SoftHyphen) surface.textOut(x, baseline, u"-");
    surface.FColor = savedBack;
}

}  // namespace mirvo::rtf
