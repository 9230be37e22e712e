#include "PeerTools.h"
#include "TSXLSFunction.h"

#include <QMap>
#include <gtest/gtest.h>

TEST(TSXLSFunction, MapByNumber)
{
    const auto& map = TSXLSFunction::functionMap();
    ASSERT_EQ(map.size(), 368u);
    EXPECT_EQ(map[0]->name(), QStringLiteral("COUNT"));
    EXPECT_EQ(map[367]->name(), QStringLiteral("VARA"));
    // Add-in calls (255) and unused numbers hold the one placeholder.
    EXPECT_EQ(map[255], TSXLSFunction::functionNone());
    EXPECT_EQ(map[53], TSXLSFunction::functionNone());
    EXPECT_EQ(TSXLSFunction::functionNone()->name(), QStringLiteral("NONE"));
    EXPECT_EQ(TSXLSFunction::functionAtIndex(368), nullptr);
    EXPECT_EQ(TSXLSFunction::functionAtIndex(-1), nullptr);
    EXPECT_EQ(TSXLSFunction::functionAtIndex(4), map[4]);

    int withClass = 0, withoutClass = 0, placeholders = 0;
    for (const TSXLSFunction* function : map) {
        if (function == TSXLSFunction::functionNone())
            ++placeholders;
        else
            ++(function->expressionClass().isEmpty() ? withoutClass : withClass);
    }
    EXPECT_EQ(withClass, 126);
    EXPECT_EQ(withoutClass, 121);
    EXPECT_EQ(placeholders, 121);
    EXPECT_EQ(map[4]->expressionClass(), QStringLiteral("TSFuncSum"));
    EXPECT_EQ(map[190]->expressionClass(), QStringLiteral("TSFuncIsNonText"));
}

TEST(TSXLSFunction, LookupByName)
{
    EXPECT_EQ(TSXLSFunction::indexOfFunctionWithName(QStringLiteral("SUM")), 4);
    EXPECT_EQ(TSXLSFunction::indexOfFunctionWithName(QStringLiteral("NONE")), 53);
    EXPECT_EQ(TSXLSFunction::indexOfFunctionWithName(QStringLiteral("sum")), -1);
    EXPECT_EQ(TSXLSFunction::indexOfFunctionWithName(QStringLiteral("NOSUCHFUNCTION")), -1);
    EXPECT_EQ(TSXLSFunction::indexOfFunctionWithName(QStringLiteral("ISNONTEXT")), 190);
    EXPECT_EQ(TSXLSFunction::indexOfFunctionWithName(QStringLiteral("DPRODUCT")), 189);
    EXPECT_EQ(TSXLSFunction::indexOfFunctionWithName(QStringLiteral("STDEVA")), 366);
}

TEST(TSXLSFunction, TokenClassesAndCounts)
{
    const TSXLSFunction* ifFunction = TSXLSFunction::functionAtIndex(1);
    EXPECT_EQ(ifFunction->classForResult(), TSXLSFunction::Reference);
    EXPECT_EQ(ifFunction->classTypeForArgumentAtIndex(0), TSXLSFunction::Value);
    EXPECT_EQ(ifFunction->classTypeForArgumentAtIndex(1), TSXLSFunction::Reference);
    EXPECT_EQ(ifFunction->classTypeForArgumentAtIndex(2), TSXLSFunction::Reference);
    EXPECT_EQ(ifFunction->classTypeForArgumentAtIndex(7), TSXLSFunction::Reference);
    EXPECT_EQ(TSXLSFunction::functionAtIndex(228)->classTypeForArgumentAtIndex(3), TSXLSFunction::Array);
    for (const TSXLSFunction* function : {TSXLSFunction::functionAtIndex(19), TSXLSFunction::functionNone()}) {
        EXPECT_EQ(function->classForResult(), TSXLSFunction::Value);
        for (int index : {0, 1, 5, -1})
            EXPECT_EQ(function->classTypeForArgumentAtIndex(index), TSXLSFunction::Value);
    }
    EXPECT_TRUE(TSXLSFunction::functionAtIndex(15)->isFixedParameter());  // SIN
    EXPECT_FALSE(TSXLSFunction::functionAtIndex(1)->isFixedParameter());  // IF
    EXPECT_FALSE(TSXLSFunction::functionAtIndex(4)->isFixedParameter());  // SUM, 0 to 30
    const TSXLSFunction odd("ODD", 1, 1, nullptr, "X-Q");
    EXPECT_EQ(odd.classForResult(), TSXLSFunction::Value);
    EXPECT_EQ(odd.classTypeForArgumentAtIndex(0), TSXLSFunction::Value);
}

