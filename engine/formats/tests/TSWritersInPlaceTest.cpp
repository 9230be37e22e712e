// Every writer (CSV, package, OpenDocument, Excel) reads a cell kept as its parts where it stands: it writes what it writes for
// the cell made of them, and leaves it unmade.

#include "TSCSVExporter.h"
#include "TSCSVSettings.h"
#include "TSCell.h"
#include "TSCurrencyFormatter.h"
#include "TSDateFormatter.h"
#include "TSDocument.h"
#include "TSNumberFormatter.h"
#include "TSODFExporter.h"
#include "TSPercentFormatter.h"
#include "TSRow.h"
#include "TSSaver.h"
#include "TSScientificFormatter.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSStyleManager.h"
#include "TSTextFormatter.h"
#include "TSXLSExporter.h"
#include "UserDefaults.h"
#include "ZIPArchive.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QTemporaryDir>

namespace {

// A workbook whose constants are kept as their parts, in styles of every number kind, next
// to made cells (a formula, a commented cell) and under a row and a column style.
struct KeptWorkbook {
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Kept"));
    int kept = 0;

    KeptWorkbook()
    {
        document->addSheet(sheet.get());
        TSStyleManager* styles = document->styleManager();
        const auto styled = [&](const Ref<TSFormatter>& format) {
            return styles->addStyle(sheet->defaultStyle()->convertStyleToFormat(format.get()).get());
        };
        const Ref<TSStyle> plain(sheet->defaultStyle());
        const std::vector<Ref<TSStyle>> numberStyles{
            plain,
            styled(TSCurrencyFormatter::formatter()),
            styled(TSPercentFormatter::formatter()),
            styled(TSDateFormatter::formatter()),
            styled(TSNumberFormatter::formatterWithDecimals(2, true)),
            styled(TSScientificFormatter::formatter()),
            styled(Ref<TSFormatter>(TSTextFormatter::formatter())),
            styles->addStyle(plain->convertStyleToBackgroundColor(QColor(Qt::yellow)).get()),
        };
        const double numbers[] = {0, 1, -1400.5, 0.37, 1e-7, 123456789.125, 40000.25, 3.0e15};
        const QString texts[] = {QStringLiteral("alpha"), QStringLiteral("'quoted"), QStringLiteral("two\nlines"),
                                 QStringLiteral("  spaced\tout "), QStringLiteral("a,b \"c\""), QStringLiteral("=not a formula"),
                                 QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC"), QString()};
        // A row style and a column style that some kept cells share and others do not.
        const Ref<TSStyle> shaded = styles->addStyle(plain->convertStyleToBackgroundColor(QColor(Qt::cyan)).get());
        sheet->setDefaultStyleAtRowIndex(shaded.get(), 3);
        sheet->setDefaultStyleAtColumnIndex(numberStyles[4].get(), 9);
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 8; ++c) {
                const TSStyle* style = numberStyles[std::size_t(c)].get();
                if (sheet->keepPlainNumberAtColumnIndex(c, r, const_cast<TSStyle*>(style), numbers[(r + c) % 8]))
                    ++kept;
            }
            const QString& text = texts[std::size_t(r)];
            if (!text.isNull() && sheet->keepPlainTextAtColumnIndex(8, r, r == 3 ? shaded.get() : plain.get(), text))
                ++kept;
            if (sheet->keepPlainNumberAtColumnIndex(9, r, r % 2 ? numberStyles[4].get() : plain.get(), r * 2.5))
                ++kept;
        }
        // Cells of their own: made whatever happens.
        sheet->setCellContent(QStringLiteral("=A2*2+J3"), 10, 0);
        sheet->setCellContent(QStringLiteral("note"), 10, 1);
        sheet->setCellComment(QStringLiteral("a comment"), 10, 1);
        sheet->setCellContent(QStringLiteral("=\"x\"&I1"), 10, 5);
    }
    ~KeptWorkbook() { document->close(); }

