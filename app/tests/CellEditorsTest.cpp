/*
 * Drives a shown document window with synthetic keys, clicks and drags, and checks what editing a
 * cell makes of them: function placeholders, completion, the in-cell editor and the formula bar,
 * key routing and references picked with the mouse. The fixture opens a fresh document for each of
 * its tests and names cells by text such as "B3". A typical test selects a cell, begins an input,
 * edits through the active field, commits or aborts, and then reads the field, the view or the
 * sheet. The running input is state of the document, so table-driven tests end or abort it before
 * the next case. The archive and tool tip tests need no document and use plain TEST.
 */
#include "AppTestSupport.h"

#include "PLCellTextField.h"
#include "PLDocumentWindow.h"
#include "PLEditTextField.h"
#include "PLEditView.h"
#include "PLEditViewController.h"
#include "PLPlaceholderArchive.h"
#include "PLReferencePointing.h"
#include "PLToolTip.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSParser.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSStyle.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <cstring>

namespace {

// Turns a cell name into a zero-based point: "C4" gives column 'C' - 'A' = 2 and row 4 - 1 = 3. It
// reads one capital letter for the column, so names beyond column Z or in lower case do not work
// here.
_TSPoint cell(const char* name)
{
    return {name[0] - 'A', QByteArray(name + 1).toInt() - 1};
}

// The members are public on purpose of use: the pointing test calls click() and drag() from
// lambdas through a CellEditorsTest reference, which C++ would refuse for protected members even
// inside a derived test.
class CellEditorsTest : public AppTest {
public:
    // The base SetUp runs first, then the document is shown, because the mouse helpers need a view
    // with real geometry. `sheet` stays the first sheet even after a test makes another one
    // current.
    void SetUp() override
    {
        AppTest::SetUp();
        document = newShownDocument(900, 600);
        sheet = document->document()->sheetAtIndex(0);
    }

    PLEditView* view() const { return document->editView(); }
    // The field that holds the running input. It is the formula bar once input was begun there, so
    // tests about the in-cell editor ask for cellEditTextField() instead when they need that one
    // in particular.
    PLTextFieldEditor* field() const { return document->content(); }
    PLEditTextField* bar() const { return document->editTextField(); }
    QString selectedText() const { return field()->textCursor().selectedText(); }
    // The centre of the cell in the view's own coordinates, as the mouse events below expect, so a
    // click stays clear of the cell borders.
    QPoint at(const char* name) const { return view()->cellWidgetRect(cell(name), cell(name)).center(); }

    // Input begun on the cell as a typed key begins it, holding `text` with the caret at its end.
    void startInput(const char* name, const QString& text)
    {
        // Selecting comes before beginInput(), since the input belongs to the current cell. A
        // failed ASSERT leaves only this helper, not the calling test, which then runs on without
        // an input.
        view()->setSelectionTo(cell(name));
        document->beginInput(nullptr);
        ASSERT_TRUE(document->isInputRunning());
        field()->setStringValue(text);
        // Brings the pointing delegate in line with the text just set, so that a following hover
        // or click is judged against that text.
        document->updatePointingDelegate();
    }

    void click(const char* name, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(view(), Qt::LeftButton, modifiers, at(name));
        QTest::mouseRelease(view(), Qt::LeftButton, modifiers, at(name));
    }

