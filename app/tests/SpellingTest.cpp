/*
 * Checks the spelling walk over a sheet's cells and the choice of text that gets checked. The
 * fixture fills a new workbook with known misspellings; the walking tests start a check from a
 * chosen selection, then read back the word found, its cell and what the editor has selected. A
 * found word leaves its cell open for input, so that input is ended before a check starts again
 * from another selection. The last test needs neither dictionary nor fixture, since it looks at
 * text runs on a bare sheet.
 */
#include "AppTestSupport.h"
#include "PLTextFieldEditor.h"
#include "PLEditView.h"
#include "PLSpellingCommands.h"
#include "PLSpellingPanel.h"
#include "PLTextField.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSSpellChecker.h"

#include <QLabel>
#include <QPushButton>

namespace {

class SpellingTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Skipping here leaves document and sheet null, which is harmless because GoogleTest does
        // not run the test body after a skip in SetUp.
        if (!TSSpellChecker::shared().hasLanguage(QStringLiteral("en_US")))
            GTEST_SKIP() << "no en_US dictionary";
        document = PLDocumentRegistry::shared().newDocument();
        sheet = document->document()->sheetAtIndex(0);
        // Row order: B1 two words, D1 a formula whose constant is misspelled, A2 in no
        // language, C3 correct, B4 one word.
        put(1, 0, "Helo wrold");
        put(3, 0, "=\"speling\"&A9");
        // Written without put(), which would also set the language; a misspelling in a cell
        // without a language must not be reported.
        sheet->setCellContent(QStringLiteral("Thsi"), 0, 1);
        put(2, 2, "hello world");
        put(1, 3, "agian");
        document->noteEventEnded();
    }

    void put(int column, int row, const char* text)
    {
        sheet->setCellContent(QString::fromUtf8(text), column, row);
        sheet->setCellSpellCheckerLanguage(QStringLiteral("en_US"), column, row);
    }

    // The word shown, where it is and what the editor selects.
    QString shown() const
    {
        // The column becomes one letter by adding it to 'A', so this holds for columns 0 to 25.
        // With no input running the part after the colon is empty, as in "B1:".
        const _TSPoint at = document->editView()->selection()->current();
        PLTextFieldEditor* editor = document->content();
        const QString selected = editor && document->isInputRunning() ? editor->textCursor().selectedText() : QString();
        return QStringLiteral("%1%2:%3").arg(QChar('A' + at.column)).arg(at.row + 1).arg(selected);
    }

    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
};

} // namespace

TEST_F(SpellingTest, WordsAreVisitedInRowOrderFromTheCurrentCellAndWrap)
{
    PLSpellingCommands* spelling = PLSpellingCommands::of(document);
    // Starting at C1 makes D1 the first hit, although B1 stands earlier in the same row; B1 is
    // reached after the wrap.
    document->editView()->setSelectionTo({2, 0});
    spelling->checkSpellingWithPanel();
    PLSpellingPanel* panel = PLSpellingPanel::shared();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(spelling->misspelledWord(), QStringLiteral("speling"));
    EXPECT_EQ(panel->wordField()->text(), QStringLiteral("speling"));
    EXPECT_EQ(shown(), QStringLiteral("D1:speling"));
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        panel->findNextButton()->click();
        // The end of the walk shows as an empty misspelled word, since the current cell alone
        // would not tell it from a hit.
        seen.append(spelling->misspelledWord().isEmpty() ? QStringLiteral("(done)") : shown());
    }
    // A2 has no language and C3 is spelt right; the walk wraps to B1 and stops at C1.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("B4:agian"), QStringLiteral("B1:Helo"), QStringLiteral("B1:wrold"),
                                 QStringLiteral("(done)")}));
    EXPECT_TRUE(panel->wordField()->text().isEmpty());
    panel->close();
}

TEST_F(SpellingTest, AnIgnoredWordIsPassedOverByLaterChecksOfTheWorkbookOnly)
{
    PLSpellingCommands* spelling = PLSpellingCommands::of(document);
    document->editView()->setSelectionTo({0, 0});
    spelling->checkSpellingWithoutPanel();
    EXPECT_EQ(shown(), QStringLiteral("B1:Helo"));
    spelling->ignoreSpelling(spelling->misspelledWord());
    EXPECT_TRUE(document->document()->ignoredWords().contains(QStringLiteral("Helo")));
    spelling->checkSpelling();
    EXPECT_EQ(shown(), QStringLiteral("B1:wrold"));
    // The found word is still selected in a running input; ending it lets the next check begin
    // from the selection set below.
    document->endInputAndSwitchSheet(false);

    document->editView()->setSelectionTo({0, 0});
    spelling->checkSpellingWithoutPanel();
    EXPECT_EQ(shown(), QStringLiteral("B1:wrold"));
    document->endInputAndSwitchSheet(false);

    // Another workbook still finds it.
    PLDocument* other = PLDocumentRegistry::shared().newDocument();
    TSSheet* otherSheet = other->document()->sheetAtIndex(0);
    otherSheet->setCellContent(QStringLiteral("Helo"), 0, 0);
    otherSheet->setCellSpellCheckerLanguage(QStringLiteral("en_US"), 0, 0);
    other->editView()->setSelectionTo({0, 0});
    PLSpellingCommands::of(other)->checkSpellingWithoutPanel();
    EXPECT_EQ(PLSpellingCommands::of(other)->misspelledWord(), QStringLiteral("Helo"));
}

TEST(SpellingRuns, OnlyTextConstantsAreChecked)
{
    auto sheet = makeRef<TSSheet>(QStringLiteral("Runs"));
    sheet->setCellContent(QStringLiteral("plain words"), 0, 0);
    // Runs are offsets into the content as typed, so doubled quotes stay doubled. Here "ab" is
    // start 2, length 2, and the second constant is start 10, length 10; the reference A1 between
    // them gives no run.
    sheet->setCellContent(QStringLiteral("=\"ab\"&A1&\"say \"\"hi\"\"\""), 0, 1);
    sheet->setCellContent(QStringLiteral("=SUM(B1:B3)"), 0, 2);
    sheet->setCellContent(QStringLiteral("12"), 0, 3);
    auto runs = [&](int row) {
        const TSCell* cell = sheet->cellAtColumnIndex(0, row);
        QStringList texts;
        for (const auto& [start, length] : PLSpellingCommands::textRuns(cell, cell->content()))
            texts.append(cell->content().mid(start, length));
        return texts;
    };
    EXPECT_EQ(runs(0), QStringList{QStringLiteral("plain words")});
    EXPECT_EQ(runs(1), (QStringList{QStringLiteral("ab"), QStringLiteral("say \"\"hi\"\"")}));
    EXPECT_TRUE(runs(2).isEmpty());
    EXPECT_TRUE(runs(3).isEmpty());
    sheet->close();
}
