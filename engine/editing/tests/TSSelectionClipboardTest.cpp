// Copy, cut and paste through the pasteboard, and pasting text from other programs.

#include "EditingFixture.h"

#include "Exception.h"
#include "TSDateFormatter.h"
#include "TSExprDate.h"
#include "TSLocale.h"
#include "TSParser.h"
#include "TSNumberFormatter.h"
#include "TSPasteboard.h"
#include "TSPasteboardData.h"
#include "TSStyle.h"
#include "TSTextFormatter.h"

#include <QGuiApplication>

namespace {

// Runs copy, cut and paste against an in-memory pasteboard that is set as the general one for the
// length of a test. pasteAt selects a range and goes the full way through the pasteboard, while
// pasteText hands bytes straight to pasteStringData and leaves the pasteboard out. Both end the
// event, so that a paste can be undone on its own. The tests then read back shown text, numbers,
// formulas and formats to see which forms are offered, how references behave after a cut or a
// copy, and how text is split, repeated, stopped at the sheet's limits and turned into values.
struct Clipboard : EditingFixture {
    TSPasteboard pasteboard{TSPasteboard::Kind::Memory};
    Clipboard() { TSPasteboard::setGeneralPasteboard(&pasteboard); }
    // A destructor's body runs before the members are destroyed, so the general pasteboard is
    // reset while this one still exists and no pointer to a dead object stays behind.
    ~Clipboard() override { TSPasteboard::setGeneralPasteboard(nullptr); }

    QString shown(int c, int r) const { return cell(c, r) ? cell(c, r)->stringValue() : QString(); }
    double value(int c, int r) const { return cell(c, r) ? cell(c, r)->doubleValue() : -1; }
    void pasteText(const char* utf8, int fc, int fr, int tc, int tr)
    {
        select(fc, fr, tc, tr);
        selection->pasteStringData(QByteArray(utf8));
        endEvent();
    }
    void pasteAt(int fc, int fr, int tc, int tr)
    {
        select(fc, fr, tc, tr);
        selection->paste();
        endEvent();
    }
    const TSFormatter* formatAt(int c, int r) const { return sheet->styleAtColumnIndex(c, r)->format(); }
};

} // namespace

