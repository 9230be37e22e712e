/*
 * Tests editing a page's header and footer in place, from the opening click to the text stored in
 * the sheet and in a written workbook. A click in the area opens the view's one text view with its
 * ruler, and ending the edit, by a call or by a click on a cell, stores the text as a single undo
 * step. Page numbers, page counts and dates are runs of text with a placeholder attribute, which
 * must survive the way into the editor and back. The fixture switches to page layout first, and
 * the commands for placeholders are enabled just while an edit is open.
 */
#include "AppTestSupport.h"

#include "AttributedString.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLHeaderFooterRulerView.h"
#include "PLHeaderFooterTextView.h"
#include "PLInsertDateAndTimeController.h"
#include "TSDocument.h"
#include "TSPasteboardData.h"
#include "TSPlaceholderString.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QMimeData>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>

namespace {

class HeaderFooterEditingTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        document = newShownDocument(900, 700);
        view()->setMode(1);
        // The mode change has to be worked through before area() asks the view where the page and
        // its header are.
        QCoreApplication::processEvents();
        sheet = view()->sheet();
    }

    PLEditView* view() const { return document->editView(); }
    // The centre of the first page's header (or footer) area in the view's pixels.
    QPoint area(bool header) const
    {
        const TSRectF page = view()->pageRectForPage({0.0f, 0.0f});
        // The sheet gives header and footer relative to their page, so the page's origin is added
        // before the point is converted to the widget's pixels.
        const QRectF r = (header ? sheet->headerRect() : sheet->footerRect()).translated(page.x, page.y);
        return view()->widgetPoint(r.center()).toPoint();
    }

    PLHeaderFooterTextView* editor() const { return view()->textView(); }
    void editHeader()
    {
        QTest::mouseClick(view(), Qt::LeftButton, {}, area(true));
        // A failed assertion leaves just this helper and the calling test runs on, so later
        // failures in a test may start here.
        ASSERT_TRUE(view()->isEditingHeaderOrFooter());
        editor()->setFocus();
    }
    bool enabled(const char* command) const
    {
        // An action keeps the enabled state from its last validation, so it is validated against
        // the document before the state is read.
        PLMainMenu::validate(document->mainWindow()->actions(), document);
        return document->mainWindow()->action(QString::fromLatin1(command))->isEnabled();
    }
    PLInsertDateAndTimeController* openDateDialog()
    {
        chooseMenuItem(document, "insertDateAndTime");
        PLInsertDateAndTimeController* dialog = nullptr;
        // The condition is polled and stores the dialog as it goes; if none turns up the pointer
        // stays null, which the callers assert on.
        waitFor([&] { return (dialog = document->mainWindow()->findChild<PLInsertDateAndTimeController*>()) && dialog->isVisible(); });
        return dialog;
    }
    static QVariantMap dateSettings(int dateStyle, int timeStyle, int autoUpdate)
    {
        // The tests compare this map as a whole with the stored one, so an extra or missing key
        // fails as surely as a wrong value.
        return {{TSPlaceholderAttributeName, TSDateTimePlaceholder}, {QStringLiteral("date-style"), dateStyle},
                {QStringLiteral("time-style"), timeStyle}, {QStringLiteral("locale-id"), QString()},
                {QStringLiteral("auto-update"), autoUpdate}};
    }

    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
};

} // namespace

