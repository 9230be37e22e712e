#include "PrintInfo.h"
#include "SharedData.h"
#include "TSXLSExporter.h"
#include "TSXLSLoader.h"

#include "TSCell.h"
#include "TSColumn.h"
#include "TSCurrencyFormatter.h"
#include "TSCustomDateFormatter.h"
#include "TSDateFormatter.h"
#include "TSDocument.h"
#include "TSExprError.h"
#include "TSExprString.h"
#include "TSLine.h"
#include "TSLoaderProtocol.h"
#include "TSMergedCell.h"
#include "TSNumberFormatter.h"
#include "TSPatternedLine.h"
#include "TSPercentFormatter.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSStandardFormatter.h"
#include "TSStyle.h"
#include "TSTextFormatter.h"
#include "WorkbookDump.h"
#include "XLSTestBytes.h"

#include <QDir>
#include <QFile>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <set>

using namespace xlstest;

namespace {

const QString FixtureFolder = QStringLiteral(PLENAR_SOURCE_DIR "/engine/formats/tests/data/xls");

struct Recorder : TSLoaderProtocol {
    std::vector<float> progress;
    QList<QVariantMap> warnings;
    QList<QVariantMap> cellWarnings;
    void setProgress(float value) override { progress.push_back(value); }
    void openDocumentWarning(const QVariantMap& warning) override { warnings.append(warning); }
    void openDocumentWarningSheet(const QVariantMap& warning, TSSheet*, TSColumn*, TSRow*) override
    {
        cellWarnings.append(warning);
    }
    bool hasReason(const QString& reason) const
    {
        for (const QVariantMap& warning : warnings)
            if (warning.value(TSLoaderProtocol::Reason).toString() == reason)
                return true;
        return false;
    }
};

Ref<TSDocument> load(const QString& path, Recorder* recorder = nullptr, QVariantMap* error = nullptr)
{
    return TSXLSLoader::documentWithPath(path, recorder, error);
}

// With readsFormulas off every formula cell keeps Excel's cached result.
Ref<TSDocument> loadCached(const QString& path, QVariantMap* error = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    auto loader = makeRef<TSXLSLoader>();
    loader->setReadsFormulas(false);
    return loader->documentWithData(file.readAll(), nullptr, error);
}

Ref<TSDocument> loadBytes(const QByteArray& bytes, QVariantMap* error, Recorder* recorder = nullptr)
{
    auto loader = makeRef<TSXLSLoader>();
    return loader->documentWithData(bytes, recorder, error);
}

// The cells of a sheet, each once (a merged block is one cell).
std::vector<TSCell*> cellsOf(const TSSheet* sheet)
{
    std::set<TSCell*> seen;
    std::vector<TSCell*> cells;
    for (const Ref<TSRow>& row : sheet->rows()) {
        if (!row)
            continue;
        for (const Ref<TSCell>& cell : row->cells())
            if (seen.insert(cell.get()).second)
                cells.push_back(cell.get());
    }
    return cells;
}

double weight(int row, int column)
{
    return 1 + (7 * row + 13 * column) % 101;
}

bool near(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// What the import made of one sheet, in the dump's terms.
struct SheetDump {
    std::map<std::pair<int, int>, double> numbers;
    std::map<std::pair<int, int>, QString> texts;
    std::map<std::pair<int, int>, int> booleans;
    std::map<std::pair<int, int>, int> errors;
    std::set<std::tuple<int, int, int, int>> merged;
};

SheetDump dumpSheet(const TSSheet* sheet)
{
    SheetDump dump;
    for (TSCell* cell : cellsOf(sheet)) {
        if (!cell->expression())
            continue;
        const _TSPoint p = cell->point();
        const std::pair<int, int> key{p.row, p.column};
        switch (cell->object().kind()) {
        case TSCellValue::Kind::Number:
        case TSCellValue::Kind::Date:
            dump.numbers[key] = cell->doubleValue();
            break;
        case TSCellValue::Kind::String:
            dump.texts[key] = cell->object().stringValue();
            break;
        case TSCellValue::Kind::Boolean:
            dump.booleans[key] = cell->object().booleanValue() ? 1 : 0;
            break;
        case TSCellValue::Kind::Error:
            dump.errors[key] = TSXLSExporter::excelErrorCodeForError(cell->object().errorValue());
            break;
        case TSCellValue::Kind::Empty:
            break;
        }
    }
    for (TSCell* cell : cellsOf(sheet))
        if (cell->isMergedCell()) {
            const _TSPointRange range = static_cast<TSMergedCell*>(cell)->pointRange();
            dump.merged.insert({range.from.row, range.to.row, range.from.column, range.to.column});
        }
    return dump;
}

} // namespace

// Every sample workbook opens, and its sheets, values, merged blocks, column widths and row
// heights agree with what python3-xlrd read from it (data/xls/cells.txt, made by
// make_cells.py there).
TEST(TSXLSLoader, SampleWorkbooksAgreeWithXlrd)
{
    PLENAR_SKIP_WITHOUT_SHARED_DATA("data/xls");
    std::map<QString, QStringList> expected = xlstest::dumpSections(FixtureFolder + QStringLiteral("/cells.txt"));
    ASSERT_FALSE(expected.empty());
    const QDir folder(plenartest::sharedData(QStringLiteral("data/xls")));
    const QStringList files = folder.entryList({QStringLiteral("*.xls")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), qsizetype(expected.size()));
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QVariantMap error;
        Ref<TSDocument> document = loadCached(folder.filePath(name), &error);
        ASSERT_TRUE(document) << error.value(TSLoaderProtocol::Reason).toString().toStdString();

        TSSheet* sheet = nullptr;
        SheetDump dump;
        std::map<std::pair<int, int>, double> listedNumbers;
        std::map<std::pair<int, int>, QString> listedTexts;
        auto checkListed = [&] {
            if (!sheet)
                return;
            for (const auto& [key, value] : listedNumbers) {
                const auto found = dump.numbers.find(key);
                if (found == dump.numbers.end())
                    ADD_FAILURE() << "no number at " << key.first << "," << key.second;
                else
                    EXPECT_TRUE(near(found->second, value)) << key.first << "," << key.second << ": " << found->second
                                                            << " != " << value;
            }
            for (const auto& [key, value] : listedTexts)
                EXPECT_EQ(dump.texts[key], value) << key.first << "," << key.second;
            listedNumbers.clear();
            listedTexts.clear();
        };
        for (const QString& line : expected[name]) {
            const QStringList f = line.split(u'|');
            const QString& kind = f[0];
            if (kind == QLatin1String("sheet")) {
                checkListed();
                sheet = document->sheetAtIndex(f[1].toInt());
                SCOPED_TRACE(f[2].toStdString());
                EXPECT_EQ(sheet->name(), f[2]);
                EXPECT_EQ(sheet->isVisible(), f[3] == QLatin1String("0"));
                dump = dumpSheet(sheet);
                continue;
            }
            SCOPED_TRACE(sheet->name().toStdString());
            const int a = f.value(1).toInt();
            const int b = f.value(2).toInt();
            if (kind == QLatin1String("numbers")) {
                EXPECT_EQ(qsizetype(dump.numbers.size()), a);
                double absolute = 0;
                double weighted = 0;
                for (const auto& [key, value] : dump.numbers) {
                    absolute += std::fabs(value);
                    weighted += value * weight(key.first, key.second);
                }
                EXPECT_TRUE(near(absolute, f[2].toDouble())) << absolute << " != " << f[2].toStdString();
                EXPECT_TRUE(near(weighted, f[3].toDouble())) << weighted << " != " << f[3].toStdString();
            } else if (kind == QLatin1String("n")) {
                listedNumbers[{a, b}] = f[3].toDouble();
            } else if (kind == QLatin1String("texts")) {
                EXPECT_EQ(qsizetype(dump.texts.size()), a);
                QByteArray joined;
                for (const auto& [key, value] : dump.texts)
                    joined += QStringLiteral("%1,%2,%3\n").arg(key.first).arg(key.second).arg(value).toUtf8();
                EXPECT_EQ(QCryptographicHash::hash(joined, QCryptographicHash::Sha1).toHex(), f[2].toLatin1());
            } else if (kind == QLatin1String("t")) {
                const QString json = f.mid(3).join(u'|');
                listedTexts[{a, b}] = QJsonDocument::fromJson("[" + json.toUtf8() + "]").array().at(0).toString();
            } else if (kind == QLatin1String("b")) {
                EXPECT_EQ(dump.booleans[std::make_pair(a, b)], f[3].toInt()) << a << "," << b;
            } else if (kind == QLatin1String("e")) {
                EXPECT_EQ(dump.errors[std::make_pair(a, b)], f[3].toInt()) << a << "," << b;
            } else if (kind == QLatin1String("m")) {
                EXPECT_TRUE(dump.merged.count({a, b, f[3].toInt(), f[4].toInt()})) << line.toStdString();
            } else if (kind == QLatin1String("w")) {
                const TSColumn* column = sheet->columnAtIndex(a);
                const float width = column ? column->realWidth() : sheet->defaultColumn()->realWidth();
                EXPECT_FLOAT_EQ(width, TSXLSLoader::roundedPoints(float(b) / 42.5f)) << line.toStdString();
                EXPECT_EQ(column && column->isHidden(), f[3] == QLatin1String("1")) << line.toStdString();
            } else if (kind == QLatin1String("h")) {
                const TSRow* row = sheet->rowAtIndex(a);
                const float height = row ? row->realHeight() : sheet->defaultRow()->realHeight();
                EXPECT_FLOAT_EQ(height, TSXLSLoader::roundedPoints(float(b) / 20.0f)) << line.toStdString();
                EXPECT_EQ(row && row->isHidden(), f[3] == QLatin1String("1")) << line.toStdString();
            }
        }
        checkListed();
        document->close();
    }
}

