#include "AppleWorksHost.h"
#include "TSAppleWorksLoader.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSCustomDateFormatter.h"
#include "TSDateFormatter.h"
#include "TSDocument.h"
#include "TSExpression.h"
#include "TSLoaderProtocol.h"
#include "TSLocale.h"
#include "TSNumberFormatter.h"
#include "TSParser.h"
#include "TSPercentFormatter.h"
#include "TSRow.h"
#include "TSScientificFormatter.h"
#include "TSSheet.h"
#include "TSStyle.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QLocale>

namespace {

const QString Mapping = QStringLiteral("Mapping.cwk");

// AppleWorks as a script sees it: canned answers per document reference, and the log of
// every script sent.
struct FakeAppleWorks : AppleWorksHost {
    QStringList scripts;
    bool installed = true;
    QString defaultApplication;
    bool mappingOpens = true;
    bool documentOpens = true;
    QVariantList mappingGrid;
    std::optional<QVariantList> widthsAnswer;
    std::optional<QVariantList> heightsAnswer;
    std::optional<QVariantList> wrapAnswer;
    // property → 1-based column → items; a missing column fails.
    QHash<QString, QHash<int, QVariantList>> columns;

    static constexpr const char* Document = "document 7";

    bool hasApplication(const QString& name) override { return installed && name.startsWith(QLatin1String("AppleWorks")); }
    QString defaultApplicationForFile(const QString&) override { return defaultApplication; }
    std::optional<QString> open(const QString&, const QString& path) override
    {
        scripts << QStringLiteral("open ") + path.section(u'/', -1);
        if (path.endsWith(Mapping))
            return mappingOpens ? std::optional<QString>(QStringLiteral("mapping")) : std::nullopt;
        return documentOpens ? std::optional<QString>(QString::fromLatin1(Document)) : std::nullopt;
    }
    Answer widths(const QString&, const QString& document) override
    {
        scripts << QStringLiteral("widths ") + document;
        return document == QLatin1String(Document) ? widthsAnswer : std::nullopt;
    }
    Answer heights(const QString&, const QString& document) override
    {
        scripts << QStringLiteral("heights ") + document;
        return document == QLatin1String(Document) ? heightsAnswer : std::nullopt;
    }
    Answer columnProperty(const QString&, const QString& document, int column, const QString& property) override
    {
        scripts << QStringLiteral("%1 %2 of %3").arg(property).arg(column).arg(document);
        const auto byColumn = columns.constFind(property);
        if (document != QLatin1String(Document) || byColumn == columns.constEnd() || !byColumn->contains(column))
            return std::nullopt;
        return byColumn->value(column);
    }
    Answer wrapGrid(const QString&, const QString& document) override
    {
        scripts << QStringLiteral("wrap ") + document;
        return document == QLatin1String(Document) ? wrapAnswer : std::nullopt;
    }
    Answer formulaGrid(const QString&, const QString& document) override
    {
        scripts << QStringLiteral("formula of ") + document;
        return document == QLatin1String("mapping") ? Answer(mappingGrid) : std::nullopt;
    }
    void close(const QString&, const QString& document) override { scripts << QStringLiteral("close ") + document; }

    int count(const QString& prefix) const
    {
        return int(std::count_if(scripts.begin(), scripts.end(), [&](const QString& s) { return s.startsWith(prefix); }));
    }
};

QVariantList row(const QVariantList& items)
{
    return items;
}

struct Recorder : TSLoaderProtocol {
    QStringList warnings;
    void openDocumentWarningSheet(const QVariantMap& warning, TSSheet*, TSColumn*, TSRow*) override
    {
        QString text = warning.value(QStringLiteral("message")).toString();
        text.replace(QStringLiteral("%@"), warning.value(QStringLiteral("arguments")).toList().value(0).toString());
        warnings << text;
    }
};

struct AppleWorksImport : ::testing::Test {
    FakeAppleWorks host;
    Recorder recorder;