TEST_F(HeaderFooterEditingTest, AHeaderIsEditedInPlaceAndStoredAsOneUndoStep)
{
    // The result tells whether an edit was open: false here, true when a real edit ends, and false
    // again on a second call.
    EXPECT_FALSE(view()->endTextViewEditing());
    EXPECT_TRUE(sheet->header().isEmpty());
    document->noteEventEnded();
    QTest::mouseClick(view(), Qt::LeftButton, {}, area(true));
    ASSERT_TRUE(view()->isEditingHeaderOrFooter());
    // The pointer stays good for the whole test, because the same text view is used again for the
    // footer further down.
    PLHeaderFooterTextView* editor = view()->textView();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->isHeader());
    EXPECT_TRUE(editor->toPlainText().isEmpty());
    EXPECT_TRUE(view()->headerFooterRulerView()->isVisible());
    // While the editor is open the view keeps the rectangle of the area being edited, and it must
    // be empty again afterwards.
    EXPECT_FALSE(view()->hidingHeaderFooterRect().isEmpty());
    QTest::keyClicks(editor, QStringLiteral("Budget 2027"));
    // A click on a cell ends the edit.
    QTest::mouseClick(view(), Qt::LeftButton, {}, view()->widgetPoint(view()->convertToRect({2, 5}).toQt().center()).toPoint());
    // Storing happens when the click ends the edit, so the event is closed here to make the header
    // its own undo step.
    document->noteEventEnded();
    EXPECT_FALSE(view()->isEditingHeaderOrFooter());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(view()->hidingHeaderFooterRect().isEmpty());
    EXPECT_EQ(sheet->header().string(), QStringLiteral("Budget 2027"));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Header"));
    document->undoManager()->undo();
    EXPECT_TRUE(sheet->header().isEmpty());

    // The footer opens with its stored text; ending without a change stores it unchanged.
    sheet->setFooter(AttributedString(QStringLiteral("Page")));
    QTest::mouseClick(view(), Qt::LeftButton, {}, area(false));
    ASSERT_TRUE(view()->isEditingHeaderOrFooter());
    EXPECT_FALSE(editor->isHeader());
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Page"));
    // True although nothing was typed, because it reports that an edit was ended and not that the
    // text changed.
    EXPECT_TRUE(view()->endTextViewEditing());
    EXPECT_EQ(sheet->footer().string(), QStringLiteral("Page"));
    EXPECT_FALSE(view()->endTextViewEditing());
}

TEST_F(HeaderFooterEditingTest, CellsPasteAsPlainTextAndALockedSheetOnlyBeeps)
{
    QTest::mouseClick(view(), Qt::LeftButton, {}, area(true));
    PLHeaderFooterTextView* editor = view()->textView();
    auto* data = new QMimeData;
    // The clipboard offers the same content as a cell block, as HTML and as text. The editor has
    // to pick the text: the tab between the numbers stays and the bold from the HTML does not come
    // along.
    data->setData(TSPasteboardData::MimeType, QByteArray("block"));
    data->setHtml(QStringLiteral("<b>12</b>"));
    data->setText(QStringLiteral("12\t13"));
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
    editor->paste();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("12\t13"));
    EXPECT_FALSE(editor->textCursor().charFormat().font().bold());
    view()->endTextViewEditing();

    sheet->setLocked(true);
    // The counter runs on across the whole program, so only the difference to this value means
    // anything.
    const int beeps = PLEditView::beepCount();
    QTest::mouseClick(view(), Qt::LeftButton, {}, area(true));
    EXPECT_FALSE(view()->isEditingHeaderOrFooter());
    EXPECT_EQ(PLEditView::beepCount(), beeps + 1);
    sheet->setLocked(false);
}

TEST_F(HeaderFooterEditingTest, TheRulerAddsTabsAndCyclesTheirKind)
{
    QTest::mouseClick(view(), Qt::LeftButton, {}, area(true));
    PLHeaderFooterRulerView* ruler = view()->headerFooterRulerView();
    ASSERT_EQ(ruler->client(), view()->textView());
    // The first-line and tail indents show; the head indent never does.
    ASSERT_EQ(ruler->markers().size(), 2);
    // Clicks go four pixels above the ruler's lower edge, and 100 pixels to the right of the text
    // view's left edge, clear of the two indent markers.
    const int y = ruler->height() - 4;
    // A click on free ruler adds a left tab there.
    const int x = ruler->mapFromParent(view()->textView()->geometry().topLeft()).x() + 100;
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(x, y));
    ASSERT_EQ(ruler->markers().size(), 3);
    const int tab = ruler->markerAt(QPointF(x, y));
    ASSERT_GE(tab, 0);
    // Reads the tab from the paragraph itself, so the checks cover the edited text as well as the
    // marker drawn on the ruler.
    auto tabType = [&] { return view()->textView()->textCursor().blockFormat().tabPositions().value(0).type; };
    EXPECT_EQ(tabType(), QTextOption::LeftTab);
    const QTextOption::TabType expected[] = {QTextOption::CenterTab, QTextOption::RightTab, QTextOption::LeftTab};
    for (QTextOption::TabType type : expected) {
        // The position stays the same throughout: a double-click on an existing tab changes its
        // kind, from left to centre to right and back to left, and adds no new one.
        QTest::mouseDClick(ruler, Qt::LeftButton, {}, QPoint(x, y));
        EXPECT_EQ(ruler->markers()[ruler->markerAt(QPointF(x, y))].type, type);
        EXPECT_EQ(tabType(), type);
    }
    // A decimal tab is outside that cycle and stays as it is.
    EXPECT_EQ(PLHeaderFooterRulerView::nextType(QTextOption::DelimiterTab), QTextOption::DelimiterTab);

    // The unit follows the preference while editing.
    setDefault(QStringLiteral("MeasurementUnits"), QStringLiteral("Inches"));
    // Changing the preference alone doesn't reach an open ruler; the view has to be told.
    view()->measurementUnitsChanged();
    EXPECT_EQ(ruler->measurementUnit(), QStringLiteral("Inches"));
    view()->endTextViewEditing();
}

