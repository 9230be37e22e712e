#include "TSDimension.h"
#include "TSXMLElement.h"
#include "TSXMLLoader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

QStringList textChildren(const TSXMLElement* element)
{
    QStringList texts;
    for (const Ref<TSXMLNode>& node : element->elements())
        if (node->kind() == TSXMLNode::Text)
            texts << static_cast<const TSXMLText*>(node.get())->text();
    return texts;
}

Ref<TSXMLDocument> parse(const char* xml)
{
    return TSXMLLoader::parseData(QByteArray(xml));
}

} // namespace

TEST(XMLElement, WritesCompactAndIndentedText)
{
    auto empty = TSXMLElement::XMLElementWithName(QStringLiteral("Cell"));
    EXPECT_EQ(empty->string(), QStringLiteral("<Cell/>"));

    auto text = TSXMLElement::XMLElementWithName(QStringLiteral("Text"));
    text->addCharacter(QStringLiteral("a<b"));
    EXPECT_EQ(text->string(), QStringLiteral("<Text>a&lt;b</Text>"));

    auto holder = TSXMLElement::XMLElementWithName(QStringLiteral("Cell"));
    holder->addElement(TSXMLElement::XMLElementWithName(QStringLiteral("Text")));
    EXPECT_EQ(holder->string(), QStringLiteral("<Cell><Text/></Cell>"));

    auto quoted = TSXMLElement::XMLElementWithName(
        QStringLiteral("C"), {{QStringLiteral("v"), QStringLiteral("Tom & \"Jerry\"")},
                              {QStringLiteral("w"), QStringLiteral("&amp;")},
                              {QStringLiteral("style"), 3}});
    EXPECT_EQ(quoted->string(), QStringLiteral("<C v=\"Tom &amp; &quot;Jerry&quot;\" w=\"&amp;amp;\" style=\"3\"/>"));

    auto document = TSXMLElement::XMLElementWithName(QStringLiteral("Document"));
    auto sheet = TSXMLElement::XMLElementWithName(QStringLiteral("Sheet"));
    sheet->addElement(TSXMLElement::XMLElementWithName(QStringLiteral("Row")));
    document->addElement(sheet);
    EXPECT_EQ(document->description(), QStringLiteral("<Document> <Sheet>  <Row/> </Sheet></Document>"));
    EXPECT_EQ(document->string(), QStringLiteral("<Document><Sheet><Row/></Sheet></Document>"));

    EXPECT_EQ(TSXMLText().descriptionWithLevel(QString()), QStringLiteral(""));
    EXPECT_EQ(TSXMLText(QStringLiteral("<&'>")).descriptionWithLevel(QString()), QStringLiteral("&lt;&amp;&apos;&gt;"));
}

TEST(XMLElement, ADeepTreeIsWrittenAndFreedWithoutALevelOfStackEach)
{
    constexpr int Depth = 300'000;
    auto root = TSXMLElement::XMLElementWithName(QStringLiteral("a"));
    TSXMLElement* innermost = root.get();
    for (int i = 1; i < Depth; ++i) {
        auto child = TSXMLElement::XMLElementWithName(QStringLiteral("a"));
        innermost->addElement(child);
        innermost = child.get();
    }
    innermost->addCharacter(QStringLiteral("x"));
    // A child another holds too stays whole when its parent goes.
    Ref<TSXMLNode> kept = static_cast<TSXMLElement*>(root->elements().first().get())->elements().first();
    EXPECT_EQ(root->string(), QStringLiteral("<a>").repeated(Depth) + u'x' + QStringLiteral("</a>").repeated(Depth));
    root = nullptr;
    EXPECT_EQ(static_cast<TSXMLElement*>(kept.get())->elements().size(), 1);
}

TEST(XMLElement, QueriesLookAtElementChildrenOnly)
{
    auto element = TSXMLElement::XMLElementWithName(QStringLiteral("p"));
    EXPECT_TRUE(element->elementsWithName(QStringLiteral("x")).isEmpty());
    EXPECT_TRUE(element->character().isNull());
    element->addCharacter(QStringLiteral("ab"));
    element->addCharacter(QStringLiteral("x"));
    element->addCharacter(QStringLiteral("cd"));
    EXPECT_EQ(element->character(), QStringLiteral("abxcd"));
    EXPECT_EQ(element->elementWithName(QStringLiteral("x")), nullptr);
    auto child = TSXMLElement::XMLElementWithName(QStringLiteral("x"));
    element->addElement(child);
    element->addElement(child);
    EXPECT_EQ(element->elementWithName(QStringLiteral("x")), child.get());
    EXPECT_EQ(element->elementsWithName(QStringLiteral("x")).size(), 2);
    EXPECT_EQ(element->elementWithName(QStringLiteral("X")), nullptr);
    element->removeElement(child.get());
    EXPECT_TRUE(element->elementsWithName(QStringLiteral("x")).isEmpty());
    EXPECT_TRUE(element->valueForAttribute(QStringLiteral("a")).isNull());
}

