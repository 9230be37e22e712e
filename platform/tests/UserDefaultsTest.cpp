#include "QtTestPrinters.h"
#include "UserDefaults.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name = QStringLiteral("prefs.defaults")) const { return dir.filePath(name); }
};

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerUntilAValueIsStored)
{
    UserDefaults defaults(path());
    defaults.registerDefaults({{QStringLiteral("Rows"), 256}, {QStringLiteral("ShowGrid"), true}});
    defaults.registerDefaults({{QStringLiteral("Rows"), 300}, {QStringLiteral("Columns"), 26}}); // merges
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Rows")), 300);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Columns")), 26);
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("ShowGrid")));
    EXPECT_FALSE(defaults.value(QStringLiteral("Unknown")).isValid());

    defaults.setValue(QStringLiteral("Rows"), 1000);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Rows")), 1000);
    defaults.removeValue(QStringLiteral("Rows"));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Rows")), 300);
    defaults.setValue(QStringLiteral("ShowGrid"), false);
    defaults.setValue(QStringLiteral("ShowGrid"), QVariant()); // no value: removal
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("ShowGrid")));
}

// Values come back with their own type from a file that no QSettings object of this
// process has seen (a copy), as after a restart.
TEST_F(UserDefaultsTest, ValuesKeepTheirTypesInTheFile)
{
    const QVariantMap style{{QStringLiteral("Font"), QVariantMap{{QStringLiteral("FontName"), QStringLiteral("Helvetica")}, {QStringLiteral("FontSize"), 11.0}}},
                            {QStringLiteral("Insets"), QVariantList{1, 1, 0, 0}}};
    const QVariantMap values{
        {QStringLiteral("flag"), true},
        {QStringLiteral("int"), 5},
        {QStringLiteral("long"), qint64(1) << 40},
        {QStringLiteral("real"), 0.25},
        {QStringLiteral("text"), QStringLiteral("a, b")},
        {QStringLiteral("one"), QStringList{QStringLiteral("TSFuncSum")}},
        {QStringLiteral("mixed"), QVariantList{1, QStringLiteral("x"), true}},
        {QStringLiteral("empty"), QVariantList{}},
        {QStringLiteral("DefaultStyle"), style},
        {QStringLiteral("bytes"), QByteArray("\0\1", 2)},
        {QStringLiteral("when"), QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC)},
        {QStringLiteral("documentWindow frame"), QStringLiteral("{{11, 51}, {633, 494}}")},
    };
    {
        UserDefaults defaults(path());
        for (auto it = values.begin(); it != values.end(); ++it)
            defaults.setValue(it.key(), it.value());
    }
    ASSERT_TRUE(QFile::copy(path(), path(QStringLiteral("copy.defaults"))));
    UserDefaults reopened(path(QStringLiteral("copy.defaults")));
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QVariant got = reopened.value(it.key());
        EXPECT_EQ(got.metaType(), it.value().metaType()) << it.key().toStdString();
        EXPECT_EQ(got, it.value()) << it.key().toStdString();
    }
    EXPECT_EQ(reopened.dictionaryForKey(QStringLiteral("DefaultStyle")), style);
    EXPECT_EQ(reopened.arrayForKey(QStringLiteral("one")), (QVariantList{QStringLiteral("TSFuncSum")}));
}

TEST_F(UserDefaultsTest, TypedReadersConvertLikeFoundation)
{
    UserDefaults defaults(path());
    struct Case {
        const char* key;
        QVariant value;
        QString text;
        bool flag;
        qint64 integer;
        double real;
    };
    const std::vector<Case> cases = {
        {"missing", QVariant(), QString(), false, 0, 0.0},
        {"YES", QStringLiteral("YES"), QStringLiteral("YES"), true, 0, 0.0},
        {"true", QStringLiteral("true"), QStringLiteral("true"), true, 0, 0.0},
        {"no", QStringLiteral("no"), QStringLiteral("no"), false, 0, 0.0},
        {"numeral", QStringLiteral(" 12 "), QStringLiteral(" 12 "), true, 12, 12.0},
        {"decimal", QStringLiteral("3.7"), QStringLiteral("3.7"), true, 3, 3.7},
        {"leading number", QStringLiteral("-12abc"), QStringLiteral("-12abc"), true, -12, -12.0},
        {"zeros", QStringLiteral("00.5"), QStringLiteral("00.5"), false, 0, 0.5},
        {"int", 5, QStringLiteral("5"), true, 5, 5.0},
        {"zero", 0, QStringLiteral("0"), false, 0, 0.0},
        {"real", 2.9, QStringLiteral("2.9"), true, 2, 2.9},
        {"bool", true, QStringLiteral("1"), true, 1, 1.0},
        {"list", QVariantList{1}, QString(), false, 0, 0.0},
        {"map", QVariantMap{{QStringLiteral("a"), 1}}, QString(), false, 0, 0.0},
    };
    for (const Case& c : cases)
        defaults.setValue(QString::fromLatin1(c.key), c.value);
    for (const Case& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(defaults.stringForKey(key), c.text) << c.key;
        EXPECT_EQ(defaults.boolForKey(key), c.flag) << c.key;
        EXPECT_EQ(defaults.integerForKey(key), c.integer) << c.key;
        EXPECT_DOUBLE_EQ(defaults.doubleForKey(key), c.real) << c.key;
    }
    EXPECT_TRUE(defaults.dictionaryForKey(QStringLiteral("list")).isEmpty());
    EXPECT_TRUE(defaults.arrayForKey(QStringLiteral("map")).isEmpty());
    EXPECT_EQ(defaults.arrayForKey(QStringLiteral("list")), QVariantList{1});
    EXPECT_EQ(defaults.dictionaryForKey(QStringLiteral("map")).value(QStringLiteral("a")), 1);
}

TEST_F(UserDefaultsTest, AnUnreadableFileReadsAsEmpty)
{
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nRows=5\n");
    file.close();
    UserDefaults defaults(path());
    defaults.registerDefaults({{QStringLiteral("Rows"), 256}});
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Rows")), 256);
}

TEST_F(UserDefaultsTest, StandardDefaultsCanBePointedAtAFile)
{
    // Kept until the process ends: standard() writes there from now on.
    static QTemporaryDir standardDir;
    const QString file = standardDir.filePath(QStringLiteral("standard.defaults"));
    UserDefaults::setStoragePath(file);
    UserDefaults::standard().setValue(QStringLiteral("OpenEmptyDocument"), false);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(UserDefaults::standard().boolForKey(QStringLiteral("OpenEmptyDocument")));
    UserDefaults other(file);
    EXPECT_EQ(other.value(QStringLiteral("OpenEmptyDocument")), QVariant(false));
}

} // namespace