TEST_F(HeaderFooterEditingTest, PageNumberAndCountGoIntoTheHeaderAsSingleCharacters)
{
    const char* commands[] = {"insertPageNumber", "insertPageCount", "insertDateAndTime"};
    for (const char* command : commands)
        EXPECT_FALSE(enabled(command)) << command;
    editHeader();
    for (const char* command : commands)
        EXPECT_TRUE(enabled(command)) << command;

    QTest::keyClicks(editor(), QStringLiteral("Page "));
    chooseMenuItem(document, "insertPageNumber");
    QTest::keyClicks(editor(), QStringLiteral(" of "));
    chooseMenuItem(document, "insertPageCount");
    chooseMenuItem(document, "insertPageCount");
    // Each placeholder shows as one # in the editor, whatever it stands for, so the kinds are told
    // apart below by attribute.
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("Page # of ##"));
    // Two placeholders side by side stay two: Backspace takes one.
    QTest::keyClick(editor(), Qt::Key_Backspace);
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("Page # of #"));
    // Typed text next to a placeholder is plain text.
    QTest::keyClicks(editor(), QStringLiteral("!"));

    EXPECT_TRUE(view()->endTextViewEditing());
    const AttributedString header = sheet->header();
    EXPECT_EQ(header.string(), QStringLiteral("Page # of #!"));
    AttributedString::Range run;
    // The lookup also returns the run: "Page " is 5 characters long, so the number sits at 5, and
    // the count follows " of " at 10. A length of 1 proves that neighbouring text did not take on
    // the attribute.
    EXPECT_EQ(TSPlaceholderString::placeholder(header, TSPageNumberPlaceholder, 0, &run), QVariant(TSPageNumberPlaceholder));
    EXPECT_EQ(run.location, 5);
    EXPECT_EQ(run.length, 1);
    EXPECT_EQ(TSPlaceholderString::placeholder(header, TSPageCountPlaceholder, 0, &run), QVariant(TSPageCountPlaceholder));
    EXPECT_EQ(run.location, 10);
    EXPECT_EQ(run.length, 1);
    for (const char* command : commands)
        EXPECT_FALSE(enabled(command)) << command;
}

