/*
 * Checks how a sheet resolves and changes styles kept at four levels: cell, row, column and sheet
 * default. Setters take a column and a row index, where -1 means the whole extent: (-1, 5) is row
 * 5, (2, -1) is column 2 and (-1, -1) the whole sheet. Changing one attribute must leave the
 * others at each level alone, which can require a new cell where a styled row and a styled column
 * cross. Stored styles are interned by the document's style manager, so many checks compare
 * pointers. An endEvent call before the change under test keeps the preparation out of its undo
 * step.
 */
#include "FontConversion.h"
#include "NotificationRecorder.h"
#include "SheetTestFixture.h"
#include "TSColumn.h"
#include "TSDateFormatter.h"
#include "TSNumberFormatter.h"
#include "TSRow.h"
#include "TSStyle.h"
#include "TSStyleManager.h"

#include <QColor>
#include <QFont>

namespace {

// Test styles are derived from the sheet default by changing a single attribute, so the inset or
// color of a looked-up style tells which level it came from.
struct SheetStyles : CellSheetFixture {
    TSStyle* sheetDefault() const { return sheet->defaultStyle(); }
    Ref<TSStyle> withTopInset(float inset) const { return sheetDefault()->convertStyleToTopInset(inset); }
    Ref<TSStyle> withFontColor(const QColor& color) const { return sheetDefault()->convertStyleToFontColor(color); }
    // Equal arguments give equal fonts, which lets the tests compare a whole QFont instead of its
    // parts.
    static QFont dejaVu(double size, bool bold = false)
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(size);
        font.setBold(bold);
        return font;
    }
};

} // namespace

TEST_F(SheetStyles, AJoiningSheetTakesTheWorkbookDefaultAndItsRowHeight)
{
    EXPECT_EQ(sheetDefault(), document->styleManager()->defaultStyle());
    EXPECT_EQ(sheet->defaultRow()->height(), sheetDefault()->defaultHeight());

    NotificationRecorder recorder;
    // A larger top inset makes the style's default height grow, and the sheet's default row has to
    // follow it. That shows as one rowHeight notification.
    Ref<TSStyle> taller = sheetDefault()->convertStyleToTopInset(9.0f);
    sheet->setDefaultStyle(taller.get());
    EXPECT_EQ(sheet->defaultRow()->height(), taller->defaultHeight());
    EXPECT_EQ(recorder.summary(), QStringList{QStringLiteral("SheetChanged:rowHeight")});
    endEvent();
    undo.undo();
    EXPECT_EQ(sheetDefault(), document->styleManager()->defaultStyle());
}

TEST_F(SheetStyles, LookupOrderIsCellRowColumnSheet)
{
    // The insets mark the levels: 3 for the row, 4 for the column and, further down, 5 for the
    // cell.
    Ref<TSStyle> rowStyle = withTopInset(3.0f);
    Ref<TSStyle> columnStyle = withTopInset(4.0f);
    sheet->setDefaultStyleAtRowIndex(rowStyle.get(), 2);
    sheet->setDefaultStyleAtColumnIndex(columnStyle.get(), 1);
    // Position (1, 2) has both a row and a column style, and the row wins. At (1, 5) only the
    // column has one, and at (0, 5) the sheet default is left.
    EXPECT_EQ(sheet->styleAtColumnIndex(1, 2)->topInset(), 3.0f);
    EXPECT_EQ(sheet->styleAtColumnIndex(1, 5)->topInset(), 4.0f);
    EXPECT_EQ(sheet->styleAtColumnIndex(0, 5), sheetDefault());
    // An index of -1 leaves that level out of the lookup, giving the style of the row or column
    // alone.
    EXPECT_EQ(sheet->styleAtColumnIndex(-1, 2)->topInset(), 3.0f);
    EXPECT_EQ(sheet->styleAtColumnIndex(1, -1)->topInset(), 4.0f);

    sheet->setStyle(withTopInset(5.0f).get(), 1, 2, false);
    EXPECT_EQ(sheet->styleAtColumnIndex(1, 2)->topInset(), 5.0f);
    // What is stored is interned.
    EXPECT_EQ(sheet->styleAtColumnIndex(1, 2), document->styleManager()->addStyle(withTopInset(5.0f).get()).get());
}