TEST(XMLLoader, KeepsElementsAttributesAndText)
{
    auto document = parse("<?xml version=\"1.0\"?>\n<!-- top -->\n<office:body a=\"1\" table:name=\"S &amp; P\">"
                          "<p>x &amp; y</p> <q>   \n\t </q><r><![CDATA[gone]]><!--c--><?pi x?>kept</r></office:body>\n");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->kind(), TSXMLNode::Document);
    TSXMLElement* root = document->rootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), QStringLiteral("office:body"));
    EXPECT_EQ(root->valueForAttribute(QStringLiteral("table:name")), QStringLiteral("S & P"));
    EXPECT_EQ(root->elementWithName(QStringLiteral("p"))->character(), QStringLiteral("x & y"));
    // White space between markup is one blank, inside an element and between children.
    EXPECT_EQ(textChildren(root->elementWithName(QStringLiteral("q"))), QStringList{QStringLiteral(" ")});
    EXPECT_EQ(textChildren(root), QStringList{QStringLiteral(" ")});
    EXPECT_EQ(textChildren(root->elementWithName(QStringLiteral("r"))), QStringList{QStringLiteral("kept")});
}

TEST(XMLLoader, UnknownEntitiesStayInTextAndUmlautsDecodeInAttributes)
{
    auto document = parse("<a t=\"&auml;rger\" u=\"&amp;auml;\" v=\"&foo;x\">M&auml;rz &amp; &foo;</a>");
    ASSERT_TRUE(document);
    TSXMLElement* root = document->rootElement();
    EXPECT_EQ(root->character(), QStringLiteral("M&auml;rz & &foo;"));
    EXPECT_EQ(root->valueForAttribute(QStringLiteral("t")), QString::fromUtf8("ärger"));
    EXPECT_EQ(root->valueForAttribute(QStringLiteral("u")), QStringLiteral("&auml;")); // written escaped
    EXPECT_EQ(root->valueForAttribute(QStringLiteral("v")), QStringLiteral("&foo;x"));
}

