#include "AppTestSupport.h"

#include "PLApplication.h"
#include "PLDocumentController.h"
#include "PLInspectorController.h"
#include "PLInspectorWindowController.h"
#include "PLSheetCommands.h"
#include "PLSheetProxy.h"
#include "PLSheetsTableModel.h"
#include "TSDocument.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <memory>

namespace {

class DocumentPaneTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        document = newShownDocument(3);
        workbook = document->document();
        document->updateInspector();
    }
    void TearDown() override
    {
        PLInspectorWindowController::removeAllInspectors();
        AppTest::TearDown();
    }

    QVariant stored(const char* key) const { return workbook->userData().value(QString::fromLatin1(key)); }
    QStringList sheetNames() const
    {
        QStringList names;
        for (const Ref<TSSheet>& sheet : workbook->sheets())
            names.append(sheet->name());
        return names;
    }
    QStringList listedNames(const PLDocumentController& pane) const
    {
        QStringList names;
        for (int row = 0; row < pane.sheetsController()->rowCount(); ++row)
            names.append(pane.sheetsController()->index(row, 0).data().toString());
        return names;
    }
    static int selectedRow(const PLDocumentController& pane)
    {
        const QModelIndexList rows = pane.sheetsTable()->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    }
    // A row dragged in the list and let go above the target row.
    static bool drop(PLDocumentController& pane, int dragged, int target)
    {
        PLSheetsTableModel* model = pane.sheetsController();
        std::unique_ptr<QMimeData> data(model->mimeData({model->index(dragged, 0)}));
        const bool accepted = model->canDropMimeData(data.get(), Qt::MoveAction, target, 0, {});
        if (accepted)
            model->dropMimeData(data.get(), Qt::MoveAction, target, 0, {});
        return accepted;
    }

    PLDocument* document = nullptr;
    TSDocument* workbook = nullptr;
};

} // namespace

TEST_F(DocumentPaneTest, EachPropertyIsOneNamedUndoStepAndUndoRestoresWhatWasThere)
{
    PLDocumentController pane;
    struct Row {
        const char* key;
        const char* undoName;
        std::function<void(const QString&)> type;
    };
    const auto typeLine = [](QLineEdit* field) {
        return [field](const QString& text) {
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, text);
            QTest::keyClick(field, Qt::Key_Return);
        };
    };
    const Row table[] = {
        {"author", "Author", typeLine(pane.authorField())},
        {"title", "Title", typeLine(pane.titleField())},
        {"keywords", "Keywords", typeLine(pane.keywordsField())},
        {"comments", "Comments", [&pane](const QString& text) {
             pane.commentsView()->setFocus();
             pane.commentsView()->selectAll();
             QTest::keyClicks(pane.commentsView(), text);
             // Leaving the view sets it.
             QFocusEvent out(QEvent::FocusOut);
             QCoreApplication::sendEvent(pane.commentsView(), &out);
         }},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.key);
        EXPECT_FALSE(stored(row.key).isValid());
        row.type(QStringLiteral("Ada L"));
        document->noteEventEnded();
        EXPECT_EQ(stored(row.key), QStringLiteral("Ada L"));
        EXPECT_EQ(document->undoManager()->undoActionName(), QString::fromLatin1(row.undoName));
        row.type(QStringLiteral("Grace H"));
        document->noteEventEnded();
        EXPECT_EQ(stored(row.key), QStringLiteral("Grace H"));
        // The same text again is no step of its own.
        const int groups = document->undoManager()->undoGroupCount();
        row.type(QStringLiteral("Grace H"));
        document->noteEventEnded();
        EXPECT_EQ(document->undoManager()->undoGroupCount(), groups);

        undoStep(document);
        EXPECT_EQ(stored(row.key), QStringLiteral("Ada L"));
        undoStep(document);
        // There was none: the key goes again.
        EXPECT_FALSE(workbook->userData().contains(QString::fromLatin1(row.key)));
        redoStep(document);
        EXPECT_EQ(stored(row.key), QStringLiteral("Ada L"));
    }
    // The fields show what the workbook holds after undo and redo.
    document->updateInspector();
    EXPECT_EQ(pane.authorField()->text(), QStringLiteral("Ada L"));
    EXPECT_EQ(pane.commentsView()->toPlainText(), QStringLiteral("Ada L"));
    // A property of another type shows as no text.
    workbook->setUserData({{QStringLiteral("author"), 7}});
    document->updateInspector();
    EXPECT_EQ(pane.authorField()->text(), QString());
}

