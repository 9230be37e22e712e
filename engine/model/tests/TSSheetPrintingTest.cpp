/*
 * Checks how a sheet keeps its print settings: which changes it announces, which ones undo takes
 * back, and how page numbers and the row height limit follow from them. Most tests change a
 * setting, compare the recorded notifications with an exact list, then close the event and undo
 * it. The recorder gathers notifications across calls, so a test has to empty it before the step
 * it wants to look at alone. The numbering tests place cells far enough apart to force a known
 * number of pages.
 */
#include "NotificationRecorder.h"
#include "ObjectVariant.h"
#include "PrintTestSupport.h"
#include "SheetTestFixture.h"
#include "TSPlaceholderString.h"

#include <QLocale>

namespace {

// New sheets made while it lives copy a Letter page with 72-point margins.
struct SharedLetter72 {
    // Initialised before the constructor body runs, so it holds the old shared settings before
    // they are replaced and keeps them alive until the destructor puts them back.
    Ref<PrintInfo> previous = PrintInfo::sharedPrintInfo();
    SharedLetter72() { PrintInfo::setSharedPrintInfo(letterWithMargins(72).get()); }
    ~SharedLetter72() { PrintInfo::setSharedPrintInfo(previous.get()); }
};

struct PrintSettings : CellSheetFixture {
    NotificationRecorder recorder;
    // Reading empties the recorder, so each call reports only what came since the last one.
    // Anything needed from recorder.notifications must be read first.
    QStringList changes()
    {
        QStringList out = recorder.summary();
        recorder.clear();
        return out;
    }
};

} // namespace

TEST_F(PrintSettings, ANewSheetCopiesTheSharedSettings)
{
    // Has to exist before the sheet is made, because the settings are copied at construction.
    SharedLetter72 letter;
    auto fresh = makeRef<TSSheet>(QStringLiteral("New"));
    ASSERT_NE(fresh->printInfo(), nullptr);
    EXPECT_NE(fresh->printInfo(), PrintInfo::sharedPrintInfo());
    EXPECT_EQ(fresh->printInfo()->dictionary(), PrintInfo::sharedPrintInfo()->dictionary());
    // Distances from the paper's edges to the boxes, which are 14 pt high: 72 - 10 - 14 = 48 at
    // the top and 72 - 5 - 14 = 53 at the bottom.
    EXPECT_EQ(fresh->headerMargin(), 48.0f);
    EXPECT_EQ(fresh->footerMargin(), 53.0f);
    EXPECT_TRUE(fresh->header().isEmpty());
    EXPECT_TRUE(fresh->isPageNumbersContinued());
    EXPECT_EQ(fresh->startPageNumber(), 1);
    EXPECT_EQ(fresh->headerRect(), QRectF(71.5, 48, 468, 14));
    EXPECT_EQ(fresh->footerRect(), QRectF(71.5, 725, 468, 14));
    // The header box ends 10 pt above the top margin, the footer box begins 5 pt below the bottom one.
    EXPECT_EQ(fresh->headerRect().bottom(), 72 - 10);
    EXPECT_EQ(fresh->footerRect().top(), 792 - 72 + 5);
}

TEST_F(PrintSettings, ThePrintInfoIsComparedByIdentity)
{
    Ref<PrintInfo> original = sheet->printInfo();
    sheet->setPrintInfo(original.get());
    EXPECT_TRUE(changes().isEmpty());
    EXPECT_FALSE(undo.canUndo());

    // Equal content in another object still counts as a change, unlike headers and footers, which
    // are compared by value.
    auto same = makeRef<PrintInfo>(original->dictionary());
    sheet->setPrintInfo(same.get());
    ASSERT_EQ(recorder.notifications.size(), 1u);
    EXPECT_EQ(recorder.notifications[0].userInfo.value(QStringLiteral("printInfo")), objectVariant(same.get()));
    EXPECT_EQ(changes(), QStringList{"SheetChanged:printinfo {printInfo}"});
    endEvent();
    undo.undo();
    EXPECT_EQ(sheet->printInfo(), original.get());
    EXPECT_EQ(changes(), QStringList{"SheetChanged:printinfo {printInfo}"});
}

