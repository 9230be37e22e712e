/*
 * Checks that lengths held in points are shown and read back in the unit named by the
 * MeasurementUnits preference, and that spelling languages come from the dictionary folders. Tests
 * that depend on a unit write the preference first, then ask the shared formatter or a transformer
 * looked up by name, so one object has to follow later changes. The default locale and the spell
 * checker's folder list are process-wide, which is why they are saved and put back around the
 * checks that change them.
 */
#include "AppTestSupport.h"

#include "Exception.h"
#include "PLNumberFormatter.h"
#include "PLSpellCheckerLanguageTransformer.h"
#include "PLUnitFormatter.h"
#include "TSSpellChecker.h"
#include "ValueTransformer.h"

#include <QSizeF>
#include <QTemporaryDir>
#include <QFile>

namespace {

class UnitsTest : public AppTest {
protected:
    void setUnit(const char* unit) { setDefault(QStringLiteral("MeasurementUnits"), QString::fromLatin1(unit)); }
    // The tests never delete the returned object, and they check it for null before calling it.
    static ValueTransformer* transformer(const char* name)
    {
        return ValueTransformer::valueTransformerForName(QString::fromLatin1(name));
    }
};

// Keeps a default locale for the scope of a test.
struct LocaleScope {
    // Members are initialized before the constructor body runs, so the previous default is already
    // in saved when the new one is set.
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(saved); }
    // A default-constructed QLocale takes on the current default locale, so this needs no
    // initializer to hold the value to restore.
    QLocale saved;
};

} // namespace

TEST_F(UnitsTest, ConversionsRoundToHundredthsHalfUp)
{
    struct Case {
        const char* unit;
        float points;
        float shown;
    };
    // One point is 2.54 / 72 = 0.0353 cm, or 3.53 hundredths, which rounds to 0.04; ten points are
    // 35.28 hundredths, hence 0.35. Millimeters is not converted, so 5.5 points come back
    // unchanged.
    const Case fromPoints[] = {
        {"Centimeters", 72.0f, 2.54f}, {"Inches", 72.0f, 1.0f},  {"Points", 72.0f, 72.0f},
        {"Centimeters", 1.0f, 0.04f},  {"Inches", 1.0f, 0.01f},  {"Centimeters", 10.0f, 0.35f},
        {"Inches", -36.0f, -0.5f},     {"Millimeters", 5.5f, 5.5f},
    };
    for (const Case& c : fromPoints)
        EXPECT_FLOAT_EQ(PLUnitFormatter::convertFromPoints(c.points, QString::fromLatin1(c.unit)), c.shown) << c.unit << " " << c.points;
    // The roles are swapped in this table: shown is the input and points the expected result.
    // Points are rounded too: 1 cm is 72 / 2.54 = 28.346 points and becomes 28.35.
    const Case toPoints[] = {
        {"Centimeters", 28.35f, 1.0f}, {"Inches", 36.0f, 0.5f}, {"Centimeters", 72.0f, 2.54f}, {"Points", 12.5f, 12.5f},
    };
    for (const Case& c : toPoints)
        EXPECT_FLOAT_EQ(PLUnitFormatter::convertToPoints(c.shown, QString::fromLatin1(c.unit)), c.points) << c.unit << " " << c.shown;
    // Half a hundredth goes up, also below zero.
    EXPECT_FLOAT_EQ(PLUnitFormatter::roundedHundredths(2.5f), 0.03f);
    // The argument counts hundredths. Adding a half and taking the floor turns -2.5 into -2, hence
    // -0.02; rounding away from zero would give -0.03.
    EXPECT_FLOAT_EQ(PLUnitFormatter::roundedHundredths(-2.5f), -0.02f);
    // Rounding must happen in one step: going through 3.5 first would end at 0.04.
    EXPECT_FLOAT_EQ(PLUnitFormatter::roundedHundredths(3.4999f), 0.03f);
}