TEST_F(SheetStyles, ColumnStylesEqualToTheDefaultAreNotStoredButNilIs)
{
    NotificationRecorder recorder;
    // A style equal to the sheet default adds nothing, so it must not create the column, post or
    // record an undo action.
    sheet->setDefaultStyleAtColumnIndex(TSStyle::styleWithStyle(sheetDefault()).get(), 3);
    EXPECT_EQ(sheet->columnAtIndex(3), nullptr);
    EXPECT_TRUE(recorder.summary().isEmpty());
    EXPECT_EQ(undo.undoActionCount(), 0u);

    // Null differs from the default here: it is stored, which takes a column object, a
    // notification and undo.
    sheet->setDefaultStyleAtColumnIndex(nullptr, 3);
    ASSERT_NE(sheet->columnAtIndex(3), nullptr);
    EXPECT_EQ(recorder.summary().last(), QStringLiteral("SheetChanged:style {column}"));
    EXPECT_GT(undo.undoActionCount(), 0u);
}

TEST_F(SheetStyles, WholeRowFontCreatesTheCrossingCellWithTheColumnStyle)
{
    Ref<TSStyle> columnStyle = withTopInset(4.0f);
    sheet->setDefaultStyleAtColumnIndex(columnStyle.get(), 2);
    endEvent();
    const QFont font = dejaVu(14.0);
    sheet->setCellFont(font, -1, 5);

    ASSERT_NE(sheet->rowAtIndex(5), nullptr);
    ASSERT_NE(sheet->rowAtIndex(5)->style(), nullptr);
    EXPECT_EQ(sheet->rowAtIndex(5)->style()->font(), font);
    // The row's style starts from the sheet default, so its inset is 1 and not the column's 4.
    EXPECT_EQ(sheet->rowAtIndex(5)->style()->topInset(), 1.0f);
    // Lookup asks the row before the column, so the new row style would hide the column's inset at
    // (2, 5). A cell made there keeps the inset of 4 and takes the new font.
    TSCell* crossing = cell(2, 5);
    ASSERT_NE(crossing, nullptr);
    EXPECT_EQ(crossing->style()->font(), font);
    EXPECT_EQ(crossing->style()->topInset(), 4.0f);
    // Column 0 has no style of its own, so the row style suffices and no cell is made.
    EXPECT_EQ(cell(0, 5), nullptr);

    endEvent();
    undo.undo();
    EXPECT_EQ(cell(2, 5), nullptr);
    // Undo may leave the row object behind as long as it carries no style.
    EXPECT_TRUE(sheet->rowAtIndex(5) == nullptr || sheet->rowAtIndex(5)->style() == nullptr);
}

TEST_F(SheetStyles, WholeRowChangeReachesColumnStylesWhenTheRowItselfNeedsNone)
{
    sheet->setDefaultStyleAtColumnIndex(withFontColor(Qt::red).get(), 2);
    // Black is already the default color, so row 6 needs no style. The red of column 2 would still
    // show at (2, 6), so a cell has to hold black there, while row 7 keeps the red.
    sheet->setCellFontColor(QColor(Qt::black), -1, 6);
    EXPECT_TRUE(sheet->rowAtIndex(6) == nullptr || sheet->rowAtIndex(6)->style() == nullptr);
    ASSERT_NE(cell(2, 6), nullptr);
    EXPECT_EQ(cell(2, 6)->style()->fontColor(), QColor(Qt::black));
    EXPECT_EQ(sheet->styleAtColumnIndex(2, 7)->fontColor(), QColor(Qt::red));
}

