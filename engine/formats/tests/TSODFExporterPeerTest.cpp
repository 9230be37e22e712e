// The exported package as the schema and as other spreadsheets see it: xmllint validates
// every member against the OpenDocument 1.0 schemas; LibreOffice (headless) and Gnumeric
// (ssconvert) open it and write it again as OpenDocument, and what they wrote shows what they
// read. Each peer test is skipped when its program is missing; the expected readings are
// committed below.

#include "ODLoader.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSCurrencyFormatter.h"
#include "TSDocument.h"
#include "TSFormatter.h"
#include "TSPercentFormatter.h"
#include "TSSheet.h"
#include "TSStyle.h"

#include "ODFExportSupport.h"
#include "ODFSchemaCheck.h"
#include "QtTestPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <typeinfo>

using odftest::cellText;
using odftest::property;

namespace {

// Two sheets, the second with a blank in its name, with values, formulas over both, styles,
// a merged block and a wide column.
struct SampleWorkbook {
    Ref<TSDocument> document = makeRef<TSDocument>();

    SampleWorkbook()
    {
        auto values = makeRef<TSSheet>(QStringLiteral("Values"));
        auto sales = makeRef<TSSheet>(QStringLiteral("Sales 2024"));
        document->addSheet(values.get());
        document->addSheet(sales.get());
        sales->setCellContent(QStringLiteral("40"), 0, 0);
        sales->setCellContent(QStringLiteral("2.5"), 0, 1);

        values->setCellContent(QStringLiteral("2"), 0, 0);
        values->setCellContent(QStringLiteral("=A1*3+'Sales 2024'!A1"), 1, 0);
        values->setCellContent(QStringLiteral("=A1<>3"), 2, 0);
        values->setCellContent(QStringLiteral("=A1/8"), 3, 0);
        values->setCellFormat(TSPercentFormatter::formatter().get(), 3, 0);
        values->setCellContent(QStringLiteral("=SUM('Sales 2024'!A1:A2)"), 4, 0);
        values->setCellContent(QStringLiteral("=\"n=\"&A1"), 5, 0);
        values->setCellContent(QStringLiteral("text"), 0, 1);
        values->setCellContent(QStringLiteral("12.5"), 1, 1);
        values->setCellFormat(TSCurrencyFormatter::formatterWithNegativeFormat(0).get(), 1, 1);
        values->setCellContent(QStringLiteral("=IF(A1>1;TRUE();FALSE())"), 2, 1);

        values->setCellContent(QStringLiteral("merged"), 0, 3);
        values->mergeCellsFrom({0, 3}, {1, 4}, {0, 3});
        QFont bold = values->defaultStyle()->font();
        bold.setBold(true);
        values->setCellFont(bold, 0, 1);
        values->setCellBackgroundColor(QColor(0xff, 0xcc, 0x00), 1, 1);
        values->setColumnWidth(150.0f, 0);
    }
    ~SampleWorkbook() { document->close(); }
};

// What a peer read from one cell, as it wrote it again.
struct Expected {
    const char* sheet;
    int column;
    int row;
    const char* type;
    const char* value;
    // The formula as the peer writes it, empty for a constant.
    const char* formula;
};

const Expected readings[] = {
    {"Values", 0, 0, "float", "2", ""},
    {"Values", 1, 0, "float", "46", "of:=[.A1]*3+[$'Sales 2024'.A1]"},
    {"Values", 2, 0, "boolean", "true", "of:=[.A1]<>3"},
    {"Values", 3, 0, "percentage", "0.25", "of:=[.A1]/8"},
    {"Values", 4, 0, "float", "42.5", "of:=SUM([$'Sales 2024'.A1:.A2])"},
    {"Values", 5, 0, "string", "n=2", "of:=\"n=\"&[.A1]"},
    {"Values", 0, 1, "string", "text", ""},
    {"Values", 1, 1, "currency", "12.5", ""},
    {"Values", 2, 1, "boolean", "true", "of:=IF([.A1]>1;TRUE();FALSE())"},
    {"Values", 0, 3, "string", "merged", ""},
    {"Sales 2024", 0, 0, "float", "40", ""},
    {"Sales 2024", 0, 1, "float", "2.5", ""},
};

QString valueOf(const TSXMLElement* cell, const QString& type)
{
    if (type == QLatin1String("boolean"))
        return cell->valueForAttribute(QStringLiteral("office:boolean-value"));
    if (type == QLatin1String("string"))
        return cellText(cell);
    return cell->valueForAttribute(QStringLiteral("office:value"));
}

// The tables of a package or of a flat document, by name.
QHash<QString, odftest::Table> tablesOf(const TSXMLDocument* content)
{
    QHash<QString, odftest::Table> tables;
    for (const TSXMLElement* table : odftest::tableElements(content))
        tables.insert(table->valueForAttribute(QStringLiteral("table:name")), odftest::readTable(table));
    return tables;
}

QString automaticStyleProperty(const TSXMLDocument* content, const TSXMLElement* element, const QString& properties,
                               const QString& attribute)
{
    if (!element)
        return QString();
    const TSXMLElement* style = odftest::stylesByName(content, QStringLiteral("office:automatic-styles"))
                                    .value(element->valueForAttribute(QStringLiteral("table:style-name")));
    return property(style, properties, attribute);
}

// Checks what a peer wrote after reading the sample: values, formulas with their results,
// sheet names, the merged block, styles and the column width.
// A length attribute in points.
double points(const QString& length)
{
    const struct {
        const char* unit;
        double points;
    } units[] = {{"cm", 72.0 / 2.54}, {"mm", 72.0 / 25.4}, {"in", 72.0}, {"pt", 1.0}};
    for (const auto& unit : units)
        if (length.endsWith(QLatin1String(unit.unit)))
            return length.chopped(2).toDouble() * unit.points;
    return -1;
}

// A peer that writes every number as "float" still reads percentages and amounts.
void expectSampleRead(const TSXMLDocument* content, bool checkFormulas, bool numbersAsFloat = false)
{
    ASSERT_TRUE(content);
    const QHash<QString, odftest::Table> tables = tablesOf(content);
    ASSERT_TRUE(tables.contains(QStringLiteral("Values")));
    ASSERT_TRUE(tables.contains(QStringLiteral("Sales 2024")));
    for (const Expected& want : readings) {
        SCOPED_TRACE(QStringLiteral("%1 %2,%3").arg(QLatin1String(want.sheet)).arg(want.column).arg(want.row).toStdString());
        const TSXMLElement* cell = tables.value(QString::fromUtf8(want.sheet)).cell(want.column, want.row);
        ASSERT_TRUE(cell);
        const QString type = QString::fromLatin1(want.type);
        const bool number = type == QLatin1String("percentage") || type == QLatin1String("currency");
        EXPECT_EQ(cell->valueForAttribute(QStringLiteral("office:value-type")),
                  numbersAsFloat && number ? QStringLiteral("float") : type);
        EXPECT_EQ(valueOf(cell, type), QString::fromUtf8(want.value));
        if (checkFormulas)
            EXPECT_EQ(cell->valueForAttribute(QStringLiteral("table:formula")), QString::fromUtf8(want.formula));
        else
            EXPECT_EQ(cell->valueForAttribute(QStringLiteral("table:formula")).isEmpty(), !*want.formula);
    }
    const odftest::Table& values = tables[QStringLiteral("Values")];
    const TSXMLElement* merged = values.cell(0, 3);
    EXPECT_EQ(merged->valueForAttribute(QStringLiteral("table:number-columns-spanned")), QStringLiteral("2"));
    EXPECT_EQ(merged->valueForAttribute(QStringLiteral("table:number-rows-spanned")), QStringLiteral("2"));
    EXPECT_EQ(values.cell(1, 4)->name(), QStringLiteral("table:covered-table-cell"));

    const QString text = QStringLiteral("style:text-properties");
    EXPECT_EQ(automaticStyleProperty(content, values.cell(0, 1), text, QStringLiteral("fo:font-weight")),
              QStringLiteral("bold"));
    EXPECT_EQ(automaticStyleProperty(content, values.cell(1, 1), QStringLiteral("style:table-cell-properties"),
                                     QStringLiteral("fo:background-color")),
              QStringLiteral("#ffcc00"));
    ASSERT_FALSE(values.columns.isEmpty());
    const QString width = automaticStyleProperty(content, values.columns[0], QStringLiteral("style:table-column-properties"),
                                                 QStringLiteral("style:column-width"));
    // 150 points; peers round to their own units.
    EXPECT_NEAR(points(width), 150.0, 0.5) << width.toStdString();
}

bool run(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(240000);
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << program.toStdString() << ": " << process.readAll().toStdString();
    return finished && process.exitCode() == 0;
}

// The sample exported into the folder; empty when the export failed.
QString exportSample(const QTemporaryDir& folder, bool withEmptySheet = false)
{
    SampleWorkbook sample;
    if (withEmptySheet) {
        sample.document->addSheet(makeRef<TSSheet>(QStringLiteral("Empty")).get());
        // Error results are marked in LibreOffice's namespace, which validation leaves out.
        auto errors = makeRef<TSSheet>(QStringLiteral("Errors"));
        sample.document->addSheet(errors.get());
        errors->setCellContent(QStringLiteral("=1/0"), 0, 0);
        errors->setCellContent(QStringLiteral("=NOSUCH(A1)"), 1, 0);
    }
    const QString path = folder.filePath(QStringLiteral("sample.ods"));
    QVariantMap error;
    const bool saved = sample.document->exportToPath(path, TSOpenDocumentType, &error);
    EXPECT_TRUE(saved) << error.value(QStringLiteral("reason")).toString().toStdString();
    return saved ? path : QString();
}

} // namespace

