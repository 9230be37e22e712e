#include "TSFontSubstitution.h"

#include <QFontDatabase>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace {

// The family fontconfig itself draws a request in, asked the way a program asks it.
QString fontconfigsMatch(const char* requested)
{
    QString answer;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(requested));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
            answer = QString::fromUtf8(reinterpret_cast<const char*>(family));
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return answer;
}

} // namespace

// An installed family stays; a missing one is drawn in whatever fontconfig matches for it,
// which fits where the configuration names a stand-in for that family (the set-up script
// installs Liberation, metric-compatible with the common Windows and PostScript faces;
// another machine may prefer another stand-in, such as Nimbus Sans for Helvetica).
TEST(TSFontSubstitution, InstalledFamiliesStayAndMissingOnesTakeFontconfigsChoice)
{
    struct Case {
        const char* requested;
        const char* family; // null: fontconfig's own match for the family
        bool fits;
    };
    const Case cases[] = {
        {"DejaVu Sans", "DejaVu Sans", true},
        {"dejavu serif", "DejaVu Serif", true},
        {"Arial", nullptr, true},
        {"Helvetica", nullptr, true},
        {"Times New Roman", nullptr, true},
        {"Courier New", nullptr, true},
        {"sans-serif", nullptr, true},
        {"Verdana", nullptr, false},
        {"No Such Font Family 123", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        const TSFontSubstitution::Choice choice = TSFontSubstitution::familyFor(QString::fromLatin1(c.requested));
        const QString expected = c.family ? QString::fromLatin1(c.family) : fontconfigsMatch(c.requested);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(choice.family, expected);
        EXPECT_TRUE(QFontDatabase::hasFamily(choice.family)) << choice.family.toStdString();
        EXPECT_EQ(choice.fits, c.fits);
        // Asked again, the same answer.
        EXPECT_EQ(TSFontSubstitution::familyFor(QString::fromLatin1(c.requested)).family, choice.family);
    }
    EXPECT_TRUE(TSFontSubstitution::familyFor(QString()).family.isEmpty());
}