    void SetUp() override
    {
        useLocale(QStringLiteral("en_US"));
        TSAppleWorksLoader::forgetMapping();
        TSAppleWorksLoader::setHost(&host);
        host.mappingGrid = {
            row({"12hr", "11:22 AM"}),
            row({"12+s", "11:22:33 AM"}),
            row({"24hr", "22:33"}),
            row({"24+s", "22:33:44 h"}),
            row({"not a key", "11:22"}),
            row({}), row({}), row({}), row({}), row({}),
            row({"SUM", "=SUM(1)"}),
            row({"AVERAGE", "=AVERAGE(1,2)"}),
            row({"IF", "=IF(1,2,3)"}),
            row({"NOSUCHFUNCTION", "=GONE(1)"}),
            row({"ROUND", "=ROUND"}),
            row({"MAX", "MAX(1)"}),
        };
    }
    void TearDown() override
    {
        TSAppleWorksLoader::setHost(nullptr);
        TSAppleWorksLoader::forgetMapping();
        useLocale(QString());
    }
    static void useLocale(const QString& name)
    {
        QLocale::setDefault(name.isEmpty() ? QLocale::system() : QLocale(name));
        TSLocale::setSystemLocaleIdentifierForTesting(name);
    }
    // A document of `columns` columns and as many rows as the formula column has.
    void document(int columnCount, int rowCount)
    {
        host.widthsAnswer = QVariantList();
        for (int c = 0; c < columnCount; ++c)
            host.widthsAnswer->append(60 + 10 * c);
        host.heightsAnswer = QVariantList();
        for (int r = 0; r < rowCount; ++r)
            host.heightsAnswer->append(14 + r);
    }
    // Sets one property of one cell (1-based column, 0-based row), filling the column.
    void set(const QString& property, int column, int row, const QVariant& value)
    {
        QVariantList& items = host.columns[property][column];
        while (items.size() <= row)
            items.append(QString());
        items[row] = value;
    }
    Ref<TSDocument> import(QVariantMap* error = nullptr)
    {
        return TSDocument::documentAtPath(QStringLiteral("/home/user/Budget.cwk"), QString(), &recorder, error);
    }
    // Whether an import gives a workbook, which is closed again.
    bool imports()
    {
        Ref<TSDocument> read = import();
        if (read)
            read->close();
        return bool(read);
    }
};

} // namespace

TEST_F(AppleWorksImport, WithoutAppleWorksNothingIsSent)
{
    host.installed = false;
    QVariantMap error;
    EXPECT_FALSE(import(&error));
    EXPECT_EQ(error.value(TSLoaderProtocol::Reason).toString(), QStringLiteral("You need AppleWorks 6 to open it with Plenar!"));
    EXPECT_EQ(error.size(), 1);
    EXPECT_TRUE(host.scripts.isEmpty());

    // This platform has no AppleWorks at all.
    TSAppleWorksLoader::setHost(nullptr);
    error.clear();
    EXPECT_FALSE(import(&error));
    EXPECT_EQ(error.value(TSLoaderProtocol::Reason).toString(), TSAppleWorksLoader::noAppleWorksReason());

    // The file's default application serves when its name begins with AppleWorks.
    FakeAppleWorks other;
    other.defaultApplication = QStringLiteral("AppleWorks 5");
    EXPECT_EQ(TSAppleWorksLoader::findAppleWorks(other, QStringLiteral("a.cwk")), QStringLiteral("AppleWorks 6"));
    other.installed = false;
    EXPECT_EQ(TSAppleWorksLoader::findAppleWorks(other, QStringLiteral("a.cwk")), QString());
}

TEST_F(AppleWorksImport, FailuresOfTheMappingAndOfTheOpenAreReported)
{
    QVariantMap error;
    host.mappingOpens = false;
    EXPECT_FALSE(import(&error));
    EXPECT_EQ(error.value(TSLoaderProtocol::Reason).toString(),
              QStringLiteral("The file for the function name mapping could not be opened!"));
    EXPECT_EQ(host.count(QStringLiteral("open Budget")), 0);

    host.mappingOpens = true;
    host.documentOpens = false;
    error.clear();
    EXPECT_FALSE(import(&error));
    EXPECT_EQ(error.value(TSLoaderProtocol::Reason).toString(),
              QStringLiteral("It could not be opened with AppleWorks for import!"));
}