    void drag(const char* from, const char* to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(view(), Qt::LeftButton, modifiers, at(from));
        // The move is built by hand because QTest::mouseMove() takes no modifiers. As in a real
        // drag, no button changes during the move while the left one is reported as held.
        QMouseEvent move(QEvent::MouseMove, at(to), view()->mapToGlobal(at(to)), Qt::NoButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(view(), &move);
        QTest::mouseRelease(view(), Qt::LeftButton, modifiers, at(to));
    }

    // The characters of the field that belong to placeholders, as "[text]" marks.
    QString marked() const
    {
        // Walks the plain text and asks at each index for a placeholder run. With "=ABS(number)"
        // the first five characters are copied, the run at 5 becomes "[number]" and the index
        // jumps to 11, where ")" is copied. Default arguments are placeholders too, so they appear
        // in brackets as well.
        QString out;
        const QTextDocument& text = *field()->document();
        const QString plain = field()->toPlainText();
        for (int i = 0; i < plain.size();) {
            if (const auto run = PLPlaceholderTextView::placeholderRunAt(text, i)) {
                out += u'[' + plain.mid(run->start, run->length) + u']';
                // Jumping to the run's end writes a placeholder once instead of once per
                // character.
                i = run->end();
            } else {
                out += plain.at(i++);
            }
        }
        return out;
    }

    QTextCharFormat formatAt(int position) const
    {
        QTextCursor cursor(field()->document());
        // QTextCursor::charFormat() describes the character before the cursor, so the cursor goes
        // one past the wanted index: formatAt(5) on "=SUM(A1:A9" reads the "A".
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    }

    // Can be null for a cell that was never filled, so tests check the pointer before reading
    // content through it.
    TSCell* cellAt(const char* name) const { return sheet->cellAtColumnIndex(cell(name).column, cell(name).row); }

    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
};

} // namespace

// --- Function insertion

TEST_F(CellEditorsTest, SumOverAColumnTakesTheRangeAboveTheCurrentCellAsItsSelectedFirstArgument)
{
    // Fills A1:A9 with 1 to 9, whose sum 45 is what the committed formula must yield.
    for (int row = 0; row < 9; ++row)
        sheet->setCellContent(QString::number(row + 1), 0, row);
    view()->setSelectionFrom(cell("A1"), cell("A10"));
    // The current cell is set apart from the selection. It has to be an end of the range for the
    // other cells to be offered as the argument: A1:A10 with A10 current leaves A1:A9, which also
    // keeps the formula from referring to itself.
    view()->selection()->setCurrent(cell("A10"));
    document->insertFunctionWithName(QStringLiteral("SUM"));
    ASSERT_TRUE(document->isInputRunning());
    EXPECT_EQ(marked(), QStringLiteral("=SUM([A1:A9];[number2];[...])"));
    EXPECT_EQ(selectedText(), QStringLiteral("A1:A9"));
    // Index 5 is the first character after "=SUM(", so this checks the colour of the offered
    // range, not of the function name.
    EXPECT_EQ(formatAt(5).foreground().color(), PLTextFieldEditor::defaultArgumentColor());
    EXPECT_FALSE(field()->autoInputMode());
    // Committing keeps the offered range as an ordinary argument, while the untouched "number2"
    // and "..." disappear together with their separators.
    document->endInputAndSwitchSheet(true);
    ASSERT_NE(cellAt("A10"), nullptr);
    EXPECT_EQ(cellAt("A10")->content(), QStringLiteral("=SUM(A1:A9)"));
    EXPECT_EQ(cellAt("A10")->doubleValue(), 45.0);
}

TEST_F(CellEditorsTest, DefaultArgumentsComeOnlyFromOneLineRangesEndingAtTheCurrentCell)
{
    struct Case {
        const char* function;
        const char* from;
        const char* to;
        const char* current;
        const char* expected;
    };
    // A single cell and a block of several rows and columns give no default. With B1:E1 the
    // current cell is cut off at whichever end it sits, leaving B1:D1 or C1:E1, but A3 inside
    // A1:A5 gives none. ABS keeps its placeholder even over a usable range, and SUMIF fills its
    // first argument alone.
    const Case cases[] = {
        {"MAX", "B2", "B2", "B2", "=MAX([number1];[number2];[...])"},
        {"MAX", "B2", "C3", "B2", "=MAX([number1];[number2];[...])"},
        {"SUM", "B1", "E1", "E1", "=SUM([B1:D1];[number2];[...])"},
        {"SUM", "B1", "E1", "B1", "=SUM([C1:E1];[number2];[...])"},
        {"SUM", "A1", "A5", "A3", "=SUM([number1];[number2];[...])"},
        {"ABS", "A1", "A5", "A5", "=ABS([number])"},
        {"SUMIF", "C1", "C4", "C4", "=SUMIF([C1:C3];[criteria];[range2])"},
    };
    for (const Case& c : cases) {
        view()->setSelectionFrom(cell(c.from), cell(c.to));
        view()->selection()->setCurrent(cell(c.current));
        document->insertFunctionWithName(QString::fromLatin1(c.function));
        EXPECT_EQ(marked(), QString::fromLatin1(c.expected)) << c.function << " " << c.from << ":" << c.to;
        // Ends the input without storing it, so the next case starts with the cells still empty.
        document->abortInput();
    }
}

TEST_F(CellEditorsTest, AFunctionInsertedAfterPlainTextMakesTheTextAFormula)
{
    startInput("A1", QStringLiteral("2*"));
    document->insertFunctionWithName(QStringLiteral("ABS"));
    // The function goes in at the caret after "2*", and the missing "=" is put in front, since
    // without it the text would not be a formula.
    EXPECT_EQ(marked(), QStringLiteral("=2*ABS([number])"));
    EXPECT_EQ(selectedText(), QStringLiteral("number"));
}

TEST_F(CellEditorsTest, TabWalksThePlaceholdersAndUntouchedOptionalArgumentsVanishAtCommit)
{
    // A1 holds 4 and A2 holds 5, so the condition ">4" used below matches just one of the two
    // cells.
    sheet->setCellContent(QStringLiteral("4"), 0, 0);
    sheet->setCellContent(QStringLiteral("5"), 0, 1);
    view()->setSelectionTo(cell("C1"));
    document->insertFunctionWithName(QStringLiteral("SUMIF"));
    EXPECT_EQ(selectedText(), QStringLiteral("range1"));
    QWidget* editor = field()->widget();
    // Tab without typing keeps the placeholder selected.
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(selectedText(), QStringLiteral("range1"));
    QTest::keyClicks(editor, QStringLiteral("A1:A2"));
    // Index 7 is the first character after "=SUMIF(". Typing over the placeholder must drop both
    // its property and its colour; otherwise Tab would still stop at the typed text and the commit
    // could treat it as unfilled.
    EXPECT_TRUE(formatAt(7).properties().value(PLPlaceholderTextView::PlaceholderProperty).isNull());
    EXPECT_FALSE(formatAt(7).hasProperty(QTextFormat::ForegroundBrush));
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(selectedText(), QStringLiteral("criteria"));
    QTest::keyClicks(editor, QStringLiteral("\">4\""));
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(selectedText(), QStringLiteral("range2"));
    // No placeholder is left: Tab commits and moves on.
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(document->isInputRunning());

    // Filled optional arguments keep their separator; untouched ones go with theirs.
    view()->setSelectionTo(cell("C2"));
    document->insertFunctionWithName(QStringLiteral("SUMIF"));
    // The editor widget is asked for again because a new input has begun since the last time.
    editor = field()->widget();
    QTest::keyClicks(editor, QStringLiteral("A1:A2"));
    QTest::keyClick(editor, Qt::Key_Tab);
    QTest::keyClicks(editor, QStringLiteral("\">4\""));
    QTest::keyClick(editor, Qt::Key_Tab);
    QTest::keyClicks(editor, QStringLiteral("A1:A2"));
    QTest::keyClick(editor, Qt::Key_Tab);
    // The third Tab finds the last placeholder filled, so it commits and moves one cell to the
    // right, from C2 to D2.
    EXPECT_FALSE(document->isInputRunning());
    EXPECT_EQ(sheet->cellAtColumnIndex(2, 1)->content(), QStringLiteral("=SUMIF(A1:A2;\">4\";A1:A2)"));
    EXPECT_EQ(view()->selection()->current(), cell("D2"));

    view()->setSelectionTo(cell("C3"));
    document->insertFunctionWithName(QStringLiteral("SUMIF"));
    QTest::keyClicks(field()->widget(), QStringLiteral("A1:A2"));
    QTest::keyClick(field()->widget(), Qt::Key_Tab);
    QTest::keyClicks(field()->widget(), QStringLiteral("\">4\""));
    // Return is pressed while "range2" is still an untouched placeholder. The commit drops it with
    // the ";" before it, and the two-argument formula adds up the tested range itself: 4 fails
    // ">4", 5 passes, giving 5.
    QTest::keyClick(field()->widget(), Qt::Key_Return);
    EXPECT_EQ(sheet->cellAtColumnIndex(2, 2)->content(), QStringLiteral("=SUMIF(A1:A2;\">4\")"));
    EXPECT_EQ(sheet->cellAtColumnIndex(2, 2)->doubleValue(), 5.0);
}

// --- Placeholders as units

TEST_F(CellEditorsTest, APlaceholderIsSelectedDeletedAndTypedOverWhole)
{
    view()->setSelectionTo(cell("B1"));
    document->insertFunctionWithName(QStringLiteral("SUMIF"));
    QWidget* editor = field()->widget();
    // "=SUMIF(" is 7 characters; a caret inside "range1" selects it whole.
    QTextCursor caret = field()->textCursor();
    // textCursor() returns a copy, so moving `caret` has no effect on the field until
    // setTextCursor() hands it back. Position 9 lies between "ra" and "nge1".
    caret.setPosition(9);
    field()->setTextCursor(caret);
    EXPECT_EQ(selectedText(), QStringLiteral("range1"));
    // A caret at a placeholder's start stays a caret.
    caret.setPosition(7);
    field()->setTextCursor(caret);
    EXPECT_FALSE(field()->textCursor().hasSelection());
    // Backspace right after a placeholder takes all of it.
    caret.setPosition(13);
    field()->setTextCursor(caret);
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(marked(), QStringLiteral("=SUMIF(;[criteria];[range2])"));
    // Delete before a placeholder takes all of it too.
    caret.setPosition(8);
    field()->setTextCursor(caret);
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(marked(), QStringLiteral("=SUMIF(;;[range2])"));
    // Extending a selection over part of a placeholder takes it whole.
    caret.setPosition(8);
    // The text is now "=SUMIF(;;range2)". Positions 8 to 11 cover ";ra", which cuts into the
    // placeholder at 9, so the selection grows to its end at 15.
    caret.setPosition(11, QTextCursor::KeepAnchor);
    field()->setTextCursor(caret);
    EXPECT_EQ(selectedText(), QStringLiteral(";range2"));
}

TEST_F(CellEditorsTest, CopiedPlaceholdersPasteAsPlaceholdersAndOtherDataAsPlainText)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    view()->setSelectionTo(cell("B1"));
    document->insertFunctionWithName(QStringLiteral("ABS"));
    field()->selectAll();
    field()->copy();
    ASSERT_TRUE(clipboard->mimeData()->hasFormat(QString::fromLatin1(PLPlaceholderArchive::MimeType)));
    // The clipboard keeps the copied data after the input it came from is aborted, so the paste
    // happens in a separate input on another cell.
    document->abortInput();

