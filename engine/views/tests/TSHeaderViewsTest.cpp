// Row and column headers, the corner, frozen panes and gradient fills, offscreen.

#include "GoldenImage.h"
#include "NotificationCenter.h"
#include "TSClipView.h"
#include "TSColumnHeaderView.h"
#include "TSFreezedSplitView.h"
#include "TSGradientView.h"
#include "TSRowHeaderView.h"
#include "TSScrollView.h"
#include "TSSelection.h"
#include "TSSeparator.h"
#include "TSShading.h"
#include "TSSheet.h"
#include "TSView.h"
#include "TSZeroCellHeaderView.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

QFont fixedFont()
{
    return QFont(QStringLiteral("DejaVu Sans"));
}

// A sheet view with its headers in a scroll view, the labels in a pinned font.
struct Headers : ::testing::Test {
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    TSScrollView scroll;
    TSView* view = new TSView;

    Headers()
    {
        view->rowHeaderView()->setFont(fixedFont());
        view->columnHeaderView()->setFont(fixedFont());
        view->setDataSource(sheet.get());
        scroll.resize(400, 240);
        scroll.setDocumentView(view);
        scroll.show();
        QApplication::processEvents();
    }
    ~Headers() override
    {
        scroll.setDocumentView(nullptr);
        delete view;
        sheet->close();
    }
    TSRowHeaderView& rows() const { return *view->rowHeaderView(); }
    TSColumnHeaderView& columns() const { return *view->columnHeaderView(); }
    // Points to the headers' pixels at 100 %: the screen's 96 dpi on the offscreen platform.
    int px(float points) const { return int(std::floor(points * scroll.screenScale())); }
    static QImage picture(TSHeaderView& header)
    {
        QApplication::processEvents();
        return header.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }
    static bool bluish(QColor c) { return c.blue() > c.red() + 20; }
};

} // namespace

TEST_F(Headers, ALongRowNameWidensTheRowHeaderUntilItGoes)
{
    // 40 points, drawn at the screen's scale like the cells beside it.
    const float s = scroll.screenScale();
    EXPECT_FLOAT_EQ(rows().thickness(), 40.0f * s);
    EXPECT_EQ(scroll.rowHeaderClipView()->width(), int(std::ceil(40.0f * s)));
    const QString name = QStringLiteral("Quarterly totals");
    const float pixels = float(QFontMetricsF(rows().labelFont(1.0f), &rows()).horizontalAdvance(name)) + 2.0f * s;
    ASSERT_GT(pixels, 40.0f * s);
    sheet->setRowName(name, 7);
    EXPECT_NEAR(rows().thickness(), pixels, 1e-3);
    // The content starts right of the wider header.
    EXPECT_EQ(scroll.rowHeaderClipView()->width(), int(std::ceil(rows().thickness())));
    // A shorter name elsewhere changes nothing; the widest one gone, the next one counts.
    sheet->setRowName(QStringLiteral("Q"), 2);
    EXPECT_NEAR(rows().thickness(), pixels, 1e-3);
    sheet->setRowName(QString(), 7);
    EXPECT_FLOAT_EQ(rows().thickness(), 40.0f * s);
}

TEST_F(Headers, LabelFontsSwitchAtThreeQuartersAndAtHalf)
{
    // In the sheet's points, whatever the screen draws a point as.
    auto pixels = [&](float zoom) {
        const QFont f = rows().labelFont(zoom);
        return f.pointSizeF() * rows().logicalDpiY() / 72.0 / rows().screenScale();
    };
    EXPECT_NEAR(pixels(2.0f), 12.0, 1e-6);
    EXPECT_NEAR(pixels(1.0f), 12.0, 1e-6);
    EXPECT_NEAR(pixels(0.99f), 11.0, 1e-6);
    EXPECT_NEAR(pixels(0.75f), 11.0, 1e-6);
    EXPECT_NEAR(pixels(0.51f), 11.0, 1e-6);
    EXPECT_NEAR(pixels(0.5f), 8.5, 1e-6);
    EXPECT_NEAR(pixels(0.25f), 8.5, 1e-6);
    EXPECT_EQ(rows().labelFont(0.5f).family(), fixedFont().family());
}