TEST_F(AppleWorksImport, MappingIsReadOncePerProcess)
{
    document(1, 1);
    set("formula", 1, 0, "=SUM(1,2)");
    ASSERT_TRUE(imports());
    EXPECT_EQ(host.count(QStringLiteral("open Mapping")), 1);
    EXPECT_EQ(host.count(QStringLiteral("formula of mapping")), 1);
    EXPECT_EQ(host.count(QStringLiteral("close mapping")), 1);
    // The imported document is read through the reference its open gave, and left open.
    EXPECT_EQ(host.count(QStringLiteral("widths document 7")), 1);
    EXPECT_EQ(host.count(QStringLiteral("close document")), 0);

    host.scripts.clear();
    ASSERT_TRUE(imports());
    EXPECT_EQ(host.count(QStringLiteral("open Mapping")), 0);
    EXPECT_EQ(host.count(QStringLiteral("formula of")), 0);

    TSAppleWorksLoader loader;
    TSParser* parser = loader.parser();
    ASSERT_TRUE(parser);
    const TSFunctionTable& functions = parser->functions();
    EXPECT_EQ(functions.size(), 3);
    for (const char* name : {"SUM", "AVERAGE", "IF"})
        EXPECT_TRUE(functions.contains(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(functions.contains(QStringLiteral("GONE")));

    const QVariantMap formats = TSAppleWorksLoader::timeFormats();
    EXPECT_EQ(formats.size(), 4);
    // The morning designator becomes the pattern letter, not a literal.
    EXPECT_EQ(formats["12hr"].toMap()["formatString"].toString(), QStringLiteral("h:mm' 'a"));
    EXPECT_EQ(formats["12+s"].toMap()["formatString"].toString(), QStringLiteral("h:mm:ss' 'a"));
    EXPECT_EQ(formats["24hr"].toMap(), (QVariantMap{{"formatString", "k:mm"}}));
    EXPECT_EQ(formats["24+s"].toMap()["formatString"].toString(), QStringLiteral("k:mm:ss' h'"));
    EXPECT_EQ(formats["24+s"].toMap()["suffix"].toString(), QStringLiteral(" h"));
}

TEST_F(AppleWorksImport, CurrencyPrefixAndSuffixFollowTheLocale)
{
    struct Case {
        const char* locale;
        QString prefix;
        QString suffix;
    };
    for (const Case& c : {Case{"en_US", QStringLiteral("$"), QString()},
                          Case{"de_DE", QString(), QStringLiteral("\u00A0€")},
                          Case{"fr_FR", QString(), QStringLiteral("\u00A0€")}}) {
        useLocale(QString::fromLatin1(c.locale));
        TSAppleWorksLoader loader;
        ASSERT_TRUE(loader.parser()) << c.locale;
        EXPECT_EQ(loader.currencyPrefix(), c.prefix) << c.locale;
        EXPECT_EQ(loader.currencySuffix(), c.suffix) << c.locale;
    }
    // Only the first build asked AppleWorks.
    EXPECT_EQ(host.count(QStringLiteral("open Mapping")), 1);
}

TEST_F(AppleWorksImport, CellStepsGiveCellsFormatsAndWarnings)
{
    struct Case {
        const char* what;
        QString formula;
        QString format;
        QString content;     // the cell's content after the import
        QString display;     // its display text, when checked
        QStringList warnings;
    };
    const QList<Case> cases = {
        {"arguments with commas", "=SUM(1,2)", "Gnrl", "=SUM(1;2)", "3", {}},
        {"commas inside texts stay", "=IF(1,\"a,b\",\"c\")", "Gnrl", "=IF(1;\"a,b\";\"c\")", "a,b", {}},
        {"unknown function", "=GONE(1)+SUM(1)", "Gnrl", "=GONE(1)+SUM(1)", "", {"Unsupported function (GONE)."}},
        {"fixed with letters", "abc", "fixd", "abc", "abc", {}},
        {"fixed number", "1234.5", "fixd", "1234.5", "", {}},
        {"currency", "12", "$$$$", "12", "$12", {}},
        {"percent", "0.25", "%%%%", "0.25", "", {}},
        {"unreadable date number", "99.99.99", "dNum", "99.99.99", "99.99.99", {"Can't parse number (99.99.99)."}},
        {"unreadable 12-hour time", "99:99", "12hr", "99:99", "99:99",
         {"Can't parse time (99:99).", "Can't parse date (99:99)."}},
        {"afternoon time", "3:15 PM", "12hr", "", "3:15 PM", {}},
        {"24-hour time with its suffix", "22:33:44 h", "24+s", "", "22:33:44 h", {}},
        {"no format goes through cell input", "=AVERAGE(2;4)", QString(), "=AVERAGE(2;4)", "3", {}},
        {"a number without format", "12", QString(), "12", "12", {}},
        {"scientific", "1234", "1e+1", "1234", "", {}},
        {"short date", "3/4/2024", "dNum", "", "", {}},
        {"long date", "March 4, 2024", "dSht", "", "", {}},
        {"full date", "Monday, March 4, 2024", "dLng", "", "", {}},
        {"unreadable long date", "Marsch", "dShA", "Marsch", "Marsch", {"Can't parse date (Marsch)."}},
        {"negatives in parentheses", "-1234.5", "fixd", "-1234.5", "", {}},
    };
    document(1, int(cases.size()));
    for (int r = 0; r < cases.size(); ++r) {
        set("formula", 1, r, cases[r].formula);
        if (!cases[r].format.isNull())
            set("format", 1, r, cases[r].format);
        set("decimal places", 1, r, 0);
    }
    const int parentheses = int(cases.size()) - 1;
    set("parentheses", 1, parentheses, "true");
    set("commas", 1, parentheses, "true");
    set("decimal places", 1, parentheses, 2);
    Ref<TSDocument> read = import();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->count(), 1);
    TSSheet* sheet = read->sheetAtIndex(0);
    QStringList expectedWarnings;
    for (int r = 0; r < cases.size(); ++r) {
        const Case& c = cases[r];
        SCOPED_TRACE(c.what);
        TSCell* cell = sheet->cellAtColumnIndex(0, r);
        ASSERT_TRUE(cell);
        if (!c.content.isEmpty())
            EXPECT_EQ(cell->content(), c.content);
        if (!c.display.isEmpty())
            EXPECT_EQ(cell->stringValue(), c.display);
        expectedWarnings += c.warnings;
    }
    EXPECT_EQ(recorder.warnings, expectedWarnings);
    // The workbook reads its own formulas again once imported.
    EXPECT_NE(read->parser()->functions().size(), 3);

    EXPECT_DOUBLE_EQ(sheet->cellAtColumnIndex(0, 9)->doubleValue() * 24.0, 15.25);
    EXPECT_TRUE(dynamic_cast<TSNumberFormatter*>(sheet->styleAtColumnIndex(0, 4)->format()));
    EXPECT_TRUE(dynamic_cast<TSPercentFormatter*>(sheet->styleAtColumnIndex(0, 6)->format()));
    EXPECT_TRUE(dynamic_cast<TSDateFormatter*>(sheet->styleAtColumnIndex(0, 7)->format()));
    EXPECT_TRUE(dynamic_cast<TSCustomDateFormatter*>(sheet->styleAtColumnIndex(0, 9)->format()));
    EXPECT_TRUE(dynamic_cast<TSScientificFormatter*>(sheet->styleAtColumnIndex(0, 13)->format()));
    for (int r = 14; r <= 16; ++r) {
        SCOPED_TRACE(cases[r].what);
        EXPECT_TRUE(dynamic_cast<TSDateFormatter*>(sheet->styleAtColumnIndex(0, r)->format()));
        EXPECT_EQ(sheet->cellAtColumnIndex(0, r)->dateValue().date(), QDate(2024, 3, 4));
    }
    auto* fixed = dynamic_cast<TSNumberFormatter*>(sheet->styleAtColumnIndex(0, parentheses)->format());
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->negativeFormat(), 48);
    EXPECT_TRUE(fixed->isThousandsSeparator());
    EXPECT_EQ(fixed->decimals(), 2);
    EXPECT_EQ(sheet->cellAtColumnIndex(0, parentheses)->stringValue(), QStringLiteral("(1,234.50)"));
    read->close();
}