namespace {

// A cell's result as the comparison lists it: "n:2.5", "t:abc", "b:1", "e:#DIV/0!" or "-".
QString resultText(const TSCell* cell)
{
    return formatstest::valueText(cell);
}

bool sameResult(const TSCell* ours, const TSCell* excel)
{
    const bool oursNumber = ours->object().kind() == TSCellValue::Kind::Number || ours->object().kind() == TSCellValue::Kind::Date;
    const bool excelNumber = excel->object().kind() == TSCellValue::Kind::Number || excel->object().kind() == TSCellValue::Kind::Date;
    if (oursNumber && excelNumber) {
        const double a = ours->doubleValue();
        const double b = excel->doubleValue();
        return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
    }
    return resultText(ours) == resultText(excel);
}

} // namespace

// The engine recalculates the imported formulas to the results Excel cached, except where
// the listed differences say why it cannot (functions it lacks, array formulas, ...); and no
// sheet holds fewer formulas than data/xls/formula-counts.txt says it did.
TEST(TSXLSLoader, ImportedFormulasGiveExcelsResults)
{
    PLENAR_SKIP_WITHOUT_SHARED_DATA("data/xls");
    std::map<QString, int> expectedFormulas;
    QFile counts(FixtureFolder + QStringLiteral("/formula-counts.txt"));
    ASSERT_TRUE(counts.open(QIODevice::ReadOnly | QIODevice::Text));
    while (!counts.atEnd()) {
        const QString line = QString::fromUtf8(counts.readLine()).trimmed();
        if (!line.isEmpty() && !line.startsWith(u'#'))
            expectedFormulas[line.section(u'|', 0, 1)] = line.section(u'|', 2).toInt();
    }
    ASSERT_FALSE(expectedFormulas.empty());
    std::map<QString, int> formulas;
    QSet<QString> listed;
    QFile list(FixtureFolder + QStringLiteral("/formula-differences.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
    while (!list.atEnd()) {
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        if (!line.isEmpty() && !line.startsWith(u'#'))
            listed.insert(line.section(u'|', 0, 2));
    }
    const QDir folder(plenartest::sharedData(QStringLiteral("data/xls")));
    QStringList unexpected;
    QSet<QString> seen;
    for (const QString& name : folder.entryList({QStringLiteral("*.xls")}, QDir::Files, QDir::Name)) {
        Ref<TSDocument> excel = loadCached(folder.filePath(name));
        Ref<TSDocument> ours = load(folder.filePath(name));
        ASSERT_TRUE(excel && ours) << name.toStdString();
        for (int index = 0; index < excel->sheets().size(); ++index) {
            TSSheet* excelSheet = excel->sheetAtIndex(index);
            TSSheet* ourSheet = ours->sheetAtIndex(index);
            for (TSCell* cell : cellsOf(ourSheet))
                if (cell->content().startsWith(u'='))
                    ++formulas[name + u'|' + ourSheet->name()];
            for (TSCell* expected : cellsOf(excelSheet)) {
                const _TSPoint p = expected->point();
                const TSCell* cell = ourSheet->cellAtColumnIndex(p.column, p.row);
                if (cell && sameResult(cell, expected))
                    continue;
                const QString key = QStringLiteral("%1|%2|%3").arg(name, excelSheet->name(), TSColumn::stringForIndex(p.column) + QString::number(p.row + 1));
                const QString wholeSheet = QStringLiteral("%1|%2|*").arg(name, excelSheet->name());
                seen.insert(key);
                seen.insert(wholeSheet);
                if (!listed.contains(key) && !listed.contains(wholeSheet))
                    unexpected << key + u'|' + (cell ? resultText(cell) : QStringLiteral("none")) + u'|' + resultText(expected) + u'|' + (cell ? cell->content() : QString());
            }
        }
        excel->close();
        ours->close();
    }
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(u'\n').toStdString();
    EXPECT_EQ(formulas, expectedFormulas);
    // A listed difference that went away is taken off the list.
    for (const QString& key : listed)
        EXPECT_TRUE(seen.contains(key)) << "no longer differs: " << key.toStdString();
}

TEST(TSXLSLoader, NumberFormatCodes)
{
    const QVariantMap locale{{QStringLiteral("NSDecimalSeparator"), QStringLiteral(".")},
                             {QStringLiteral("NSDateTimeOrdering"), QStringLiteral("DMYH")},
                             {QStringLiteral("DateSeparator"), QStringLiteral(".")}};
    struct NumberCase {
        const char* code;
        int decimals;
        bool thousands;
        int negative;
        const char* prefix;
        const char* suffix;
    };
    for (const NumberCase& c : std::initializer_list<NumberCase>{
             {"#,##0.00", 2, true, 0, "", ""},
             {"#,##0;[Red]-#,##0", 0, true, 17, "", ""},
             {"#,##0_);[Red]\\(#,##0\\)", 0, true, 49, "", ""},
             {"0.0 \"kg\"", 1, false, 0, "", " kg"},
             {"\"Nr. \"0", 0, false, 0, "Nr. ", ""},
             {"0.00E+00", 2, false, 0, "", ""},
             // Colour names hold date letters but no date.
             {"0;[Cyan]-0", 0, false, 0, "", ""},
             {"0.00;[Yellow]0.00", 2, false, 0, "", ""},
         }) {
        SCOPED_TRACE(c.code);
        Ref<TSFormatter> formatter = TSXLSLoader::formatterForString(QString::fromUtf8(c.code), locale);
        auto* number = dynamic_cast<TSNumberFormatter*>(formatter.get());
        ASSERT_TRUE(number && typeid(*number) == typeid(TSNumberFormatter));
        EXPECT_EQ(number->decimals(), c.decimals);
        EXPECT_EQ(number->isThousandsSeparator(), c.thousands);
        EXPECT_EQ(number->negativeFormat(), c.negative);
        EXPECT_EQ(number->prefix(), QString::fromUtf8(c.prefix));
        EXPECT_EQ(number->suffix(), QString::fromUtf8(c.suffix));
    }

    auto percent = TSXLSLoader::formatterForString(QStringLiteral("0.00%"), locale);
    ASSERT_TRUE(dynamic_cast<TSPercentFormatter*>(percent.get()));
    EXPECT_EQ(static_cast<TSPercentFormatter*>(percent.get())->decimals(), 2);
    EXPECT_EQ(static_cast<TSPercentFormatter*>(TSXLSLoader::formatterForString(QStringLiteral("0%")).get())->decimals(), 0);

    auto euro = TSXLSLoader::formatterForString(QStringLiteral("[$€-407] #,##0.00"), locale);
    ASSERT_TRUE(dynamic_cast<TSCurrencyFormatter*>(euro.get()));
    EXPECT_EQ(static_cast<TSCurrencyFormatter*>(euro.get())->currencySymbol(), QStringLiteral("€"));
    EXPECT_EQ(static_cast<TSCurrencyFormatter*>(euro.get())->decimals(), 2);
    auto dollars = TSXLSLoader::formatterForString(QStringLiteral("[$USD] 0"), locale);
    ASSERT_TRUE(dynamic_cast<TSCurrencyFormatter*>(dollars.get()));
    EXPECT_EQ(static_cast<TSCurrencyFormatter*>(dollars.get())->currencySymbol(), QStringLiteral("USD"));

    EXPECT_EQ(TSXLSLoader::formatterForString(QStringLiteral("@"), locale).get(), TSTextFormatter::formatter());
    EXPECT_EQ(TSXLSLoader::formatterForString(QStringLiteral(";;;@"), locale).get(), TSStandardFormatter::formatter());

    struct DateCase {
        const char* code;
        const char* pattern;
    };
    for (const DateCase& c : std::initializer_list<DateCase>{
             {"dd/mm/yyyy hh:mm", "dd/MM/yyyy H:mm"},
             {"mm:ss.00", "mm:ss.SS"},
             {"[h]:mm:ss", "[H]:mm:ss"},
             {"mmmm d, yyyy", "MMMM d, yyyy"},
             {"dddd", "EEEE"},
             {"m/d", "d.M"},
             // A colour tag does not enter the pattern.
             {"[Blue]dd/mm/yyyy", "dd/MM/yyyy"},
             // A date shows in the first section, whatever the others hold.
             {"mm/dd/yyyy hh:mm:ss;[Red]mm/dd/yyyy", "MM/dd/yyyy H:mm:ss"},
             {"dd/mm/yyyy hh:mm;#,##0.00", "dd/MM/yyyy H:mm"},
         }) {
        SCOPED_TRACE(c.code);
        Ref<TSFormatter> formatter = TSXLSLoader::formatterForString(QString::fromUtf8(c.code), locale);
        auto* custom = dynamic_cast<TSCustomDateFormatter*>(formatter.get());
        ASSERT_TRUE(custom);
        EXPECT_EQ(custom->formatString(), QString::fromUtf8(c.pattern));
    }
    // A locale tag makes no currency: the time format stays a time format.
    Ref<TSFormatter> time = TSXLSLoader::formatterForString(QStringLiteral("[$-409]h:mm am/pm"), locale);
    EXPECT_TRUE(dynamic_cast<TSDateFormatter*>(time.get()) || dynamic_cast<TSCustomDateFormatter*>(time.get()));
    if (auto* custom = dynamic_cast<TSCustomDateFormatter*>(time.get())) {
        EXPECT_EQ(custom->formatString(), QStringLiteral("h:mm a"));
    }
    // An American standard pattern gives the user's own form of that style.
    Ref<TSFormatter> shortDate = TSXLSLoader::formatterForString(QStringLiteral("m/d/yy"), locale);
    ASSERT_TRUE(dynamic_cast<TSDateFormatter*>(shortDate.get()));
    EXPECT_EQ(static_cast<TSDateFormatter*>(shortDate.get())->dateStyle(), 1);
}

// Formats, fonts, alignments, borders, fills and layout of a workbook made with
// Spreadsheet::WriteExcel (data/xls/writeexcel/make_fixtures.pl).
TEST(TSXLSLoader, WriteExcelStyles)
{
    Recorder recorder;
    Ref<TSDocument> document = load(FixtureFolder + QStringLiteral("/writeexcel/styles.xls"), &recorder);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->dateOffset(), 3187468800.0);
    ASSERT_EQ(document->count(), 2);
    TSSheet* sheet = document->sheetAtIndex(0);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(document->sheetAtIndex(1)->isVisible());
    auto format = [sheet](int column, int row) { return sheet->styleAtColumnIndex(column, row)->format(); };

    auto* percent = dynamic_cast<TSPercentFormatter*>(format(0, 0));
    ASSERT_TRUE(percent);
    EXPECT_EQ(percent->decimals(), 2);
    EXPECT_NEAR(sheet->cellDoubleValueAtColumnIndex(0, 0), 0.1234, 1e-15);
    auto* euro = dynamic_cast<TSCurrencyFormatter*>(format(0, 1));
    ASSERT_TRUE(euro);
    EXPECT_EQ(euro->currencySymbol(), QStringLiteral("€"));
    EXPECT_EQ(typeid(*format(0, 2)), typeid(TSNumberFormatter));
    EXPECT_FALSE(dynamic_cast<TSCurrencyFormatter*>(format(0, 3)));
    EXPECT_TRUE(sheet->cellIsDateAtColumnIndex(0, 4));
    EXPECT_EQ(sheet->cellDateValueAtColumnIndex(0, 4).date(), QDate(2001, 1, 1));
    EXPECT_EQ(static_cast<TSNumberFormatter*>(format(0, 5))->suffix(), QStringLiteral(" kg"));
    // A number in a text format stays a number when it came as NUMBER, not RK.
    EXPECT_EQ(format(0, 6), TSTextFormatter::formatter());

    const QFont serif = sheet->styleAtColumnIndex(1, 0)->font();
    EXPECT_EQ(serif.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_DOUBLE_EQ(serif.pointSizeF(), 14.0);
    EXPECT_TRUE(serif.italic());
    EXPECT_GE(serif.weight(), QFont::Bold);
    EXPECT_EQ(sheet->styleAtColumnIndex(1, 0)->fontColor(), QColor(255, 0, 0));
    EXPECT_TRUE(recorder.hasReason(QStringLiteral("The font 'No Such Font Family' is not available.")));
    // WriteExcel's default face: Arial's metric-compatible stand-in, with no warning.
    EXPECT_EQ(sheet->styleAtColumnIndex(0, 0)->font().family(), QStringLiteral("Liberation Sans"));
    EXPECT_FALSE(recorder.hasReason(QStringLiteral("The font 'Arial' is not available.")));

    EXPECT_EQ(sheet->styleAtColumnIndex(2, 0)->horizontalAlignment(), TSStyle::Center);
    EXPECT_EQ(sheet->styleAtColumnIndex(2, 1)->horizontalAlignment(), TSStyle::Right);
    EXPECT_EQ(sheet->styleAtColumnIndex(2, 2)->verticalAlignment(), TSStyle::Top);
    EXPECT_TRUE(sheet->styleAtColumnIndex(2, 3)->isAutomaticLineBreak());
    EXPECT_EQ(sheet->styleAtColumnIndex(2, 4)->horizontalAlignment(), TSStyle::General);
    EXPECT_TRUE(recorder.hasReason(QStringLiteral("The horizontal alignment 04 is not supported.")));
    EXPECT_TRUE(recorder.hasReason(QStringLiteral("The vertical alignment 03 is not supported.")));

    TSLine* bottom = sheet->styleAtColumnIndex(3, 0)->bottomLine();
    ASSERT_TRUE(bottom);
    EXPECT_EQ(bottom, TSPatternedLine::patternedLineForLineStyle(13, QColor(0, 0, 255)));
    EXPECT_TRUE(sheet->styleAtColumnIndex(3, 1)->topLine());
    EXPECT_TRUE(sheet->styleAtColumnIndex(3, 1)->leftLine());
    EXPECT_FALSE(sheet->styleAtColumnIndex(3, 1)->rightLine());
    EXPECT_EQ(sheet->styleAtColumnIndex(4, 0)->backgroundColor(), QColor(255, 255, 0));
    EXPECT_EQ(sheet->styleAtColumnIndex(4, 1)->backgroundColor(), QColor(0, 128, 0));

    // WriteExcel stores 0 and asks for a calculation on load: the formulas show what they
    // compute, as both peers do.
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(0, 8), QStringLiteral("#DIV/0!"));
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(0, 9), 0.2468);

    // WriteExcel stores 20 characters as 5302/256 (python3-xlrd reads the same).
    EXPECT_FLOAT_EQ(sheet->columnWidthAtIndex(5), 124.75f);
    EXPECT_TRUE(sheet->columnAtIndex(6)->isHidden());
    EXPECT_FLOAT_EQ(sheet->rowHeightAtIndex(2), 30.0f);
    EXPECT_TRUE(sheet->rowAtIndex(4)->isHidden());
    // Rows past 255 keep their height.
    EXPECT_FLOAT_EQ(sheet->rowHeightAtIndex(300), 24.0f);
    EXPECT_GE(sheet->maxRows(), 300);
    TSCell* merged = sheet->cellAtColumnIndex(1, 13);
    ASSERT_TRUE(merged && merged->isMergedCell());
    EXPECT_EQ(merged->point(), (_TSPoint{0, 12}));
    EXPECT_TRUE(sheet->rowAtIndex(20)->isPageBreak());
    EXPECT_TRUE(sheet->columnAtIndex(3)->isPageBreak());
    ASSERT_FALSE(recorder.progress.empty());
    EXPECT_LT(recorder.progress.back(), 1.0f);
    document->close();
}

