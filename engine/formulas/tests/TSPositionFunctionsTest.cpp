#include "TSFunctionTestSupport.h"

using namespace functiontest;

TEST(TSFuncColumnRow, ReportTheReferencedOrOwnPosition)
{
    FunctionSheet book;
    EXPECT_EQ(outcomeOf(book.enter(QStringLiteral("=COLUMN()"), 2, 6)), QStringLiteral("3"));
    EXPECT_EQ(outcomeOf(book.enter(QStringLiteral("=ROW()"), 3, 6)), QStringLiteral("7"));
    EXPECT_EQ(outcomeOf(book.enter(QStringLiteral("=COLUMN(A1)"), 4, 6)), QStringLiteral("1"));
    EXPECT_EQ(outcomeOf(book.enter(QStringLiteral("=ROW(B12)"), 5, 6)), QStringLiteral("12"));
    expectTable(book, {{"=COLUMN(A1:B2)", "#ARG!"}, {"=ROW(1)", "#ARG!"}, {"=COLUMN(A1;B1)", "#ARG!"}});
}

TEST(TSFuncColumnRow, FollowInsertedLinesAndTellTheirReaders)
{
    FunctionSheet book;
    book.enter(QStringLiteral("=COLUMN()"), 2, 6);      // C7
    book.enter(QStringLiteral("=ROW(C3)"), 0, 0);       // A1
    book.enter(QStringLiteral("=C7*10"), 5, 0);         // F1 reads C7
    book.sheet()->insertColumnAtIndex(1);               // C7 moves to D7, F1 to G1
    EXPECT_EQ(outcomeOf(book.sheet()->cellAtColumnIndex(3, 6)), QStringLiteral("4"));
    EXPECT_EQ(outcomeOf(book.sheet()->cellAtColumnIndex(6, 0)), QStringLiteral("40"));
    book.sheet()->insertRowAtIndex(0);                  // C3 moves to C4
    EXPECT_EQ(outcomeOf(book.sheet()->cellAtColumnIndex(0, 1)), QStringLiteral("4"));
    UndoManager* undo = book.document()->undoManager();
    undo->endEventGroup();
    book.sheet()->removeRowAtIndex(3);                  // the referenced row goes
    undo->endEventGroup();
    EXPECT_EQ(outcomeOf(book.sheet()->cellAtColumnIndex(0, 1)), QStringLiteral("#REF!"));
    undo->undo();
    EXPECT_EQ(outcomeOf(book.sheet()->cellAtColumnIndex(0, 1)), QStringLiteral("4"));
}

TEST(TSFuncAddress, BuildsReferenceTexts)
{
    FunctionSheet book;
    book.enter(QStringLiteral("0"), 0, 0);
    book.enter(QStringLiteral("Sheet2"), 1, 0);
    expectTable(book, {
                          {"=ADDRESS(5;3)", "\"C5\""},
                          {"=ADDRESS(5;3;1)", "\"$C$5\""},
                          {"=ADDRESS(5;3;2)", "\"C$5\""},
                          {"=ADDRESS(5;3;3)", "\"$C5\""},
                          {"=ADDRESS(5;3;6)", "\"C$5\""},
                          {"=ADDRESS(5;3;0)", "\"$C$5\""}, // the parser reads a typed 0 as 1
                          {"=ADDRESS(5;3;A1)", "#VALUE!"},
                          {"=ADDRESS(5;3;8)", "\"C5\""},
                          {"=ADDRESS(5;3;-1)", "\"C5\""},
                          {"=ADDRESS(5;28)", "\"AB5\""},
                          {"=ADDRESS(5;3;4;TRUE;\"Sheet2\")", "\"Sheet2!C5\""},
                          {"=ADDRESS(5;3;4;FALSE;B1)", "\"Sheet2!R[5]C[3]\""},
                          {"=ADDRESS(0;1)", "#VALUE!"},
                          {"=ADDRESS(1;0.5)", "#VALUE!"},
                          {"=ADDRESS(1.9;2.9)", "\"B1\""},
                          {"=ADDRESS(\"x\";1)", "#VALUE!"},
                          {"=ADDRESS(1;1;\"x\")", "#VALUE!"},
                          {"=ADDRESS(1E300;1)", "#VALUE!"},
                          {"=ADDRESS(1)", "#ARG!"},
                      });
}

// The fourth argument chooses the style: FALSE (or 0) the R1C1 form with the relative parts
// in brackets, as LibreOffice and Excel write them; TRUE, any other number or one left out
// the A1 form; a text there is no truth value.
TEST(TSFuncAddress, TheFourthArgumentChoosesTheR1C1Form)
{
    FunctionSheet book;
    book.enter(QStringLiteral("Sheet2"), 1, 0);
    book.enter(QStringLiteral("0"), 2, 0);
    book.enter(QStringLiteral("x"), 3, 0);
    expectTable(book, {
                          {"=ADDRESS(1;2;1;FALSE)", "\"R1C2\""},
                          {"=ADDRESS(1;2;2;FALSE)", "\"R1C[2]\""},
                          {"=ADDRESS(1;2;3;FALSE)", "\"R[1]C2\""},
                          {"=ADDRESS(1;2;4;FALSE)", "\"R[1]C[2]\""},
                          {"=ADDRESS(5;3;6;0)", "\"R5C[3]\""},
                          {"=ADDRESS(5;3;8;FALSE)", "\"R[5]C[3]\""},
                          {"=ADDRESS(5;3;-1;FALSE)", "\"R[5]C[3]\""},
                          {"=ADDRESS(5;28;1;FALSE)", "\"R5C28\""},
                          {"=ADDRESS(5;3;1;FALSE;B1)", "\"Sheet2!R5C3\""},
                          {"=ADDRESS(5;3;1;C1)", "\"R5C3\""},
                          {"=ADDRESS(1;2;1;TRUE)", "\"$B$1\""},
                          {"=ADDRESS(1;2;1;1)", "\"$B$1\""},
                          {"=ADDRESS(1;2;1;0.5)", "\"$B$1\""},
                          {"=ADDRESS(1;2;1;)", "\"$B$1\""},
                          {"=ADDRESS(1;2;1;D1)", "\"x!$B$1\""}, // four arguments: a text is the sheet
                          {"=ADDRESS(1;2;1;D1;B1)", "#VALUE!"},
                          {"=ADDRESS(1;2;0;FALSE)", "\"R1C2\""}, // the parser reads a typed 0 as 1
                      });
}