TEST_F(AppleWorksImport, DecimalCommaKeepsTheFormula)
{
    useLocale(QStringLiteral("de_DE"));
    document(1, 1);
    set("formula", 1, 0, "=SUM(1,5;2)");
    set("format", 1, 0, "Gnrl");
    Ref<TSDocument> read = import();
    ASSERT_TRUE(read);
    EXPECT_DOUBLE_EQ(read->sheetAtIndex(0)->cellAtColumnIndex(0, 0)->doubleValue(), 3.5);
    read->close();
}

TEST_F(AppleWorksImport, SizesStylesColoursWrapAndAFailingColumn)
{
    document(2, 2);
    for (int c = 1; c <= 2; ++c)
        for (int r = 0; r < 2; ++r) {
            set("formula", c, r, QStringLiteral("x%1%2").arg(c).arg(r));
            set("size", c, r, 18);
        }
    // The size query of column 2 fails: its cells keep the default size.
    host.columns["size"].remove(2);
    set("style", 1, 0, QVariantList{QVariantList{"bold", "ital"}});
    set("alignment", 1, 0, "rght");
    set("alignment", 2, 0, "Gnrl");
    set("color", 1, 0, QVariantList{65535, 0, 0});
    set("fill color", 1, 0, QVariantList{0, 0, 65535});
    set("color", 2, 0, QVariantList{0, 0, 0});
    set("fill color", 2, 0, QVariantList{65535, 65535, 65535});
    host.wrapAnswer = QVariantList{QVariantList{"head"}, QVariantList{"row 1", "true", "false"},
                                   QVariantList{"row 2", "false", "true"}};
    Ref<TSDocument> read = import();
    ASSERT_TRUE(read);
    TSSheet* sheet = read->sheetAtIndex(0);
    EXPECT_EQ(sheet->maxColumns(), 1);
    EXPECT_EQ(sheet->maxRows(), 1);
    EXPECT_FLOAT_EQ(sheet->columnAtIndex(1)->width(), 70.0f);
    ASSERT_TRUE(sheet->rowAtIndex(1));
    EXPECT_FLOAT_EQ(sheet->rowAtIndex(1)->height(), 15.0f);
    EXPECT_FALSE(sheet->rowAtIndex(1)->isAutomaticHeight());

    TSStyle* a1 = sheet->styleAtColumnIndex(0, 0);
    EXPECT_EQ(a1->font().pointSize(), 18);
    EXPECT_TRUE(a1->font().bold());
    EXPECT_TRUE(a1->font().italic());
    EXPECT_EQ(a1->horizontalAlignment(), int(TSStyle::Right));
    EXPECT_EQ(a1->fontColor(), QColor(255, 0, 0));
    EXPECT_EQ(a1->backgroundColor(), QColor(0, 0, 255));
    EXPECT_TRUE(a1->isAutomaticLineBreak());

    TSStyle* b1 = sheet->styleAtColumnIndex(1, 0);
    TSStyle* plain = sheet->defaultStyle();
    EXPECT_EQ(b1->font().pointSize(), plain->font().pointSize());
    EXPECT_EQ(b1->horizontalAlignment(), plain->horizontalAlignment());
    EXPECT_EQ(b1->fontColor(), plain->fontColor());
    EXPECT_EQ(b1->backgroundColor(), plain->backgroundColor());
    EXPECT_FALSE(b1->isAutomaticLineBreak());
    EXPECT_TRUE(sheet->styleAtColumnIndex(1, 1)->isAutomaticLineBreak());
    EXPECT_EQ(sheet->styleAtColumnIndex(0, 1)->font().pointSize(), 18);
    EXPECT_EQ(sheet->cellAtColumnIndex(1, 1)->stringValue(), QStringLiteral("x21"));
    read->close();
}

TEST_F(AppleWorksImport, DateTextsOfTheScanner)
{
    EXPECT_EQ(TSAppleWorksLoader::parseDate(QStringLiteral("2024-02-29T13:14:15")),
              QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15), Qt::UTC));
    EXPECT_EQ(TSAppleWorksLoader::parseDate(QStringLiteral(" 2024 - 3 - 4 rest")),
              QDateTime(QDate(2024, 3, 4), QTime(0, 0), Qt::UTC));
    EXPECT_FALSE(TSAppleWorksLoader::parseDate(QStringLiteral("2024-3")).isValid());
    EXPECT_FALSE(TSAppleWorksLoader::parseDate(QStringLiteral("0-1-1")).isValid());
}
