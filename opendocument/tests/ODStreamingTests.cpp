// Rows made while the content is written give the package that the same rows in the tree give.

#include "ODCellStyle.h"
#include "ODCurrencyStyle.h"
#include "ODNumberStyle.h"
#include "ODRowStyle.h"
#include "ODSpreadsheetDocument.h"
#include "ODStyle.h"
#include "ODTable.h"
#include "ODTableCell.h"
#include "ODTableColumn.h"
#include "ODTableRow.h"
#include "ODTableRowSource.h"
#include "ODXMLDocumentWriter.h"
#include "ODTestSupport.h"
#include "ZIPArchive.h"
#include "ZIPEntry.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

// Rows of every kind: heights and repeats, cell styles shared between rows and equal ones
// made apart, data styles, spans over covered cells, texts with spaces, tabs and lines.
std::vector<Ref<ODTableRow>> sampleRows()
{
    auto currency = ODCellStyle::defaultStyle();
    auto currencyData = makeRef<ODCurrencyStyle>();
    currencyData->setCurrencySymbol(QStringLiteral("€"));
    currencyData->setDecimalPlaces(2);
    currency->setDataStyle(currencyData);
    auto bold = ODCellStyle::defaultStyle();
    bold->setFontWeight(1);
    std::vector<Ref<ODTableRow>> rows;
    for (int r = 0; r < 12; ++r) {
        auto row = makeRef<ODTableRow>();
        row->setHeight(r % 3 == 0 ? 20.0f : 14.0f);
        row->setUseOptimalRowHeight(r % 2 == 0);
        ODTableCell* cell = row->addCell();
        cell->setStyle(currency);
        cell->setCurrency(r * 1.5);
        cell->setText(QStringLiteral("%1 €").arg(r * 1.5));
        cell = row->addCell();
        // A style of its own, equal to the others of its kind.
        auto decimals = makeRef<ODNumberStyle>();
        decimals->setDecimalPlaces(r % 4);
        cell->style()->setDataStyle(decimals);
        cell->setDouble(r / 7.0);
        cell->setText(QString::number(r / 7.0));
        cell = row->addCell();
        cell->setStyle(bold);
        cell->setString(r % 2 ? QStringLiteral("  two\tparts\nand a line") : QStringLiteral("<&>\"'"));
        if (r == 5) {
            cell = row->addCell();
            cell->setString(QStringLiteral("spanned"));
            cell->setColumnsSpanned(2);
            row->addCoveredCell();
        } else if (r > 8) {
            cell = row->addCell();
            cell->setFormula(QStringLiteral("oooc:=[.A1]*2"), r * 3.0);
            cell->setColumnsRepeated(2);
        }
        if (r == 10)
            row->setRowsRepeated(3);
        rows.push_back(row);
    }
    return rows;
}

// Hands out rows made before, with their styles in the order a tree offers them.
class ListedRows : public ODTableRowSource {
public:
    explicit ListedRows(std::vector<Ref<ODTableRow>> rows) : m_rows(std::move(rows)) {}

    std::vector<Ref<ODStyle>> stylesInOrder() override
    {
        std::vector<Ref<ODStyle>> order;
        std::unordered_set<const ODStyle*> offered;
        const auto offer = [&](ODStyle* style) {
            if (offered.insert(style).second)
                order.emplace_back(style);
        };
        for (const Ref<ODTableRow>& row : m_rows) {
            offer(row->style());
            for (const Ref<ODTableCell>& cell : row->cells())
                offer(cell->style());
        }
        return order;
    }
    Ref<ODTableRow> nextRow() override { return m_next < m_rows.size() ? m_rows[m_next++] : nullptr; }

private:
    std::vector<Ref<ODTableRow>> m_rows;
    std::size_t m_next = 0;
};