TEST_F(HeaderFooterEditingTest, TheDateDialogOffersTenStylesAndInsertsTheChosenOne)
{
    editHeader();
    PLInsertDateAndTimeController* dialog = openDateDialog();
    ASSERT_TRUE(dialog);
    QTableWidget* table = dialog->dateAndTimeFormatTable();
    ASSERT_EQ(table->rowCount(), 10);
    // Pairs of date style and time style, where 0 leaves that part out: row 2 is the long date
    // alone, row 4 a time alone, and the last four rows have both.
    const int styles[][2] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 1}, {0, 2}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};
    QStringList samples;
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(PLInsertDateAndTimeController::objectValue(QStringLiteral("dateFormatterStyle"), row).toInt(), styles[row][0]);
        EXPECT_EQ(PLInsertDateAndTimeController::objectValue(QStringLiteral("timeFormatterStyle"), row).toInt(), styles[row][1]);
        samples << table->item(row, 0)->text();
        EXPECT_FALSE(samples.last().isEmpty());
    }
    // Rows count from 0 to 9, so 10 is the first one past the end and gives an invalid value.
    EXPECT_FALSE(PLInsertDateAndTimeController::objectValue(QStringLiteral("example"), 10).isValid());
    // Cancel inserts nothing.
    dialog->reject();
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor()->toPlainText().isEmpty());

    // A second time, the same samples; the long date, renewed on opening.
    dialog = openDateDialog();
    ASSERT_TRUE(dialog);
    QStringList again;
    for (int row = 0; row < 10; ++row)
        again << dialog->dateAndTimeFormatTable()->item(row, 0)->text();
    EXPECT_EQ(again, samples);
    dialog->dateAndTimeFormatTable()->selectRow(2);
    dialog->setAutomaticallyUpdate(1);
    // The text is made once before and once after the insertion, and either may match, so the test
    // holds even if midnight falls in between.
    const QString before = PLInsertDateAndTimeController::textOf(QDateTime::currentDateTime(), 3, 0);
    dialog->accept();
    // The text may arrive after accept has returned, so the test waits for it before looking.
    ASSERT_TRUE(waitFor([&] { return !editor()->toPlainText().isEmpty(); }));
    const QString after = PLInsertDateAndTimeController::textOf(QDateTime::currentDateTime(), 3, 0);
    EXPECT_TRUE(editor()->toPlainText() == before || editor()->toPlainText() == after) << editor()->toPlainText().toStdString();

    EXPECT_TRUE(view()->endTextViewEditing());
    const QVariant value = TSPlaceholderString::placeholder(sheet->header(), TSDateTimePlaceholder, 0, nullptr);
    // Row 2 gave styles 3 and 0, and the option for renewing gave the 1; all of it must be stored
    // with the text and not just the visible date.
    EXPECT_EQ(value.toMap(), dateSettings(3, 0, 1));
}

TEST_F(HeaderFooterEditingTest, AnEditedHeaderRenewsItsDateWhenTheWorkbookIsOpened)
{
    // One date renewed on opening, one kept, both written long ago.
    AttributedString header(QStringLiteral("1 January 2001"), {{TSPlaceholderAttributeName, dateSettings(3, 0, 1)}});
    header.append(AttributedString(QStringLiteral(" / ")));
    header.append(AttributedString(QStringLiteral("2 January 2001"), {{TSPlaceholderAttributeName, dateSettings(3, 0, 0)}}));
    sheet->setHeader(header);
    // The dates pass through the editor before they are saved, so this checks that an edit keeps
    // their settings and the texts 2001 as they were.
    editHeader();
    editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor(), QStringLiteral(" x"));
    EXPECT_TRUE(view()->endTextViewEditing());
    EXPECT_EQ(sheet->header().string(), QStringLiteral("1 January 2001 / 2 January 2001 x"));

    const QString path = folder.filePath(QStringLiteral("Dated.plenar"));
    QVariantMap error;
    ASSERT_TRUE(document->document()->writeToPath(path, TSPlenarDocumentType, false, nullptr, &error));
    // The workbook is closed so that opening it reads the file again. From here on the fixture's
    // sheet pointer belongs to a closed document and must not be used.
    closeAllDocuments();
    const QString before = PLInsertDateAndTimeController::textOf(QDateTime::currentDateTime(), 3, 0);
    document = PLDocumentRegistry::shared().openDocumentWithContentsOfURL(path, true, nullptr);
    const QString after = PLInsertDateAndTimeController::textOf(QDateTime::currentDateTime(), 3, 0);
    ASSERT_TRUE(document);
    const QString reopened = document->document()->sheetAtIndex(0)->header().string();
    // The first date was stored with renewal on and becomes today's; the second had it off and
    // keeps its text, as does the typed x.
    EXPECT_TRUE(reopened == before + QStringLiteral(" / 2 January 2001 x") || reopened == after + QStringLiteral(" / 2 January 2001 x"))
        << reopened.toStdString();
}