    startInput("B2", QStringLiteral("="));
    field()->paste();
    // The copied text carries its own "=", which lands behind the one already typed; hence the two
    // signs.
    EXPECT_EQ(marked(), QStringLiteral("==ABS([number])"));
    // Index 1 is the first pasted character, the second "=", so this shows that colours travel
    // with the text as well as placeholders.
    EXPECT_EQ(formatAt(1).foreground().color(), PLTextFieldEditor::functionColor());

    // Plain text copies paste as plain text; malformed private data falls back to its text.
    document->abortInput();
    startInput("B3", QString());
    field()->setStringValue(QStringLiteral("plain"));
    field()->selectAll();
    field()->copy();
    EXPECT_FALSE(clipboard->mimeData()->hasFormat(QString::fromLatin1(PLPlaceholderArchive::MimeType)));
    auto* bad = new QMimeData;
    // The run starts at 1 and is 5 long, but the text "ab" has just 2 characters. Such data must
    // be refused as a whole, and the paste then uses the plain text set beside it.
    bad->setData(QString::fromLatin1(PLPlaceholderArchive::MimeType), QByteArrayLiteral("{\"format\":\"plenar-placeholder-text\",\"version\":1,\"text\":\"ab\",\"runs\":[{\"start\":1,\"length\":5,\"placeholder\":\"parameter\"}]}"));
    bad->setText(QStringLiteral("safe"));
    // The clipboard takes ownership of the QMimeData, so the test must not delete it.
    clipboard->setMimeData(bad);
    field()->setStringValue(QString());
    field()->paste();
    EXPECT_EQ(marked(), QStringLiteral("safe"));
}