TEST(Pasteboard, WritesReplaceAndKeepTheDeclaredOrder)
{
    for (TSPasteboard::Kind kind : {TSPasteboard::Kind::Memory, TSPasteboard::Kind::System}) {
        // The system clipboard needs a QGuiApplication. When the tests run under a plain
        // QCoreApplication, that kind is skipped and the memory kind alone is checked.
        if (kind == TSPasteboard::Kind::System && !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            continue;
        TSPasteboard pasteboard(kind);
        pasteboard.writeItems({{QStringLiteral("application/x-plenar-test"), QByteArray("\x01\x02", 2)},
                               {TSPasteboard::HTMLType, QByteArray("<b>x</b>")}});
        pasteboard.writeItems({{QStringLiteral("application/x-plenar-block"), QByteArray("block")},
                               {TSPasteboard::UTF8StringType, QByteArray("caf\xc3\xa9")},
                               {TSPasteboard::TabularTextType, QByteArray("a\tb")}});
        const QStringList types = pasteboard.types();
        ASSERT_GE(types.size(), 3) << int(kind);
        EXPECT_EQ(types.mid(0, 3), (QStringList{QStringLiteral("application/x-plenar-block"), TSPasteboard::UTF8StringType,
                                                TSPasteboard::TabularTextType}));
        EXPECT_FALSE(pasteboard.hasType(TSPasteboard::HTMLType)) << "a write replaces everything";
        EXPECT_TRUE(pasteboard.hasType(TSPasteboard::StringType)) << "any plain-text form offers text";
        // StringType was not written itself. Its bytes come from the UTF-8 form and not from the
        // tabular text, which was written too and would have given a, tab, b.
        EXPECT_EQ(pasteboard.dataForType(TSPasteboard::StringType), QByteArray("caf\xc3\xa9"));
        EXPECT_EQ(pasteboard.dataForType(TSPasteboard::TabularTextType), QByteArray("a\tb"));
        EXPECT_EQ(pasteboard.availableTypeFromArray({TSPasteboard::HTMLType, TSPasteboard::TabularTextType}),
                  TSPasteboard::TabularTextType);
        EXPECT_TRUE(pasteboard.availableTypeFromArray({TSPasteboard::HTMLType}).isNull());
        pasteboard.clearContents();
    }
}

TEST_F(Clipboard, TabularTextSkipsHiddenLinesAndGivesMergedTextOnce)
{
    struct Case {
        const char* name;
        int hiddenColumn, hiddenRow;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"all shown", -1, -1, "a\tb\tc\nd\te\tf"},
        {"column B hidden", 1, -1, "a\tc\nd\tf"},
        {"column A hidden", 0, -1, "b\tc\ne\tf"},
        {"last row hidden", -1, 1, "a\tb\tc"},
    };
    for (const Case& c : cases) {
        sheet->removeAllCells();
        const char* values[] = {"a", "b", "c", "d", "e", "f"};
        for (int i = 0; i < 6; ++i)
            text(i % 3, i / 3, QString::fromLatin1(values[i]));
        for (int i = 0; i < 3; ++i) {
            // Each column and row is set either way, so whatever the case before had hidden is
            // shown again. A hidden index of -1 equals no i and hides nothing.
            sheet->setColumnHidden(i == c.hiddenColumn, i);
            sheet->setRowHidden(i == c.hiddenRow, i);
        }
        select(0, 0, 2, 1);
        EXPECT_EQ(selection->stringWithTabularText(false), QString::fromLatin1(c.expected)) << c.name;
    }
    for (int i = 0; i < 3; ++i) {
        sheet->setColumnHidden(false, i);
        sheet->setRowHidden(false, i);
    }

    sheet->removeAllCells();
    content(0, 0, QStringLiteral("1"));
    content(0, 1, QStringLiteral("=A1*2"));
    content(1, 0, QStringLiteral("merged"));
    sheet->mergeCellsFrom({1, 0}, {2, 1}, {1, 0});
    select(0, 0, 2, 1);
    // B1:C2 is merged. Its text appears once, in the top left field, and the covered cells still
    // give empty fields, so both lines keep two tabs and the columns stay aligned. The flag swaps
    // results for formulas: the 2 becomes =A1*2.
    EXPECT_EQ(selection->stringWithTabularText(false), QStringLiteral("1\tmerged\t\n2\t\t"));
    EXPECT_EQ(selection->stringWithTabularText(true), QStringLiteral("1\tmerged\t\n=A1*2\t\t"));
}

TEST_F(Clipboard, CopyDeclaresTheBlockThenTheTextFlavours)
{
    content(0, 0, QStringLiteral("1.5"));
    content(1, 0, QStringLiteral("a<b"));
    content(0, 1, QStringLiteral("=A1*2"));
    select(0, 0, 1, 1);
    selection->copyAsInternal();
    EXPECT_EQ(pasteboard.types(), (QStringList{TSPasteboardData::MimeType, TSPasteboard::UTF8StringType, TSPasteboard::StringType,
                                               TSPasteboard::TabularTextType, TSPasteboard::HTMLType}));
    // B2 is empty but remains a field, so the second line ends in a tab. The three text forms must
    // carry the same bytes.
    const QByteArray expected("1.5\ta<b\n3\t");
    EXPECT_EQ(pasteboard.dataForType(TSPasteboard::UTF8StringType), expected);
    EXPECT_EQ(pasteboard.dataForType(TSPasteboard::StringType), expected);
    EXPECT_EQ(pasteboard.dataForType(TSPasteboard::TabularTextType), expected);
    const QByteArray html = pasteboard.dataForType(TSPasteboard::HTMLType);
    EXPECT_TRUE(html.contains("<tr><td>1.5</td><td>a&lt;b</td></tr><tr><td>3</td><td></td></tr>")) << html.constData();
    Ref<TSPasteboardData> block = TSPasteboardData::pasteboardDataWithData(pasteboard.dataForType(TSPasteboardData::MimeType));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->mode(), TSPasteboardData::CopyMode);
    EXPECT_EQ(block->width(), 2);
    EXPECT_EQ(block->height(), 2);
    EXPECT_TRUE(selection->canPaste());
    EXPECT_TRUE(selection->canPasteContentAndStyle());

    // One selected cell is enough, and the two by two block spreads from D5. The formula goes
    // three columns right and four rows down, so A1 becomes D5 and the result stays 1.5 * 2 = 3.
    pasteAt(3, 4, 3, 4);
    EXPECT_EQ(value(3, 4), 1.5);
    EXPECT_EQ(shown(4, 4), QStringLiteral("a<b"));
    EXPECT_EQ(contentAt(3, 5), QStringLiteral("=D5*2")) << "a copy re-bases its formulas";
    EXPECT_EQ(value(3, 5), 3.0);
}

