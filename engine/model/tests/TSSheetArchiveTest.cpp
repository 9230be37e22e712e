// The sheet's keyed archive: the keys it writes (as Python's plistlib reads them), the
// decode defaults, the clamping of archived ranges and the round trip.

#include "ArchivedForms.h"
#include "SheetTestFixture.h"
#include "TSColumn.h"
#include "TSLine.h"
#include "TSRange.h"
#include "TSRow.h"
#include "TSStyle.h"
#include "TestGraphic.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

namespace {

// An archive that claims to be a sheet and holds exactly what the test writes.
class CraftedSheet : public Codable {
public:
    explicit CraftedSheet(std::function<void(KeyedArchiver&)> write) : m_write(std::move(write)) {}
    QString archiveClassName() const override { return QStringLiteral("TSSheet"); }
    void encodeWithCoder(KeyedArchiver& coder) const override { m_write(coder); }
    void initWithCoder(KeyedUnarchiver&) override {}

private:
    std::function<void(KeyedArchiver&)> m_write;
};

Ref<TSSheet> decodeSheet(const QByteArray& data)
{
    Codable* root = KeyedUnarchiver::unarchiveRoot(data);
    auto* sheet = dynamic_cast<TSSheet*>(root);
    EXPECT_TRUE(sheet);
    return Ref<TSSheet>(sheet);
}

Ref<TSSheet> decodeCrafted(std::function<void(KeyedArchiver&)> write)
{
    CraftedSheet crafted(std::move(write));
    return decodeSheet(KeyedArchiver::archivedData(&crafted));
}

// The sheet object's keys in file order and a few of its values, as plistlib reads them.
QJsonObject readWithPlistlib(const QByteArray& archive)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return {};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.archive"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(archive);
    file.close();
    const QString script = QStringLiteral(R"(
import json, plistlib, sys
a = plistlib.load(open(sys.argv[1], 'rb'), fmt=plistlib.FMT_BINARY)
objs = a['$objects']
def at(u): return objs[u.data]
sheet = at(a['$top']['root'])
keys = [k for k in sheet.keys() if k != '$class']
def show(k):
    v = sheet.get(k)
    if isinstance(v, plistlib.UID):
        o = at(v)
        if isinstance(o, dict) and '$class' in o:
            return at(o['$class'])['$classname']
        return o
    return v
print(json.dumps({'class': at(sheet['$class'])['$classname'], 'keys': keys,
                  'values': {k: show(k) for k in keys}}, default=str))
)");
    QProcess process;
    process.start(python, {QStringLiteral("-c"), script, path});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << process.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

QStringList stringsOf(const QJsonArray& array)
{
    QStringList out;
    for (const QJsonValue& v : array)
        out << v.toString();
    return out;
}

struct SheetArchive : CellSheetFixture {
    SheetArchive() { TestGraphic::registerForDecoding(); }

    // Everything that is written only when set.
    void setEverything(TSSheet* s)
    {
        s->setPrintRangeFromPoint({1, 1}, {3, 3});
        s->setPrintGridLine(TSLine::lineWithDictionaryRepresentation({{"LineStyle", 2}}).get());
        s->setRepeatColumnRangeFromPoint({1, 0}, {2, 255});
        s->setRepeatRowRangeFromPoint({0, 0}, {25, 1});
        s->addGraphicObject(makeRef<TestGraphic>(QRectF(10, 20, 30, 40)).get());
        s->setUserData({{"zoom", 125}, {"view", QVariantMap{{"split", true}}}});
    }
};

const QStringList PlainKeys = {"document", "name", "maxColumns", "maxRows", "showGrid", "visible", "locked",
                               "showPageBreaks", "pageNumbersContinued", "startPageNumber", "defaultStyle",
                               "defaultColumnWidth", "defaultRowHeight", "defaultAutomaticRowHeight"};

const QStringList AllKeys = {"document", "name", "maxColumns", "maxRows", "printRange", "printRange.from",
                             "printRange.to", "showGrid", "visible", "locked", "showPageBreaks", "printGridLine",
                             "repeatColumnHeader", "repeatColumnHeader.from", "repeatColumnHeader.to", "repeatRowHeader",
                             "repeatRowHeader.from", "repeatRowHeader.to", "pageNumbersContinued", "startPageNumber",
                             "defaultStyle", "defaultColumnWidth", "defaultRowHeight", "defaultAutomaticRowHeight",
                             "graphicObjects", "userData"};

} // namespace

