/*
 * Checks how a TSStyleManager keeps a list of styles in which a style's identifier is its place.
 * Adding a style equal to a listed one answers the listed object, and a destroyed style drops out
 * of the list, which moves later identifiers down. The manager does not keep added styles alive,
 * so the tests hold a Ref to those they go on using. The decoding tests send a manager through
 * roundTrip and look at which slots share one object.
 */
#include "KeyedArchiver.h"
#include "TSStyle.h"
#include "TSStyleManager.h"

#include <gtest/gtest.h>

namespace {

// The default top inset is 1, so any other value gives a style that differs from a new manager's
// default. The temporary TSStyle ends with the statement; the converted style is a separate object
// held by the returned Ref.
Ref<TSStyle> styleWithTopInset(float inset)
{
    return TSStyle().convertStyleToTopInset(inset);
}

// Keeps the reader together with what it decoded. Members are destroyed in reverse order, so the
// manager's Ref is released before the reader goes; swapping the two fields would turn that round.
struct Decoded {
    std::unique_ptr<KeyedUnarchiver> reader;
    Ref<TSStyleManager> manager;
};

// The cast leaves manager null when the archived root is not a TSStyleManager.
Decoded roundTrip(const TSStyleManager* manager)
{
    Decoded result;
    const QByteArray data = KeyedArchiver::archivedData(manager);
    result.manager = dynamic_cast<TSStyleManager*>(KeyedUnarchiver::unarchiveRoot(data, &result.reader));
    return result;
}

// Which of the given styles each slot holds ("?" for none of them): the slots' identity,
// not their equality.
QString slotNames(const TSStyleManager* manager, const std::vector<std::pair<QString, const TSStyle*>>& names)
{
    QStringList out;
    for (TSStyle* style : manager->styles()) {
        QString name = QStringLiteral("?");
        for (const auto& [n, s] : names)
            if (s == style)
                name = n;
        out << name;
    }
    return out.join(u',');
}

} // namespace

// The default takes up slot 0, so the first style added to a new manager gets identifier 1.
// Identifiers outside the list answer null.
TEST(TSStyleManager, NewManagerListsItsDefaultAtZero)
{
    auto manager = makeRef<TSStyleManager>();
    ASSERT_EQ(manager->count(), 1);
    EXPECT_EQ(manager->styleWithID(0), manager->defaultStyle());
    EXPECT_EQ(manager->styleID(manager->defaultStyle()), 0);
    EXPECT_EQ(manager->styleWithID(-1), nullptr);
    EXPECT_EQ(manager->styleWithID(1), nullptr);
}

TEST(TSStyleManager, InterningAnswersTheListedObject)
{
    auto manager = makeRef<TSStyleManager>();
    // The Ref from styleWithTopInset ends with this statement, so listed is what keeps the style
    // alive and in the list from here on.
    Ref<TSStyle> listed = manager->addStyle(styleWithTopInset(4.0f).get());
    ASSERT_EQ(manager->count(), 2);

    Ref<TSStyle> copy = TSStyle::styleWithStyle(listed.get());
    EXPECT_EQ(manager->addStyle(copy.get()).get(), listed.get());
    EXPECT_EQ(manager->count(), 2);
    // Lookup goes by equality: copy itself was not added, yet it answers the place of the listed
    // style it equals.
    EXPECT_EQ(manager->styleID(copy.get()), 1);

    Ref<TSStyle> other = listed->convertStyleToBottomInset(7.0f);
    EXPECT_EQ(manager->addStyle(other.get()).get(), other.get());
    EXPECT_EQ(manager->count(), 3);
    EXPECT_EQ(manager->styleID(other.get()), 2);
    EXPECT_EQ(manager->styleID(styleWithTopInset(9.0f).get()), -1);
    EXPECT_EQ(manager->addStyle(nullptr).get(), nullptr);
}

TEST(TSStyleManager, DestroyedStylesLeaveEveryListAndShiftTheIdentifiers)
{
    auto first = makeRef<TSStyleManager>();
    auto second = makeRef<TSStyleManager>();
    Ref<TSStyle> a = first->addStyle(styleWithTopInset(2.0f).get());
    Ref<TSStyle> b = first->addStyle(styleWithTopInset(3.0f).get());
    // a is now in both lists, behind each manager's default, while the test still holds the one
    // lasting Ref to it.
    second->addStyle(a.get());
    ASSERT_EQ(first->styleID(b.get()), 2);

    // Dropping the last Ref destroys the style, and both managers must forget it. In first the
    // list was default, a, b, so b moves from 2 to 1.
    a = nullptr;
    EXPECT_EQ(first->count(), 2);
    EXPECT_EQ(second->count(), 1);
    EXPECT_EQ(first->styleID(b.get()), 1);
    EXPECT_EQ(first->styleWithID(1), b.get());
}

TEST(TSStyleManager, CleanUpKeepsTheFirstOfEqualStyles)
{
    auto manager = makeRef<TSStyleManager>();
    Ref<TSStyle> a = styleWithTopInset(2.0f);
    Ref<TSStyle> a2 = TSStyle::styleWithStyle(a.get());
    Ref<TSStyle> b = styleWithTopInset(3.0f);
    manager->setStyles({manager->defaultStyle(), a.get(), b.get()});
    manager->cleanUpStyles();
    EXPECT_EQ(manager->styles(), (QList<TSStyle*>{manager->defaultStyle(), a.get(), b.get()}));

    // setStyles takes the list as given, equal entries included. a sits at 2, but its identifier
    // is 0 because the equal a2 comes first; cleaning up then drops a and keeps a2.
    manager->setStyles({a2.get(), manager->defaultStyle(), a.get(), b.get()});
    EXPECT_EQ(manager->styleID(a.get()), 0);
    manager->cleanUpStyles();
    EXPECT_EQ(manager->styles(), (QList<TSStyle*>{a2.get(), manager->defaultStyle(), b.get()}));
}