TEST(PlaceholderArchive, ReadsBackWhatItWritesAndRefusesEverythingElse)
{
    // Three runs cover indexes 0 to 3, 4, and 5 to 6 of eight characters. The closing ")" belongs
    // to no run, so gaps are allowed, and the run of the optional argument includes its ";". The
    // middle run has an invalid colour, which must come back as invalid too.
    const PLPlaceholderArchive::Content content{
        QStringLiteral("=IF(a;b)"),
        {{0, 4, QString(), QString(), false, QColor(0x40, 0x40, 0x40)},
         {4, 1, QStringLiteral("parameter"), QStringLiteral("logical"), false, QColor()},
         {5, 2, QStringLiteral("parameter"), QStringLiteral("then"), true, QColor(0x90, 0x90, 0x90)}}};
    EXPECT_EQ(PLPlaceholderArchive::decode(PLPlaceholderArchive::encode(content)), content);

    // The first three entries are not a JSON object at all. The rest are objects with one thing
    // wrong each: version, format, a value of the wrong type, an unknown key, an unknown
    // placeholder kind or a bad run. Runs may not be empty, start below 0, have a fractional
    // start, overlap or pass the end: start 1 with length 2 ends at 3 in a text of 2.
    const char* refused[] = {
        "",
        "not json",
        "[]",
        R"({"format":"plenar-placeholder-text","version":2,"text":"ab","runs":[]})",
        R"({"format":"other","version":1,"text":"ab","runs":[]})",
        R"({"format":"plenar-placeholder-text","version":1,"text":3,"runs":[]})",
        R"({"format":"plenar-placeholder-text","version":1,"text":"ab","runs":{}})",
        R"({"format":"plenar-placeholder-text","version":1,"text":"ab","runs":[],"class":"NSObject"})",
        R"({"format":"plenar-placeholder-text","version":1,"text":"ab","runs":[{"start":1,"length":2}]})",
        R"({"format":"plenar-placeholder-text","version":1,"text":"ab","runs":[{"start":0,"length":0}]})",
        R"({"format":"plenar-placeholder-text","version":1,"text":"ab","runs":[{"start":-1,"length":1}]})",
        R"({"format":"plenar-placeholder-text","version":1,"text":"abc","runs":[{"start":0,"length":2},{"start":1,"length":1}]})",
        R"({"format":"plenar-placeholder-text","version":1,"text":"ab","runs":[{"start":0.5,"length":1}]})",
        R"({"format":"plenar-placeholder-text","version":1,"text":"ab","runs":[{"start":0,"length":1,"placeholder":"script"}]})",
        R"({"format":"plenar-placeholder-text","version":1,"text":"ab","runs":[{"start":0,"length":1,"optional":"yes"}]})",
        R"({"format":"plenar-placeholder-text","version":1,"text":"ab","runs":[{"start":0,"length":1,"color":"red"}]})",
        R"({"format":"plenar-placeholder-text","version":1,"text":"ab","runs":[{"start":0,"length":1,"parameter":7}]})",
        R"({"format":"plenar-placeholder-text","version":1,"text":"ab","runs":[{"start":0,"length":1,"font":"x"}]})",
    };
    for (const char* data : refused)
        EXPECT_FALSE(PLPlaceholderArchive::decode(QByteArray(data)).has_value()) << data;
}

// --- Completion

TEST_F(CellEditorsTest, CompletionOffersFunctionNamesInFormulasAndTheTextsAroundInAColumn)
{
    // The first argument is the text of the input, the second the part of it being completed.
    // Matching ignores case, as "su" must find "SUM".
    const QStringList sums = document->completions(QStringLiteral("=su"), QStringLiteral("su"));
    EXPECT_TRUE(sums.contains(QStringLiteral("SUM")));
    EXPECT_TRUE(std::is_sorted(sums.begin(), sums.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }));
    for (const QString& name : sums)
        EXPECT_TRUE(name.startsWith(QStringLiteral("SU"))) << name.toStdString();
    // With just "=" there is no name to match yet, so the whole list of functions is offered.
    EXPECT_EQ(document->completions(QStringLiteral("="), QStringLiteral("=")).size(), document->document()->parser()->functions().size());
    EXPECT_TRUE(document->completions(QStringLiteral("=QQ"), QStringLiteral("QQ")).isEmpty());

    // For input in A5 the offers come from the filled cells around it, up to the next empty cell
    // each way: A3 and A4 above, A6 and A7 below. "banana" fails the prefix, while "Almond" in A9
    // matches it but lies beyond the empty A8.
    const char* column[] = {"Pear", nullptr, "apple", "Apricot", nullptr, "avocado", "banana", nullptr, "Almond"};
    for (int row = 0; row < 9; ++row)
        if (column[row])
            sheet->setCellContent(QString::fromLatin1(column[row]), 0, row);
    startInput("A5", QStringLiteral("a"));
    EXPECT_EQ(document->completions(QStringLiteral("a"), QStringLiteral("a")), (QStringList{QStringLiteral("apple"), QStringLiteral("Apricot"), QStringLiteral("avocado")}));
    document->abortInput();
    // A12 has empty neighbours, so nothing is offered although the same column holds matching
    // texts further up.
    startInput("A12", QStringLiteral("a"));
    EXPECT_TRUE(document->completions(QStringLiteral("a"), QStringLiteral("a")).isEmpty());
    document->abortInput();

    // Accepting a function name in a formula inserts the call with its placeholders.
    startInput("C1", QStringLiteral("=AB"));
    field()->complete();
    EXPECT_TRUE(field()->completions().contains(QStringLiteral("ABS")));
    // Accepting replaces the typed "AB" rather than adding to it, and goes on as if the function
    // had been inserted by name.
    field()->acceptCompletion(QStringLiteral("ABS"));
    EXPECT_EQ(marked(), QStringLiteral("=ABS([number])"));
}

// --- The in-cell editor and the formula bar