TEST_F(SheetArchive, KeysAsAnIndependentReaderSeesThem)
{
    const QJsonObject plain = readWithPlistlib(KeyedArchiver::archivedData(sheet.get()));
    if (plain.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ(plain.value("class").toString(), "TSSheet");
    EXPECT_EQ(stringsOf(plain.value("keys").toArray()), PlainKeys);
    const QJsonObject values = plain.value("values").toObject();
    EXPECT_EQ(values.value("name").toString(), "Sheet1");
    EXPECT_EQ(values.value("maxColumns").toInt(), 25);
    EXPECT_EQ(values.value("maxRows").toInt(), 255);
    EXPECT_EQ(values.value("document").toString(), "$null");
    EXPECT_EQ(values.value("defaultStyle").toString(), "TSStyle");
    EXPECT_EQ(values.value("defaultColumnWidth").toDouble(), 75.0);
    EXPECT_EQ(values.value("defaultRowHeight").toDouble(), sheet->defaultRow()->realHeight());
    EXPECT_TRUE(values.value("showGrid").toBool());

    setEverything(sheet.get());
    const QJsonObject full = readWithPlistlib(KeyedArchiver::archivedData(sheet.get()));
    EXPECT_EQ(stringsOf(full.value("keys").toArray()), AllKeys);
    const QJsonObject set = full.value("values").toObject();
    EXPECT_EQ(set.value("printRange.from").toString(), "1,1");
    EXPECT_EQ(set.value("printRange.to").toString(), "3,3");
    EXPECT_EQ(set.value("repeatColumnHeader.to").toString(), "2,255");
    EXPECT_EQ(set.value("printGridLine").toString(), "TSPatternedLine");
    EXPECT_EQ(set.value("userData").toString(), "NSDictionary");
}

TEST_F(SheetArchive, DecodeRestoresAnEqualSheet)
{
    sheet->setName("Budget 2027");
    sheet->setMaxColumns(40);
    sheet->setMaxRows(1000);
    sheet->setShowGrid(false);
    sheet->setVisible(false);
    sheet->setLocked(true);
    sheet->setShowPageBreaks(false);
    sheet->setDefaultColumnWidth(80.5f);
    sheet->setDefaultRowHeight(18.25f);
    sheet->setDefaultAutomaticRowHeight(false);
    sheet->setDefaultStyle(TSStyle::defaultStyle()->convertStyleToBackgroundColor(QColor(10, 20, 30)).get());
    setEverything(sheet.get());

    Ref<TSSheet> decoded = decodeSheet(KeyedArchiver::archivedData(sheet.get()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->name(), "Budget 2027");
    EXPECT_EQ(decoded->maxColumns(), 40);
    EXPECT_EQ(decoded->maxRows(), 1000);
    EXPECT_FALSE(decoded->isShowGrid());
    EXPECT_FALSE(decoded->isVisible());
    EXPECT_TRUE(decoded->isLocked());
    EXPECT_FALSE(decoded->isShowPageBreaks());
    EXPECT_FALSE(decoded->isDynamicSize());
    EXPECT_EQ(decoded->isPageNumbersContinued(), sheet->isPageNumbersContinued());
    EXPECT_EQ(decoded->startPageNumber(), sheet->startPageNumber());
    EXPECT_FLOAT_EQ(decoded->defaultColumn()->realWidth(), 80.5f);
    EXPECT_FLOAT_EQ(decoded->defaultRow()->realHeight(), 18.25f);
    EXPECT_FALSE(decoded->defaultRow()->isAutomaticHeight());
    EXPECT_TRUE(decoded->defaultStyle()->isEqual(sheet->defaultStyle()));
    ASSERT_TRUE(decoded->printGridLine());
    EXPECT_TRUE(decoded->printGridLine()->isEqual(sheet->printGridLine()));
    ASSERT_TRUE(decoded->printRange());
    EXPECT_EQ(decoded->printRange()->sheet(), decoded.get());
    EXPECT_EQ(decoded->printRange()->string(), "B2:D4");
    EXPECT_EQ(decoded->repeatColumnHeader()->string(), "B:C");
    EXPECT_EQ(decoded->repeatRowHeader()->string(), "1:2");
    ASSERT_EQ(decoded->graphicObjects().size(), 1);
    EXPECT_EQ(static_cast<TestGraphic*>(decoded->graphicObjects().first().get())->frame(), QRectF(10, 20, 30, 40));
    EXPECT_EQ(decoded->userData(), sheet->userData());
    decoded->close();
}

TEST_F(SheetArchive, MissingKeysKeepTheNewSheetValues)
{
    Ref<TSSheet> decoded = decodeCrafted([](KeyedArchiver& coder) {
        coder.encodeString("Old", "name");
        coder.encodeBool(true, "printRange"); // a flag without corners reads them as A1
    });
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->name(), "Old");
    EXPECT_EQ(decoded->maxRows(), 255);
    EXPECT_EQ(decoded->maxColumns(), 25);
    EXPECT_TRUE(decoded->isShowGrid());
    EXPECT_FALSE(decoded->isLocked());
    EXPECT_TRUE(decoded->isShowPageBreaks());
    EXPECT_EQ(decoded->printGridLine(), nullptr);
    EXPECT_EQ(decoded->repeatColumnHeader(), nullptr);
    EXPECT_EQ(decoded->repeatRowHeader(), nullptr);
    ASSERT_TRUE(decoded->printRange());
    EXPECT_EQ(decoded->printRange()->string(), "A1:A1");
    EXPECT_TRUE(decoded->graphicObjects().isEmpty());
    EXPECT_TRUE(decoded->userData().isEmpty());
    EXPECT_FLOAT_EQ(decoded->defaultColumn()->realWidth(), 75.0f);
    decoded->close();
}

TEST_F(SheetArchive, ArchivedValuesAreLimitedToTheSheet)
{
    Ref<TSSheet> decoded = decodeCrafted([](KeyedArchiver& coder) {
        coder.encodeString("Limits", "name");
        coder.encodeInt32(25, "maxColumns");
        coder.encodeInt32(255, "maxRows");
        coder.encodeBool(true, "repeatRowHeader");
        coder.encodeString("0,3", "repeatRowHeader.from");
        coder.encodeString("25,500", "repeatRowHeader.to");
        coder.encodeBool(true, "printRange");
        coder.encodeString("-4,-2", "printRange.from");
        coder.encodeString("99999999999,7", "printRange.to");
        coder.encodePropertyList(75.004, "defaultColumnWidth");
        coder.encodePropertyList("wide", "defaultRowHeight"); // not a number: ignored
    });
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->repeatRowHeader()->to(), (_TSPoint{25, 255}));
    EXPECT_EQ(decoded->repeatRowHeader()->string(), "4:256");
    EXPECT_EQ(decoded->printRange()->from(), (_TSPoint{0, 0}));
    EXPECT_EQ(decoded->printRange()->to(), (_TSPoint{25, 7}));
    EXPECT_FLOAT_EQ(decoded->defaultColumn()->realWidth(), 75.0f);
    EXPECT_FLOAT_EQ(decoded->defaultRow()->realHeight(), 15.0f);
    decoded->close();

    Ref<TSSheet> tiny = decodeCrafted([](KeyedArchiver& coder) {
        coder.encodeInt32(-7, "maxColumns");
        coder.encodeInt32(-1, "maxRows");
    });
    EXPECT_EQ(tiny->maxColumns(), 0);
    EXPECT_EQ(tiny->maxRows(), 0);
    tiny->close();
}

TEST_F(SheetArchive, GraphicsOfAnotherKindAreSkipped)
{
    Ref<TSSheet> decoded = decodeCrafted([](KeyedArchiver& coder) {
        auto graphic = makeRef<TestGraphic>(QRectF(1, 1, 1, 1));
        coder.encodeObjectArray({graphic.get(), TSStyle::defaultStyle().get()}, "graphicObjects");
    });
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->graphicObjects().size(), 1);
    decoded->close();
}