TEST_F(Clipboard, AfterACutTheSecondPasteCopies)
{
    content(1, 1, QStringLiteral("5"));
    content(2, 1, QStringLiteral("=A2+1"));
    content(0, 1, QStringLiteral("7"));
    content(5, 0, QStringLiteral("=C2*10"));
    select(2, 1, 2, 1);
    selection->cut();
    endEvent();
    EXPECT_EQ(cell(2, 1)->expression(), nullptr) << "the cut empties its cells";
    EXPECT_EQ(value(5, 0), 0.0);

    // The first paste completes the move. C5 still reads A2 and gives 7 + 1 = 8, and F1 is
    // rewritten to follow the cell, giving 8 * 10 = 80.
    pasteAt(2, 4, 2, 4);
    EXPECT_EQ(contentAt(2, 4), QStringLiteral("=A2+1")) << "moved formulas keep their references";
    EXPECT_EQ(contentAt(5, 0), QStringLiteral("=C5*10")) << "readers follow the moved cell";
    EXPECT_EQ(value(5, 0), 80.0);
    EXPECT_EQ(pasteboard.types(), (QStringList{TSPasteboardData::MimeType, TSPasteboard::HTMLType, TSPasteboard::UTF8StringType,
                                               TSPasteboard::StringType}));
    EXPECT_EQ(pasteboard.dataForType(TSPasteboard::StringType), QByteArray("8"));

    // The shift is counted from C2, where the cell was cut, and not from C5, where it was first
    // pasted: six rows down turn A2 into A8. The paste at C10 lies eight rows down and gives A10.
    pasteAt(2, 7, 2, 7);
    EXPECT_EQ(contentAt(2, 7), QStringLiteral("=A8+1")) << "the second paste copies";
    EXPECT_EQ(contentAt(5, 0), QStringLiteral("=C5*10")) << "a copy re-points no reader";
    pasteAt(2, 9, 2, 9);
    EXPECT_EQ(contentAt(2, 9), QStringLiteral("=A10+1"));
}

TEST_F(Clipboard, PlainTextFromAnotherProgramAndUndecodableBlocks)
{
    pasteboard.writeItems({{TSPasteboard::UTF8StringType, QByteArray("4\t=A1*3")}});
    EXPECT_TRUE(selection->canPaste());
    EXPECT_FALSE(selection->canPasteContentAndStyle());
    number(0, 0, 2);
    // A formula that arrives as text is taken as written and is not re-based: =A1*3 lands in C2
    // and still reads A1, giving 2 * 3 = 6.
    pasteAt(1, 1, 1, 1);
    EXPECT_EQ(value(1, 1), 4.0);
    EXPECT_EQ(value(2, 1), 6.0);
    selection->pasteContent(true, true, true, true, false);
    EXPECT_EQ(value(1, 1), 4.0) << "paste special takes the block only";

    // Whatever another program puts under the block's type, a block that does not decode
    // writes nothing, and the text beside it is not taken instead.
    for (const QByteArray& garbage : {QByteArray("bplist00junk"), QByteArray(), QByteArray(4096, '\xff')}) {
        pasteboard.writeItems({{TSPasteboardData::MimeType, garbage}, {TSPasteboard::UTF8StringType, QByteArray("99")}});
        pasteAt(1, 1, 1, 1);
        // The 4 is left from the first paste. Reading the neighbouring text would have made it 99,
        // and a half-read block could have emptied the cell.
        EXPECT_EQ(value(1, 1), 4.0);
        selection->pasteContent(true, true, true, true, true);
        EXPECT_EQ(value(1, 1), 4.0);
    }

    pasteboard.clearContents();
    EXPECT_FALSE(selection->canPaste());
    pasteboard.writeItems({{QStringLiteral("image/png"), QByteArray("png")}});
    EXPECT_FALSE(selection->canPaste());
}