TEST_F(CellEditorsTest, TheInCellEditorGrowsByWholeColumnsAndRowsWithinSight)
{
    const QString longText = QStringLiteral("a text much wider than the cell it is typed into");
    // Both rectangles are worked out anew at each call, because the editor's geometry changes with
    // its text. They can be compared directly as the editor is placed in the view's coordinates.
    auto editorRect = [&] { return document->cellEditTextField()->geometry(); };
    auto cells = [&](const char* from, const char* to) { return view()->cellWidgetRect(cell(from), cell(to)); };

    // Left aligned: over the following columns.
    startInput("B2", QString());
    EXPECT_EQ(editorRect(), cells("B2", "B2"));
    field()->insertText(longText);
    const QRect wide = editorRect();
    EXPECT_EQ(wide.left(), cells("B2", "B2").left());
    EXPECT_EQ(wide.top(), cells("B2", "B2").top());
    EXPECT_GT(wide.width(), cells("B2", "C2").width());
    // How many columns the text needs depends on the font of the machine, so the test accepts a
    // right edge at the end of any column from C on. An edge in the middle of a column matches
    // none of them and fails.
    bool whole = false;
    for (int column = 2; column < sheet->maxColumns(); ++column)
        whole |= wide == view()->cellWidgetRect(cell("B2"), {column, 1});
    EXPECT_TRUE(whole) << wide.x() << "," << wide.width();
    // Deleting the text shrinks it back to the cell.
    field()->setStringValue(QStringLiteral("ab"));
    EXPECT_EQ(editorRect(), cells("B2", "B2"));
    document->abortInput();

    // Never past the visible right edge: the text wraps and the editor grows downward.
    startInput("B4", QString());
    // Eight copies of the text are too wide for the 900-pixel window, which forces the change from
    // growing sideways to wrapping.
    field()->insertText(longText.repeated(8));
    EXPECT_LE(editorRect().right(), view()->rect().right());
    EXPECT_GT(editorRect().height(), cells("B4", "B4").height());
    EXPECT_EQ(editorRect().top(), cells("B4", "B4").top());
    document->abortInput();

    // Right aligned text grows to the left; centred text does not grow sideways.
    sheet->setCellContent(QStringLiteral("x"), 4, 5);
    sheet->setCellHorizontalAlignment(TSStyle::Right, 4, 5);
    startInput("E6", QString());
    field()->insertText(longText);
    EXPECT_EQ(editorRect().right(), cells("E6", "E6").right());
    // Being left of D6's left edge means the editor covers at least all of D and reaches into C,
    // while its right edge stays on E6.
    EXPECT_LT(editorRect().left(), cells("D6", "D6").left());
    document->abortInput();
    sheet->setCellContent(QStringLiteral("x"), 4, 7);
    sheet->setCellHorizontalAlignment(TSStyle::Center, 4, 7);
    startInput("E8", QString());
    field()->insertText(longText);
    EXPECT_EQ(editorRect().left(), cells("E8", "E8").left());
    EXPECT_EQ(editorRect().width(), cells("E8", "E8").width());
    document->abortInput();

    // A style that breaks lines keeps the cell's width and grows down by whole rows.
    sheet->setCellContent(QStringLiteral("x"), 1, 9);
    sheet->setCellAutomaticLineBreak(true, 1, 9);
    startInput("B10", QString());
    field()->insertText(longText);
    const QRect tall = editorRect();
    EXPECT_EQ(tall.width(), cells("B10", "B10").width());
    // As with the columns above, the number of lines depends on the font, so any bottom edge from
    // row 11 to row 40 is accepted as long as it falls on a row border.
    bool rows = false;
    for (int row = 10; row < 40; ++row)
        rows |= tall == view()->cellWidgetRect(cell("B10"), {1, row});
    EXPECT_TRUE(rows) << tall.y() << "," << tall.height();
}

TEST_F(CellEditorsTest, TheTwoFieldsMirrorEachOtherInTheirOwnFonts)
{
    // 20 points is meant to differ clearly from the bar's font; the size comparison further down
    // depends on the cell's font being the larger one.
    QFont big(QStringLiteral("Sans Serif"), 20);
    sheet->setCellContent(QStringLiteral("old"), 1, 1);
    sheet->setCellFont(big, 1, 1);
    view()->setSelectionTo(cell("B2"));
    EXPECT_EQ(bar()->stringValue(), QStringLiteral("old"));
    EXPECT_EQ(document->mainWindow()->currentCellName(), QStringLiteral("B2"));
    document->beginInput(nullptr);
    QTest::keyClicks(field()->widget(), QStringLiteral("new"));
    EXPECT_EQ(bar()->stringValue(), QStringLiteral("new"));
    QTextCursor inBar(bar()->document());
    inBar.setPosition(1);
    // Position 1 reads the format of the first character. The bar must show the text at its own
    // size even though the input runs in a cell with a 20-point font.
    EXPECT_EQ(inBar.charFormat().font().pointSizeF(), bar()->font().pointSizeF());
    // False also stores the text; the check on the sheet below relies on it.
    document->endInputAndSwitchSheet(false);
    EXPECT_EQ(sheet->cellAtColumnIndex(1, 1)->content(), QStringLiteral("new"));

    // Typing into the bar shows the text over the cell in the cell's font.
    bar()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(document->isInputRunning());
    EXPECT_EQ(document->content(), bar());
    PLCellTextField* cellEditor = document->cellEditTextField();
    EXPECT_TRUE(cellEditor->isVisible());
    // The input starts with the stored "new" in the field, so it is selected first for the typed
    // formula to replace it.
    bar()->selectAll();
    QTest::keyClicks(bar(), QStringLiteral("=1+2"));
    EXPECT_EQ(cellEditor->stringValue(), QStringLiteral("=1+2"));
    QTextCursor inCell(cellEditor->document());
    inCell.setPosition(1);
    EXPECT_EQ(inCell.charFormat().font().pointSizeF(), cellEditor->font().pointSizeF());
    EXPECT_GT(cellEditor->font().pointSizeF(), bar()->font().pointSizeF());
    QTest::keyClick(bar(), Qt::Key_Return);
    EXPECT_FALSE(document->isInputRunning());
    EXPECT_FALSE(cellEditor->isVisible());
    EXPECT_EQ(sheet->cellAtColumnIndex(1, 1)->doubleValue(), 3.0);
}

// The editor over a cell draws its text as large as the cell does: a point is as many pixels
// as the view draws one (1.333 at 100 % on a 96-dpi screen), at every zoom.
TEST_F(CellEditorsTest, TheInCellEditorShowsTheCellsFontAtTheViewsSize)
{
    sheet->setCellFont(QFont(QStringLiteral("Sans Serif"), 10), 1, 1);
    for (float zoom : {1.0f, 2.0f, 0.5f}) {
        SCOPED_TRACE(zoom);
        // The zoom is set before the input begins, so the editor picks its font for the new size
        // when it opens.
        document->editViewController()->setScaleFactor(zoom);
        startInput("B2", QStringLiteral("x"));
        const QFont shown = document->cellEditTextField()->font();
        // Converts points to pixels with 72 points to the inch. For the 10-point cell font this
        // must come to 13.333 pixels at zoom 1, 26.667 at 2 and 6.667 at 0.5.
        const double pixels = shown.pointSizeF() * view()->logicalDpiY() / 72.0;
        // scaleFactor() is not simply the value given to setScaleFactor(): the two checks together
        // need it to include 96 / 72, so about 2.667 after setting 2.
        EXPECT_NEAR(pixels, 10.0 * view()->scaleFactor(), 1e-3);
        EXPECT_NEAR(pixels, 10.0 * zoom * 96.0 / 72.0, 1e-3);
        document->abortInput();
    }
}

