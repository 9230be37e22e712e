// Formulas whose references an edit broke (a sort, deleted rows, columns or sheets, a cut
// and paste, and the undo and redo of each) are saved as something the reader reads back:
// the workbook opens again with every formula still a formula.

#include "EditingFixture.h"
#include "TSExprError.h"
#include "TSLoaderProtocol.h"
#include "TSSortDescriptor.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

namespace {

struct BrokenReferencesSave : EditingFixture {
    QTemporaryDir folder;
    Ref<TSSheet> other = makeRef<TSSheet>(QStringLiteral("Other"));
    int saves = 0;

    BrokenReferencesSave()
    {
        document->addSheet(sheet.get());
        document->addSheet(other.get());
        undo.removeAllActions();
    }
    ~BrokenReferencesSave() override
    {
        other->close();
        document->close();
    }

    // Deletes the other sheet as the program's command does, with an undo that puts it back.
    void deleteOther()
    {
        document->removeSheetAtIndex(1);
        undo.registerUndo(this, [this] {
            document->insertSheet(other.get(), 1);
            undo.registerUndo(this, [this] { deleteOther(); });
        });
    }

    // A running total in B over the numbers 1..5 of A (B1 = A1, B2 = B1+A2, ...), a formula
    // in C on the row above and the column before, and one in D on the other sheet.
    void fill()
    {
        for (int r = 0; r < 5; ++r)
            number(0, r, r + 1);
        content(1, 0, QStringLiteral("=A1"));
        for (int r = 1; r < 5; ++r) {
            content(1, r, QStringLiteral("=B%1+A%2").arg(r).arg(r + 1));
            content(2, r, QStringLiteral("=IF(ISERROR(B%1);-1;B%1*2)").arg(r));
        }
        other->setCellContent(QStringLiteral("10"), 0, 0);
        content(3, 0, QStringLiteral("=Other!A1+A1"));
        endEvent();
    }

    // Saves and reopens the workbook; each formula comes back a formula with the same
    // value, and one saved again from the reopened workbook comes back as it went.
    void expectReadBack(const char* step)
    {
        SCOPED_TRACE(step);
        QVariantMap error;
        const QString path = folder.filePath(QStringLiteral("%1.plenar").arg(++saves));
        ASSERT_TRUE(document->writeToPath(path, TSPlenarDocumentType, true, nullptr, &error));
        Ref<TSDocument> read = TSDocument::documentAtPath(path, QString(), nullptr, &error);
        ASSERT_TRUE(read) << error.value(TSLoaderProtocol::Reason).toString().toStdString();
        TSSheet* first = read->sheetAtIndex(0);
        for (int r = 0; r < 6; ++r) {
            for (int c = 0; c < 5; ++c) {
                SCOPED_TRACE(testing::Message() << "column " << c << " row " << r << ": " << contentAt(c, r).toStdString());
                TSCell* before = cell(c, r);
                TSCell* after = first->cellAtColumnIndex(c, r);
                ASSERT_EQ(!before || before->isEmpty(), !after || after->isEmpty());
                if (!before || before->isEmpty())
                    continue;
                const QString content = after->content();
                // A formula that was only a broken reference reads as the error it gives.
                static const QRegularExpression loneReference(QStringLiteral("^=[^-+*/(;&]*$"));
                if (content != QStringLiteral("#REF!") || !loneReference.match(contentAt(c, r)).hasMatch()) {
                    EXPECT_EQ(content.startsWith(u'='), contentAt(c, r).startsWith(u'=')) << content.toStdString();
                }
                if (!contentAt(c, r).contains(QStringLiteral("#REF!"))) {
                    EXPECT_EQ(content, contentAt(c, r));
                }
                EXPECT_EQ(after->isError(), before->isError()) << content.toStdString();
                EXPECT_EQ(after->stringValue(), before->stringValue()) << content.toStdString();
            }
        }
        const QString again = folder.filePath(QStringLiteral("%1-again.plenar").arg(saves));
        ASSERT_TRUE(read->writeToPath(again, TSPlenarDocumentType, true, nullptr, &error));
        Ref<TSDocument> second = TSDocument::documentAtPath(again, QString(), nullptr, &error);
        ASSERT_TRUE(second);
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 5; ++c)
                EXPECT_EQ(second->sheetAtIndex(0)->cellContentAtColumnIndex(c, r), first->cellContentAtColumnIndex(c, r));
        second->close();
        read->close();
    }
};

} // namespace