TEST(TSXLSLoader, DateSystems)
{
    Ref<TSDocument> document = load(FixtureFolder + QStringLiteral("/writeexcel/dates1904.xls"));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->dateOffset(), 3061152000.0);
    EXPECT_EQ(document->sheetAtIndex(0)->cellDateValueAtColumnIndex(0, 0).date(), QDate(2001, 1, 1));
    document->close();

    // Without DATEMODE record the 1900 system holds, as in Excel.
    const QByteArray xf = record(0x00E0, Bytes().u16(0).u16(0).u16(0xFFF4).u16(0).u32(0).u32(0).u32(0));
    const QByteArray sheet = record(0x027E, Bytes().u16(0).u16(0).u16(0).u32(quint32(36892 << 2) | 0x2).data);
    const QByteArray stream = workbookStream(xf, {{QStringLiteral("S"), sheet}});
    QVariantMap error;
    Ref<TSDocument> bare = loadBytes(compoundDocument({{QStringLiteral("Workbook"), stream}}).bytes, &error);
    ASSERT_TRUE(bare) << error.value(TSLoaderProtocol::Reason).toString().toStdString();
    EXPECT_EQ(bare->dateOffset(), 3187468800.0);
    EXPECT_DOUBLE_EQ(bare->sheetAtIndex(0)->cellDoubleValueAtColumnIndex(0, 0), 36892);
    bare->close();
}