TEST_F(CellEditorsTest, ReturnTabEscapeAndKeypadEnterRouteTheInput)
{
    QWidget* sheetArea = document->mainWindow()->mainView();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* stored;   // nullptr: the cell stays empty
        const char* endsAt;
        bool running;
    };
    // Each case starts at C3 with "7" typed. Return stores and moves down, Tab right and Backtab
    // left, while keypad Enter stores and stays. Escape drops the text, and Left stores nothing
    // because the input is still running.
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, "7", "C4", false},
        {Qt::Key_Enter, Qt::KeypadModifier, "7", "C3", false},
        {Qt::Key_Tab, Qt::NoModifier, "7", "D3", false},
        {Qt::Key_Backtab, Qt::ShiftModifier, "7", "B3", false},
        {Qt::Key_Escape, Qt::NoModifier, nullptr, "C3", false},
        // Without the arrow-key setting the arrows move the caret.
        {Qt::Key_Left, Qt::NoModifier, nullptr, "C3", true},
    };
    for (const Case& c : cases) {
        // Empties the cell left by the case before; otherwise the Escape and Left cases would find
        // the old "7" there.
        sheet->setCellContent(QString(), 2, 2);
        view()->setSelectionTo(cell("C3"));
        // The key goes to the sheet area, not to a field, because typing on the sheet is what
        // begins the input here.
        QTest::keyClick(sheetArea, Qt::Key_7);
        QCoreApplication::processEvents();
        ASSERT_TRUE(document->isInputRunning());
        EXPECT_TRUE(view()->hideSelection());
        QTest::keyClick(field()->widget(), c.key, c.modifiers);
        EXPECT_EQ(document->isInputRunning(), c.running) << c.key;
        // The selection frame shows again once the editor is gone.
        EXPECT_EQ(view()->hideSelection(), c.running) << c.key;
        EXPECT_EQ(view()->selection()->current(), cell(c.endsAt)) << c.key;
        // A cleared cell may be missing or present with empty content, and both count as empty
        // below.
        const TSCell* stored = sheet->cellAtColumnIndex(2, 2);
        if (c.stored)
            EXPECT_TRUE(stored && stored->content() == QString::fromLatin1(c.stored)) << c.key;
        else
            EXPECT_TRUE(!stored || stored->content().isEmpty()) << c.key;
        // Needed for the Left case, whose input is still open at this point.
        document->abortInput();
    }
    // Keypad Enter with no input moves up, as Shift+Return does.
    view()->setSelectionTo(cell("C3"));
    QTest::keyClick(sheetArea, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(view()->selection()->current(), cell("C2"));
}

// Alt+Return breaks the line in either field; Ctrl+Return and Meta+Return still end the input.
TEST_F(CellEditorsTest, AltReturnBreaksTheLineInTheCellEditorAndTheFormulaBar)
{
    struct Case {
        bool inBar;
        Qt::KeyboardModifiers modifiers;
        const char* stored;
    };
    const Case cases[] = {
        {false, Qt::AltModifier, "one\ntwo"},
        {true, Qt::AltModifier, "one\ntwo"},
        {false, Qt::ControlModifier, "one"},
        {false, Qt::MetaModifier, "one"},
    };
    for (const Case& c : cases) {
        sheet->setCellContent(QString(), 1, 1);
        // A stored line break turns wrapping on for the cell. Without this reset the Alt+Return
        // cases would leave it on, and the Ctrl and Meta cases, which expect it off, would fail.
        sheet->setCellAutomaticLineBreak(false, 1, 1);
        view()->setSelectionTo(cell("B2"));
        QWidget* target;
        if (c.inBar) {
            bar()->setFocus(Qt::MouseFocusReason);
            target = bar();
        } else {
            document->beginInput(nullptr);
            target = field()->widget();
        }
        ASSERT_TRUE(document->isInputRunning());
        QTest::keyClicks(target, QStringLiteral("one"));
        QTest::keyClick(target, Qt::Key_Return, c.modifiers);
        // This tells the two kinds of case apart. After Alt+Return the input is still running, so
        // "two" is typed and a plain Return stores both lines. After Ctrl or Meta it has already
        // ended with "one", and typing on would begin another input.
        if (document->isInputRunning()) {
            QTest::keyClicks(target, QStringLiteral("two"));
            QTest::keyClick(target, Qt::Key_Return);
        }
        EXPECT_FALSE(document->isInputRunning()) << c.inBar << int(c.modifiers);
        const TSCell* stored = sheet->cellAtColumnIndex(1, 1);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->content(), QString::fromLatin1(c.stored)) << c.inBar << int(c.modifiers);
        // A broken line is shown broken: the cell wraps, and its row is two lines high.
        const bool broken = std::strchr(c.stored, '\n');
        EXPECT_EQ(sheet->styleAtColumnIndex(1, 1)->isAutomaticLineBreak(), broken) << c.inBar << int(c.modifiers);
        // Takes the focus off the bar, so that a following case starts from the sheet as the first
        // one did.
        view()->setFocus();
    }
}