// Two tables; the first keeps `held` of its rows in the tree and gives the rest from a
// source when `streamed`, the second always holds its rows.
QByteArray savedContent(bool streamed, std::size_t held, const QTemporaryDir& folder, const QString& name,
                        QByteArray* styles)
{
    auto document = makeRef<ODSpreadsheetDocument>();
    for (int t = 0; t < 2; ++t) {
        ODTable* table = document->addTable();
        table->addColumn()->setWidth(80.0f + float(t));
        std::vector<Ref<ODTableRow>> rows = sampleRows();
        std::vector<Ref<ODTableRow>> later;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (t == 0 && streamed && i >= held)
                later.push_back(rows[i]);
            else
                table->addRow(rows[i]);
        }
        if (t == 0 && streamed)
            table->setRowSource(std::make_unique<ListedRows>(std::move(later)));
    }
    const QString path = folder.filePath(name);
    QString error;
    EXPECT_TRUE(document->saveDocumentToPath(path, &error)) << error.toStdString();
    Ref<ZIPArchive> archive = ZIPArchive::archiveForReading(path);
    QByteArray content;
    EXPECT_TRUE(archive && archive->readEntry(QStringLiteral("content.xml"), &content));
    EXPECT_TRUE(archive && archive->readEntry(QStringLiteral("styles.xml"), styles));
    return content;
}

} // namespace

TEST(ODStreamingTests, RowsFromASourceWriteTheContentTheTreeWrites)
{
    QTemporaryDir folder;
    QByteArray treeStyles;
    const QByteArray tree = savedContent(false, 0, folder, QStringLiteral("tree.ods"), &treeStyles);
    ASSERT_TRUE(tree.contains("table:number-rows-repeated=\"3\""));
    for (const std::size_t held : {std::size_t(0), std::size_t(4)}) {
        SCOPED_TRACE(held);
        QByteArray styles;
        const QByteArray streamed = savedContent(true, held, folder, QStringLiteral("streamed-%1.ods").arg(held), &styles);
        EXPECT_EQ(streamed, tree);
        EXPECT_EQ(styles, treeStyles);
    }
}

TEST(ODStreamingTests, DocumentWriterGivesTheTreesTextInPieces)
{
    auto root = makeRef<ODXMLElement>(QStringLiteral("doc"));
    auto head = makeRef<ODXMLElement>(QStringLiteral("head"));
    head->setAttribute(QStringLiteral("a"), QStringLiteral("<1>"));
    root->addChild(head);
    auto filled = makeRef<ODXMLElement>(QStringLiteral("list"));
    filled->addChild(makeRef<ODXMLElement>(QStringLiteral("first")));
    root->addChild(filled);
    auto empty = makeRef<ODXMLElement>(QStringLiteral("empty"));
    root->addChild(empty);
    root->addChild(makeRef<ODXMLText>(QStringLiteral("tail & end")));

    const auto items = [](int count, const QString& name) {
        return [count, name, made = 0](QByteArray* out) mutable {
            if (made == count)
                return false;
            auto item = makeRef<ODXMLElement>(name);
            item->setAttribute(QStringLiteral("n"), QString::number(made++));
            item->appendTo(out);
            return true;
        };
    };
    QByteArray written;
    int pieces = 0;
    ODXMLDocumentWriter writer(*root, {{filled.get(), items(3, QStringLiteral("item"))}, {empty.get(), items(0, QStringLiteral("none"))}});
    while (writer.next(&written))
        ++pieces;
    EXPECT_GE(pieces, 5);

    // The tree with the filled children in place, written whole.
    for (int n = 0; n < 3; ++n) {
        auto item = makeRef<ODXMLElement>(QStringLiteral("item"));
        item->setAttribute(QStringLiteral("n"), QString::number(n));
        filled->addChild(item);
    }
    QByteArray whole = root->documentData();
    // An open element is written in the long form even when nothing fills it.
    whole.replace("<empty/>", "<empty></empty>");
    EXPECT_EQ(written, whole);
}
