/*
 * Tests a few small helpers and widgets without opening a document: the placeholder formatter and
 * strings lookup, a separator line, a plain coloured view, a view that blocks input, and an
 * archivable marker object. The widget tests send real Qt events or grab the widget into an image,
 * and two subclasses count what reaches them.
 */
#include "KeyedArchiver.h"
#include "PLColorView.h"
#include "PLDisabledView.h"
#include "PLLocalizedFormat.h"
#include "PLNotNull.h"
#include "PLSeparatorLine.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(LocalizedFormat, ReplacesPlaceholdersInOnePass)
{
    struct Case {
        QString format;
        QVariantList arguments;
        QString expected;
    };
    // Arguments are put in as they are and never searched again: an argument that is itself %@
    // comes out as %@. A missing argument leaves nothing in its place, and a percent sign that
    // starts no placeholder, as in 50% off, stays.
    const QList<Case> cases = {
        {QStringLiteral("Sheet%d"), {3}, QStringLiteral("Sheet3")},
        {QStringLiteral("An untranslated %@ key"), {QStringLiteral("plain")}, QStringLiteral("An untranslated plain key")},
        {QStringLiteral("%@ and %@"), {QStringLiteral("%@"), QStringLiteral("%d")}, QStringLiteral("%@ and %d")},
        {QStringLiteral("%2$@ before %1$@"), {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("b before a")},
        {QStringLiteral("100%% of %.2f"), {1.5}, QStringLiteral("100% of 1.50")},
        {QStringLiteral("%ld rows"), {qint64(70000)}, QStringLiteral("70000 rows")},
        {QStringLiteral("missing %@"), {}, QStringLiteral("missing ")},
        {QStringLiteral("50% off"), {}, QStringLiteral("50% off")},
        {QStringLiteral("%c%c"), {13, 10}, QStringLiteral("\r\n")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PLLocalizedFormatList(c.format, c.arguments), c.expected) << qPrintable(c.format);
    EXPECT_EQ(PLLocalizedFormat(QStringLiteral("%@ %d"), QStringLiteral("Untitled"), 2), QStringLiteral("Untitled 2"));
}

TEST(LocalizedFormat, TranslatedKeysComeFromTheStringsTable)
{
    // The table's text differs from its key, which proves the lookup. A key without an entry comes
    // back unchanged.
    EXPECT_EQ(PLLocalizedString(QStringLiteral("Subject Bug Report")), QStringLiteral("Plenar bug report"));
    EXPECT_EQ(PLLocalizedString(QStringLiteral("No such key here")), QStringLiteral("No such key here"));
}

namespace {

// Counts the repaints but still lets the base class draw, since the test reads a pixel later.
class PaintCountingSeparator : public PLSeparatorLine {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        PLSeparatorLine::paintEvent(event);
    }
};

// Qt passes a mouse press that a child ignores on to its parent, so a click counted here has gone
// through the child.
class ClickCatcher : public QWidget {
public:
    int clicks = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

} // namespace

TEST(SmallViews, SeparatorLineRedrawsOnlyWhenItsStateChanges)
{
    PaintCountingSeparator line;
    line.resize(200, 1);
    line.show();
    // Lets the first paints happen. How many there are depends on the platform, so later counts
    // are compared with this one and not with fixed numbers.
    QTest::qWait(20);
    const int initial = line.paints;
    // A new line is already inactive, so this changes nothing and must not cause a repaint.
    line.setActive(false);
    QTest::qWait(20);
    EXPECT_EQ(line.paints, initial);
    line.setActive(true);
    QTest::qWait(20);
    EXPECT_GT(line.paints, initial);
    EXPECT_TRUE(line.isActive());
    // Drawn in the active grey.
    const QImage image = line.grab().toImage();
    // The grey is a fraction from 0 to 1, scaled to a channel value. Row 0 is the only row of a
    // line one pixel high.
    EXPECT_EQ(qRed(image.pixel(10, 0)), qRound(PLSeparatorLine::ActiveGrey * 255));
}

TEST(SmallViews, ColorViewFillsWithItsGrey)
{
    PLColorView view;
    view.resize(20, 20);
    const QImage image = view.grab().toImage();
    EXPECT_EQ(qGreen(image.pixel(10, 10)), qRound(PLColorView::Grey * 255));
}

TEST(SmallViews, DisabledViewSwallowsClicksAndIsSkippedByTab)
{
    ClickCatcher parent;
    auto* layout = new QVBoxLayout(&parent);
    auto* first = new QLineEdit(&parent);
    auto* disabled = new PLDisabledView(&parent);
    disabled->setMinimumSize(50, 50);
    auto* last = new QLineEdit(&parent);
    layout->addWidget(first);
    layout->addWidget(disabled);
    layout->addWidget(last);
    parent.show();
    QApplication::setActiveWindow(&parent);
    QTest::mouseClick(disabled, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(parent.clicks, 0);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_FALSE(disabled->hasFocus());
    EXPECT_EQ(disabled->focusPolicy(), Qt::NoFocus);
}

TEST(SmallViews, NotNullArchivesNothingAndReadsBackAsAnyInstance)
{
    // The class has to be registered before the archive is read back.
    PLNotNull::registerArchiveClass();
    EXPECT_EQ(PLNotNull::notNull(), PLNotNull::notNull());
    const QByteArray data = KeyedArchiver::archivedData(PLNotNull::notNull());
    ASSERT_FALSE(data.isEmpty());
    // Receives the unarchiver and is kept until the object read from it is no longer used.
    std::unique_ptr<KeyedUnarchiver> keep;
    Codable* back = KeyedUnarchiver::unarchiveRoot(data, &keep);
    ASSERT_NE(back, nullptr);
    // Reading back makes another object than the shared one, so code has to ask isNotNull and not
    // compare pointers.
    EXPECT_NE(static_cast<const Codable*>(PLNotNull::notNull()), back);
    EXPECT_TRUE(PLNotNull::isNotNull(back));
    EXPECT_TRUE(PLNotNull::isNotNull(PLNotNull::notNull()));
    EXPECT_FALSE(PLNotNull::isNotNull(nullptr));
}