TEST_F(UnitsTest, TheConverterFollowsThePreferenceAtEveryCall)
{
    // The reference is taken before a unit is set, so the checks below also show that the
    // formatter does not hold on to the first unit it saw.
    PLUnitFormatter& units = PLUnitFormatter::shared();
    setUnit("Inches");
    EXPECT_EQ(units.stringFromPoints(72.0f), QStringLiteral("1.00"));
    EXPECT_EQ(units.measurementUnitShortName(), QStringLiteral("in"));
    // The step is chosen for each unit and not converted from one length: 0.02 inch is 1.44
    // points, 0.04 cm about 1.13 points.
    EXPECT_DOUBLE_EQ(units.stepperIncrement(), 0.02);
    setUnit("Points");
    EXPECT_EQ(units.stringFromPoints(72.0f), QStringLiteral("72.00"));
    EXPECT_EQ(units.measurementUnitName(), QStringLiteral("Points"));
    EXPECT_DOUBLE_EQ(units.stepperIncrement(), 1.0);
    setUnit("Centimeters");
    EXPECT_EQ(units.stringFromPoints(72.0f), QStringLiteral("2.54"));
    EXPECT_EQ(units.stringFromPoints(0.0f), QStringLiteral("0.00"));
    EXPECT_EQ(units.stringFromPoints(-10.0f), QStringLiteral("-0.35"));
    EXPECT_DOUBLE_EQ(units.stepperIncrement(), 0.04);
    // The sections stand for positive, zero and negative values in that order, and each one
    // carries the unit's short name.
    EXPECT_EQ(units.fieldFormat(), QStringLiteral("0.## cm;0 cm;-0.## cm"));
    {
        // The inner block ends the German locale before the checks that follow it.
        const LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(units.stringFromPoints(10.0f), QStringLiteral("0,35"));
    }
    // An unknown unit leaves points as they are.
    setUnit("Furlongs");
    EXPECT_FLOAT_EQ(units.convertFromPoints(12.25f), 12.25f);
    EXPECT_EQ(units.measurementUnitShortName(), QStringLiteral("pt"));
}

TEST_F(UnitsTest, FieldFormatsShowAndReadLengths)
{
    const PLNumberFormatter field(QStringLiteral("0.## cm;0 cm;-0.## cm"));
    // A value of 0.001 rounds to zero and takes the zero section. The double nearest to 1.005 lies
    // just below it, so it rounds to 1.00, and the optional places then drop out.
    const std::pair<double, const char*> shown[] = {
        {0.5, "0.5 cm"}, {1.0, "1 cm"}, {2.54, "2.54 cm"}, {0.0, "0 cm"}, {0.001, "0 cm"}, {-0.35, "-0.35 cm"}, {1.005, "1 cm"},
    };
    for (const auto& [value, text] : shown)
        EXPECT_EQ(field.stringFromNumber(value), QString::fromLatin1(text)) << value;
    // The unit may be left out and outer spaces are ignored, but another unit is refused instead
    // of being read as centimeters. Refused text gives nullopt, which stays distinct from a real
    // 0.
    const std::pair<const char*, std::optional<double>> read[] = {
        {"0.5 cm", 0.5}, {"0.5", 0.5}, {" 2 cm ", 2.0}, {"-0.35 cm", -0.35}, {"-1", -1.0}, {"abc", std::nullopt}, {"", std::nullopt},
        {"1 in", std::nullopt},
    };
    for (const auto& [text, value] : read)
        EXPECT_EQ(field.numberFromString(QString::fromLatin1(text)), value) << text;
    // The formatter was built before this locale was set, so it has to consult the default at the
    // time of the call.
    const LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(field.stringFromNumber(0.25), QStringLiteral("0,25 cm"));
    EXPECT_EQ(field.numberFromString(QStringLiteral("0,25 cm")), 0.25);
    // A point typed in a comma locale still reads.
    EXPECT_EQ(field.numberFromString(QStringLiteral("0.5")), 0.5);
}

TEST_F(UnitsTest, TheLengthAndAngleTransformersConvertNumbersAndRefuseOtherValues)
{
    setUnit("Centimeters");
    ValueTransformer* measurement = transformer("MeasurementTransformer");
    ASSERT_NE(measurement, nullptr);
    EXPECT_TRUE(measurement->allowsReverseTransformation());
    EXPECT_FLOAT_EQ(measurement->transformedValue(72.0f).toFloat(), 2.54f);
    EXPECT_FLOAT_EQ(measurement->reverseTransformedValue(1.0).toFloat(), 28.35f);
    EXPECT_FLOAT_EQ(measurement->transformedValue(QStringLiteral("72")).toFloat(), 2.54f);
    EXPECT_FALSE(measurement->transformedValue(QVariant()).isValid());
    try {
        measurement->transformedValue(QSizeF(1, 2));
        // Reached only when nothing was thrown; without it a missing exception would let the test
        // pass.
        ADD_FAILURE() << "a size is not a length";
    } catch (const Exception& e) {
        EXPECT_EQ(e.name(), ValueTransformer::InternalInconsistency);
        EXPECT_EQ(e.reason(), QStringLiteral("Value (QSizeF) does not respond to -floatValue."));
    }
    // The transformer fetched earlier must follow the new unit without being looked up again.
    setUnit("Points");
    EXPECT_FLOAT_EQ(measurement->transformedValue(7.25f).toFloat(), 7.25f);

    ValueTransformer* angle = transformer("SliderAngleTransformer");
    ASSERT_NE(angle, nullptr);
    // The position is 90 minus the degrees, brought into 0 to 359: 135 gives -45 and so 315. The
    // same formula leads back.
    const std::pair<int, int> angles[] = {{0, 90}, {90, 0}, {180, 270}, {270, 180}, {360, 90}, {45, 45}, {135, 315}};
    for (const auto& [degrees, position] : angles) {
        EXPECT_EQ(angle->transformedValue(degrees).toInt(), position) << degrees;
        // 0 and 360 degrees share position 90, so the way back can give only 0, hence the
        // remainder.
        EXPECT_EQ(angle->reverseTransformedValue(position).toInt(), degrees % 360) << position;
    }
    EXPECT_THROW(angle->transformedValue(QVariantList{1}), Exception);
}