TEST_F(SheetStyles, WholeSheetChangeReachesEveryPositionAndCreatesNoCell)
{
    // Sets up each level with its own inset, plus two number cells, so that the sheet-wide change
    // has something to reach everywhere.
    sheet->setDefaultStyleAtColumnIndex(withTopInset(4.0f).get(), 1);
    sheet->setDefaultStyleAtRowIndex(withTopInset(5.0f).get(), 3);
    sheet->setStyle(withTopInset(6.0f).get(), 4, 7, false);
    number(0, 0, 1.0);
    number(2, 9, 2.0);
    // Counts the cells in the rows that have some, to show later that the change only altered
    // styles and added no cells.
    const int cellsBefore = sheet->rowAtIndex(0)->cellCount() + sheet->rowAtIndex(7)->cellCount() + sheet->rowAtIndex(9)->cellCount();
    endEvent();

    sheet->setCellFontColor(QColor(Qt::blue), -1, -1);

    // Visits positions without a row, column or cell too, since those resolve through the sheet
    // default, which must have changed as well.
    for (int r = 0; r <= sheet->maxRows(); ++r)
        for (int c = 0; c <= sheet->maxColumns(); ++c)
            ASSERT_EQ(sheet->styleAtColumnIndex(c, r)->fontColor(), QColor(Qt::blue)) << c << "," << r;
    EXPECT_EQ(sheet->styleAtColumnIndex(1, 0)->topInset(), 4.0f);
    EXPECT_EQ(sheet->styleAtColumnIndex(0, 3)->topInset(), 5.0f);
    EXPECT_EQ(sheet->styleAtColumnIndex(4, 7)->topInset(), 6.0f);
    EXPECT_EQ(sheet->rowAtIndex(0)->cellCount() + sheet->rowAtIndex(7)->cellCount() + sheet->rowAtIndex(9)->cellCount(), cellsBefore);
    // Row 3 crosses the styled column 1 but needs no cell: both styles turn blue, so whichever one
    // the lookup finds gives the right color.
    EXPECT_EQ(sheet->rowAtIndex(3)->cellCount(), 0);

    endEvent();
    undo.undo();
    // This smaller area still covers the styled column 1, the styled row 3 and the cells at (4,
    // 7), (0, 0) and (2, 9).
    for (int r = 0; r <= 10; ++r)
        for (int c = 0; c <= 5; ++c)
            ASSERT_EQ(sheet->styleAtColumnIndex(c, r)->fontColor(), QColor(Qt::black)) << c << "," << r;
    EXPECT_EQ(sheet->styleAtColumnIndex(4, 7)->topInset(), 6.0f);
}

TEST_F(SheetStyles, WholeColumnChangeGivesCrossingRowsCellsWithTheRowStyle)
{
    sheet->setDefaultStyleAtRowIndex(withTopInset(5.0f).get(), 3);
    number(2, 8, 1.0);
    sheet->setCellFontColor(QColor(Qt::red), 2, -1);
    // The style of row 3 outranks that of column 2, so without a cell here the position would stay
    // black. The cell keeps the row's inset of 5 and adds the red.
    ASSERT_NE(cell(2, 3), nullptr);
    EXPECT_EQ(cell(2, 3)->style()->topInset(), 5.0f);
    EXPECT_EQ(cell(2, 3)->style()->fontColor(), QColor(Qt::red));
    EXPECT_EQ(cell(2, 8)->style()->fontColor(), QColor(Qt::red));
    // Row 100 has neither a style nor a cell, so this red comes from the column itself; column 1
    // beside it stays black.
    EXPECT_EQ(sheet->styleAtColumnIndex(2, 100)->fontColor(), QColor(Qt::red));
    EXPECT_EQ(sheet->styleAtColumnIndex(1, 100)->fontColor(), QColor(Qt::black));
}

TEST_F(SheetStyles, FontConversionKeepsFamilyAndSize)
{
    sheet->setCellFont(dejaVu(10.0), 0, 0);
    sheet->setCellFont(dejaVu(16.0), 1, 0);
    // The conversion only adds a trait. The cells differ in size, 10 and 16, so putting one
    // finished font on both would fail the checks below.
    FontConversion bold;
    bold.addTraits = FontConversion::Bold;
    sheet->convertCellFont(bold, 0, 0);
    sheet->convertCellFont(bold, 1, 0);
    EXPECT_EQ(cell(0, 0)->style()->font(), dejaVu(10.0, true));
    EXPECT_EQ(cell(1, 0)->style()->font(), dejaVu(16.0, true));
}

TEST_F(SheetStyles, ChangeCellFormatReplacesOnlyOtherClasses)
{
    Ref<TSNumberFormatter> twoDecimals = TSNumberFormatter::formatterWithDecimals(2);
    Ref<TSDateFormatter> date = TSDateFormatter::formatter();
    sheet->setCellFormat(twoDecimals.get(), 0, 0);
    sheet->setCellFormat(date.get(), 1, 0);
    Ref<TSNumberFormatter> fourDecimals = TSNumberFormatter::formatterWithDecimals(4);
    // Applies to all of row 0 but passes over formats of the same class: the number cell keeps its
    // two decimals, and only the date cell takes the new four.
    sheet->changeCellFormat(fourDecimals.get(), -1, 0);
    EXPECT_TRUE(cell(0, 0)->style()->format()->isEqual(twoDecimals.get()));
    EXPECT_TRUE(cell(1, 0)->style()->format()->isEqual(fourDecimals.get()));
}