TEST_F(DocumentPaneTest, TheSearchIndexPopUpStoresTheItemsIndexAndIgnoresAnUnknownTitle)
{
    PLDocumentController pane;
    QComboBox* popUp = pane.spotlightSearchPopUp();
    ASSERT_EQ(popUp->count(), 4);
    // A new workbook indexes everything.
    EXPECT_EQ(stored("spotlight").toInt(), 3);
    EXPECT_EQ(popUp->currentIndex(), 3);
    for (int index : {1, 0, 2, 3}) {
        SCOPED_TRACE(index);
        popUp->setCurrentIndex(index);
        emit popUp->activated(index);
        document->noteEventEnded();
        EXPECT_EQ(stored("spotlight").typeId(), QMetaType::Int);
        EXPECT_EQ(stored("spotlight").toInt(), index);
        EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Spotlight Settings"));
        EXPECT_EQ(pane.spotlightSearch(), popUp->itemText(index));
    }
    popUp->setCurrentIndex(1);
    emit popUp->activated(1);
    document->noteEventEnded();
    undoStep(document);
    EXPECT_EQ(stored("spotlight").toInt(), 3);
    EXPECT_EQ(popUp->currentIndex(), 3);

    // A title no item has leaves the setting as it is (it would have stored -1, "everything").
    const int groups = document->undoManager()->undoGroupCount();
    document->perform([&] { pane.setSpotlightSearch(QStringLiteral("Everything, please")); });
    document->noteEventEnded();
    EXPECT_EQ(stored("spotlight").toInt(), 3);
    EXPECT_EQ(document->undoManager()->undoGroupCount(), groups);

    struct Lookup {
        QString title;
        int index;
    };
    for (const Lookup& lookup : {Lookup{QString(), -1}, Lookup{QStringLiteral("nothing at all"), -1}, Lookup{popUp->itemText(0), 0},
                                 Lookup{popUp->itemText(3), 3}})
        EXPECT_EQ(pane.spotlightSearchFromString(lookup.title), lookup.index) << lookup.title.toStdString();
    for (int index : {-1, 4, 99})
        EXPECT_TRUE(pane.stringForSpotlightSearch(index).isNull()) << index;
    // A workbook without the setting shows no item.
    workbook->setUserData({});
    document->updateInspector();
    EXPECT_TRUE(pane.spotlightSearch().isNull());
    EXPECT_EQ(popUp->currentIndex(), -1);
}