// Date-time cells whose format has several sections are dates, as the first section says;
// a number format of several sections stays a number format.
TEST(TSXLSLoader, DatesInFormatsOfSeveralSections)
{
    Ref<TSDocument> document = load(FixtureFolder + QStringLiteral("/writeexcel/date-sections.xls"));
    ASSERT_TRUE(document);
    TSSheet* sheet = document->sheetAtIndex(0);
    ASSERT_TRUE(sheet->cellIsDateAtColumnIndex(0, 0));
    EXPECT_EQ(sheet->cellDateValueAtColumnIndex(0, 0).toUTC(), QDateTime(QDate(2010, 4, 30), QTime(18, 40, 45), Qt::UTC));
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(0, 0), QStringLiteral("04/30/2010 18:40:45"));
    ASSERT_TRUE(sheet->cellIsDateAtColumnIndex(0, 1));
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(0, 1), QStringLiteral("30/04/2010 12:00"));
    EXPECT_FALSE(sheet->cellIsDateAtColumnIndex(0, 2));
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(0, 2), 1234.5);
    document->close();
}

TEST(TSXLSLoader, FilesItCannotRead)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Text named .xls is tab-separated Latin-1.
    const QString textPath = folder.filePath(QStringLiteral("text.xls"));
    {
        QFile file(textPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("name\tprice\n\xE4pfel\t12\n");
    }
    QVariantMap error;
    Ref<TSDocument> text = TSDocument::documentAtPath(textPath, QString(), &error);
    ASSERT_TRUE(text);
    TSSheet* sheet = text->sheetAtIndex(0);
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(0, 1), QStringLiteral("äpfel"));
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(1, 1), 12);
    text->close();

    auto reasonFor = [](const QByteArray& bytes) {
        QVariantMap failure;
        EXPECT_FALSE(loadBytes(bytes, &failure));
        return failure.value(TSLoaderProtocol::Reason).toString();
    };
    // Excel 5: a "Book" stream with a BIFF5 BOF.
    const QByteArray biff5 = bof(0x0005, 0x0500) + eof();
    EXPECT_EQ(reasonFor(compoundDocument({{QStringLiteral("Book"), biff5}}).bytes), TSXLSLoader::NotExcel97Reason);
    // No workbook stream at all.
    EXPECT_EQ(reasonFor(compoundDocument({{QStringLiteral("Other"), QByteArray(100, 'x')}}).bytes),
              TSXLSLoader::NotExcel97Reason);
    // A stream without BOF record.
    EXPECT_EQ(reasonFor(compoundDocument({{QStringLiteral("Workbook"), QByteArray(100, '\0')}}).bytes),
              TSXLSLoader::NotExcel97Reason);
    // A compound document cut short: its workbook stream cannot be read.
    QByteArray cut = compoundDocument({{QStringLiteral("Workbook"), bof() + eof()}}).bytes.left(520);
    EXPECT_EQ(reasonFor(cut), TSXLSLoader::DamagedReason);
    // A palette longer than the colour map.
    Bytes palette;
    palette.u16(80);
    for (int i = 0; i < 80; ++i)
        palette.u32(0);
    const QByteArray long_palette = workbookStream(record(0x0092, palette), {});
    EXPECT_EQ(reasonFor(compoundDocument({{QStringLiteral("Workbook"), long_palette}}).bytes),
              TSXLSLoader::CannotOpenReason);
    // A bare record stream of Excel 2 to 4 (no compound document) is no text.
    for (const int id : {0x0009, 0x0209, 0x0409}) {
        SCOPED_TRACE(id);
        const QByteArray biff = record(id, Bytes().u16(0x0002).u16(0x0010).u16(0).data) + record(0x000A, {});
        EXPECT_EQ(reasonFor(biff), TSXLSLoader::NotExcel97Reason);
    }
    // A file that does not exist says so.
    QVariantMap none;
    EXPECT_FALSE(load(folder.filePath(QStringLiteral("missing.xls")), nullptr, &none));
    EXPECT_EQ(none.value(TSLoaderProtocol::Reason), TSXLSLoader::CannotReadReason);
}