    // The cells kept as parts, counted where they stand.
    int keptCells() const
    {
        int count = 0;
        for (const Ref<TSRow>& row : sheet->rows())
            if (row)
                for (auto it = row->cells().begin(); it != row->cells().end(); ++it)
                    count += it.isMade() ? 0 : 1;
        return count;
    }

    // Every cell made, as a view or an edit would.
    void makeAll()
    {
        for (int r = 0; r < sheet->rows().size(); ++r)
            for (int c = 0; c < sheet->columns().size(); ++c)
                sheet->cellAtColumnIndex(c, r);
        ASSERT_EQ(keptCells(), 0);
    }
};

// Sets the CSV defaults for the test and puts the old values back.
struct CSVDefaults {
    QVariantMap old;
    CSVDefaults()
    {
        for (const QString& key : {TSUserDefaultsCSVSeparator, TSUserDefaultsCSVEncoding})
            old.insert(key, UserDefaults::standard().value(key));
        UserDefaults::standard().setValue(TSUserDefaultsCSVSeparator, QStringLiteral(","));
        UserDefaults::standard().setValue(TSUserDefaultsCSVEncoding, qint64(4));
    }
    ~CSVDefaults()
    {
        for (auto it = old.cbegin(); it != old.cend(); ++it) {
            if (it.value().isValid())
                UserDefaults::standard().setValue(it.key(), it.value());
            else
                UserDefaults::standard().removeValue(it.key());
        }
    }
};

QByteArray member(const QString& path, const QString& name)
{
    QByteArray data;
    Ref<ZIPArchive> archive = ZIPArchive::archiveForReading(path);
    if (archive)
        archive->readEntry(name, &data);
    return data;
}

} // namespace

TEST(WritersInPlace, WriteKeptCellsAsTheirMadeCellsAndLeaveThemUnmade)
{
    CSVDefaults defaults;
    QTemporaryDir folder;
    struct Written {
        QByteArray csv;
        QByteArray package;
        QByteArray content;
        QByteArray styles;
        QString excel;
    };
    const auto write = [&](KeptWorkbook& book, const QString& name) {
        Written written;
        written.csv = TSCSVExporter(book.sheet.get(), nullptr).exportedData();
        TSSaver saver(book.document.get(), false, nullptr);
        EXPECT_TRUE(saver.createContent());
        written.package = saver.content();
        const QString ods = folder.filePath(name + QStringLiteral(".ods"));
        QVariantMap error;
        EXPECT_TRUE(TSODFExporter::exportDocument(book.document.get(), ods, nullptr, &error)) << error.value("reason").toString().toStdString();
        written.content = member(ods, QStringLiteral("content.xml"));
        written.styles = member(ods, QStringLiteral("styles.xml"));
        written.excel = makeRef<TSXLSExporter>(book.document.get(), nullptr)->perlProgram();
        return written;
    };

    KeptWorkbook kept;
    ASSERT_GE(kept.kept, 70);
    ASSERT_EQ(kept.keptCells(), kept.kept);
    const Written fromParts = write(kept, QStringLiteral("parts"));
    EXPECT_EQ(kept.keptCells(), kept.kept) << "a writer made cells";

    KeptWorkbook made;
    made.makeAll();
    const Written fromCells = write(made, QStringLiteral("cells"));

    EXPECT_EQ(fromParts.csv, fromCells.csv);
    EXPECT_EQ(fromParts.package, fromCells.package);
    EXPECT_EQ(fromParts.content, fromCells.content);
    EXPECT_EQ(fromParts.styles, fromCells.styles);
    EXPECT_EQ(fromParts.excel, fromCells.excel);
    // What was written is there: a number in its format and a text with its quotes.
    EXPECT_TRUE(fromParts.csv.contains("\"a,b \"\"c\"\"\""));
    EXPECT_TRUE(fromParts.content.contains("office:value-type=\"currency\" office:value=\"-1400.5\""));
    EXPECT_TRUE(fromParts.package.contains("Type=\"string\">&apos;&apos;quoted</Cell>"));
}
