#include "ODObject.h"
#include "ODTestSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

Ref<ODXMLElement> element(const char* name)
{
    return makeRef<ODXMLElement>(QString::fromLatin1(name));
}

class Plain : public ODObject {
public:
    Plain() : ODObject(QStringLiteral("x:root")) {}
};

} // namespace

TEST(ODXMLNodeTests, DocumentsAreCompactEscapedUTF8)
{
    auto root = element("a:root");
    root->setAttribute(QStringLiteral("a:v"), QStringLiteral("q\"t\tn\nr\r<&>'"));
    root->addChild(element("a:empty"));
    auto text = element("a:t");
    text->addChild(makeRef<ODXMLText>(QStringLiteral("<&>\"' \r é € \U0001F600")));
    root->addChild(text);
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                "<a:root a:v=\"q&quot;t&#9;n&#10;r&#13;&lt;&amp;&gt;'\"><a:empty/>"
                                "<a:t>&lt;&amp;&gt;\"' &#13; \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80</a:t></a:root>";
    EXPECT_EQ(root->documentData(), expected);

    QByteArray streamed;
    QBuffer buffer(&streamed);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(root->writeDocument(&buffer));
    EXPECT_EQ(streamed, expected);

    QBuffer closed;
    EXPECT_FALSE(root->writeDocument(&closed));
}

TEST(ODXMLNodeTests, AttributesChangeInPlace)
{
    auto e = element("e");
    e->setAttribute(QStringLiteral("a"), QStringLiteral("1"));
    e->setAttribute(QStringLiteral("b"), QStringLiteral("2"));
    e->setAttribute(QStringLiteral("a"), QStringLiteral("3"));
    EXPECT_EQ(xmlText(e.get()), QStringLiteral("<e a=\"3\" b=\"2\"/>"));
    e->removeAttribute(u"a");
    e->removeAttribute(u"missing");
    EXPECT_EQ(xmlText(e.get()), QStringLiteral("<e b=\"2\"/>"));
    EXPECT_TRUE(e->attributeValue(u"a").isNull());
    EXPECT_FALSE(e->hasAttribute(u"a"));
}

TEST(ODXMLNodeTests, EqualityAndHash)
{
    auto a = element("e");
    auto b = element("e");
    a->setAttribute(QStringLiteral("x"), QStringLiteral("1"));
    a->setAttribute(QStringLiteral("y"), QStringLiteral("2"));
    b->setAttribute(QStringLiteral("y"), QStringLiteral("2"));
    b->setAttribute(QStringLiteral("x"), QStringLiteral("1"));
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hashValue(), b->hashValue());

    a->addChild(element("c1"));
    a->addChild(makeRef<ODXMLText>(QStringLiteral("t")));
    b->addChild(makeRef<ODXMLText>(QStringLiteral("t")));
    b->addChild(element("c1"));
    EXPECT_FALSE(a->isEqual(*b));

    auto c = element("e");
    c->setAttribute(QStringLiteral("x"), QStringLiteral("1"));
    c->setAttribute(QStringLiteral("z"), QStringLiteral("2"));
    c->addChild(element("c1"));
    c->addChild(makeRef<ODXMLText>(QStringLiteral("t")));
    EXPECT_FALSE(a->isEqual(*c));
    // Leaving out one attribute of the element itself.
    a->setAttribute(QStringLiteral("name"), QStringLiteral("one"));
    auto d = element("e");
    d->setAttribute(QStringLiteral("name"), QStringLiteral("two"));
    d->setAttribute(QStringLiteral("y"), QStringLiteral("2"));
    d->setAttribute(QStringLiteral("x"), QStringLiteral("1"));
    d->addChild(element("c1"));
    d->addChild(makeRef<ODXMLText>(QStringLiteral("t")));
    EXPECT_FALSE(a->isEqual(*d));
    EXPECT_TRUE(a->isEqualIgnoringAttribute(*d, u"name"));
    EXPECT_EQ(a->hashIgnoringAttribute(u"name"), d->hashIgnoringAttribute(u"name"));
    EXPECT_FALSE(makeRef<ODXMLText>(QStringLiteral("t"))->isEqual(*element("t")));
}

TEST(ODXMLNodeTests, ChildrenAndTexts)
{
    auto e = element("e");
    auto first = element("a");
    auto second = element("b");
    auto third = element("a");
    e->addChild(first);
    e->addChild(second);
    e->insertChild(third, 1);
    EXPECT_EQ(e->childCount(), 3);
    EXPECT_EQ(e->childAt(1), third.get());
    EXPECT_EQ(e->childAt(3), nullptr);
    EXPECT_EQ(e->firstElement(u"a"), first.get());
    EXPECT_EQ(e->elementsForName(u"a").size(), 2u);
    EXPECT_EQ(e->indexOfChild(second.get()), 2);
    first->addChild(makeRef<ODXMLText>(QStringLiteral("x")));
    second->addChild(makeRef<ODXMLText>(QStringLiteral("y")));
    second->addChild(makeRef<ODXMLText>(QStringLiteral("z")));
    EXPECT_EQ(e->stringValue(), QStringLiteral("xyz"));
    e->removeChildAt(0);
    e->removeChildAt(7);
    EXPECT_EQ(e->childCount(), 2);
    e->removeAllChildren();
    EXPECT_EQ(e->childCount(), 0);
    EXPECT_TRUE(e->stringValue().isEmpty());
}

TEST(ODXMLNodeTests, ObjectInsertsRelativeToItsOwnChildren)
{
    Plain object;
    auto a = element("a");
    auto b = element("b");
    object.root()->addChild(a);
    object.root()->addChild(b);
    object.insertElementBeforeElement(element("before-b"), b.get());
    object.insertElementAfterElement(element("after-b"), b.get());
    object.insertElementAfterElement(element("after-a"), a.get());
    // An equal element elsewhere is not the reference.
    auto stranger = element("a");
    object.insertElementBeforeElement(element("never"), stranger.get());
    object.insertElementAfterElement(element("never"), nullptr);
    object.insertElementBeforeElement(nullptr, a.get());
    EXPECT_EQ(xmlText(object.root()), QStringLiteral("<x:root><a/><after-a/><before-b/><b/><after-b/></x:root>"));
    object.removeElement(stranger.get());
    object.removeElement(a.get());
    object.removeElement(nullptr);
    EXPECT_EQ(object.elementWithName(QStringLiteral("b")), b.get());
    EXPECT_EQ(object.elementWithName(QStringLiteral("a")), nullptr);
    object.setAttribute(QStringLiteral("v"), QStringLiteral("x:name"));
    object.removeAttributeForName(QStringLiteral("x:name"));
    EXPECT_EQ(object.root()->attributeCount(), 0);
}