// Hand-made sheets for what the samples do not show: cached formula results of every type,
// shared formulas that leave constants alone, and warnings for code pages.
// Number formulas show the result the file cached; text formulas are evaluated; a cycle
// and a function the engine lacks are kept with what the user can see of them.
TEST(TSXLSLoader, FormulaCells)
{
    auto formula = [](int column, int row, const QByteArray& result, const QByteArray& tokens) {
        return record(0x0006, Bytes().u16(row).u16(column).u16(0).raw(result).u16(0).u32(0).u16(int(tokens.size())).raw(tokens));
    };
    auto ref = [](int column, int row) { return Bytes().u8(0x44).u16(row).u16(0xC000 | column).data; };
    const QByteArray one = Bytes().u8(0x1E).u16(1);
    const QByteArray plus = Bytes().u8(0x03);
    const QByteArray cachedText = Bytes().u8(0).zeros(5).u16(0xFFFF);
    const QByteArray concat = Bytes().u8(0x17).biffString(QStringLiteral("a"), 1).u8(0x17).biffString(QStringLiteral("b"), 1).u8(0x08);
    const QByteArray na = Bytes().u8(0x41).u16(10); // NA(), which the engine lacks
    QByteArray cells = record(0x0203, Bytes().u16(0).u16(0).u16(0).f64(4))
                       + formula(1, 0, Bytes().f64(99), ref(0, 0) + one + plus)
                       + formula(1, 1, cachedText, concat) + record(0x0207, Bytes().biffString(QStringLiteral("zz")))
                       + formula(1, 2, cachedText, ref(1, 2) + concat + Bytes().u8(0x08).data)
                       + record(0x0207, Bytes().biffString(QStringLiteral("zz")))
                       + formula(1, 3, Bytes().u8(2).u8(0).u8(0x2A).zeros(3).u16(0xFFFF), na)
                       + formula(1, 4, Bytes().f64(0), ref(1, 0) + one + plus);
    const QByteArray stream = workbookStream({}, {{QStringLiteral("S"), cells}});
    Recorder recorder;
    QVariantMap failure;
    Ref<TSDocument> document = loadBytes(compoundDocument({{QStringLiteral("Workbook"), stream}}).bytes, &failure, &recorder);
    ASSERT_TRUE(document) << failure.value(TSLoaderProtocol::Reason).toString().toStdString();
    TSSheet* sheet = document->sheetAtIndex(0);
    EXPECT_EQ(sheet->cellContentAtColumnIndex(1, 0), QStringLiteral("=A1+1"));
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(1, 0), 99);
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(1, 1), QStringLiteral("ab"));
    // A formula that reads its own cell keeps its formula and shows the text the file cached.
    EXPECT_EQ(sheet->cellContentAtColumnIndex(1, 2), QStringLiteral("=B3&(\"a\"&\"b\")"));
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(1, 2), QStringLiteral("zz"));
    ASSERT_TRUE(sheet->cellAtColumnIndex(1, 3)->isError());
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(1, 3), QStringLiteral("#NAME?"));
    EXPECT_EQ(sheet->cellContentAtColumnIndex(1, 3), QStringLiteral("=NA()"));
    ASSERT_EQ(recorder.cellWarnings.size(), 1);
    EXPECT_EQ(recorder.cellWarnings[0].value(QStringLiteral("arguments")).toList(), QVariantList{QStringLiteral("NA")});
    // B5 reads the cached 99 of B1.
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(1, 4), 0);
    // Editing A1 recalculates what reads it.
    sheet->setCellContent(QStringLiteral("10"), 0, 0);
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(1, 0), 11);
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(1, 4), 12);
    document->close();
}

// Values of a row left behind are kept light while the sheet is read; a record that comes back
// to that row, and a formula that reads it, find the same cells.
TEST(TSXLSLoader, RowsReadEarlierStayWholeForLaterRecordsAndFormulas)
{
    auto number = [](int column, int row, double value) { return record(0x0203, Bytes().u16(row).u16(column).u16(0).f64(value)); };
    auto formula = [](int column, int row, double result, const QByteArray& tokens) {
        return record(0x0006, Bytes().u16(row).u16(column).u16(0).f64(result).u16(0).u32(0).u16(int(tokens.size())).raw(tokens));
    };
    auto ref = [](int column, int row) { return Bytes().u8(0x44).u16(row).u16(0xC000 | column).data; };
    const QByteArray plus = Bytes().u8(0x03);
    const QByteArray cells = number(0, 0, 4) + number(0, 1, 5) + number(1, 0, 6) + number(1, 1, 7)
                             + formula(2, 2, 9, ref(0, 0) + ref(0, 1) + plus);
    const QByteArray stream = workbookStream({}, {{QStringLiteral("S"), cells}});
    QVariantMap failure;
    Ref<TSDocument> document = loadBytes(compoundDocument({{QStringLiteral("Workbook"), stream}}).bytes, &failure);
    ASSERT_TRUE(document) << failure.value(TSLoaderProtocol::Reason).toString().toStdString();
    TSSheet* sheet = document->sheetAtIndex(0);
    const std::vector<std::tuple<int, int, double>> expected{{0, 0, 4}, {0, 1, 5}, {1, 0, 6}, {1, 1, 7}, {2, 2, 9}};
    for (const auto& [column, row, value] : expected)
        EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(column, row), value) << column << "," << row;
    EXPECT_EQ(sheet->cellAtColumnIndex(1, 0), sheet->cellAtColumnIndex(1, 0));
    sheet->setCellContent(QStringLiteral("10"), 0, 0);
    sheet->setCellContent(QStringLiteral("20"), 0, 1);
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(2, 2), 30);
    document->close();
}