TEST_F(Headers, SelectionHiddenNeighboursAndPageBreaksShow)
{
    view->setSelectionFrom({1, 2}, {2, 3});
    sheet->setRowHidden(true, 6);
    sheet->setRowPageBreak(true, 9);
    const QImage image = picture(rows());
    // Rows 3 and 4 (30 to 60 points down) are highlighted, row 1 is not.
    EXPECT_TRUE(bluish(image.pixelColor(3, px(45))));
    EXPECT_FALSE(bluish(image.pixelColor(3, px(8))));
    // The labels beside the hidden row 7 are blue, the others grey.
    const int width = px(40) - 1;
    auto blueInk = [&](float top) {
        int blue = 0;
        for (int y = px(top + 2); y < px(top + 13); ++y)
            for (int x = 2; x < width - 2; ++x)
                blue += bluish(image.pixelColor(x, y)) && image.pixelColor(x, y).blue() > 150 && image.pixelColor(x, y).red() < 150;
        return blue;
    };
    EXPECT_GT(blueInk(75), 3);  // row 6
    EXPECT_GT(blueInk(90), 3);  // row 8, where row 7 would be
    EXPECT_EQ(blueInk(105), 0); // row 9
    // A dashed black line above row 10, which now starts 120 points down.
    int black = 0;
    for (int x = 0; x < width; ++x)
        black += qGray(image.pixel(x, px(119.5f))) < 40;
    EXPECT_GT(black, width / 4);
    EXPECT_LT(black, width);

    // Column letters next to a hidden column are marked too.
    sheet->setColumnHidden(true, 1);
    const QImage top = picture(columns());
    int blue = 0;
    for (int x = 2; x < px(73); ++x)
        for (int y = 1; y < px(14); ++y)
            blue += bluish(top.pixelColor(x, y)) && top.pixelColor(x, y).red() < 150;
    EXPECT_GT(blue, 3);
}