TEST_F(PrintSettings, OnlyTheCurrentPrintInfosMarginsAreWatched)
{
    Ref<PrintInfo> old = sheet->printInfo();
    auto current = makeRef<PrintInfo>();
    sheet->setPrintInfo(current.get());
    recorder.clear();
    old->setTopMargin(10);
    EXPECT_TRUE(changes().isEmpty());
    current->setTopMargin(10);
    current->setRightMargin(5);
    ASSERT_EQ(recorder.notifications.size(), 2u);
    EXPECT_EQ(recorder.notifications[0].userInfo.value(QStringLiteral("printInfo")), objectVariant(current.get()));
    EXPECT_EQ(changes(), (QStringList{"SheetChanged:printinfo {printInfo}", "SheetChanged:printinfo {printInfo}"}));
    // The scale is no margin.
    current->setScaleFactor(0.5f);
    EXPECT_TRUE(changes().isEmpty());

    // Removing the print info is silent, and it also ends the watch on the old one, as the next
    // margin change shows.
    sheet->setPrintInfo(nullptr);
    EXPECT_TRUE(changes().isEmpty());
    current->setTopMargin(20);
    EXPECT_TRUE(changes().isEmpty());
    // Without print info the default page setup counts.
    EXPECT_EQ(sheet->headerRect().width(), 468);
    EXPECT_EQ(sheet->maxRowHeight(), 612.0f);
}

TEST_F(PrintSettings, HeaderAndFooterCompareTheirContent)
{
    const AttributedString title(QStringLiteral("Title"), {{QStringLiteral("NSFont"), QStringLiteral("Sans")}});
    sheet->setHeader(title);
    sheet->setFooter(title);
    endEvent();
    EXPECT_EQ(changes(), (QStringList{"SheetChanged:header", "SheetChanged:footer"}));
    // A separately built string with the same text and attributes is no change. Dropping the
    // attribute below is one, though the text stays the same.
    sheet->setHeader(AttributedString(QStringLiteral("Title"), {{QStringLiteral("NSFont"), QStringLiteral("Sans")}}));
    EXPECT_TRUE(changes().isEmpty());
    sheet->setHeader(AttributedString(QStringLiteral("Title")));
    EXPECT_EQ(changes(), QStringList{"SheetChanged:header"});
    endEvent();
    // The first endEvent() closed the step that set both texts, so this takes back only the last
    // header change and the footer stays.
    undo.undo();
    EXPECT_EQ(sheet->header(), title);
    EXPECT_TRUE(sheet->hasHeader());
    EXPECT_TRUE(sheet->hasFooter());
}