TEST(TSODFExporterPeers, PackageValidatesAgainstTheSchema)
{
    if (plenartest::xmllintProgram().isEmpty())
        GTEST_SKIP() << "xmllint is not installed (Debian package libxml2-utils)";
    if (plenartest::odfSchemaFolder().isEmpty())
        GTEST_SKIP() << plenartest::sharedDataMissing(QStringLiteral("data/odf-schema"));

    QTemporaryDir folder;
    const QString path = exportSample(folder, true);
    ASSERT_FALSE(path.isEmpty());
    Ref<ZIPArchive> archive = ZIPArchive::archiveForReading(path);
    ASSERT_TRUE(archive);
    for (const QString& member : {QStringLiteral("content.xml"), QStringLiteral("styles.xml"), QStringLiteral("meta.xml"),
                                 QStringLiteral("META-INF/manifest.xml")}) {
        QByteArray bytes;
        ASSERT_TRUE(archive->readEntry(member, &bytes)) << member.toStdString();
        EXPECT_EQ(plenartest::odfSchemaErrors(member, bytes, QDir(folder.path())), QString()) << member.toStdString();
    }
}

TEST(TSODFExporterPeers, LibreOfficeReadsTheWorkbook)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed; its expected readings are in this test";
    QTemporaryDir folder;
    const QString path = exportSample(folder);
    ASSERT_FALSE(path.isEmpty());
    // A profile of its own, so that no running LibreOffice and no user settings take part.
    const QString profile = QUrl::fromLocalFile(folder.filePath(QStringLiteral("profile"))).toString();
    ASSERT_TRUE(run(soffice,
                    {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                     QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--convert-to"),
                     QStringLiteral("fods"), QStringLiteral("--outdir"), folder.filePath(QStringLiteral("out")), path},
                    folder.path()));
    QFile flat(folder.filePath(QStringLiteral("out/sample.fods")));
    ASSERT_TRUE(flat.open(QIODevice::ReadOnly));
    expectSampleRead(TSXMLLoader::parseData(flat.readAll()).get(), true);
}