TEST(XMLLoader, RepeatedEntitiesAndLongRunsStayAsWritten)
{
    auto document = parse("<a b=\"&foo;&foo;\" c=\"&auml;&auml;\">&foo; and &foo;<s/>&auml;&auml;</a>");
    ASSERT_TRUE(document);
    TSXMLElement* root = document->rootElement();
    EXPECT_EQ(root->valueForAttribute(QStringLiteral("b")), QStringLiteral("&foo;&foo;"));
    EXPECT_EQ(root->valueForAttribute(QStringLiteral("c")), QString::fromUtf8("ää"));
    EXPECT_EQ(textChildren(root), (QStringList{QStringLiteral("&foo; and &foo;"), QStringLiteral("&auml;&auml;")}));

    // Runs far longer than the pieces the parser reads at a time: one text, one blank.
    const QByteArray word(600'000, 'x');
    const QByteArray blanks(600'000, ' ');
    auto large = TSXMLLoader::parseData("<a><t>" + word + "  </t><w>" + blanks + "<b/>" + blanks + "</w></a>");
    ASSERT_TRUE(large);
    TSXMLElement* t = large->rootElement()->elementWithName(QStringLiteral("t"));
    EXPECT_EQ(textChildren(t), QStringList{QString::fromLatin1(word + "  ")});
    TSXMLElement* w = large->rootElement()->elementWithName(QStringLiteral("w"));
    EXPECT_EQ(textChildren(w), (QStringList{QStringLiteral(" "), QStringLiteral(" ")}));
}

TEST(XMLLoader, RefusesMalformedInputAndNeverLoadsExternalEntities)
{
    for (const char* bad : {"", "<a>", "<a></b>", "<a>&b</a>", "text", "<a/><b/>"})
        EXPECT_FALSE(parse(bad)) << bad;
    auto document = parse("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>");
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->rootElement()->character().contains(QStringLiteral("root:")));
    // Nested entity expansion is bounded by the reader.
    QByteArray bomb = "<!DOCTYPE a [<!ENTITY e0 \"xxxxxxxxxx\">";
    for (int i = 1; i < 10; ++i)
        bomb += QByteArray("<!ENTITY e") + QByteArray::number(i) + " \"" + QByteArray("&e").append(QByteArray::number(i - 1)).append(';').repeated(10) + "\">";
    bomb += "]><a>&e9;</a>";
    auto expanded = TSXMLLoader::parseData(bomb);
    EXPECT_TRUE(!expanded || expanded->rootElement()->character().size() < 10'000'000);
}

// Attributes are counted before the parser sees them, in markup only: an "=" in a quoted
// value, a comment, a CDATA section, an instruction or the document type is no attribute, and
// the count holds across the pieces a file is fed in.
TEST(XMLLoader, AnElementOfTooManyAttributesIsRefusedWithTheReason)
{
    const auto attributes = [](int count, const char* value) {
        QByteArray text;
        for (int i = 0; i < count; ++i)
            text += " a" + QByteArray::number(i) + "=\"" + value + "\"";
        return text;
    };
    const auto longNames = [](int count) {
        QByteArray text;
        for (int i = 0; i < count; ++i)
            text += "\n\tan-attribute-of-a-long-name-" + QByteArray::number(i) + (i % 2 ? "='a\"=>b'" : " = \"c'>=d\"");
        return text;
    };
    const QByteArray full = attributes(TSXMLLoader::MaximumAttributes, "x");
    const QByteArray over = attributes(TSXMLLoader::MaximumAttributes + 1, "x");
    const QByteArray equals(5000, '=');
    struct Case {
        const char* name;
        QByteArray xml;
        bool refused;
    };
    const Case cases[] = {
        {"at the limit", "<r><c" + full + "/></r>", false},
        {"one more", "<r><c" + over + "/></r>", true},
        {"a hundred thousand", "<r><c" + attributes(100'000, "x") + "/></r>", true},
        {"on the root", "<r" + over + "/>", true},
        {"at the limit, each of many", "<r>" + QByteArray("<c" + full + "/>").repeated(5) + "</r>", false},
        {"equals in values", "<r><c" + attributes(TSXMLLoader::MaximumAttributes, "a=b='c'") + " z='=\"='/></r>", true},
        {"equals in quoted values only", "<r><c" + attributes(TSXMLLoader::MaximumAttributes - 1, "a=b") + " z='=\"=\"'/></r>", false},
        // Names longer than the blocks the scan takes at once, values holding the other
        // quote, ">" and "=", and an end tag between the elements.
        {"long names, markup in values, at the limit",
         "<r><c" + longNames(TSXMLLoader::MaximumAttributes) + "></c><c" + longNames(TSXMLLoader::MaximumAttributes) + "/></r>", false},
        {"long names, markup in values, one more", "<r><c" + longNames(TSXMLLoader::MaximumAttributes + 1) + "/></r>", true},
        {"equals in markup that is no tag",
         "<?xml version=\"1.0\"?><?pi " + equals + "?><!DOCTYPE r [<!-- ' " + equals + " --><!ENTITY e \"" + equals
             + "\">]><r><!--" + equals + "--><![CDATA[<c " + equals + ">]]>" + equals + "<c" + full + "/></r>",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const qsizetype piece : {c.xml.size(), qsizetype(7), qsizetype(23)}) {
            TSXMLLoader loader;
            for (qsizetype at = 0; at < c.xml.size(); at += piece)
                loader.addData(c.xml.constData() + at, std::min(piece, c.xml.size() - at), 0.0f);
            const Ref<TSXMLDocument> tree = loader.finish();
            EXPECT_EQ(!tree, c.refused);
            if (c.refused) {
                EXPECT_EQ(loader.refusal().value(QStringLiteral("reason")).toString(),
                          "The document has an element with too many attributes to be opened.");
                EXPECT_EQ(loader.refusal().value(QStringLiteral("detail")).toString(),
                          QStringLiteral("An element of its XML has more than %1 attributes.").arg(TSXMLLoader::MaximumAttributes));
            } else {
                EXPECT_TRUE(loader.refusal().isEmpty());
            }
        }
    }
}

TEST(Dimension, ReadsUnitsAndRoundsConversions)
{
    struct Case {
        const char* text;
        float points;
    };
    for (const Case& c : {Case{"2.54cm", 72.0f}, Case{"1in", 72.0f}, Case{"0.1783in", 12.84f}, Case{"1.5 cm", 42.52f},
                          Case{"12pt", 12.0f}, Case{"12", 12.0f}, Case{"12px", 12.0f}, Case{"2.258CM", 64.01f},
                          // Every other unit of the OpenDocument length type.
                          Case{"22.58mm", 64.01f}, Case{"25.4 MM", 72.0f}, Case{"1pc", 12.0f}, Case{"0.5pc", 6.0f},
                          Case{"-3mm", -8.5f}, Case{"1e1mm", 28.35f}}) {
        EXPECT_FLOAT_EQ(TSDimension(QString::fromLatin1(c.text)).valueInPoint(), c.points) << c.text;
    }
    TSDimension none;
    EXPECT_FALSE(none.parseString(QStringLiteral("cm")));
    EXPECT_EQ(none.valueInPoint(), 0.0f);
    EXPECT_FLOAT_EQ(TSDimension(QStringLiteral("72pt")).valueInInch(), 1.0f);
    EXPECT_FLOAT_EQ(TSDimension(QStringLiteral("72pt")).valueInCm(), 2.54f);
    EXPECT_FLOAT_EQ(TSDimension(QStringLiteral("1cm")).valueInInch(), 0.39f);
    EXPECT_FLOAT_EQ(TSDimension(QStringLiteral("0.1783in")).valueInInch(), 0.1783f);
    EXPECT_FLOAT_EQ(TSDimension(QStringLiteral("22.58mm")).valueInCm(), 2.26f);
    EXPECT_FLOAT_EQ(TSDimension(QStringLiteral("25.4mm")).valueInInch(), 1.0f);
    EXPECT_FLOAT_EQ(TSDimension(QStringLiteral("6pc")).valueInInch(), 1.0f);
    EXPECT_FLOAT_EQ(TSDimension(QStringLiteral("1in")).valueInCm(), 2.54f);
}

// Every text the writer gives out reads back the same, even what XML 1.0 cannot carry.
TEST(XMLElement, TextsXMLCannotCarryReadBackUnchanged)
{
    const QString mark(QChar(TSXMLText::EscapeMark));
    const QStringList texts{
        QStringLiteral("plain"),
        QStringLiteral("tab\tand line\nbreak\r\nand return\r"),
        QString::fromUtf16(u"nul\u0000 bell\u0007 escape\u001b end"),
        QString::fromUtf16(u"not characters \uFFFE\uFFFF"),
        QString(QChar(0xD800)) + QStringLiteral("lone ") + QChar(0xDC00) + QStringLiteral(" pair ") + QChar(0xD83D) + QChar(0xDE00),
        mark + QStringLiteral("0041 written mark"),
        QString::fromUtf16(u"reader marks \uFDD0x\uFDD1"),
        QStringLiteral("   "),
        QStringLiteral("\n"),
        QStringLiteral(" "),
        QStringLiteral("<&'\">"),
    };
    for (const QString& text : texts) {
        auto element = TSXMLElement::XMLElementWithName(QStringLiteral("Cell"), {{QStringLiteral("Comment"), text}});
        element->addCharacter(text);
        const QString written = element->string();
        // Attribute values keep their breaks and tabs as character references.
        EXPECT_FALSE(written.section(u'>', 0, 0).contains(u'\n'));
        Ref<TSXMLDocument> read = TSXMLLoader::parseData(written.toUtf8());
        ASSERT_TRUE(read) << written.toStdString();
        TSXMLElement* cell = read->rootElement();
        EXPECT_EQ(TSXMLText::decodedText(cell->valueForAttribute(QStringLiteral("Comment"))), text);
        EXPECT_EQ(TSXMLText::decodedText(cell->character()), text);
    }
    // Texts without a mark are left as they are; a mark without four digits stays.
    EXPECT_EQ(TSXMLText::decodedText(mark + QStringLiteral("12")), mark + QStringLiteral("12"));
    EXPECT_EQ(TSXMLText::decodedText(mark + QStringLiteral("004Ax")), QStringLiteral("Jx"));
}