TEST_F(DocumentPaneTest, TheSheetListFollowsTheDocumentAndChoosesAndRenamesSheets)
{
    PLDocumentController pane;
    EXPECT_EQ(listedNames(pane), sheetNames());
    ASSERT_EQ(sheetNames().size(), 3);
    EXPECT_EQ(selectedRow(pane), 0);

    // Another sheet in the document window: its row is selected.
    document->setCurrentSheet(workbook->sheetAtIndex(2));
    document->updateInspector();
    EXPECT_EQ(selectedRow(pane), 2);
    // A row chosen here: its sheet becomes current. The refresh that follows keeps the rows
    // (a drag or a rename under way goes on).
    const QPersistentModelIndex pressed = pane.sheetsController()->index(1, 0);
    pane.sheetsTable()->selectRow(1);
    document->updateInspector();
    QCoreApplication::processEvents();
    EXPECT_TRUE(pressed.isValid());
    EXPECT_EQ(document->currentSheet(), workbook->sheetAtIndex(1));
    EXPECT_EQ(selectedRow(pane), 1);

    // Renaming in the list: one undo step; a name taken or blank is refused and stays.
    PLSheetsTableModel* model = pane.sheetsController();
    const QString first = workbook->sheetAtIndex(0)->name();
    ASSERT_TRUE(model->setData(model->index(0, 0), QStringLiteral("Costs"), Qt::EditRole));
    document->noteEventEnded();
    EXPECT_EQ(workbook->sheetAtIndex(0)->name(), QStringLiteral("Costs"));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Rename to Costs"));
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Costs"));
    for (const QString& refused : {workbook->sheetAtIndex(1)->name(), QStringLiteral("   ")}) {
        alerts.clear();
        model->setData(model->index(0, 0), refused, Qt::EditRole);
        document->noteEventEnded();
        EXPECT_EQ(workbook->sheetAtIndex(0)->name(), QStringLiteral("Costs"));
        EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Costs"));
        EXPECT_TRUE(waitFor([&] { return alerts.size() == 1; })) << refused.toStdString();
    }
    undoStep(document);
    EXPECT_EQ(workbook->sheetAtIndex(0)->name(), first);
    EXPECT_EQ(model->index(0, 0).data().toString(), first);

    // A sheet added by the sheet commands shows at once.
    document->perform([&] { PLSheetCommands::insertNewSheet(document, makeRef<TSSheet>().get(), 1); });
    document->noteEventEnded();
    document->updateInspector();
    EXPECT_EQ(listedNames(pane), sheetNames());
    EXPECT_EQ(listedNames(pane).size(), 4);
    EXPECT_EQ(selectedRow(pane), 1);

    // Proxies stand for their very sheet, and for its very name object only.
    const PLSheetProxy* proxy = model->proxyAt(0);
    const QString copy = QString(proxy->sheet()->name()).append(QString());
    EXPECT_TRUE(proxy->isEqual(workbook->sheetAtIndex(0)));
    EXPECT_FALSE(proxy->isEqual(workbook->sheetAtIndex(1)));
    EXPECT_TRUE(proxy->isEqual(&proxy->sheet()->name()));
    EXPECT_FALSE(proxy->isEqual(&copy));
    EXPECT_FALSE(proxy->isEqual(static_cast<const TSSheet*>(nullptr)));
}