// A plain number or text goes into its row without a cell being made; a later record for the
// same position of that row still replaces it, and constants that a plain one cannot stand for
// (an unlocked cell, a quoted text, a percent format) are read as before.
TEST(TSXLSLoader, LaterRecordsReplacePlainConstantsOfTheirRow)
{
    // The format is used where the flags say so.
    auto xf = [](int format, int protection) {
        return record(0x00E0, Bytes().u16(0).u16(format).u16(protection).u16(0).u32(format ? 0x0400 : 0).u32(0).u32(0));
    };
    // XF 0 a style; XF 1 a locked cell, 2 an unlocked one, 3 a quoted one, 4 one in 0.00%.
    const QByteArray globals = xf(0, 0xFFF4) + xf(0, 0x0001) + xf(0, 0x0000) + xf(0, 0x0009) + xf(10, 0x0001)
                               + record(0x00FC, Bytes().u32(2).u32(2).biffString(QStringLiteral("x")).biffString(QStringLiteral("y")));
    auto number = [](int column, int row, int xfIndex, double value) {
        return record(0x0203, Bytes().u16(row).u16(column).u16(xfIndex).f64(value));
    };
    auto text = [](int column, int row, int xfIndex, int index) {
        return record(0x00FD, Bytes().u16(row).u16(column).u16(xfIndex).u32(quint32(index)));
    };
    const QByteArray cells = number(0, 0, 1, 4) + number(0, 0, 1, 8) + text(1, 0, 1, 0) + number(1, 0, 1, 3)
                             + number(2, 0, 1, 5) + text(2, 0, 1, 1) + number(3, 0, 2, 6) + text(4, 0, 3, 0)
                             + number(5, 0, 4, 0.25) + number(0, 1, 1, 1.5) + text(1, 1, 1, 1);
    const QByteArray stream = workbookStream(globals, {{QStringLiteral("S"), cells}});
    QVariantMap failure;
    Ref<TSDocument> document = loadBytes(compoundDocument({{QStringLiteral("Workbook"), stream}}).bytes, &failure);
    ASSERT_TRUE(document) << failure.value(TSLoaderProtocol::Reason).toString().toStdString();
    TSSheet* sheet = document->sheetAtIndex(0);
    int made = 0;
    for (auto it = sheet->rowAtIndex(1)->cells().begin(); it != sheet->rowAtIndex(1)->cells().end(); ++it)
        made += it.isMade() ? 1 : 0;
    EXPECT_EQ(made, 0);
    const std::vector<std::tuple<int, int, QString, QString>> expected{
        {0, 0, "8", "8"}, {1, 0, "3", "3"}, {2, 0, "y", "y"}, {3, 0, "6", "6"},
        {4, 0, "'x", "x"}, {5, 0, "25%", "25.00%"}, {0, 1, "1.5", "1.5"}, {1, 1, "y", "y"}};
    for (const auto& [column, row, content, shown] : expected) {
        const TSCell* cell = sheet->cellAtColumnIndex(column, row);
        ASSERT_TRUE(cell) << column << "," << row;
        EXPECT_EQ(cell->content(), content) << column << "," << row;
        EXPECT_EQ(cell->stringValue(), shown) << column << "," << row;
        EXPECT_EQ(cell->isLocked(), column != 3) << column << "," << row;
    }
    document->close();
}

// Excel keeps blanks around sheet names, and formulas of the workbook name the sheet with them.
TEST(TSXLSLoader, SheetNamesKeepTheirBlanks)
{
    const QByteArray number = record(0x0203, Bytes().u16(0).u16(0).u16(0).f64(7));
    const QByteArray stream = workbookStream({}, {{QStringLiteral("TS_All Prods "), number}, {QStringLiteral(" Lead"), QByteArray()}});
    QVariantMap failure;
    Ref<TSDocument> document = loadBytes(compoundDocument({{QStringLiteral("Workbook"), stream}}).bytes, &failure);
    ASSERT_TRUE(document) << failure.value(TSLoaderProtocol::Reason).toString().toStdString();
    EXPECT_EQ(document->sheetAtIndex(0)->name(), QStringLiteral("TS_All Prods "));
    EXPECT_EQ(document->sheetAtIndex(1)->name(), QStringLiteral(" Lead"));
    TSSheet* lead = document->sheetAtIndex(1);
    lead->setCellContent(QStringLiteral("='TS_All Prods '!A1*2"), 0, 0);
    EXPECT_DOUBLE_EQ(lead->cellDoubleValueAtColumnIndex(0, 0), 14);
    document->close();
}