// Every entry against the function table that python3-xlrd ships (xlrd/formula.py func_defs).
TEST(TSXLSFunction, AgreesWithTheTableOfXlrd)
{
    const QStringList lines = xlstest::runPython(QStringLiteral(
        "import xlrd.formula as f\n"
        "for n, d in sorted(f.func_defs.items()):\n"
        "    print(n, d[0], d[1], d[2], d[5], d[6] or '-', sep='|')\n"));
    if (lines.isEmpty())
        GTEST_SKIP() << "python3 with xlrd (Debian package python3-xlrd) is not installed";

    struct Peer {
        QString name;
        int min, max;
        QString result, arguments;
    };
    QMap<int, Peer> peer;
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char('|'));
        ASSERT_EQ(f.size(), 6) << line.toStdString();
        peer.insert(f[0].toInt(), {f[1], f[2].toInt(), f[3].toInt(), f[4], f[5] == QLatin1String("-") ? QString() : f[5]});
    }
    ASSERT_GT(peer.size(), 250);

    // Where the map keeps a value of its own, and why.
    const QMap<int, QString> kept{
        // IF and CHOOSE answer one of their arguments, a reference where the arguments are
        // references (as in LibreOffice's table); xlrd gives every result the value class.
        {1, QStringLiteral("result class")},
        {100, QStringLiteral("result class")},
        // Excel 97 stores SERIESSUM as an add-in call (number 255); LibreOffice's import has
        // no function at 92 either.
        {92, QStringLiteral("entry")},
        // GETPIVOTDATA takes field and item pairs since Excel 2002, which still writes BIFF8.
        {358, QStringLiteral("counts and classes")},
        // PHONETIC reads the phonetic text of a referenced cell.
        {360, QStringLiteral("argument class")},
    };
    auto expand = [](const QString& letters, int count) {
        QString all;
        for (int i = 0; i < count && !letters.isEmpty(); ++i)
            all += letters.at(std::min<qsizetype>(i, letters.size() - 1));
        return all;
    };
    for (int number = 0; number < 368; ++number) {
        SCOPED_TRACE(number);
        const TSXLSFunction* ours = TSXLSFunction::functionAtIndex(number);
        const QString keep = kept.value(number);
        if (!peer.contains(number) || keep == QLatin1String("entry")) {
            EXPECT_EQ(ours, TSXLSFunction::functionNone()) << ours->name().toStdString();
            continue;
        }
        const Peer& p = peer[number];
        EXPECT_EQ(ours->name(), p.name);
        const QString classes = ours->classes();
        const QString arguments = classes.size() > 2 ? classes.mid(2) : QString();
        if (keep != QLatin1String("counts and classes")) {
            EXPECT_EQ(ours->minParameter(), p.min);
            EXPECT_EQ(ours->maxParameter(), p.max);
            if (keep != QLatin1String("argument class")) {
                EXPECT_EQ(expand(arguments, p.max), expand(p.arguments, p.max)) << classes.toStdString();
            }
        }
        if (keep != QLatin1String("result class")) {
            EXPECT_EQ(classes.left(1), p.result);
        }
    }
}