TEST_F(Clipboard, PasteSpecialPastesTheChosenParts)
{
    content(0, 0, QStringLiteral("3"));
    content(0, 1, QStringLiteral("=A1*2"));
    sheet->setCellComment(QStringLiteral("note"), 0, 1);
    select(0, 0, 0, 1);
    selection->copyAsInternal();

    select(2, 0, 2, 0);
    // With only the second flag set, the formula arrives as its result, 3 * 2 = 6, and the comment
    // stays behind.
    selection->pasteContent(false, true, false, false, false);
    EXPECT_EQ(contentAt(2, 1), QStringLiteral("6")) << "values only";
    EXPECT_TRUE(sheet->cellCommentAtColumnIndex(2, 1).isEmpty());
    select(3, 0, 3, 0);
    // The first flag brings the formula, the third the comment, and the fifth treats the block as
    // moved. The paste after this one sets the first flag alone and is a copy, yet its reference
    // also ends up in its own column, because A1 lies inside the copied block.
    selection->pasteContent(true, false, true, false, true);
    EXPECT_EQ(contentAt(3, 1), QStringLiteral("=D1*2")) << "as moved: references into the block follow it";
    EXPECT_EQ(sheet->cellCommentAtColumnIndex(3, 1), QStringLiteral("note"));
    select(4, 0, 4, 0);
    selection->pasteContent(true, false, false, false, false);
    EXPECT_EQ(contentAt(4, 1), QStringLiteral("=E1*2"));
}

TEST_F(Clipboard, LinesAndFieldsWithEveryLineEnd)
{
    for (const char* data : {"1\t2\r\n3\t4\r\n", "1\t2\n3\t4\n", "1\t2\r3\t4\r", "1\t2\r\n3\t4"}) {
        sheet->removeAllCells();
        pasteText(data, 0, 0, 0, 0);
        EXPECT_EQ(row(0, 0, 1), texts({"1", "2"})) << data;
        EXPECT_EQ(row(1, 0, 1), texts({"3", "4"})) << data;
        ASSERT_TRUE(cell(1, 1));
        EXPECT_TRUE(cell(1, 1)->isNumber());
        EXPECT_EQ(value(1, 1), 4.0);
        // A line end after the last line does not open another line, so no cell is made at row
        // index 2, whether the data ends with one or not.
        EXPECT_EQ(cell(0, 2), nullptr) << data;
    }
    sheet->removeAllCells();
    pasteText("a\r\n\r\nb", 0, 0, 0, 0);
    EXPECT_EQ(column(0, 0, 2), texts({"a", "", "b"})) << "empty lines in the middle stay";
}

TEST_F(Clipboard, TextShapesOnRanges)
{
    // Two lines, of three fields and of one, onto A1:C4: the short line clears what it lacks.
    text(1, 1, QStringLiteral("old"));
    text(2, 1, QStringLiteral("old"));
    sheet->setCellComment(QStringLiteral("kept"), 1, 1);
    // Two lines fill four rows by repeating: rows 0 and 2 get a, b, c, and rows 1 and 3 get d.
    // Clearing the fields that a short line lacks takes away content only, so the comment on B2
    // stays.
    pasteText("a\tb\tc\nd", 0, 0, 2, 3);
    EXPECT_EQ(row(0, 0, 2), texts({"a", "b", "c"}));
    EXPECT_EQ(row(1, 0, 2), texts({"d", "", ""}));
    EXPECT_EQ(row(2, 0, 2), texts({"a", "b", "c"}));
    EXPECT_EQ(row(3, 0, 2), texts({"d", "", ""}));
    EXPECT_EQ(sheet->cellCommentAtColumnIndex(1, 1), QStringLiteral("kept"));

    sheet->removeAllCells();
    pasteText("x\ty\tz", 0, 5, 6, 5);
    EXPECT_EQ(row(5, 0, 7), texts({"x", "y", "z", "x", "y", "z", "x", ""})) << "one row repeats the fields";

    sheet->removeAllCells();
    // A range one column wide sets only the rows: the two lines repeat over three of them, while
    // the fields run on into column B, outside the selection.
    pasteText("p\tq\nr", 0, 0, 0, 2);
    EXPECT_EQ(row(0, 0, 1), texts({"p", "q"})) << "one column writes every field";
    EXPECT_EQ(row(1, 0, 1), texts({"r", ""}));
    EXPECT_EQ(row(2, 0, 1), texts({"p", "q"}));

    sheet->removeAllCells();
    text(1, 1, QStringLiteral("stays"));
    pasteText("p\tq\nr", 0, 0, 0, 0);
    EXPECT_EQ(row(1, 0, 1), texts({"r", "stays"})) << "from one cell a short line leaves the rest";
}

