#include "app/frame/grid_columns.h"

#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>

namespace mirvo::frame {
namespace {

// Characters of the Latin scripts without combining marks: shaped one by one
// with pair kerning, their advances and pairs are kept in tables.
constexpr char16_t kTableEnd = 0x250;

bool simple(char16_t c) { return c >= 0x20 && c < kTableEnd && !(c >= 0x7F && c < 0xA0); }

// A font's advances and pair kerning, measured once each and kept.
class TFontWidths {
public:
    explicit TFontWidths(const QFont& font) : FMetrics(font) { FAdvance.fill(-1); }

    // The exact width of the text, shaped whole.
    qreal shaped(const QString& text) const { return FMetrics.horizontalAdvance(text); }

    // The width from the tables, or a negative value for a text they cannot hold.
    qreal estimate(QStringView text) {
        qreal w = 0;
        char16_t before = 0;
        for (QChar qc : text) {
            const char16_t c = qc.unicode();
            if (!simple(c)) return -1;
            w += advance(c);
            if (before) w += kerning(before, c);
            before = c;
        }
        return w;
    }

private:
    qreal advance(char16_t c) {
        qreal& a = FAdvance[c];
        if (a < 0) a = FMetrics.horizontalAdvance(QString(QChar(c)));
        return a;
    }

    qreal kerning(char16_t a, char16_t b) {
        const uint32_t key = uint32_t(a) << 16 | b;
        auto it = FKerning.constFind(key);
        if (it != FKerning.constEnd()) return *it;
        const QChar pair[2] = {QChar(a), QChar(b)};
        const qreal k = FMetrics.horizontalAdvance(QString(pair, 2)) - advance(a) - advance(b);
        FKerning.insert(key, k);
        return k;
    }

    QFontMetricsF FMetrics;
    std::array<qreal, kTableEnd> FAdvance;
    QHash<uint32_t, qreal> FKerning;
};

// The tables of each font used (the grid's font and its bold form), kept for
// the program's life: a recompute measures only pairs it has not seen.
TFontWidths& widthsOf(const QFont& font) {
    static std::map<QString, std::unique_ptr<TFontWidths>> fonts;
    auto& w = fonts[font.key()];
    if (!w) w = std::make_unique<TFontWidths>(font);
    return *w;
}

// The texts whose estimates come nearest the widest are shaped whole to
// confirm the tables; a font whose shaping the pairs do not explain (a
// ligature, contextual kerning) has every text of the column shaped.
constexpr int kConfirmed = 3;
constexpr qreal kExact = 1.0 / 64;  // the text engine's fixed-point step

qreal widestText(const QFont& font, const std::vector<const QString*>& texts) {
    if (texts.empty()) return 0;
    TFontWidths& f = widthsOf(font);
    std::vector<std::pair<qreal, const QString*>> estimates;
    estimates.reserve(texts.size());
    qreal widest = 0;
    for (const QString* t : texts) {
        const qreal e = f.estimate(*t);
        if (e < 0) widest = std::max(widest, f.shaped(*t));
        else estimates.push_back({e, t});
    }
    const int n = std::min(int(estimates.size()), kConfirmed);
    std::partial_sort(estimates.begin(), estimates.begin() + n, estimates.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    for (int i = 0; i < n; ++i) {
        const qreal exact = f.shaped(*estimates[size_t(i)].second);
        if (std::abs(exact - estimates[size_t(i)].first) > kExact) {
            for (const auto& [e, t] : estimates) widest = std::max(widest, f.shaped(*t));
            return widest;
        }
        widest = std::max(widest, exact);
    }
    return widest;
}

}  // namespace

qreal textWidth(const QFont& font, const QString& text) {
    TFontWidths& f = widthsOf(font);
    const qreal e = f.estimate(text);
    return e < 0 ? f.shaped(text) : e;
}

TGridColumnWidths::TGridColumnWidths(int columns) : FColumns(size_t(std::max(columns, 0))) {}

void TGridColumnWidths::add(int column, const QString& text, bool bold) {
    if (column >= 0 && size_t(column) < FColumns.size()) FColumns[size_t(column)].push_back({text, bold});
}

void TGridColumnWidths::apply(QTableWidget& grid) const {
    grid.ensurePolished();
    QFont plain = grid.font();
    QFont bold = plain;
    bold.setBold(true);
    // A cell's text keeps the focus frame's margin and a pixel on each side,
    // and the grid line takes one more (QStyledItemDelegate, QTableView).
    const int margin = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) +
                       (grid.showGrid() ? 1 : 0);
    QHeaderView& header = *grid.horizontalHeader();
    for (int c = 0; c < grid.columnCount() && size_t(c) < FColumns.size(); ++c) {
        if (grid.isColumnHidden(c)) continue;
        std::vector<const QString*> texts[2];
        for (const TCell& cell : FColumns[size_t(c)]) texts[cell.bold].push_back(&cell.text);
        qreal widest = std::max(widestText(plain, texts[0]), widestText(bold, texts[1]));
        int width = header.sectionSizeHint(c);
        if (widest > 0) width = std::max(width, int(std::ceil(widest)) + margin);
        width = std::clamp(width, header.minimumSectionSize(), std::max(header.minimumSectionSize(),
                                                                         header.maximumSectionSize()));
        header.resizeSection(c, width);
    }
}

}  // namespace mirvo::frame
