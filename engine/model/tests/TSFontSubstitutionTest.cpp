#include "TSFontSubstitution.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

// The families the set-up script installs: DejaVu, and Liberation as the metric-compatible
// stand-ins of the common Windows faces.
TEST(TSFontSubstitution, InstalledFamiliesStayAndMissingOnesTakeFontconfigsChoice)
{
    struct Case {
        const char* requested;
        const char* family; // null: whatever fontconfig falls back to
        bool fits;
    };
    const Case cases[] = {
        {"DejaVu Sans", "DejaVu Sans", true},
        {"dejavu serif", "DejaVu Serif", true},
        {"Arial", "Liberation Sans", true},
        {"Helvetica", "Liberation Sans", true},
        {"Times New Roman", "Liberation Serif", true},
        {"Courier New", "Liberation Mono", true},
        {"sans-serif", nullptr, true},
        {"Verdana", nullptr, false},
        {"No Such Font Family 123", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        const TSFontSubstitution::Choice choice = TSFontSubstitution::familyFor(QString::fromLatin1(c.requested));
        if (c.family) {
            EXPECT_EQ(choice.family, QString::fromLatin1(c.family));
        }
        EXPECT_TRUE(QFontDatabase::hasFamily(choice.family)) << choice.family.toStdString();
        EXPECT_EQ(choice.fits, c.fits);
        // Asked again, the same answer.
        EXPECT_EQ(TSFontSubstitution::familyFor(QString::fromLatin1(c.requested)).family, choice.family);
    }
    EXPECT_TRUE(TSFontSubstitution::familyFor(QString()).family.isEmpty());
}