TEST_F(Clipboard, TextBeyondTheSheetsLimits)
{
    // The one-column and one-row shapes meet the limits as every paste does: a fixed sheet
    // stops at them, a dynamic one grows.
    sheet->setMaxColumns(1);
    // The limits are the last usable indexes and not counts: 1 leaves columns A and B, and 3
    // leaves rows 0 to 3.
    sheet->setMaxRows(3);
    EXPECT_NO_THROW(pasteText("1\t2\t3", 0, 0, 0, 1));
    EXPECT_EQ(row(1, 0, 1), texts({"1", "2"}));
    EXPECT_EQ(sheet->maxColumns(), 1);
    // Five lines from row index 1 reach the limit after three, and 4 and 5 are dropped without an
    // exception. The range is one row high and two columns wide, so the single field repeats and
    // B4 gets a 3 as well.
    EXPECT_NO_THROW(pasteText("1\n2\n3\n4\n5", 0, 1, 1, 1));
    EXPECT_EQ(column(0, 1, 3), texts({"1", "2", "3"}));
    EXPECT_EQ(sheet->maxRows(), 3);
    EXPECT_NO_THROW(pasteText("1\t2\t3\n4\n5\n6", 0, 2, 0, 2));
    EXPECT_EQ(sheet->maxRows(), 3);
    EXPECT_EQ(row(3, 0, 1), texts({"4", "3"})) << "from one cell a short line leaves the rest";

    sheet->setDynamicSize(true);
    pasteText("1\t2\t3", 0, 0, 0, 1);
    EXPECT_EQ(sheet->maxColumns(), 2);
    EXPECT_EQ(row(1, 0, 2), texts({"1", "2", "3"}));
    // The sheet grows just as far as the text needs: five lines from row index 1 end at index 5,
    // which becomes the new limit.
    pasteText("1\n2\n3\n4\n5", 0, 1, 1, 1);
    EXPECT_EQ(sheet->maxRows(), 5);
    EXPECT_EQ(column(0, 1, 5), texts({"1", "2", "3", "4", "5"}));
}

TEST_F(Clipboard, DatesAndTimesGetDateFormats)
{
    struct Case {
        const char* field;
        int dateStyle, timeStyle; // -1: the format stays general
    };
    const std::vector<Case> cases{
        {"12:30", 0, 1}, {"12:30:15", 0, 2}, {"36:00", 0, 3}, {"0:00", 0, 3},
        {"12/24/2024", 1, 0}, {"50%", -1, -1}, {"1E3", -1, -1}, {"17", -1, -1}, {"word", -1, -1},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Each field goes into a row of its own, because a cell keeps a format it already has, and
        // the format set by one case would spoil the next.
        pasteText(c.field, 0, int(i), 0, int(i));
        const TSFormatter* format = formatAt(0, int(i));
        if (c.dateStyle < 0) {
            EXPECT_EQ(format->kind(), TSFormatterKind::Standard) << c.field;
            continue;
        }
        ASSERT_EQ(format->kind(), TSFormatterKind::Date) << c.field;
        const auto* date = static_cast<const TSDateFormatter*>(format);
        EXPECT_EQ(date->dateStyle(), c.dateStyle) << c.field;
        EXPECT_EQ(date->timeStyle(), c.timeStyle) << c.field;
    }
    // A cell with a format of its own keeps it.
    sheet->setCellFormat(TSNumberFormatter::formatter().get(), 2, 0);
    pasteText("12:30", 2, 0, 2, 0);
    EXPECT_EQ(formatAt(2, 0)->kind(), TSFormatterKind::Number);
}