TEST_F(UnitsTest, PaperSizesReadInTheUsersUnit)
{
    setUnit("Centimeters");
    ValueTransformer* paper = transformer("PaperSizeStringTransformer");
    ASSERT_NE(paper, nullptr);
    EXPECT_FALSE(paper->allowsReverseTransformation());
    // 595 points are 20.990 cm and 842 are 29.704 cm. Both places are kept here, so the second
    // reads 29.70, whereas a field format would drop the zero.
    EXPECT_EQ(paper->transformedValue(QSizeF(595, 842)).toString(), QStringLiteral("20.99 cm x 29.70 cm"));
    setUnit("Inches");
    EXPECT_EQ(paper->transformedValue(QSizeF(612, 792)).toString(), QStringLiteral("8.50 in x 11.00 in"));
    EXPECT_FALSE(paper->transformedValue(QVariant()).isValid());
    try {
        paper->transformedValue(12);
        ADD_FAILURE() << "a number is not a size";
    } catch (const Exception& e) {
        EXPECT_EQ(e.reason(), QStringLiteral("Value (int) does not respond to -sizeValue."));
    }
    EXPECT_THROW(paper->reverseTransformedValue(QStringLiteral("1 cm x 1 cm")), Exception);
}

TEST_F(UnitsTest, SpellingLanguagesComeFromTheInstalledDictionaries)
{
    // Two dictionaries of our own (and a hyphenation file without its other half).
    QTemporaryDir dictionaries;
    for (const char* file : {"en_US.aff", "en_US.dic", "de_DE.aff", "de_DE.dic", "hyph_de.aff"}) {
        QFile f(dictionaries.filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A .dic file opens with its number of entries and the .aff file names the encoding. Each
        // QFile closes at the end of its pass, so the contents are on disk before the folder is
        // scanned.
        f.write(QByteArray(file).endsWith(".dic") ? "1\nword\n" : "SET UTF-8\n");
    }
    TSSpellChecker& checker = TSSpellChecker::shared();
    // The checker is shared by the whole process, so its folders are kept here to be restored at
    // the end.
    const QStringList folders = checker.dictionaryFolders();
    checker.setDictionaryFolders({dictionaries.path()});
    EXPECT_EQ(checker.availableLanguages(), (QStringList{QStringLiteral("de_DE"), QStringLiteral("en_US")}));

    const LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    // Must be built after the folders are replaced, because it takes its list of languages at
    // construction.
    PLSpellCheckerLanguageTransformer languages;
    ASSERT_EQ(languages.values().size(), 2);
    EXPECT_EQ(languages.values()[0].value(QStringLiteral("key")), QStringLiteral("de_DE"));
    EXPECT_EQ(languages.values()[0].value(QStringLiteral("language")), QStringLiteral("German (Germany)"));
    EXPECT_EQ(languages.transformedValue(QStringLiteral("en_US")).toString(), QStringLiteral("English (United States)"));
    EXPECT_EQ(languages.reverseTransformedValue(QStringLiteral("German (Germany)")).toString(), QStringLiteral("de_DE"));
    // A language without a dictionary shows as itself and does not come back.
    EXPECT_EQ(languages.transformedValue(QStringLiteral("fr_FR")).toString(), QStringLiteral("fr_FR"));
    EXPECT_EQ(languages.reverseTransformedValue(QStringLiteral("fr_FR")).toString(), QString());
    EXPECT_FALSE(languages.transformedValue(QString()).isValid());
    EXPECT_FALSE(languages.transformedValue(QVariant()).isValid());
    // A value that is not text passes through unchanged on the way out, but yields an empty string
    // on the way back.
    EXPECT_EQ(languages.transformedValue(5).toInt(), 5);
    EXPECT_EQ(languages.reverseTransformedValue(5).toString(), QString());
    // Built once: a dictionary added later is not listed by this transformer.
    checker.setDictionaryFolders(folders);
    EXPECT_EQ(languages.values().size(), 2);
    // The object above was constructed directly, so the lookup by name needs its own check.
    EXPECT_NE(transformer("SpellCheckerLanguageTransformer"), nullptr);
}
