#include "TSXMLLoader.h"

#include "TSEscaping.h"
#include "TSXMLElement.h"

#include <QDebug>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

namespace {

// Undeclared entities come back from the stream reader wrapped in two noncharacters, so that
// the loader can tell them from text that merely looks like an entity.
constexpr char16_t EntityOpen = u'\xFDD0';
constexpr char16_t EntityClose = u'\xFDD1';

class KeepUndeclaredEntities : public QXmlStreamEntityResolver {
public:
    QString resolveUndeclaredEntity(const QString& name) override
    {
        QString marked;
        marked += QChar(EntityOpen);
        // The replacement is read as markup: only a name can pass through unchanged.
        for (QChar c : name)
            if (c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_' || c == u':')
                marked += c;
        marked += QChar(EntityClose);
        return marked;
    }
};

// Replaces each marked entity by its text as written, or, for attribute values, by its
// decoded character when it is one of the known entities.
QString unmarkEntities(const QString& text, bool decode)
{
    if (!text.contains(QChar(EntityOpen)))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QChar(EntityOpen)) {
            out += c;
            continue;
        }
        const qsizetype end = text.indexOf(QChar(EntityClose), i + 1);
        if (end < 0)
            break;
        const QString written = u'&' + text.mid(i + 1, end - i - 1) + u';';
        out += decode ? TSHTMLString::stringWithDecodedHTMLEntities(written) : written;
        i = end;
    }
    return out;
}

struct TreeBuilder {
    Ref<TSXMLDocument> document = makeRef<TSXMLDocument>();
    std::vector<TSXMLElement*> open;
    TSXMLStreamHandler* handler = nullptr;

    void startElement(const QXmlStreamReader& reader)
    {
        TSXMLElement::Attributes attributes;
        const QXmlStreamAttributes read = reader.attributes();
        attributes.reserve(read.size());
        for (const QXmlStreamAttribute& a : read)
            attributes.append({a.qualifiedName().toString(), unmarkEntities(a.value().toString(), true)});
        auto element = TSXMLElement::XMLElementWithName(reader.qualifiedName().toString(), attributes);
        TSXMLElement* parent = open.empty() ? document.get() : open.back();
        parent->addElement(element);
        if (handler)
            handler->elementStarted(element.get(), open);
        open.push_back(element.get());
    }

    void endElement(float progress)
    {
        if (open.empty())
            return;
        TSXMLElement* element = open.back();
        open.pop_back();
        // The element ended last, so it is its parent's last child.
        if (handler && handler->elementEnded(element, open, progress))
            (open.empty() ? document.get() : open.back())->removeLastElement();
    }

    void characters(const QXmlStreamReader& reader)
    {
        // Text outside the root element, and CDATA sections, are not kept.
        if (open.empty() || reader.isCDATA())
            return;
        if (reader.isWhitespace()) {
            open.back()->addCharacter(QStringLiteral(" "));
            return;
        }
        const QString text = unmarkEntities(reader.text().toString(), false);
        if (!text.isEmpty())
            open.back()->addCharacter(text);
    }
};

} // namespace

Ref<TSXMLDocument> TSXMLLoader::parseData(const QByteArray& data)
{
    return parseData(data, nullptr);
}

Ref<TSXMLDocument> TSXMLLoader::parseData(const QByteArray& data, TSXMLStreamHandler* handler)
{
    QXmlStreamReader reader(data);
    reader.setNamespaceProcessing(false);
    KeepUndeclaredEntities resolver;
    reader.setEntityResolver(&resolver);
    TreeBuilder builder;
    builder.handler = handler;
    const double size = double(std::max<qsizetype>(data.size(), 1));
    try {
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                builder.startElement(reader);
                break;
            case QXmlStreamReader::EndElement:
                builder.endElement(float(std::min(1.0, double(reader.characterOffset()) / size)));
                break;
            case QXmlStreamReader::Characters:
                builder.characters(reader);
                break;
            case QXmlStreamReader::EntityReference:
                if (!builder.open.empty())
                    builder.open.back()->addCharacter(u'&' + reader.name().toString() + u';');
                break;
            default:
                break;
            }
        }
    } catch (const std::exception& e) {
        // A tree cut short must not pass for the whole file.
        qWarning().noquote() << QStringLiteral("Error in TSXMLLoader parse: %1").arg(QString::fromLocal8Bit(e.what()));
        return {};
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Error in TSXMLLoader parse: unknown exception");
        return {};
    }
    if (reader.hasError() || data.isEmpty()) {
        const QByteArray description = data.isEmpty() ? QByteArrayLiteral("no data") : reader.errorString().toLocal8Bit();
        std::fprintf(stderr, "Parse error (%d) %s on line %lld, character %lld\n", int(reader.error()),
                     description.constData(), static_cast<long long>(reader.lineNumber()),
                     static_cast<long long>(reader.characterOffset()));
        return {};
    }
    return builder.document;
}