TEST_F(SheetStyles, FormatterValueGoesToEveryStyleAsOneObject)
{
    sheet->setCellFormat(TSNumberFormatter::formatterWithDecimals(2).get(), -1, 4);
    // Styles column 1 so that the change to row 4 meets a crossing and has to use a cell at (1,
    // 4).
    sheet->setDefaultStyleAtColumnIndex(withTopInset(3.0f).get(), 1);
    number(3, 4, 1.5);
    sheet->setCellFormatterValue(5, QStringLiteral("decimals"), -1, 4);
    TSFormatter* rowFormat = sheet->rowAtIndex(4)->style()->format();
    EXPECT_EQ(rowFormat->valueForKey(QStringLiteral("decimals")).toInt(), 5);
    ASSERT_NE(cell(1, 4), nullptr);
    // Compares pointers: the row, the crossing cell and the number cell share one formatter
    // object, not equal copies.
    EXPECT_EQ(cell(1, 4)->style()->format(), rowFormat);
    EXPECT_EQ(cell(3, 4)->style()->format(), rowFormat);
    // The new value reaches the displayed text, so 1.5 with five decimals reads 1.50000.
    EXPECT_EQ(cell(3, 4)->stringValue(), QStringLiteral("1.50000"));
}

TEST_F(SheetStyles, FailedFormatterChangesLeaveStylesAsTheyWere)
{
    sheet->setCellFormat(TSNumberFormatter::formatterWithDecimals(2).get(), 0, 0);
    endEvent();
    TSStyle* before = cell(0, 0)->style();
    const std::size_t groups = undo.undoGroupCount();
    // An unknown key, a row one past the last and a column of -7 are all ignored without raising,
    // unlike the index errors of setCellFont.
    EXPECT_NO_THROW(sheet->setCellFormatterValue(5, QStringLiteral("noSuchKey"), 0, 0));
    EXPECT_NO_THROW(sheet->setCellFormatterValue(5, QStringLiteral("decimals"), 0, sheet->maxRows() + 1));
    EXPECT_NO_THROW(sheet->changeStyleFormatterValue(5, QStringLiteral("decimals"), -7, 0));
    EXPECT_EQ(cell(0, 0)->style(), before);
    // Closes a group the calls might have opened, so that it would show in the count.
    endEvent();
    EXPECT_EQ(undo.undoGroupCount(), groups);
}

TEST_F(SheetStyles, SettingAStyleOnAnEmptyPositionIsUndoneByRemovingTheCell)
{
    sheet->setStyle(withTopInset(3.0f).get(), 2, 2, true);
    ASSERT_NE(cell(2, 2), nullptr);
    endEvent();
    undo.undo();
    EXPECT_EQ(cell(2, 2), nullptr);

    // Here the cell exists beforehand, so undo only returns its style to the default, whereas the
    // empty position above loses its cell again.
    number(1, 1, 3.0);
    endEvent();
    sheet->setStyle(withTopInset(3.0f).get(), 1, 1, true);
    endEvent();
    undo.undo();
    EXPECT_EQ(cell(1, 1)->style(), sheetDefault());
}

TEST_F(SheetStyles, IndexChecksNameTheOperation)
{
    // Since -1 means a whole row, -2 is the first column index to be rejected.
    EXPECT_EQ(reasonOf([&] { sheet->setCellFont(dejaVu(10.0), -2, 0); }),
              QStringLiteral("TSSheet setCellFont: atColumnIndex: atRowIndex: - Invalid columnIndex:-2"));
    EXPECT_EQ(reasonOf([&] { sheet->setDefaultStyleAtRowIndex(nullptr, sheet->maxRows() + 1); }),
              QStringLiteral("TSSheet setDefaultStyle: atRowIndex: - Invalid rowIndex:%1").arg(sheet->maxRows() + 1));
}

TEST_F(SheetStyles, RemovedStyleOnALockedSheetStaysOnLockedCells)
{
    sheet->setStyle(withTopInset(3.0f).get(), 0, 0, false);
    sheet->setStyle(withTopInset(3.0f).get(), 1, 0, false);
    // Cells start out locked, so this opens only (1, 0), and it does so before the sheet itself is
    // locked.
    sheet->setCellLocked(false, 1, 0);
    sheet->setLocked(true);
    sheet->removeStyleAtColumnIndex(0, 0, false);
    sheet->removeStyleAtColumnIndex(1, 0, false);
    // Locked cell on a locked sheet: the removal is passed over and the inset stays 3. The
    // unlocked neighbor falls back to the sheet default.
    EXPECT_EQ(cell(0, 0)->style()->topInset(), 3.0f);
    EXPECT_EQ(cell(1, 0)->style(), sheetDefault());
}