TEST_F(PrintSettings, MarginsUndoButPageNumberingDoesNot)
{
    sheet->setHeaderMargin(30);
    sheet->setFooterMargin(40);
    // Repeating a value is silent, here and for the continued flag below: six calls give four
    // notifications.
    sheet->setFooterMargin(40);
    sheet->setStartPageNumber(5);
    sheet->setPageNumbersContinued(false);
    sheet->setPageNumbersContinued(false);
    EXPECT_EQ(changes(), (QStringList{"SheetChanged:headerMargin", "SheetChanged:footerMargin", "SheetChanged:pageNumbers",
                                      "SheetChanged:pageNumbers"}));
    endEvent();
    undo.undo();
    EXPECT_EQ(sheet->headerMargin(), 66.0f);
    EXPECT_EQ(sheet->footerMargin(), 71.0f);
    EXPECT_EQ(sheet->startPageNumber(), 5);
    EXPECT_FALSE(sheet->isPageNumbersContinued());
    // The one undo step held just the two margins; the numbering setters registered nothing.
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(PrintSettings, TheFittedRowHeightLimitFollowsThePage)
{
    EXPECT_EQ(sheet->maxRowHeight(), 612.0f);
    auto info = letterWithMargins(72.3f);
    sheet->setPrintInfo(info.get());
    EXPECT_EQ(sheet->maxRowHeight(), 647.0f); // 792 - 144.6, truncated
    info->setScaleFactor(0.5f);
    // The scale enlarges the paper but not the margins: 792 / 0.5 - 144.6 = 1439.4, truncated. The
    // sheet reads the print info afresh, so no second setPrintInfo() is needed.
    EXPECT_EQ(sheet->maxRowHeight(), 1439.0f);
}

TEST_F(PrintSettings, PageNumbersOfASheetOfItsOwn)
{
    sheet->setPrintInfo(letterWithMargins(72).get());
    text(0, 0, QStringLiteral("x"));
    text(0, 100, QStringLiteral("x")); // rows of 15 pt: the third band begins at row 86
    ASSERT_EQ(sheet->printPageNumbers(), 3);
    sheet->setPageNumbersContinued(false);
    sheet->setStartPageNumber(5);
    EXPECT_EQ(sheet->printStartPageNumber(), 5);
    // The number of the last page, not how many there are: 5 + 3 - 1 = 7.
    EXPECT_EQ(sheet->printPageCount(), 7);
}

TEST_F(PrintSettings, ContinuedNumberingRunsThroughTheWorkbook)
{
    auto second = makeRef<TSSheet>(QStringLiteral("Sheet2"));
    auto third = makeRef<TSSheet>(QStringLiteral("Sheet3"));
    document->addSheet(sheet.get());
    document->addSheet(second.get());
    document->addSheet(third.get());
    for (TSSheet* s : {sheet.get(), second.get(), third.get()})
        s->setPrintInfo(letterWithMargins(72).get());
    text(0, 0, QStringLiteral("x"));
    text(0, 100, QStringLiteral("x")); // 3 pages down
    second->setCellContent(QStringLiteral("y"), 7, 0); // 2 pages across
    // The first sheet starts at 1 whatever it says.
    sheet->setStartPageNumber(9);
    EXPECT_EQ(sheet->printStartPageNumber(), 1);
    // Each start adds the pages of the sheets before it: 1 + 3 = 4, then 4 + 2 = 6. The third
    // sheet has a start number although it prints nothing.
    EXPECT_EQ(second->printStartPageNumber(), 4);
    EXPECT_EQ(third->printStartPageNumber(), 6);
    EXPECT_EQ(third->printPageNumbers(), 0);
    EXPECT_EQ(second->printPageCount(), 5);
    // A sheet that restarts its numbering.
    second->setPageNumbersContinued(false);
    second->setStartPageNumber(20);
    EXPECT_EQ(second->printStartPageNumber(), 20);
    EXPECT_EQ(second->printPageCount(), 21);
    // Still 1 + 3 + 2: a continued sheet counts the pages before it and ignores the restart at 20,
    // which would have given 22.
    EXPECT_EQ(third->printStartPageNumber(), 6);
    document->close();
}

TEST_F(PrintSettings, AutomaticDatesAreRefreshedWithUndo)
{
    // The expected date text below is in US English order, so the default locale is fixed for this
    // test and set to the C locale at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVariantMap automatic{{TSPlaceholderAttributeName, TSDateTimePlaceholder},
                          {QStringLiteral("date-style"), 1},
                          {QStringLiteral("time-style"), 0},
                          {QStringLiteral("auto-update"), 1}};
    const AttributedString header(QStringLiteral("then"), {{TSPlaceholderAttributeName, automatic}});
    // Differs from the header's placeholder only in auto-update, so the footer shows that this
    // flag alone decides whether the text is replaced.
    QVariantMap fixed = automatic;
    fixed.insert(QStringLiteral("auto-update"), 0);
    const AttributedString footer(QStringLiteral("then"), {{TSPlaceholderAttributeName, fixed}});
    sheet->setHeader(header);
    sheet->setFooter(footer);
    // Closes the step that set the texts, so the undo below reverts the refresh alone and brings
    // back "then" with its placeholder attributes.
    endEvent();
    recorder.clear();

    const QDateTime date(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC);
    sheet->automaticallyUpdatePlaceholder(1, date);
    EXPECT_EQ(sheet->header().string(), QStringLiteral("12/16/26"));
    EXPECT_EQ(sheet->footer().string(), QStringLiteral("then"));
    EXPECT_EQ(changes(), QStringList{"SheetChanged:header"});
    endEvent();
    undo.undo();
    EXPECT_EQ(sheet->header(), header);
    QLocale::setDefault(QLocale::c());
}