TEST_F(Headers, PaintEveryPixelOfTheirClipAtAFractionalThickness)
{
    // 40 points at 96 dpi are 53.33 pixels in a clip of 54: the last column must not keep
    // what stood there before (the view paints opaquely, so nothing clears it).
    for (TSHeaderView* header : {static_cast<TSHeaderView*>(&rows()), static_cast<TSHeaderView*>(&columns())}) {
        QApplication::processEvents();
        QImage image(header->size(), QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        header->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int stale = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                stale += image.pixelColor(x, y) == QColor(Qt::magenta);
        EXPECT_EQ(stale, 0) << header->width() << "x" << header->height() << " thickness " << header->thickness();
    }
}

TEST_F(Headers, MatchTheCommittedRenderings)
{
    sheet->setRowName(QStringLiteral("Total"), 4);
    sheet->setRowHidden(true, 2);
    sheet->setColumnHidden(true, 2);
    view->setSelectionFrom({0, 5}, {1, 6});
    struct Case {
        const char* name;
        float zoom;
    } cases[] = {{"headers-zoom1", 1.0f}, {"headers-zoom075", 0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scroll.setScaleFactor(c.zoom);
        QApplication::processEvents();
        // The corner, the column header and the row header as the window shows them.
        const QImage image = scroll.grab(QRect(0, 0, 300, 140)).toImage().convertToFormat(QImage::Format_ARGB32);
        const QString path = goldenFolder() + QStringLiteral("/%1.png").arg(QLatin1String(c.name));
        if (updatingGolden()) {
            ASSERT_TRUE(image.save(path));
            continue;
        }
        const QImage golden(path);
        ASSERT_FALSE(golden.isNull()) << path.toStdString();
        EXPECT_LT(differingShare(image, golden), 0.01);
    }
}

TEST_F(Headers, InPageLayoutEveryPageStartsItsOwnLines)
{
    sheet->setMaxRows(199);
    view->setMode(1);
    // Tall enough for the first paper whole at the screen's scale.
    scroll.resize(400, int(900 * scroll.screenScale()));
    QApplication::processEvents();
    // The strip follows the viewport as the scroll bars come and go.
    EXPECT_EQ(scroll.rowHeaderClipView()->height(), scroll.contentClipView()->height());
    if (const QByteArray path = qgetenv("PLENAR_LAYOUT_SCREENSHOT"); !path.isEmpty())
        scroll.grab().save(QString::fromLocal8Bit(path));
    const TSClipView& clip = *scroll.rowHeaderClipView();
    const float s = scroll.pixelScale();
    const int width = px(40) - 1;
    auto lineAt = [&](const QImage& image, float y) {
        int dark = 0;
        const int pixel = int(std::floor((y - 0.5f) * s - clip.drawingOrigin().y));
        for (int x = 0; x < width; ++x)
            dark += qGray(image.pixel(x, pixel)) < 200;
        return dark > width * 3 / 4;
    };
    // The first row starts below the paper's top margin; nothing is drawn above it.
    QImage image = picture(rows());
    const float first = view->yPointForRow(0);
    EXPECT_TRUE(lineAt(image, first));
    EXPECT_FALSE(lineAt(image, first - 20.0f));
    // Below the last row of the first paper the strip stays empty down to the next paper.
    int lastOnFirst = 0;
    while (view->yPointForRow(lastOnFirst + 1) < view->yPointForPage({0.0f, 1.0f}))
        ++lastOnFirst;
    const float below = view->yPointForRow(lastOnFirst) + 15.0f + 20.0f;
    EXPECT_FALSE(lineAt(image, below));

    // On the second paper the first row gets a top line again.
    const float second = view->yPointForPage({0.0f, 1.0f});
    scroll.scrollToPoint({0.0f, second});
    scroll.reflectScrolledClipView(scroll.contentClipView());
    image = picture(rows());
    const int firstOnSecond = lastOnFirst + 1;
    EXPECT_GT(view->yPointForRow(firstOnSecond), second);
    EXPECT_TRUE(lineAt(image, view->yPointForRow(firstOnSecond)));
    EXPECT_FALSE(lineAt(image, view->yPointForRow(firstOnSecond) - 20.0f));
}

TEST_F(Headers, TheCornerLightsOnlyForTheWholeSheet)
{
    auto* corner = qobject_cast<TSZeroCellHeaderView*>(scroll.topLeftView());
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->selection(), view->selection());
    struct Case {
        _TSPoint from, to;
        bool lit;
    } cases[] = {
        {{-1, -1}, {25, 255}, true}, {{-1, 3}, {25, 4}, false}, {{2, -1}, {3, 255}, false}, {{0, 0}, {0, 0}, false},
        {{-1, -1}, {25, 255}, true},
    };
    for (const Case& c : cases) {
        view->selection()->setRangeFromColumnIndex(c.from.column, c.from.row, c.to.column, c.to.row);
        EXPECT_EQ(corner->isHighlighted(), c.lit) << c.from.column << "," << c.from.row;
    }
    QApplication::processEvents();
    const QImage lit = corner->grab().toImage();
    EXPECT_TRUE(bluish(lit.pixelColor(lit.width() / 2, lit.height() / 2)));

    // A corner handed nothing stops following.
    corner->observeSelection(nullptr);
    view->selection()->setRangeFromColumnIndex(0, 0, 0, 0);
    EXPECT_TRUE(corner->isHighlighted());
}

TEST(FrozenSplit, ResizingChangesOnlyTheBottomPaneAndSelectionsAreShared)
{
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    TSFreezedSplitView split;
    // Set before the panes exist; a key naming no pane is ignored.
    split.setHasFixedHeight(true, 0);
    split.setHasFixedHeight(true, 5);
    EXPECT_EQ(split.handleWidth(), 3);
    QWidget* panes[2] = {new QWidget, new QWidget};
    TSView* views[2];
    for (int i = 0; i < 2; ++i) {
        split.addWidget(panes[i]);
        auto* layout = new QVBoxLayout(panes[i]);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new TSScrollView;
        layout->addWidget(scroll);
        views[i] = new TSView;
        views[i]->setDataSource(sheet.get());
        scroll->setDocumentView(views[i]);
    }
    split.resize(500, 400);
    split.show();
    split.setHeightOfFixedSubview(75.0f);
    QApplication::processEvents();
    EXPECT_TRUE(split.isSubviewOfFixedSubview(views[0]->enclosingScrollView()));
    EXPECT_FALSE(split.isSubviewOfFixedSubview(views[1]->enclosingScrollView()));
    EXPECT_EQ(split.sheetViewAt(1), views[1]);

    const int bottom = panes[1]->height();
    split.resize(500, 600);
    QApplication::processEvents();
    EXPECT_EQ(panes[0]->height(), 75);
    EXPECT_EQ(panes[1]->height(), bottom + 200);

    // A selection made in one pane shows in the other, and is not sent back.
    int posts[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
        NotificationCenter::defaultCenter().addObserver(&posts[i], TSSelection::SelectionChanged, views[i]->selection(),
                                                        [&posts, i](const Notification&) { ++posts[i]; });
    views[1]->setSelectionFrom({2, 3}, {4, 8});
    EXPECT_EQ(views[0]->selection()->from(), (_TSPoint{2, 3}));
    EXPECT_EQ(views[0]->selection()->to(), (_TSPoint{4, 8}));
    EXPECT_EQ(posts[1], 1);
    EXPECT_EQ(posts[0], 1);
    views[0]->setSelectionFrom({1, 1}, {1, 1});
    EXPECT_EQ(views[1]->selection()->from(), (_TSPoint{1, 1}));
    EXPECT_EQ(posts[0], 2);
    EXPECT_EQ(posts[1], 2);
    for (int& p : posts)
        NotificationCenter::defaultCenter().removeObserver(&p);

    for (TSView* v : views) {
        v->enclosingScrollView()->setDocumentView(nullptr);
        delete v;
    }
    sheet->close();
}

TEST(FrozenSplit, NoFixedPane)
{
    TSFreezedSplitView split;
    split.addWidget(new QWidget);
    EXPECT_EQ(split.heightOfFixedSubview(), 0.0f);
    EXPECT_FALSE(split.isSubviewOfFixedSubview(split.widget(0)));
    EXPECT_EQ(split.sheetViewAt(0), nullptr);
    EXPECT_EQ(split.sheetViewAt(3), nullptr);
}

TEST(Shading, GradientsFillThePathAlongTheirAxis)
{
    QImage image(101, 40, QImage::Format_ARGB32);
    image.fill(Qt::red);
    {
        QPainter painter(&image);
        QPainterPath path;
        path.addRect(QRectF(0, 10, 101, 20));
        TSShading::linearGradientFill(painter, path, Qt::black, Qt::white, 1);
    }
    EXPECT_LT(qGray(image.pixel(0, 20)), 8);
    EXPECT_NEAR(qGray(image.pixel(50, 20)), 128, 4);
    EXPECT_GT(qGray(image.pixel(100, 20)), 247);
    EXPECT_EQ(image.pixelColor(50, 5), QColor(Qt::red));

    // Bilinear: the inner colour at both edges, the outer one in the middle; type 0 runs down.
    image.fill(Qt::red);
    {
        QPainter painter(&image);
        QPainterPath path;
        path.addRect(QRectF(0, 0, 101, 40));
        TSShading::bilinearGradientFill(painter, path, Qt::white, Qt::black, 0);
    }
    EXPECT_LT(qGray(image.pixel(50, 0)), 10);
    EXPECT_GT(qGray(image.pixel(50, 20)), 240);
    EXPECT_LT(qGray(image.pixel(50, 39)), 20);

    // An oval: only its inside, though the gradient spans its bounding box; alpha composites.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QPainterPath oval;
        oval.addEllipse(QRectF(0, 0, 101, 40));
        TSShading::linearGradientFill(painter, oval, QColor(0, 0, 255, 128), QColor(0, 0, 255, 128), 1);
    }
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));
    const QColor middle = image.pixelColor(50, 20);
    EXPECT_NEAR(middle.red(), 127, 3);
    EXPECT_EQ(middle.blue(), 255);
}