TEST_F(SheetStyles, ReplaceStyleSwapsTheCellsHoldingThatObjectInOneUndoStep)
{
    // Interned up front, because replaceStyle looks for this very object and the cells hold the
    // interned one.
    Ref<TSStyle> old = document->styleManager()->addStyle(withTopInset(3.0f).get());
    Ref<TSStyle> other = document->styleManager()->addStyle(withTopInset(5.0f).get());
    // Made cells, cells kept as their parts, an empty cell and a far column, all with the
    // old style; a cell with another style and a row default that must stay.
    for (int r = 0; r < 40; ++r)
        number(r % 3, r, r);
    sheet->setCellContent(QStringLiteral("text"), 20, 7);
    for (int r = 0; r < 40; ++r)
        sheet->setStyle(old.get(), r % 3, r, false);
    sheet->setStyle(old.get(), 20, 7, false);
    sheet->setStyle(old.get(), 9, 9, false);
    sheet->setStyle(other.get(), 4, 4, false);
    sheet->setDefaultStyleAtRowIndex(old.get(), 50);
    // Compacts before the replacement, so that the old style has to be found in compacted cells
    // too.
    sheet->compactCells();
    endEvent();

    Ref<TSStyle> replacement = withTopInset(8.0f);
    sheet->replaceStyle(old.get(), replacement.get());
    endEvent();
    // Adding an equal style to the manager returns the shared object, which is what the cells must
    // now hold instead of the replacement passed in.
    Ref<TSStyle> interned = document->styleManager()->addStyle(replacement.get());
    for (auto [c, r] : {std::pair{0, 0}, {1, 1}, {2, 38}, {20, 7}, {9, 9}})
        EXPECT_EQ(cell(c, r)->style(), interned.get()) << c << "," << r;
    EXPECT_EQ(cell(4, 4)->style(), other.get());
    // The row default holds the old object as well but stays, since only cells are swapped.
    EXPECT_EQ(sheet->rowAtIndex(50)->style(), old.get());
    // The swap covers 42 cells, 40 from the loop plus (20, 7) and (9, 9), yet records a single
    // action.
    EXPECT_EQ(undo.undoActionCount(), 1u);

    undo.undo();
    // After undo the old style is compared by value, while redo below is checked by identity.
    for (auto [c, r] : {std::pair{0, 0}, {1, 1}, {2, 38}, {20, 7}, {9, 9}})
        EXPECT_TRUE(cell(c, r)->style()->isEqual(old.get())) << c << "," << r;
    EXPECT_EQ(cell(4, 4)->style(), other.get());
    undo.redo();
    EXPECT_EQ(cell(1, 1)->style(), interned.get());
    EXPECT_EQ(cell(9, 9)->style(), interned.get());
}