TEST(TSODFExporterPeers, GnumericReadsTheWorkbook)
{
    const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    if (ssconvert.isEmpty())
        GTEST_SKIP() << "ssconvert (Debian package gnumeric) is not installed; its expected readings are in this test";
    QTemporaryDir folder;
    const QString path = exportSample(folder);
    ASSERT_FALSE(path.isEmpty());
    const QString again = folder.filePath(QStringLiteral("again.ods"));
    ASSERT_TRUE(run(ssconvert, {QStringLiteral("-T"), QStringLiteral("Gnumeric_OpenCalc:odf"), path, again}, folder.path()));
    expectSampleRead(odftest::readMember(again, QStringLiteral("content.xml")).get(), false, true);
}

// Our own import of the export gives the workbook back: sheets, values, formulas, the styles
// both sides carry, merged blocks and column widths.
TEST(TSODFExporterPeers, ImportOfTheExportGivesTheWorkbookBack)
{
    SampleWorkbook sample;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sample.ods"));
    QVariantMap error;
    ASSERT_TRUE(sample.document->exportToPath(path, TSOpenDocumentType, &error));
    Ref<TSDocument> back = ODLoader::documentWithPath(path, nullptr);
    ASSERT_TRUE(back);
    const QList<Ref<TSSheet>>& sheets = sample.document->sheets();
    ASSERT_EQ(back->sheets().size(), sheets.size());
    for (int s = 0; s < sheets.size(); ++s) {
        TSSheet* original = sheets[s].get();
        TSSheet* read = back->sheets()[s].get();
        EXPECT_EQ(read->name(), original->name());
        const _TSPoint used = original->usedColumnsRows();
        EXPECT_EQ(read->usedColumnsRows(), used);
        for (int r = 0; r <= used.row; ++r)
            for (int c = 0; c <= used.column; ++c) {
                SCOPED_TRACE(QStringLiteral("%1 %2,%3").arg(original->name()).arg(c).arg(r).toStdString());
                EXPECT_EQ(read->cellContentAtColumnIndex(c, r), original->cellContentAtColumnIndex(c, r));
                EXPECT_EQ(read->cellStringValueAtColumnIndex(c, r), original->cellStringValueAtColumnIndex(c, r));
                const TSCell* a = original->cellAtColumnIndex(c, r);
                const TSCell* b = read->cellAtColumnIndex(c, r);
                if (!a || !a->expression())
                    continue;
                ASSERT_TRUE(b);
                EXPECT_EQ(b->isMergedCell(), a->isMergedCell());
                const TSStyle* want = a->style();
                const TSStyle* got = b->style();
                EXPECT_EQ(got->font().bold(), want->font().bold());
                EXPECT_EQ(got->hasBackground(), want->hasBackground());
                if (want->hasBackground()) {
                    EXPECT_EQ(got->backgroundColor().rgb(), want->backgroundColor().rgb());
                }
                if (want->format() && got->format()) {
                    EXPECT_EQ(typeid(*got->format()).name(), typeid(*want->format()).name());
                }
            }
        EXPECT_NEAR(read->columnWidthAtIndex(0), original->columnWidthAtIndex(0), 0.05);
    }
    back->close();
}