// A look at a frozen sheet as the program assembles it: set PLENAR_FROZEN_SCREENSHOT to a PNG
// path (under a real X server to see it as a window shows it).
TEST(FrozenSheetPicture, HeadersFrozenRowsHiddenRowsAndAPageBreak)
{
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    for (int r = 0; r < 80; ++r)
        for (int c = 0; c < 9; ++c)
            sheet->setCellContent(r == 0 ? QStringLiteral("Head %1").arg(c + 1) : QString::number(r * 10 + c), c, r);
    sheet->setRowHidden(true, 12);
    sheet->setRowHidden(true, 13);
    sheet->setRowPageBreak(true, 20);
    sheet->setRowName(QStringLiteral("Totals"), 25);
    sheet->setColumnHidden(true, 3);
    TSFreezedSplitView split;
    split.setHasFixedHeight(true, 0);
    TSView* views[2];
    for (int i = 0; i < 2; ++i) {
        auto* pane = new QWidget;
        split.addWidget(pane);
        auto* layout = new QVBoxLayout(pane);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new TSScrollView;
        layout->addWidget(scroll);
        views[i] = new TSView;
        views[i]->rowHeaderView()->setFont(fixedFont());
        views[i]->columnHeaderView()->setFont(fixedFont());
        // The scrolling pane shows no column header of its own.
        if (i == 1)
            views[i]->setHasColumnHeader(false);
        views[i]->setDataSource(sheet.get());
        scroll->setDocumentView(views[i]);
    }
    split.setSynchronize(true);
    split.resize(760, 560);
    split.show();
    // Two frozen rows below the 15-point column header.
    split.setHeightOfFixedSubview(2 * 15.0f + 15.0f + 1.0f);
    views[1]->enclosingScrollView()->scrollToPoint({0.0f, views[1]->yPointForRow(2)});
    views[1]->enclosingScrollView()->reflectScrolledClipView(views[1]->enclosingScrollView()->contentClipView());
    views[1]->setSelectionFrom({1, 8}, {2, 10});
    QApplication::processEvents();
    const QImage picture = split.grab().toImage();
    EXPECT_EQ(views[0]->selection()->from(), (_TSPoint{1, 8}));
    if (const QByteArray path = qgetenv("PLENAR_FROZEN_SCREENSHOT"); !path.isEmpty())
        picture.save(QString::fromLocal8Bit(path));
    for (TSView* v : views) {
        v->enclosingScrollView()->setDocumentView(nullptr);
        delete v;
    }
    sheet->close();
}

TEST(DecorativeViews, GradientBandAndSeparator)
{
    TSGradientView band;
    band.resize(40, 20);
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    band.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The top pixel row stays as it was; lighter above, darker below.
    EXPECT_EQ(image.pixelColor(10, 0), QColor(Qt::red));
    EXPECT_GT(qGray(image.pixel(10, 1)), qGray(image.pixel(10, 19)));
    EXPECT_NEAR(qGray(image.pixel(10, 19)), int(0.825 * 255), 6);

    TSSeparator line;
    line.resize(30, 3);
    QImage strip(30, 3, QImage::Format_ARGB32);
    strip.fill(Qt::red);
    line.render(&strip, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(strip.pixelColor(15, 1).red(), int(std::lround(0.894 * 255)));
    EXPECT_EQ(strip.pixelColor(15, 1).blue(), strip.pixelColor(15, 1).red());
}