// Shift+Space on the sheet selects the row; it neither starts input nor touches the cell.
TEST_F(CellEditorsTest, ShiftSpaceAndCtrlSpaceOnTheSheetSelectLinesAndLeaveTheCell)
{
    QWidget* sheetArea = document->mainWindow()->mainView();
    sheet->setCellContent(QStringLiteral("42"), 2, 2);
    for (Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::ControlModifier}) {
        view()->setSelectionTo(cell("C3"));
        QTest::keyClick(sheetArea, Qt::Key_Space, modifier);
        EXPECT_FALSE(document->isInputRunning());
        // Had the space begun an input after all, this Return would store it over the 42 and the
        // next two checks would show it.
        QTest::keyClick(sheetArea, Qt::Key_Return);
        EXPECT_EQ(sheet->cellAtColumnIndex(2, 2)->doubleValue(), 42.0);
        EXPECT_EQ(sheet->cellAtColumnIndex(2, 2)->content(), QStringLiteral("42"));
    }
    view()->setSelectionTo(cell("C3"));
    QTest::keyClick(sheetArea, Qt::Key_Space, Qt::ShiftModifier);
    // Column -1 stands for a whole row, and row index 2 is row 3, the row of C3.
    EXPECT_EQ(view()->selection()->from(), (_TSPoint{-1, 2}));
    // While input runs, Shift+Space is a space.
    view()->setSelectionTo(cell("D4"));
    QTest::keyClick(sheetArea, Qt::Key_A);
    ASSERT_TRUE(document->isInputRunning());
    QTest::keyClick(field()->widget(), Qt::Key_Space, Qt::ShiftModifier);
    QTest::keyClick(field()->widget(), Qt::Key_B);
    QTest::keyClick(field()->widget(), Qt::Key_Return);
    // The keys were sent without Shift except for the space, so the letters arrive in lower case.
    EXPECT_EQ(sheet->cellAtColumnIndex(3, 3)->content(), QStringLiteral("a b"));
}

// Ctrl+; enters today's date in the current cell, or types it at the caret while input runs.
TEST_F(CellEditorsTest, CtrlSemicolonEntersTodaysDate)
{
    QWidget* sheetArea = document->mainWindow()->mainView();
    const QDate today = QDate::currentDate();
    sheet->setCellContent(QStringLiteral("old"), 1, 1);
    view()->setSelectionTo(cell("B2"));
    QTest::keyClick(sheetArea, Qt::Key_Semicolon, Qt::ControlModifier);
    EXPECT_FALSE(document->isInputRunning());
    EXPECT_EQ(view()->selection()->current(), cell("B2"));
    ASSERT_TRUE(cellAt("B2"));
    // The cell must hold a real date value, not just text that looks like one. The old content is
    // replaced without an input being opened, and the selection does not move on.
    EXPECT_EQ(cellAt("B2")->dateValue().date(), today);

    view()->setSelectionTo(cell("C3"));
    QTest::keyClick(sheetArea, Qt::Key_A);
    ASSERT_TRUE(document->isInputRunning());
    QTest::keyClick(field()->widget(), Qt::Key_Space);
    // Shift is added because on some keyboard layouts the semicolon is typed with it; the shortcut
    // has to work with both modifiers down.
    QTest::keyClick(field()->widget(), Qt::Key_Semicolon, Qt::ControlModifier | Qt::ShiftModifier);
    // During input the date is inserted as ISO text at the caret, behind the "a " already typed,
    // and nothing is stored yet.
    EXPECT_EQ(field()->stringValue(), QStringLiteral("a ") + today.toString(Qt::ISODate));
    document->abortInput();
}

// One key, one command: no two menu commands share a key, and none takes a key of the sheet.
TEST_F(CellEditorsTest, NoKeyRunsTwoCommands)
{
    QHash<QKeySequence, QString> seen;
    // Keys the sheet handles itself. A menu command bound to one of them could take the key before
    // the sheet sees it, so a new sheet key should be added here too.
    const QList<QKeySequence> sheetKeys = {
        QKeySequence(Qt::SHIFT | Qt::Key_Space), QKeySequence(Qt::CTRL | Qt::Key_Space),
        QKeySequence(Qt::CTRL | Qt::Key_Right), QKeySequence(Qt::CTRL | Qt::Key_Down),
        QKeySequence(Qt::ALT | Qt::Key_Right), QKeySequence(Qt::ALT | Qt::Key_Down),
        QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Semicolon),
    };
    const auto& actions = document->mainWindow()->actions();
    for (auto it = actions.begin(); it != actions.end(); ++it) {
        // shortcuts() includes the alternative keys of an action, not just its main one, so a
        // clash on a second key is found as well.
        for (const QKeySequence& key : it.value()->shortcuts()) {
            EXPECT_FALSE(seen.contains(key)) << key.toString().toStdString() << ": " << it.key().toStdString() << " and "
                                             << seen.value(key).toStdString();
            EXPECT_FALSE(sheetKeys.contains(key)) << key.toString().toStdString() << ": " << it.key().toStdString();
            // Entered after the check, so an action does not clash with itself, and stored with
            // its name so that a failure can tell which two commands share the key.
            seen.insert(key, it.key());
        }
    }
    const QAction* format = document->mainWindow()->action(QStringLiteral("showFormatInspector"));
    ASSERT_TRUE(format);
    EXPECT_EQ(format->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_1));
}

// --- Reference pointing