TEST_F(SheetStyles, StyleListings)
{
    Ref<TSStyle> columnStyle = document->styleManager()->addStyle(withTopInset(4.0f).get());
    Ref<TSStyle> rowStyle = document->styleManager()->addStyle(withTopInset(5.0f).get());
    Ref<TSStyle> cellStyle = document->styleManager()->addStyle(withTopInset(6.0f).get());
    const int maxR = sheet->maxRows();
    const int maxC = sheet->maxColumns();
    using Styles = QList<TSStyle*>;

    EXPECT_EQ(sheet->cellStylesFromColumnIndex(-1, -1, maxC, maxR), Styles{sheetDefault()});

    sheet->setDefaultStyleAtColumnIndex(columnStyle.get(), 2);
    // Column 2 has its own style at each position, so the default is absent; adding column 1
    // brings it in, at the end.
    EXPECT_EQ(sheet->cellStylesFromColumnIndex(2, -1, 2, maxR), Styles{columnStyle.get()});
    EXPECT_EQ(sheet->cellStylesFromColumnIndex(1, -1, 2, maxR), (Styles{columnStyle.get(), sheetDefault()}));

    sheet->setDefaultStyleAtRowIndex(rowStyle.get(), 3);
    sheet->setStyle(cellStyle.get(), 0, 1, false);
    number(1, 1, 1.0);
    // The order of the expected styles is part of the check, with the sheet default last wherever
    // it occurs. In the rectangle (0, 0) to (2, 1), column 2 gives the column style, (0, 1) the
    // cell style and the rest the default. Along row 3 the row style hides the column's, so it is
    // listed alone.
    const struct {
        const char* name;
        int c1, r1, c2, r2;
        Styles expected;
    } cases[] = {
        {"whole column crossing a styled row", 2, -1, 2, maxR, {columnStyle.get(), rowStyle.get()}},
        {"ordinary rectangle", 0, 0, 2, 1, {columnStyle.get(), cellStyle.get(), sheetDefault()}},
        {"row's style after its columns", 0, 3, 2, 3, {rowStyle.get()}},
        {"whole row", -1, 1, maxC, 1, {cellStyle.get(), columnStyle.get(), sheetDefault()}},
        {"whole sheet", -1, -1, maxC, maxR, {columnStyle.get(), rowStyle.get(), cellStyle.get(), sheetDefault()}},
        {"default cell only", 1, 1, 1, 1, {sheetDefault()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sheet->cellStylesFromColumnIndex(c.c1, c.r1, c.c2, c.r2), c.expected);
    }
    // The styles differ only in their top inset, so they share one font and the list has a single
    // entry.
    EXPECT_EQ(sheet->cellFontsFromColumnIndex(-1, -1, maxC, maxR).size(), 1);
}

TEST_F(SheetStyles, CommentAndLockListings)
{
    number(0, 0, 1.0);
    sheet->setCellLocked(false, 0, 0);
    // Lists distinct values with true first, not one per position: here (0, 0) is unlocked and (1,
    // 0) locked, yet the result is true, false.
    EXPECT_EQ(sheet->cellsLockedFromColumnIndex(0, 0, 1, 0), (QList<bool>{true, false}));
    EXPECT_EQ(sheet->cellsLockedFromColumnIndex(0, 0, 0, 0), QList<bool>{false});
    EXPECT_EQ(sheet->cellsLockedFromColumnIndex(0, -1, 0, sheet->maxRows()), (QList<bool>{true, false}));
    // A reversed range covers no position and gives an empty list.
    EXPECT_EQ(sheet->cellsLockedFromColumnIndex(3, 3, 2, 2), QList<bool>{});

    sheet->setCellComment(QStringLiteral("x"), 1, 1);
    // Nine positions give two entries: the one comment, then an empty string standing for all
    // positions without one.
    EXPECT_EQ(sheet->cellCommentsFromColumnIndex(0, 0, 2, 2), (QStringList{QStringLiteral("x"), QString()}));
    EXPECT_EQ(sheet->cellCommentsFromColumnIndex(1, 1, 1, 1), QStringList{QStringLiteral("x")});
    EXPECT_EQ(sheet->cellCommentsFromColumnIndex(-1, -1, sheet->maxColumns(), sheet->maxRows()),
              (QStringList{QStringLiteral("x"), QString()}));
}

TEST_F(SheetStyles, AnUnchangedAttributeTouchesNothing)
{
    // A styled row and a filled cell give the three calls below something to visit, including the
    // crossing of column 2 with row 3.
    sheet->setDefaultStyleAtRowIndex(withTopInset(5.0f).get(), 3);
    number(2, 9, 2.0);
    endEvent();
    NotificationRecorder recorder;
    const std::size_t groups = undo.undoGroupCount();
    // Black is the color at every level already, so the sheet, row and column forms must each
    // notice that nothing changes, posting nothing and opening no undo group.
    sheet->setCellFontColor(QColor(Qt::black), -1, -1);
    sheet->setCellFontColor(QColor(Qt::black), -1, 3);
    sheet->setCellFontColor(QColor(Qt::black), 2, -1);
    endEvent();
    EXPECT_TRUE(recorder.summary().isEmpty());
    EXPECT_EQ(undo.undoGroupCount(), groups);
}

TEST_F(SheetStyles, TheWorkbookDefaultGoesToEverySheetAndTheManager)
{
    auto second = makeRef<TSSheet>(QStringLiteral("Sheet2"));
    // Both sheets are added to the document first, because its default is handed on to the sheets
    // it holds.
    document->addSheet(sheet.get());
    document->addSheet(second.get());
    Ref<TSStyle> style = withTopInset(7.0f);
    document->setDefaultStyle(style.get());
    EXPECT_EQ(sheet->defaultStyle()->topInset(), 7.0f);
    // Pointer equality shows that both sheets and the manager share one interned style.
    EXPECT_EQ(second->defaultStyle(), sheet->defaultStyle());
    EXPECT_EQ(document->styleManager()->defaultStyle(), sheet->defaultStyle());
    document->close();
}