// What another spreadsheet of the desktop puts on the clipboard: its HTML table and, beside it,
// each cell's shown text, tab-separated. The text is read as if typed, in the workbook's locale:
// ISO dates and date-times in every locale, the locale's own forms beside them.
TEST_F(Clipboard, DatesFromOtherSpreadsheetsAreReadAsTyped)
{
    const QDateTime day(QDate(2026, 12, 19), QTime(0, 0), Qt::UTC);
    const QDateTime afternoon(QDate(2026, 12, 19), QTime(14, 30), Qt::UTC);
    const struct {
        const char* locale;
        const char* own; // the locale's own form of 19 December 2026
    } locales[] = {{"en_US", "12/19/2026"}, {"de_DE", "19.12.2026"}, {"fr_FR", "19/12/2026"}, {"ja_JP", "2026/12/19"}};
    for (const auto& l : locales) {
        SCOPED_TRACE(l.locale);
        sheet->removeAllCells();
        Ref<TSParser> parser = makeRef<TSParser>(TSLocale::localeWithLocaleIdentifier(QString::fromLatin1(l.locale)));
        document->setParser(parser.get());
        const QString line = QStringLiteral("2026-12-19\t%1\t2026-12-19 14:30:00\t2026-12-19T14:30\n").arg(QLatin1String(l.own));
        QString html = QStringLiteral("<html><body><table><tr>");
        // All four HTML cells carry the same sdval, yet two of the dates expect 14:30, so a result
        // taken from that attribute instead of the text would fail. trimmed drops the line end,
        // which would otherwise become part of the last cell.
        for (const QString& field : line.trimmed().split(QLatin1Char('\t')))
            html += QStringLiteral("<td sdval=\"46375\">") + field + QStringLiteral("</td>");
        html += QStringLiteral("</tr></table></body></html>");
        pasteboard.writeItems({{TSPasteboard::HTMLType, html.toUtf8()}, {TSPasteboard::UTF8StringType, line.toUtf8()}});
        pasteAt(0, 0, 0, 0);
        const QDateTime expected[] = {day, day, afternoon, afternoon};
        for (int c = 0; c < 4; ++c) {
            ASSERT_TRUE(cell(c, 0)) << c;
            const auto* date = dynamic_cast<const TSExprDate*>(cell(c, 0)->expression());
            ASSERT_TRUE(date) << "column " << c << " stayed " << contentAt(c, 0).toStdString();
            EXPECT_EQ(date->dateValue(), expected[c]) << c;
            EXPECT_EQ(formatAt(c, 0)->kind(), TSFormatterKind::Date) << c;
        }
        // Not a date in any locale: text, as typed.
        pasteboard.writeItems({{TSPasteboard::UTF8StringType, QByteArray("2026-13-45\n")}});
        // There is no month 13, so nothing can read this as a date. The write has replaced the
        // HTML too, and the paste goes one row below the dates.
        pasteAt(0, 1, 0, 1);
        ASSERT_TRUE(cell(0, 1));
        EXPECT_TRUE(cell(0, 1)->isString());
    }
}

TEST_F(Clipboard, FormulasTextCellsCyclesAndUndo)
{
    number(0, 0, 2);
    sheet->setCellFormat(TSTextFormatter::formatter(), 1, 1);
    pasteText("=A1*5\t=A1*5\nword\t", 0, 1, 1, 2);
    EXPECT_EQ(value(0, 1), 10.0) << "a formula is evaluated";
    EXPECT_EQ(shown(1, 1), QStringLiteral("=A1*5")) << "a text cell keeps the formula as text";
    EXPECT_TRUE(cell(1, 1)->isString());
    EXPECT_EQ(shown(0, 2), QStringLiteral("word"));

    // A2 and A3 had no cells before the paste, so undo has to take the cells away and not merely
    // empty them.
    undo.undo();
    EXPECT_EQ(cell(0, 1), nullptr);
    EXPECT_EQ(cell(0, 2), nullptr);
    undo.redo();
    EXPECT_EQ(value(0, 1), 10.0);
    EXPECT_EQ(shown(0, 2), QStringLiteral("word"));

    select(3, 3, 3, 3);
    // The formula is written before the cycle is reported: D4 keeps it, and the exception's reason
    // repeats it without the equals sign. endEvent is still needed after the catch, to close the
    // step that undo then removes.
    try {
        selection->pasteStringData(QByteArray("=D4+1"));
        ADD_FAILURE() << "a cycle is reported";
    } catch (const Exception& e) {
        EXPECT_EQ(e.name(), QStringLiteral("CircularReference"));
        EXPECT_EQ(e.reason(), QStringLiteral("D4+1"));
    }
    endEvent();
    EXPECT_EQ(contentAt(3, 3), QStringLiteral("=D4+1")) << "the write stays until undone";
    undo.undo();
    EXPECT_EQ(cell(3, 3), nullptr);

    // The bytes 0xff and 0xfe do not occur in UTF-8, so the text cannot be decoded and A1 keeps
    // its 2.
    pasteText("\xff\xfe", 0, 0, 0, 0);
    EXPECT_EQ(value(0, 0), 2.0) << "text that is not UTF-8 pastes nothing";
}