TEST_F(CellEditorsTest, PointingInsertsReferencesRangesAndSeparators)
{
    struct Case {
        const char* typed;
        // The gesture receives the fixture as an argument because the lambdas in the table capture
        // nothing; the loop passes *this.
        std::function<void(CellEditorsTest&)> point;
        const char* expected;
    };
    // Alt puts the "$" before the column and Ctrl before the row. Shift extends the reference
    // before the caret to a range. Inside "SUM(" a second pick is joined with ";", whereas a drag
    // gives one range, always written from the top left corner: C4 to B2 becomes B2:C4. Modifiers
    // of a drag apply to both corners.
    const Case cases[] = {
        {"=", [](CellEditorsTest& t) { t.click("A1"); }, "=A1"},
        {"=", [](CellEditorsTest& t) { t.click("A1", Qt::AltModifier); }, "=$A1"},
        {"=", [](CellEditorsTest& t) { t.click("A1", Qt::ControlModifier); }, "=A$1"},
        {"=", [](CellEditorsTest& t) { t.click("A1", Qt::AltModifier | Qt::ControlModifier); }, "=$A$1"},
        {"=A1", [](CellEditorsTest& t) { t.click("B3", Qt::ShiftModifier); }, "=A1:B3"},
        {"=SUM(", [](CellEditorsTest& t) { t.click("A1"); }, "=SUM(A1"},
        {"=SUM(", [](CellEditorsTest& t) { t.click("A1"); t.click("B2"); }, "=SUM(A1;B2"},
        {"=SUM(", [](CellEditorsTest& t) { t.click("A1"); t.drag("B2", "C4"); }, "=SUM(A1;B2:C4"},
        {"=SUM(", [](CellEditorsTest& t) { t.click("A1"); t.drag("C4", "B2"); }, "=SUM(A1;B2:C4"},
        {"=SUM(", [](CellEditorsTest& t) { t.drag("B2", "C4", Qt::AltModifier); }, "=SUM($B2:$C4"},
        // The input cell itself inserts nothing.
        {"=", [](CellEditorsTest& t) { t.click("E5"); }, "="},
    };
    for (const Case& c : cases) {
        startInput("E5", QString::fromLatin1(c.typed));
        c.point(*this);
        EXPECT_EQ(field()->stringValue(), QString::fromLatin1(c.expected)) << c.typed << " -> " << c.expected;
        document->abortInput();
    }
    // A separator only follows a reference pointed in the same input.
    startInput("E5", QStringLiteral("=A1"));
    click("B1");
    document->abortInput();
    // The text ends in an operator and no reference has been pointed yet, so B1 follows the "+"
    // directly with no ";".
    startInput("E5", QStringLiteral("=A+"));
    click("B1");
    EXPECT_EQ(field()->stringValue(), QStringLiteral("=A+B1"));
    document->endInputAndSwitchSheet(true);
    // Committed, pointing ends: a click selects again.
    EXPECT_EQ(view()->delegate(), nullptr);
}

TEST_F(CellEditorsTest, HoverShowsTheReferenceAndAnotherSheetIsNamedQuotedInTheTextOnly)
{
    TSDocument* model = document->document();
    auto second = makeRef<TSSheet>(QStringLiteral("Sheet 2"));
    model->addSheet(second.get());
    startInput("A1", QStringLiteral("="));
    ASSERT_NE(view()->delegate(), nullptr);
    // Takes a cell position, not pixels, and so tests the hover without any mouse event.
    view()->mouseMovedToPoint(cell("C2"));
    ASSERT_NE(document->existingToolTip(), nullptr);
    EXPECT_EQ(document->existingToolTip()->string(), QStringLiteral("C2"));
    EXPECT_EQ(view()->handle().from, cell("C2"));
    // Pressing Shift changes the tip with the pointer at rest, because a click would now extend a
    // range: ":C2" instead of "C2".
    view()->flagsChanged(Qt::ShiftModifier);
    EXPECT_EQ(document->existingToolTip()->string(), QStringLiteral(":C2"));
    view()->flagsChanged(Qt::NoModifier);
    // Over the input cell, or off the sheet: no tip and no handle.
    view()->mouseMovedToPoint(cell("A1"));
    EXPECT_TRUE(document->existingToolTip()->string().isNull());
    EXPECT_EQ(view()->handle(), TSNotFoundRange);
    // Off the sheet the tip is hidden as a window, while over the input cell just its text was
    // cleared.
    view()->mouseMovedToPoint(TSNotFoundPoint);
    EXPECT_TRUE(document->existingToolTip()->isHidden());

    // Switching sheets must not end the input: the delegate is still set, so a cell of the other
    // sheet can be pointed at.
    document->setCurrentSheet(second.get());
    ASSERT_NE(view()->sheet(), sheet);
    ASSERT_NE(view()->delegate(), nullptr);
    view()->mouseMovedToPoint(cell("B3"));
    EXPECT_EQ(document->existingToolTip()->string(), QStringLiteral("Sheet 2!B3"));
    click("B3");
    // In the formula the sheet name needs quotes because of its space, while the tip above shows
    // it without them.
    EXPECT_EQ(field()->stringValue(), QStringLiteral("='Sheet 2'!B3"));
    // Committing goes back to the input cell's sheet.
    document->endInputAndSwitchSheet(true);
    EXPECT_EQ(view()->sheet(), sheet);
    EXPECT_EQ(sheet->cellAtColumnIndex(0, 0)->content(), QStringLiteral("='Sheet 2'!B3"));
}

TEST(ToolTip, GrowsWithItsTextAndStaysOutOfTheWay)
{
    PLToolTip tip;
    tip.show(QStringLiteral("A1"), QPoint(10, 10));
    const int narrow = tip.width();
    tip.setString(QStringLiteral("'A much longer sheet name'!B3"));
    // The width is exactly that of the text plus 8 pixels, so changing the text of a visible tip
    // resizes it at once.
    EXPECT_EQ(tip.width(), QFontMetrics(tip.font()).size(0, tip.string()).width() + 8);
    EXPECT_GT(tip.width(), narrow);
    tip.hide();
    EXPECT_TRUE(tip.string().isNull());
    // Hiding also clears the text and shrinks the tip to one pixel, so the next show() does not
    // start from the old size.
    EXPECT_EQ(tip.size(), QSize(1, 1));
    // The tip sits close to the pointer during an input. If it took the focus it would pull the
    // keyboard from the editor, and if it took mouse events it would catch clicks meant for the
    // cells beneath.
    EXPECT_TRUE(tip.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(tip.testAttribute(Qt::WA_TransparentForMouseEvents));
}