// Margins, paper, orientation, scaling and the header and footer margins of a sheet.
TEST(TSXLSLoader, PageSetup)
{
    auto setup = [](int paper, int scale, int options, double header, double footer) {
        return record(0x00A1, Bytes().u16(paper).u16(scale).u16(1).u16(1).u16(1).u16(options).u16(600).u16(600)
                                  .f64(header).f64(footer).u16(1));
    };
    const int portrait = 0x02;
    const int noPrinterData = 0x04;
    struct Case {
        const char* name;
        QByteArray records;
        QSizeF paper;
        PrintInfo::Orientation orientation;
        float scale;
    };
    const QSizeF letter(612, 792);
    const QSizeF a4(595.26f, 841.8677f);
    const float unchanged = 1.0f;
    const std::vector<Case> cases = {
        {"A4 landscape at 10 %", setup(9, 10, 0, 0.5, 0.25), a4, PrintInfo::Landscape, 0.25f},
        {"letter portrait at 500 %", setup(1, 500, portrait, 0.5, 0.25), letter, PrintInfo::Portrait, 4.0f},
        {"scaling 0 leaves the factor", setup(9, 0, portrait, 0.5, 0.25), a4, PrintInfo::Portrait, unchanged},
        {"scaling 100 leaves the factor", setup(9, 100, portrait, 0.5, 0.25), a4, PrintInfo::Portrait, unchanged},
        {"paper code past the table", setup(999, 100, 0, 0.5, 0.25), QSizeF(), PrintInfo::Landscape, unchanged},
        {"undefined paper", setup(0, 100, 0, 0.5, 0.25), QSizeF(), PrintInfo::Landscape, unchanged},
        // The flags say landscape, but without printer data nothing but the header and footer
        // margins is read.
        {"no printer data", setup(9, 50, noPrinterData, 0.5, 0.25), QSizeF(), PrintInfo().orientation(), unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray margins = record(0x0026, Bytes().f64(1.0)) + record(0x0027, Bytes().f64(0.5))
                                   + record(0x0028, Bytes().f64(0.75)) + record(0x0029, Bytes().f64(2.0));
        const QByteArray stream = workbookStream({}, {{QStringLiteral("S"), margins + c.records}});
        QVariantMap failure;
        Ref<TSDocument> document = loadBytes(compoundDocument({{QStringLiteral("Workbook"), stream}}).bytes, &failure);
        ASSERT_TRUE(document);
        TSSheet* sheet = document->sheetAtIndex(0);
        const PrintInfo defaults;
        PrintInfo* info = sheet->printInfo();
        ASSERT_TRUE(info);
        EXPECT_FLOAT_EQ(info->leftMargin(), 72.0f);
        EXPECT_FLOAT_EQ(info->rightMargin(), 36.0f);
        EXPECT_FLOAT_EQ(info->topMargin(), 54.0f);
        EXPECT_FLOAT_EQ(info->bottomMargin(), 144.0f);
        // Landscape turns the paper.
        const QSizeF paper = c.paper.isValid() ? c.paper : defaults.paperSize();
        EXPECT_EQ(info->paperSize(), c.orientation == PrintInfo::Landscape ? paper.transposed() : paper);
        EXPECT_EQ(info->orientation(), c.orientation);
        EXPECT_FLOAT_EQ(info->scaleFactor(), c.scale == unchanged ? defaults.scaleFactor() : c.scale);
        // Header and footer margins come in every case.
        EXPECT_FLOAT_EQ(sheet->headerMargin(), 36.0f);
        EXPECT_FLOAT_EQ(sheet->footerMargin(), 18.0f);
        document->close();
    }
}

TEST(TSXLSLoader, CachedResultsAndCodePages)
{
    const QByteArray globals = record(0x0042, Bytes().u16(437))
                               + record(0x00E0, Bytes().u16(0).u16(0).u16(0xFFF4).u16(0).u32(0).u32(0).u32(0));
    auto formula = [](int column, int row, const QByteArray& result, const QByteArray& tokens) {
        return record(0x0006, Bytes().u16(row).u16(column).u16(0).raw(result).u16(0).u32(0).u16(int(tokens.size())).raw(tokens));
    };
    const QByteArray text = Bytes().u8(0).zeros(5).u16(0xFFFF);
    const QByteArray boolean = Bytes().u8(1).u8(0).u8(1).zeros(3).u16(0xFFFF);
    const QByteArray error = Bytes().u8(2).u8(0).u8(0x07).zeros(3).u16(0xFFFF);
    const QByteArray empty = Bytes().u8(3).zeros(5).u16(0xFFFF);
    const QByteArray number = Bytes().f64(2.5);
    const QByteArray ref = Bytes().u8(0x44).u16(0).u16(0xC000); // a relative reference
    const QByteArray shared = Bytes().u8(0x01).u16(5).u16(0);   // points at the block at A6
    // Two operands without an operator: the parser refuses them and the cached result stays.
    const QByteArray refused = ref + ref;
    const QByteArray seven = Bytes().u8(0x1E).u16(7); // the block's formula: =7
    QByteArray cells = formula(0, 0, text, refused) + record(0x0207, Bytes().biffString(QStringLiteral("hello")))
                       + formula(0, 1, boolean, refused) + formula(0, 2, error, refused) + formula(0, 3, empty, refused)
                       + formula(0, 4, number, refused)
                       + formula(0, 5, Bytes().f64(7), shared)
                       + record(0x04BC, Bytes().u16(5).u16(6).u8(0).u8(0).u16(0).u16(int(seven.size())).raw(seven))
                       + record(0x0203, Bytes().u16(6).u16(0).u16(0).f64(99));
    const QByteArray stream = workbookStream(globals, {{QStringLiteral("S"), cells}});
    Recorder recorder;
    QVariantMap failure;
    Ref<TSDocument> document = loadBytes(compoundDocument({{QStringLiteral("Workbook"), stream}}).bytes, &failure, &recorder);
    ASSERT_TRUE(document) << failure.value(TSLoaderProtocol::Reason).toString().toStdString();
    TSSheet* sheet = document->sheetAtIndex(0);
    EXPECT_EQ(sheet->cellAtColumnIndex(0, 0)->object().stringValue(), QStringLiteral("hello"));
    EXPECT_TRUE(sheet->cellAtColumnIndex(0, 1)->isBoolean());
    EXPECT_TRUE(sheet->cellAtColumnIndex(0, 1)->booleanValue());
    ASSERT_TRUE(sheet->cellAtColumnIndex(0, 2)->isError());
    EXPECT_TRUE(dynamic_cast<TSExprDivisionNull*>(sheet->cellAtColumnIndex(0, 2)->error()));
    EXPECT_TRUE(sheet->cellAtColumnIndex(0, 3)->isString());
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(0, 4), 2.5);
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(0, 5), 7);
    // The constant inside the shared block stays.
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(0, 6), 99);
    EXPECT_TRUE(recorder.hasReason(QStringLiteral("The code page 01B5 for text encoding is not supported.")));
    document->close();
}

// What real files showed: a shared formula whose master is not its block's top-left cell
// still fills every cell that points to it; array formulas, which the engine cannot hold, keep
// their cached values and are named once per sheet; a sheet's charts and pictures, which are
// not read, are named once per sheet, and so is a chart sheet's chart; comment boxes and form
// controls are none of them.
TEST(TSXLSLoader, SharedAndArrayFormulasAndDrawingsOfRealFiles)
{
    auto formula = [](int column, int row, double result, const QByteArray& tokens) {
        return record(0x0006, Bytes().u16(row).u16(column).u16(0).f64(result).u16(0).u32(0).u16(int(tokens.size())).raw(tokens));
    };
    auto number = [](int column, int row, double value) { return record(0x0203, Bytes().u16(row).u16(column).u16(0).f64(value)); };
    auto pointer = [](int column, int row) { return Bytes().u8(0x01).u16(row).u16(column).data; };
    auto object = [](int type) { return record(0x005D, Bytes().u16(0x15).u16(18).u16(type).u16(1).u16(0).zeros(12).u32(0)); };
    // =$A1 as a shared formula: a fixed column, a row offset of 0.
    const QByteArray columnA = Bytes().u8(0x2C).u16(0).u16(0x8000).data;
    // B1:D3 with its master at C1; B1 comes before it and points to it too.
    QByteArray cells = number(0, 0, 1) + number(0, 1, 2) + number(0, 2, 3) + formula(1, 0, 1, pointer(2, 0))
                       + formula(2, 0, 1, pointer(2, 0))
                       + record(0x04BC, Bytes().u16(0).u16(2).u8(1).u8(3).u16(0).u16(int(columnA.size())).raw(columnA))
                       + formula(3, 0, 1, pointer(2, 0));
    for (int row = 1; row <= 2; ++row)
        for (int column = 1; column <= 3; ++column)
            cells += formula(column, row, row + 1, pointer(2, 0));
    // F1:F2 and H1 are array formulas (=A1:A2*10 and =SUM(A1:A3*2)); their values stay.
    const QByteArray tenTimes = Bytes().u8(0x65).u16(0).u16(1).u16(0xC000).u16(0xC000).u8(0x1E).u16(10).u8(0x05).data;
    cells += formula(5, 0, 10, pointer(5, 0))
             + record(0x0221, Bytes().u16(0).u16(1).u8(5).u8(5).u16(0).u32(0).u16(int(tenTimes.size())).raw(tenTimes))
             + formula(5, 1, 20, pointer(5, 0)) + formula(7, 0, 12, pointer(7, 0))
             + record(0x0221, Bytes().u16(0).u16(0).u8(7).u8(7).u16(0).u32(0).u16(int(tenTimes.size())).raw(tenTimes));
    // A picture and a chart; the third sheet holds only a comment's box and a form control.
    cells += object(0x08) + object(0x05);
    const QByteArray globals = record(0x00E0, Bytes().u16(0).u16(0).u16(0xFFF4).u16(0).u32(0).u32(0).u32(0));
    const QByteArray stream = workbookStream(globals,
                                             {{QStringLiteral("S"), cells},
                                              {QStringLiteral("Chart1"), QByteArray()},
                                              {QStringLiteral("Notes"), object(0x19) + object(0x0B)}},
                                             {0x0010, 0x0020, 0x0010});
    Recorder recorder;
    QVariantMap failure;
    Ref<TSDocument> document = loadBytes(compoundDocument({{QStringLiteral("Workbook"), stream}}).bytes, &failure, &recorder);
    ASSERT_TRUE(document) << failure.value(TSLoaderProtocol::Reason).toString().toStdString();
    TSSheet* sheet = document->sheetAtIndex(0);
    for (int row = 0; row <= 2; ++row)
        for (int column = 1; column <= 3; ++column) {
            SCOPED_TRACE(testing::Message() << column << "," << row);
            EXPECT_EQ(sheet->cellContentAtColumnIndex(column, row), QStringLiteral("=$A%1").arg(row + 1));
            EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(column, row), row + 1);
        }
    sheet->setCellContent(QStringLiteral("5"), 0, 2);
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(1, 2), 5);

    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(5, 0), 10);
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(5, 1), 20);
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(7, 0), 12);
    const auto messages = [&](const QString& message) {
        QStringList arguments;
        for (const QVariantMap& warning : recorder.cellWarnings)
            if (warning.value(TSLoaderProtocol::Message).toString() == message)
                arguments << warning.value(TSLoaderProtocol::Arguments).toList().value(0).toString();
        return arguments;
    };
    EXPECT_EQ(messages(QStringLiteral("Array formulas were read as their values (%@).")), QStringList{QStringLiteral("F1:F2, H1")});
    EXPECT_EQ(messages(QStringLiteral("The charts and pictures of the sheet %@ were not read.")),
              (QStringList{QStringLiteral("S"), QStringLiteral("Chart1")}));
    document->close();
}

