#include "app/rtf/qtsurface.h"

#include <gtest/gtest.h>

#include <QImage>

#include "app/rtf/pageformatter.h"
#include "app/rtf/paragraph.h"
#include <QGuiApplication>

#include "tests/support/qt_app.h"

namespace mirvo::rtf {
namespace {

TEST(QtSurface, MetricsComeFromTheFontInTwips) {
    mirvo::test::ensureQtApp<QGuiApplication>();
    TQtSurface s(nullptr, 1440, 1440);
    s.FCharStatus.FName = u"Liberation Sans";
    s.FCharStatus.FHeight = 240;
    TTextMetrics m = s.getTextMetrics();
    // Liberation Sans: ascent about 0.905 em, descent about 0.212 em.
    EXPECT_NEAR(m.Ascent, 217, 6);
    EXPECT_NEAR(m.Descent, 51, 6);
    EXPECT_LT(s.textLength(u"ii"), s.textLength(u"WW"));
    int normal = s.textLength(u"abc");
    s.FCharStatus.FExpand = 20;
    EXPECT_NEAR(s.textLength(u"abc"), normal + 60, 2);
    s.FCharStatus.FAttributes = mirvo::rtf::attr::hidden;
    EXPECT_EQ(s.textLength(u"abc"), 0);
    // Twice the height, twice the width.
    s.FCharStatus = {};
    s.FCharStatus.FHeight = 480;
    EXPECT_NEAR(s.textLength(u"abc"), 2 * normal, 2);
}

TEST(QtSurface, BlackTextOnDarkBackgroundTurnsWhite) {
    EXPECT_EQ(TQtSurface::textColorOn(clBlack, rgb(0, 0, 128)), clWhite);
    EXPECT_EQ(TQtSurface::textColorOn(clBlack, rgb(169, 216, 214)), clBlack);
    EXPECT_EQ(TQtSurface::textColorOn(rgb(255, 0, 0), rgb(0, 0, 0)), rgb(255, 0, 0));
}

TEST(QtSurface, DrawsALaidOutPageInTwips) {
    mirvo::test::ensureQtApp<QGuiApplication>();
    // 96 dpi: an A6-ish page of 4000 x 2000 twips is 267 x 133 pixels.
    QImage img(267, 133, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    TQtSurface s(&painter, 96, 96);
    s.setMapMode();
    TDocument doc;
    doc.papersize = {4000, 2000};
    doc.marg = {500, 500, 500, 500};
    auto p = std::make_unique<TAttributedText>();
    p->FStartStatus.FHeight = 480;
    p->textOut("HHHH");
    doc.newSection().IList.add(std::move(p));
    TPageFormatter f(s);
    f.printDocument(doc);
    painter.end();
    // Ink inside the text area near its top left, none in the margin.
    auto inkIn = [&](int x0, int y0, int x1, int y1) {
        int dark = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) dark += qGray(img.pixel(x, y)) < 128;
        return dark;
    };
    EXPECT_GT(inkIn(33, 33, 100, 66), 20);
    EXPECT_EQ(inkIn(0, 0, 30, 133), 0);
    EXPECT_EQ(inkIn(0, 70, 267, 133), 0);
}

// An image of a page at 96 dpi, white, with a surface drawing on it in twips.
struct SurfaceImage {
    QImage img{400, 200, QImage::Format_RGB32};
    QPainter painter;
    TQtSurface surface{nullptr, 96, 96};
    SurfaceImage() {
        img.fill(Qt::white);
        painter.begin(&img);
        surface.setPainter(&painter);
        surface.setMapMode();
    }
    // Ends the page and the painting.
    const QImage& done() {
        surface.endPage();
        painter.end();
        return img;
    }
};

TEST(QtSurface, TextLooksAsQPainterDrawsIt) {
    mirvo::test::ensureQtApp<QGuiApplication>();
    struct Text {
        int x, y;
        std::u16string text;
        bool bold;
        TColor color;
    };
    // Words of a table row one after the other, in two fonts and colours,
    // with Norwegian letters and amounts in digit groups.
    const Text texts[] = {{100, 400, u"Lånebeløp", false, clBlack},  {1500, 400, u"3", false, clBlack},
                          {1620, 400, u"000", false, clBlack},       {1900, 400, u"000", false, clBlack},
                          {100, 800, u"Årlig", true, clBlack},       {900, 800, u"gebyr", true, clBlack},
                          {100, 1200, u"Ærlig økning", false, rgb(200, 0, 0)}, {2500, 1200, u"15.02.2025", false, clBlack}};
    SurfaceImage drawn;
    QImage expected(drawn.img.size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter direct(&expected);
    direct.scale(96.0 / 1440, 96.0 / 1440);
    for (const Text& t : texts) {
        drawn.surface.FCharStatus = {};
        drawn.surface.FCharStatus.FName = u"Arial";
        drawn.surface.FCharStatus.FHeight = 200;
        drawn.surface.FCharStatus.FColor = t.color;
        if (t.bold) drawn.surface.FCharStatus.FAttributes = attr::bold;
        drawn.surface.textOut(t.x, t.y, t.text);
        direct.setFont(TQtSurface::fontFor(drawn.surface.FCharStatus));
        direct.setPen(QColor(int(redOf(t.color)), int(greenOf(t.color)), int(blueOf(t.color))));
        direct.drawText(QPointF(t.x, t.y), QString::fromStdU16String(t.text));
    }
    direct.end();
    EXPECT_TRUE(drawn.done() == expected);
}

// Dark pixels in a box of the image (pixels).
int inkIn(const QImage& img, QRect box) {
    int dark = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) dark += qGray(img.pixel(x, y)) < 128;
    return dark;
}

TEST(QtSurface, TextAndFillsKeepTheirOrder) {
    mirvo::test::ensureQtApp<QGuiApplication>();
    SurfaceImage page;
    TQtSurface& s = page.surface;
    s.FCharStatus.FHeight = 300;
    // Text covered by a fill drawn after it is gone, also when that fill
    // continues the one before the text; text on a fill drawn before it
    // shows; text waiting when the page ends is drawn.
    s.fillRect({0, 1800, 1000, 2400}, rgb(255, 255, 0));
    s.textOut(1150, 2250, u"HHH");
    s.fillRect({1000, 1800, 3000, 2400}, rgb(255, 255, 0));
    s.textOut(150, 450, u"HHH");
    s.fillRect({0, 0, 1500, 600}, rgb(255, 255, 0));
    s.fillRect({0, 1000, 1500, 1600}, rgb(255, 255, 0));
    s.textOut(150, 1450, u"HHH");
    s.fillRect({2000, 1000, 3000, 1600}, rgb(255, 255, 0));
    s.textOut(2150, 2900, u"HHH");
    const QImage& img = page.done();
    EXPECT_EQ(inkIn(img, {0, 0, 100, 40}), 0);
    EXPECT_EQ(inkIn(img, {0, 120, 200, 40}), 0);
    EXPECT_EQ(img.pixel(50, 20), qRgb(255, 255, 0));
    EXPECT_GT(inkIn(img, {0, 66, 100, 40}), 20);
    EXPECT_GT(inkIn(img, {133, 160, 100, 40}), 20);
}

TEST(QtSurface, FillsSideBySideLookAsTheirCells) {
    mirvo::test::ensureQtApp<QGuiApplication>();
    SurfaceImage page;
    TQtSurface& s = page.surface;
    const TColor grey = rgb(200, 200, 200), blue = rgb(0, 0, 255);
    // A row of three grey cells, a gap, a grey cell; a blue cell in the
    // band below starting where the row ends.
    s.fillRect({0, 0, 600, 300}, grey);
    s.fillRect({600, 0, 1200, 300}, grey);
    s.fillRect({1200, 0, 1800, 300}, grey);
    s.fillRect({2400, 0, 3000, 300}, grey);
    s.fillRect({1800, 300, 2400, 600}, blue);
    s.fillRect({2400, 300, 3000, 600}, grey);
    const QImage& img = page.done();
    // At 96 dpi 15 twips are a pixel.
    EXPECT_EQ(img.pixel(10, 10), qRgb(200, 200, 200));
    EXPECT_EQ(img.pixel(110, 10), qRgb(200, 200, 200));
    EXPECT_EQ(img.pixel(140, 10), qRgb(255, 255, 255));  // the gap
    EXPECT_EQ(img.pixel(180, 10), qRgb(200, 200, 200));
    EXPECT_EQ(img.pixel(130, 30), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(110, 30), qRgb(255, 255, 255));  // below the row, left of the blue cell
    EXPECT_EQ(img.pixel(180, 30), qRgb(200, 200, 200));
}

}  // namespace
}  // namespace mirvo::rtf
