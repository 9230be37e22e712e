// Copy Special from the Edit menu: the dialog's choices, kept only on Copy, and the forms it
// puts on the pasteboard from the active selection.

#include "AppTestSupport.h"

#include "PLCopyFormsDialog.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "TSDocument.h"
#include "TSPasteboard.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>

namespace {

// Each test gets its own pasteboard, installed as the general one, so what Copy Special writes can
// be read back directly, along with a new document and its first sheet.
class CopyFormsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        TSPasteboard::setGeneralPasteboard(&pasteboard);
        // Lists all six stored choices of the dialog among the changed defaults; the first test
        // also walks this list to clear them.
        for (const QString& key : {PLCopyFormsDialog::TextTypeDefault, PLCopyFormsDialog::TextFormatDefault,
                                   PLCopyFormsDialog::HTMLTypeDefault, PLCopyFormsDialog::PDFTypeDefault,
                                   PLCopyFormsDialog::PostScriptTypeDefault, PLCopyFormsDialog::TIFFTypeDefault})
            changedDefaults.append(key);
        document = PLDocumentRegistry::shared().newDocument();
        sheet = document->document()->sheetAtIndex(0);
        document->mainWindow()->show();
    }
    void TearDown() override
    {
        AppTest::TearDown();
        // The pasteboard is a member and dies with the fixture, so the general pointer must be
        // reset before then or it would dangle.
        TSPasteboard::setGeneralPasteboard(nullptr);
    }
    QAction* action() const { return document->mainWindow()->action(QStringLiteral("copySpecial")); }
    // Announcing the Edit menu first lets the action's enabled state be brought up to date, as
    // when a user opens the menu. Returns null if the action is disabled. The dialog is looked up
    // among the window's children, so an earlier one must be gone before the next call.
    PLCopyFormsDialog* openDialog()
    {
        emit document->mainWindow()->findChild<QMenu*>(QStringLiteral("editMenu"))->aboutToShow();
        if (!action()->isEnabled())
            return nullptr;
        action()->trigger();
        return document->mainWindow()->findChild<PLCopyFormsDialog*>();
    }

    TSPasteboard pasteboard{TSPasteboard::Kind::Memory};
    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
};

} // namespace

TEST_F(CopyFormsTest, UntouchedDefaultsOfferEveryFormAndTabSeparatedValues)
{
    for (const QString& key : changedDefaults)
        UserDefaults::standard().removeValue(key);
    document->editView()->setSelectionFrom({0, 0}, {0, 0});
    PLCopyFormsDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    for (QCheckBox* box : {dialog->textType(), dialog->HTMLType(), dialog->PDFType(), dialog->postScriptType(), dialog->TIFFType()})
        EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(dialog->textFormatMatrix()->button(0)->isChecked());
    // textFormat() counts from 1 while the buttons count from 0, so button 0 reads as format 1.
    EXPECT_EQ(dialog->textFormat(), 1);
    dialog->reject();
    // Runs the deferred deletion of the closed dialog now, as no event loop does it here; a
    // leftover dialog could be found by the next openDialog().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(CopyFormsTest, TheDialogOpensAsLastConfirmedAndKeepsItsChoicesOnlyOnCopy)
{
    // The format is stored counting from 0, so 3 here must read as textFormat() 4 below. PDF is
    // stored as off and is therefore absent from the expected types.
    setDefault(PLCopyFormsDialog::TextFormatDefault, 3);
    setDefault(PLCopyFormsDialog::PDFTypeDefault, 0);
    document->editView()->setSelectionFrom({0, 0}, {0, 0});
    PLCopyFormsDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(dialog->textType()->isChecked());
    EXPECT_EQ(dialog->textFormat(), 4);
    EXPECT_EQ(dialog->pasteboardTypes(), (QStringList{TSPasteboard::StringType, TSPasteboard::HTMLType, TSPasteboard::PostScriptType,
                                                      TSPasteboard::TIFFType}));
    // Without text the formats are off and read 0; without any type Copy is off.
    dialog->textType()->setChecked(false);
    EXPECT_FALSE(dialog->textFormatMatrix()->button(0)->isEnabled());
    EXPECT_EQ(dialog->textFormat(), 0);
    EXPECT_TRUE(dialog->copyButton()->isEnabled());
    // PDF started unchecked and text was just cleared, so these three are the last types that keep
    // Copy enabled.
    for (QCheckBox* box : {dialog->HTMLType(), dialog->postScriptType(), dialog->TIFFType()})
        box->setChecked(false);
    EXPECT_TRUE(dialog->pasteboardTypes().isEmpty());
    EXPECT_FALSE(dialog->copyButton()->isEnabled());
    dialog->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(UserDefaults::standard().integerForKey(PLCopyFormsDialog::TextTypeDefault), 1) << "cancel keeps nothing";
    EXPECT_TRUE(pasteboard.types().isEmpty()) << "cancel copies nothing";

    // The second dialog must again start from the stored values, not from the cancelled changes:
    // HTML on and PDF off. Both are then flipped, so the defaults read below can only come from
    // Copy.
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    dialog->textFormatMatrix()->button(1)->setChecked(true);
    dialog->HTMLType()->setChecked(false);
    dialog->PDFType()->setChecked(true);
    dialog->copyButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(UserDefaults::standard().integerForKey(PLCopyFormsDialog::PDFTypeDefault), 1);
    EXPECT_EQ(UserDefaults::standard().integerForKey(PLCopyFormsDialog::HTMLTypeDefault), 0);
    EXPECT_EQ(UserDefaults::standard().integerForKey(PLCopyFormsDialog::TextFormatDefault), 1);
}

TEST_F(CopyFormsTest, CopyPutsTheChosenFormsOfTheSelectionAndChangesNothing)
{
    sheet->setCellContent(QStringLiteral("a $"), 0, 0);
    sheet->setCellContent(QStringLiteral("=2*3"), 1, 0);
    document->noteEventEnded();
    document->editView()->setSelectionFrom({0, 0}, {1, 0});
    // Taken after the edits are closed and compared after the copy's own event has ended, so a
    // step registered by copying would show up as a different name.
    const QString undoName = document->undoManager()->undoActionName();
    PLCopyFormsDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    // Every choice is set explicitly, because the dialog opens with whatever is stored.
    dialog->textType()->setChecked(true);
    dialog->textFormatMatrix()->button(1)->setChecked(true);
    for (QCheckBox* box : {dialog->HTMLType(), dialog->postScriptType(), dialog->TIFFType()})
        box->setChecked(false);
    dialog->PDFType()->setChecked(true);
    dialog->copyButton()->click();
    document->noteEventEnded();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The single text choice puts two types on the pasteboard, the UTF-8 one ahead of the plain
    // string.
    EXPECT_EQ(pasteboard.types(), (QStringList{TSPasteboard::UTF8StringType, TSPasteboard::StringType, TSPasteboard::PDFType}));
    // With button 1 the formula travels as its source "=2*3", not as its result 6; neighbouring
    // cells are joined by a tab.
    EXPECT_EQ(pasteboard.dataForType(TSPasteboard::StringType), QByteArray("a $\t=2*3"));
    // PDF data starts with this marker; the check shows the kind of data, not what is drawn.
    EXPECT_TRUE(pasteboard.dataForType(TSPasteboard::PDFType).startsWith("%PDF-"));
    EXPECT_EQ(document->undoManager()->undoActionName(), undoName) << "copying names no undo step";

    // A locked sheet offers no Copy Special.
    sheet->setLocked(true);
    // The null comes from the disabled action, so no dialog is opened at all.
    EXPECT_EQ(openDialog(), nullptr);
}