TEST_F(BrokenReferencesSave, EveryEditThatBreaksAReferenceSavesAWorkbookThatOpens)
{
    struct Case {
        const char* name;
        std::function<void(BrokenReferencesSave&)> edit;
    };
    const Case cases[] = {
        {"sort of the running total",
         [](BrokenReferencesSave& t) {
             t.select(0, 0, 3, 4);
             t.selection->sortRowsBySortDescriptors({TSSortDescriptor(0, false)});
         }},
        {"sort of the whole sheet",
         [](BrokenReferencesSave& t) {
             t.select(-1, -1, t.sheet->maxColumns(), t.sheet->maxRows());
             t.selection->sortRowsBySortDescriptors({TSSortDescriptor(0, false)});
         }},
        {"deleted row",
         [](BrokenReferencesSave& t) {
             t.select(-1, 1, t.sheet->maxColumns(), 1);
             t.selection->deleteRows();
         }},
        {"deleted column",
         [](BrokenReferencesSave& t) {
             t.select(0, -1, 0, t.sheet->maxRows());
             t.selection->deleteColumns();
         }},
        {"deleted sheet", [](BrokenReferencesSave& t) { t.deleteOther(); }},
        {"cut and pasted above the first row",
         [](BrokenReferencesSave& t) {
             t.select(1, 1, 2, 2);
             t.selection->copyAsInternal();
             t.select(1, 0, 1, 0);
             t.selection->paste();
             t.select(0, 3, 0, 4);
             t.selection->cut();
             t.select(1, 2, 1, 2);
             t.selection->paste();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sheet->removeAllCells();
        if (document->count() < 2)
            document->addSheet(other.get());
        fill();
        undo.removeAllActions();
        c.edit(*this);
        endEvent();
        expectReadBack("edited");
        undo.undo();
        expectReadBack("undone");
        undo.redo();
        expectReadBack("redone");
        undo.undo();
        undo.removeAllActions();
    }
}

// What an edit writes where a reference was reads back as the broken reference, alone, in a
// range, behind a sheet's name or among other operands, and leaves quoted texts alone.
TEST_F(BrokenReferencesSave, TheBrokenReferenceFormsReadAsFormulas)
{
    const char* formulas[] = {"=#REF!#REF!+A1", "=A1+#REF!", "=#REF!A5", "=B#REF!*2", "=SUM(A#REF!:B5)",
                              "=Other!#REF!#REF!", "='Other'!#REF!5", "=IF(ISERROR(#REF!);3;4)", "=#ref!"};
    for (const char* formula : formulas) {
        SCOPED_TRACE(formula);
        content(4, 0, QString::fromLatin1(formula));
        TSCell* typed = cell(4, 0);
        ASSERT_TRUE(typed);
        EXPECT_FALSE(typed->isString()) << typed->content().toStdString();
        EXPECT_TRUE(typed->content().contains(QStringLiteral("#REF!"))) << typed->content().toStdString();
    }
    EXPECT_EQ(cell(4, 0)->error(), TSExprBrokenReference::sharedInstance());
    content(4, 1, QStringLiteral("=IF(ISERROR(B#REF!);3;4)"));
    EXPECT_DOUBLE_EQ(cell(4, 1)->doubleValue(), 3.0);
    content(4, 2, QStringLiteral("=\"#REF!A1\"&'x#REF!'"));
    EXPECT_EQ(cell(4, 2)->stringValue(), QStringLiteral("#REF!A1x#REF!"));
    // The "!" of != after a broken reference is the operator's.
    content(4, 3, QStringLiteral("=IF(#REF!!=\"\";1;2)"));
    EXPECT_FALSE(cell(4, 3)->isString());
    EXPECT_TRUE(cell(4, 3)->content().contains(QStringLiteral("#REF!!="))) << cell(4, 3)->content().toStdString();
}