TEST_F(DocumentPaneTest, DraggingARowMovesItsSheetWhereItIsDropped)
{
    struct Case {
        int dragged, target;
        bool accepted;
    };
    // Three rows: a drop above the row itself or above the next one leaves it in place.
    for (const Case& c : {Case{0, 0, false}, Case{0, 1, false}, Case{0, 2, true}, Case{0, 3, true}, Case{2, 0, true}, Case{2, 2, false},
                          Case{2, 3, false}, Case{1, 4, false}, Case{-1, 0, false}, Case{3, 0, false}})
        EXPECT_EQ(PLSheetsTableModel::acceptsDrop(c.dragged, c.target, 3), c.accepted) << c.dragged << " " << c.target;

    PLDocumentController pane;
    const QStringList before = sheetNames();
    // The first sheet just below itself: refused.
    EXPECT_FALSE(drop(pane, 0, 1));
    EXPECT_EQ(sheetNames(), before);
    // Below the last row (a drop on the list's empty end counts the same): the last sheet.
    EXPECT_TRUE(drop(pane, 0, -1));
    document->noteEventEnded();
    EXPECT_EQ(sheetNames(), (QStringList{before[1], before[2], before[0]}));
    EXPECT_EQ(listedNames(pane), sheetNames());
    EXPECT_TRUE(document->undoManager()->canUndo());
    // The last one back to the top.
    EXPECT_TRUE(drop(pane, 2, 0));
    document->noteEventEnded();
    EXPECT_EQ(sheetNames(), before);
    undoStep(document);
    EXPECT_EQ(listedNames(pane), (QStringList{before[1], before[2], before[0]}));
    undoStep(document);
    EXPECT_EQ(sheetNames(), before);

    // Only the list's own rows are dropped: other data, or a drop onto a row, is refused.
    PLSheetsTableModel* model = pane.sheetsController();
    QMimeData text;
    text.setText(QStringLiteral("0"));
    EXPECT_FALSE(model->canDropMimeData(&text, Qt::MoveAction, 2, 0, {}));
    EXPECT_FALSE(model->dropMimeData(&text, Qt::MoveAction, 2, 0, {}));
    std::unique_ptr<QMimeData> row(model->mimeData({model->index(0, 0)}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->formats(), QStringList{QStringLiteral("PLReorderSheetsPboardType")});
    EXPECT_EQ(row->data(QStringLiteral("PLReorderSheetsPboardType")), QByteArray("0"));
    EXPECT_FALSE(model->canDropMimeData(row.get(), Qt::MoveAction, -1, 0, model->index(2, 0)));
    EXPECT_EQ(sheetNames(), before);
}

TEST_F(DocumentPaneTest, WithoutADocumentOrDuringADialogThePaneIsReadOnly)
{
    PLInspectorWindowController* panel = PLInspectorWindowController::inspector();
    panel->setSelection(0);
    auto* pane = dynamic_cast<PLDocumentController*>(panel->pane(0));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->label(), QStringLiteral("Document"));
    EXPECT_TRUE(pane->authorField()->isEnabled());
    EXPECT_TRUE(pane->sheetsTable()->isEnabled());
    // The info tab may be made taller; the sheet list keeps its height.
    pane->tabView()->setCurrentIndex(0);
    EXPECT_EQ(pane->maxHeight(), 2 * pane->defHeight());
    pane->tabView()->setCurrentIndex(1);
    EXPECT_EQ(pane->maxHeight(), pane->defHeight());

    auto* dialog = new QDialog(document->mainWindow());
    document->runSheet(dialog, [](int) {});
    EXPECT_FALSE(pane->authorField()->isEnabled());
    EXPECT_FALSE(pane->spotlightSearchPopUp()->isEnabled());
    EXPECT_FALSE(pane->sheetsTable()->isEnabled());
    dialog->reject();
    ASSERT_TRUE(waitFor([&] { return !PLApplication::attachedSheet(document->mainWindow()); }));
    document->updateInspector();
    EXPECT_TRUE(pane->titleField()->isEnabled());

    PLInspectorController::sharedInstance().clear();
    EXPECT_FALSE(pane->authorField()->isEnabled());
    EXPECT_FALSE(pane->commentsView()->isEnabled());
    EXPECT_EQ(pane->sheetsController()->rowCount(), 0);
    EXPECT_EQ(pane->document(), nullptr);
}

// A locked sheet keeps its name: its row in the list takes no editing, as Format > Sheet >
// Rename is refused for it, and a name sent all the same changes nothing.
TEST_F(DocumentPaneTest, ALockedSheetsRowTakesNoNewName)
{
    PLDocumentController pane;
    PLSheetsTableModel* model = pane.sheetsController();
    TSSheet* sheet = workbook->sheetAtIndex(1);
    const QString name = sheet->name();
    EXPECT_TRUE(model->flags(model->index(1, 0)) & Qt::ItemIsEditable);
    sheet->setLocked(true);
    document->noteEventEnded();
    EXPECT_FALSE(model->flags(model->index(1, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    const std::size_t groups = document->undoManager()->undoGroupCount();
    model->setData(model->index(1, 0), QStringLiteral("Renamed"), Qt::EditRole);
    document->noteEventEnded();
    EXPECT_EQ(sheet->name(), name);
    EXPECT_EQ(document->undoManager()->undoGroupCount(), groups);
    sheet->setLocked(false);
}