// What real files showed: a formula the parser refuses is reported with its reason and keeps
// its cached result with the result's type; formulas with fewer arguments than our functions take compute as
// Excel computes them.
TEST(TSXLSLoader, RefusedFormulasAndExcelArgumentDefaults)
{
    // XF 0 a style, XF 1 a cell in the built-in percent format 10 (0.00%).
    const QByteArray globals = record(0x00E0, Bytes().u16(0).u16(0).u16(0xFFF4).u16(0).u32(0).u32(0).u32(0))
                               + record(0x00E0, Bytes().u16(0).u16(10).u16(0x0001).u16(0).u32(0).u32(0).u32(0));
    auto formula = [](int column, int row, int xf, const QByteArray& result, const QByteArray& tokens) {
        return record(0x0006, Bytes().u16(row).u16(column).u16(xf).raw(result).u16(0).u32(0).u16(int(tokens.size())).raw(tokens));
    };
    auto ref = [](int column, int row) { return Bytes().u8(0x44).u16(row).u16(0xC000 | column).data; };
    auto area = [](int fromColumn, int toColumn, int fromRow, int toRow) {
        return Bytes().u8(0x25).u16(fromRow).u16(toRow).u16(0xC000 | fromColumn).u16(0xC000 | toColumn).data;
    };
    auto text = [](const char* value) { return Bytes().u8(0x17).biffString(QString::fromLatin1(value), 1).data; };
    auto number = [](int value) { return Bytes().u8(0x1E).u16(value).data; };
    auto call = [](int arguments, int function) { return Bytes().u8(0x42).u8(arguments).u16(function).data; };
    const QByteArray cachedText = Bytes().u8(0).zeros(5).u16(0xFFFF);
    const QByteArray refused = ref(0, 0) + ref(0, 0); // two operands, no operator
    QByteArray cells = record(0x0203, Bytes().u16(0).u16(0).u16(0).f64(4))
                       + record(0x0203, Bytes().u16(1).u16(0).u16(0).f64(5))
                       + record(0x0203, Bytes().u16(2).u16(0).u16(0).f64(6))
                       + formula(1, 0, 1, Bytes().f64(2.5), refused)
                       // B2: =INDEX(A1:B3;1;1) lies in its own range.
                       + formula(1, 1, 0, Bytes().f64(4), area(0, 1, 0, 2) + number(1) + number(1) + call(3, 29))
                       // C1: =LEFT("abc"), C2: =RIGHT("abc"), C3: =FIXED(1234.567)
                       + formula(2, 0, 0, cachedText, text("abc") + call(1, 115)) + record(0x0207, Bytes().biffString(QStringLiteral("a")))
                       + formula(2, 1, 0, cachedText, text("abc") + call(1, 116)) + record(0x0207, Bytes().biffString(QStringLiteral("c")))
                       + formula(2, 2, 0, cachedText, Bytes().u8(0x1F).f64(1234.567).data + call(1, 14))
                       + record(0x0207, Bytes().biffString(QStringLiteral("1,234.57")))
                       // D1: =ROW(A2:A3), D2: =COLUMN(B1:C1)
                       + formula(3, 0, 0, Bytes().f64(2), area(0, 0, 1, 2) + call(1, 8))
                       + formula(3, 1, 0, Bytes().f64(2), area(1, 2, 0, 0) + call(1, 9))
                       // E1: =IF(F1>0;"yes";"no") is evaluated when set, before F1's formula is read.
                       + formula(4, 0, 0, cachedText, ref(5, 0) + number(0) + Bytes().u8(0x0D).data + text("yes") + text("no") + call(3, 1))
                       + record(0x0207, Bytes().biffString(QStringLiteral("yes")))
                       + formula(5, 0, 0, Bytes().f64(2), number(1) + number(1) + Bytes().u8(0x03).data);
    const QByteArray stream = workbookStream(globals, {{QStringLiteral("S"), cells}});
    Recorder recorder;
    QVariantMap failure;
    Ref<TSDocument> document = loadBytes(compoundDocument({{QStringLiteral("Workbook"), stream}}).bytes, &failure, &recorder);
    ASSERT_TRUE(document) << failure.value(TSLoaderProtocol::Reason).toString().toStdString();
    TSSheet* sheet = document->sheetAtIndex(0);
    const TSCell* percent = sheet->cellAtColumnIndex(1, 0);
    ASSERT_TRUE(percent);
    EXPECT_EQ(percent->object().kind(), TSCellValue::Kind::Number);
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(1, 0), 2.5);
    ASSERT_EQ(recorder.cellWarnings.size(), 1);
    EXPECT_EQ(recorder.cellWarnings[0].value(QStringLiteral("message")).toString(), QStringLiteral("Formula not read (%@)."));
    EXPECT_FALSE(recorder.cellWarnings[0].value(QStringLiteral("arguments")).toList().value(0).toString().isEmpty());

    // A range that holds its own cell is a cycle, whichever cell INDEX picks: the cell keeps
    // its formula.
    EXPECT_EQ(sheet->cellContentAtColumnIndex(1, 1), QStringLiteral("=INDEX(A1:B3;1;1)"));
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(1, 1), 4);

    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(2, 0), QStringLiteral("a"));
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(2, 1), QStringLiteral("c"));
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(2, 2), QStringLiteral("1,234.57"));
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(3, 0), 2);
    EXPECT_DOUBLE_EQ(sheet->cellDoubleValueAtColumnIndex(3, 1), 2);
    EXPECT_EQ(sheet->cellStringValueAtColumnIndex(4, 0), QStringLiteral("yes"));
    document->close();
}