TEST(TSStyleManager, DecodingMergesEqualEntriesInPlace)
{
    Ref<TSStyle> a = styleWithTopInset(2.0f);
    Ref<TSStyle> a2 = TSStyle::styleWithStyle(a.get());
    Ref<TSStyle> a3 = TSStyle::styleWithStyle(a.get());
    Ref<TSStyle> b = styleWithTopInset(3.0f);

    struct Case {
        const char* name;
        QList<TSStyle*> list;
        TSStyle* defaultStyle;
        QString expected;
    };
    // In the last case slot 0 takes over the object of slot 2 while slot 1 keeps its own, so equal
    // entries can remain after decoding. Merging also leaves the number of slots as it was, so
    // identifiers stay valid.
    const Case cases[] = {
        {"later equal entry wins", {a.get(), b.get(), a2.get()}, b.get(), QStringLiteral("A2,B,A2")},
        {"the default wins", {a.get(), b.get(), a2.get()}, a.get(), QStringLiteral("A,B,A")},
        {"three equal entries", {a.get(), a2.get(), a3.get(), b.get()}, b.get(), QStringLiteral("A3,A2,A3,B")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto manager = makeRef<TSStyleManager>();
        manager->setStyles(c.list);
        manager->setDefaultStyle(c.defaultStyle);
        Decoded decoded = roundTrip(manager.get());
        ASSERT_TRUE(decoded.manager);
        // Decoded objects are new ones, so compare the identity pattern: slots holding the
        // same object share a letter.
        const QList<TSStyle*> read = decoded.manager->styles();
        ASSERT_EQ(read.size(), c.list.size());
        const QStringList original = c.expected.split(u',');
        // Each slot gets the letter of the first slot that holds the same object, so A3,A2,A3,B
        // reads "abad". The expected names are turned into letters the same way.
        QString pattern;
        for (int i = 0; i < read.size(); ++i)
            pattern += QChar(char16_t(u'a' + read.indexOf(read[i])));
        QString expectedPattern;
        for (int i = 0; i < original.size(); ++i)
            expectedPattern += QChar(char16_t(u'a' + original.indexOf(original[i])));
        EXPECT_EQ(pattern, expectedPattern);
        EXPECT_EQ(decoded.manager->defaultStyle()->topInset(), c.defaultStyle->topInset());
        EXPECT_EQ(decoded.manager->styleWithID(0)->topInset(), 2.0f);

        // The lists hold two distinct values, top insets 2 and 3, so two styles remain however
        // many equal entries were decoded.
        decoded.manager->cleanUpStyles();
        EXPECT_EQ(decoded.manager->count(), 2);
    }
}

TEST(TSStyleManager, DecodedDefaultKeepsItsObjectAcrossSlots)
{
    Ref<TSStyle> a = styleWithTopInset(2.0f);
    Ref<TSStyle> a2 = TSStyle::styleWithStyle(a.get());
    Ref<TSStyle> b = styleWithTopInset(3.0f);
    auto manager = makeRef<TSStyleManager>();
    manager->setStyles({a.get(), b.get(), a2.get()});
    manager->setDefaultStyle(a.get());
    Decoded decoded = roundTrip(manager.get());
    const QList<TSStyle*> read = decoded.manager->styles();
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[0], decoded.manager->defaultStyle());
    EXPECT_EQ(read[2], decoded.manager->defaultStyle());
    // The names are matched by pointer, so slot 2 must hold the default object itself and not an
    // equal copy.
    EXPECT_EQ(slotNames(decoded.manager.get(), {{QStringLiteral("D"), decoded.manager->defaultStyle()}}), QStringLiteral("D,?,D"));
}

TEST(TSStyleManager, ConvertInsetsChangesEveryListedStyleAndKeepsThemFindable)
{
    auto manager = makeRef<TSStyleManager>();
    Ref<TSStyle> a = manager->addStyle(styleWithTopInset(0.0f)->convertStyleToBottomInset(0.0f).get());
    // Changes the listed styles in place, and with them what they are equal to. A lookup by the
    // new insets must still find a; the default, which starts with insets of 1, has to move on as
    // well or it could be found instead.
    manager->convertInsets();
    EXPECT_EQ(a->topInset(), 1.0f);
    EXPECT_EQ(a->bottomInset(), 1.0f);
    EXPECT_EQ(manager->addStyle(styleWithTopInset(1.0f)->convertStyleToBottomInset(1.0f).get()).get(), a.get());
}

TEST(TSStyleManager, IdentifiersOfManyDistinctStyles)
{
    auto manager = makeRef<TSStyleManager>();
    std::vector<Ref<TSStyle>> held;
    // Insets of 0.5, 1.5 and so on differ from each other and from the default's 1, so each style
    // gets its own slot. held keeps them alive, and style i lands at i + 1.
    for (int i = 0; i < 2000; ++i)
        held.push_back(manager->addStyle(styleWithTopInset(float(i) + 0.5f).get()));
    ASSERT_EQ(manager->count(), 2001);
    for (int i = 0; i < 2000; i += 97)
        EXPECT_EQ(manager->styleID(styleWithTopInset(float(i) + 0.5f).get()), i + 1);
    // Releases the style with inset 0.5. The new front, inset 1.5, moves from identifier 2 to 1.
    held.erase(held.begin());
    EXPECT_EQ(manager->styleID(held.front().get()), 1);
}
