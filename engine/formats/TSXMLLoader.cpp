#include "TSXMLLoader.h"

#include "TSEscaping.h"
#include "TSXMLElement.h"
#include "PlenarLog.h"

#include <QDebug>

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Undeclared entities come back from the parser wrapped in two noncharacters, so that the
// loader can tell them from text that merely looks like an entity.
constexpr char16_t EntityOpen = u'\xFDD0';
constexpr char16_t EntityClose = u'\xFDD1';
// The same two in UTF-8.
constexpr char EntityOpenUtf8[] = "\xEF\xB7\x90";
constexpr char EntityCloseUtf8[] = "\xEF\xB7\x91";

bool hasEntityMark(const char* text, std::size_t length)
{
    return std::string_view(text, length).find(EntityOpenUtf8) != std::string_view::npos;
}

// Replaces each marked entity by its text as written, or, for attribute values, by its
// decoded character when it is one of the known entities.
QString unmarkEntities(const QString& text, bool decode)
{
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

QString textFromUtf8(const char* text, std::size_t length, bool decode)
{
    QString string = QString::fromUtf8(text, qsizetype(length));
    return hasEntityMark(text, length) ? unmarkEntities(string, decode) : string;
}

// Element and attribute names repeat throughout a file. The parser hands them out of its
// name dictionary, so the same name comes at the same address: each is converted once.
class NameTable {
public:
    QString name(const xmlChar* utf8)
    {
        const char* text = reinterpret_cast<const char*>(utf8);
        const auto found = m_names.find(utf8);
        // The address alone does not prove the name: a name from outside the dictionary may
        // reuse the memory of an earlier one.
        if (found != m_names.end() && std::strcmp(found->second.utf8.c_str(), text) == 0)
            return found->second.name;
        QString name = QString::fromUtf8(text);
        // A file of ever new names gains nothing from the table.
        if (found != m_names.end())
            found->second = {text, name};
        else if (m_names.size() < 4096)
            m_names.emplace(utf8, Entry{text, name});
        return name;
    }

private:
    struct Entry {
        std::string utf8;
        QString name;
    };
    std::unordered_map<const xmlChar*, Entry> m_names;
};

// Short word-like attribute values (types, style names, flags) repeat on every cell: each
// distinct one is converted once. Numbers and long texts are converted each time.
class ValueTable {
public:
    QString value(const char* text, std::size_t length)
    {
        const bool wordLike = length > 0 && length <= 15 && ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'));
        if (!wordLike || hasEntityMark(text, length))
            return textFromUtf8(text, length, true);
        const std::string key(text, length);
        if (const auto found = m_values.find(key); found != m_values.end())
            return found->second;
        QString value = QString::fromUtf8(text, qsizetype(length));
        if (m_values.size() < 4096)
            m_values.emplace(key, value);
        return value;
    }

private:
    std::unordered_map<std::string, QString> m_values;
};

// Every entity the file does not declare stands for itself: the parser is handed an entity
// whose text is its name between the two marks, which the reader turns back afterwards.
// Declarations in a document type are never read, so no entity is ever fetched or expanded.
class EntityTable {
public:
    EntityTable() = default;
    EntityTable(const EntityTable&) = delete;
    EntityTable& operator=(const EntityTable&) = delete;
    // A declaration of the same name hands its raw text to the entity found for it.
    ~EntityTable()
    {
        for (Stored& stored : m_storage)
            if (stored.entity.orig)
                xmlFree(stored.entity.orig);
    }

    xmlEntity* entity(const xmlChar* name)
    {
        const std::string key(reinterpret_cast<const char*>(name));
        if (const auto found = m_entities.find(key); found != m_entities.end())
            return found->second;
        Stored& stored = m_storage.emplace_back();
        stored.name = key;
        stored.content = std::string(EntityOpenUtf8) + key + EntityCloseUtf8;
        stored.entity.type = XML_ENTITY_DECL;
        stored.entity.etype = XML_INTERNAL_GENERAL_ENTITY;
        stored.entity.name = reinterpret_cast<const xmlChar*>(stored.name.c_str());
        stored.entity.content = reinterpret_cast<xmlChar*>(stored.content.data());
        stored.entity.length = int(stored.content.size());
        m_entities.emplace(key, &stored.entity);
        return &stored.entity;
    }

private:
    struct Stored {
        std::string name;
        std::string content;
        xmlEntity entity{};
    };
    std::deque<Stored> m_storage;
    std::unordered_map<std::string, xmlEntity*> m_entities;
};

// The parser checks each attribute of an element against every earlier one, which costs the
// square of their number: the start tags are counted as the bytes go by, before the parser
// sees them, and an element of more attributes than any workbook writes refuses the file.
// Only markup is told apart (tags, quoted values, comments, CDATA sections, processing
// instructions, the document type); the parser judges the rest.
class AttributeBound {
public:
    // False, for good, once a start tag holds more than the limit. Every byte of a file goes
    // through here: text, quoted values and end tags are skipped to the one byte that ends
    // them, names in a tag sixteen bytes at a time to the next quote, "=" or ">", and only the
    // rare markup (comments, instructions, the document type) goes byte by byte.
    bool scan(const char* bytes, qsizetype length)
    {
        const char* at = bytes;
        const char* const end = bytes + length;
        while (at < end && !m_exceeded) {
            switch (m_state) {
            case State::Text:
                at = skipTo(at, end, '<');
                if (at < end) {
                    m_state = State::Open;
                    ++at;
                }
                break;
            case State::Open:
                if (*at == '/') {
                    m_state = State::EndTag;
                    ++at;
                } else if (*at == '!' || *at == '?') {
                    step(*at++);
                } else {
                    m_attributes = 0;
                    m_state = State::Tag;
                }
                break;
            case State::Tag:
                at = skipName(at, end);
                if (at == end)
                    break;
                if (*at == '=') {
                    m_exceeded = ++m_attributes > TSXMLLoader::MaximumAttributes;
                } else if (*at == '>') {
                    m_state = State::Text;
                } else {
                    m_quote = *at;
                    m_state = State::Quote;
                }
                ++at;
                break;
            case State::Quote:
            case State::EndTag:
                at = skipTo(at, end, m_state == State::Quote ? m_quote : '>');
                if (at < end) {
                    m_state = m_state == State::Quote ? State::Tag : State::Text;
                    ++at;
                }
                break;
            default:
                step(*at++);
                break;
            }
        }
        return !m_exceeded;
    }

private:
    enum class State : std::uint8_t { Text, Open, Bang, Tag, Quote, EndTag, Instruction, Comment, CData, Declaration, DeclarationQuote };

    static const char* skipTo(const char* at, const char* end, char c)
    {
        const void* found = std::memchr(at, c, std::size_t(end - at));
        return found ? static_cast<const char*>(found) : end;
    }

    // The first quote, "=" or ">" from `at`, which a tag's names and blanks run up to.
    static const char* skipName(const char* at, const char* end)
    {
        const auto endsName = [](char c) { return c == '"' || c == '\'' || c == '=' || c == '>'; };
#ifdef __SSE2__
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i apostrophe = _mm_set1_epi8('\'');
        const __m128i equals = _mm_set1_epi8('=');
        const __m128i greater = _mm_set1_epi8('>');
        for (; end - at >= 16; at += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, apostrophe)),
                                              _mm_or_si128(_mm_cmpeq_epi8(block, equals), _mm_cmpeq_epi8(block, greater)));
            if (const int mask = _mm_movemask_epi8(hits))
                return at + __builtin_ctz(unsigned(mask));
        }
#endif
        while (at < end && !endsName(*at))
            ++at;
        return at;
    }

    // The markup scan leaves to this, a byte at a time: after "<!" or "<?", and inside
    // comments, CDATA sections, instructions and the document type.
    void step(char c)
    {
        switch (m_state) {
        case State::Text:
        case State::Tag:
        case State::Quote:
        case State::EndTag:
            // scan's own.
            break;
        case State::Open:
            if (c == '!') {
                m_bang.clear();
                m_state = State::Bang;
            } else if (c == '?') {
                enter(State::Instruction, State::Text);
            }
            break;
        case State::Bang: {
            static constexpr std::string_view comment = "--";
            static constexpr std::string_view cdata = "[CDATA[";
            m_bang += c;
            if (m_bang == comment)
                enter(State::Comment, State::Text);
            else if (m_bang == cdata)
                enter(State::CData, State::Text);
            else if (!comment.starts_with(m_bang) && !cdata.starts_with(m_bang)) {
                m_state = State::Declaration;
                m_subset = 0;
                m_markup = 0;
                for (const char d : std::exchange(m_bang, {}))
                    step(d);
            }
            break;
        }
        case State::Comment:
        case State::CData: {
            // Ends at "-->" or "]]>".
            const char closing = m_state == State::Comment ? '-' : ']';
            if (c == '>' && m_run >= 2)
                m_state = m_after;
            m_run = c == closing ? m_run + 1 : 0;
            break;
        }
        case State::Instruction:
            if (c == '>' && m_run > 0)
                m_state = m_after;
            m_run = c == '?' ? 1 : 0;
            break;
        case State::Declaration:
            // A document type: its internal subset in brackets, which holds declarations,
            // quoted literals, comments and instructions.
            if (m_subset > 0 && c == '<') {
                m_markup = 1;
                break;
            }
            if (m_markup == 1 && c == '?') {
                m_markup = 0;
                enter(State::Instruction, State::Declaration);
                break;
            }
            if (m_markup == 1 && c == '!') {
                m_markup = 2;
                break;
            }
            if (m_markup == 2 && c == '-') {
                m_markup = 3;
                break;
            }
            if (m_markup == 3 && c == '-') {
                m_markup = 0;
                enter(State::Comment, State::Declaration);
                break;
            }
            m_markup = 0;
            if (c == '"' || c == '\'') {
                m_quote = c;
                m_state = State::DeclarationQuote;
            } else if (c == '[') {
                ++m_subset;
            } else if (c == ']') {
                m_subset = std::max(0, m_subset - 1);
            } else if (c == '>' && m_subset == 0) {
                m_state = State::Text;
            }
            break;
        case State::DeclarationQuote:
            if (c == m_quote)
                m_state = State::Declaration;
            break;
        }
    }

    void enter(State state, State after)
    {
        m_state = state;
        m_after = after;
        m_run = 0;
    }

    State m_state = State::Text;
    State m_after = State::Text;
    char m_quote = 0;
    bool m_exceeded = false;
    int m_attributes = 0;
    int m_run = 0;
    int m_subset = 0;
    int m_markup = 0;
    std::string m_bang;
};

struct TreeBuilder {
    Ref<TSXMLDocument> document = makeRef<TSXMLDocument>();
    std::vector<TSXMLElement*> open;
    // For each open element, whether its text is kept.
    std::vector<char> keepsText;
    // While the handler reads an element's content: for each open element inside it whether
    // its text is kept.
    bool readingContent = false;
    std::vector<char> contentKeepsText;
    TSXMLStreamHandler* handler = nullptr;
    xmlParserCtxtPtr parser = nullptr;
    NameTable names;
    ValueTable values;
    EntityTable entities;
    // Character data since the last markup: the parser may report one run in pieces.
    std::string text;
    bool inCDATA = false;
    float progress = 0.0f;
    std::exception_ptr failure;
    QVariantMap refusal;

    TSXMLElement* parent() const { return open.empty() ? document.get() : open.back(); }

    bool insideContentElement() const { return !contentKeepsText.empty(); }
    bool keepingText() const
    {
        if (insideContentElement())
            return contentKeepsText.back();
        return keepsText.empty() || keepsText.back();
    }

    // A run of text as the tree holds it: white space alone is one blank.
    QString runOfText() const
    {
        if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
            static const QString oneBlank = QStringLiteral(" ");
            return oneBlank;
        }
        return textFromUtf8(text.data(), text.size(), false);
    }

    void flushText()
    {
        if (text.empty())
            return;
        if (insideContentElement()) {
            if (contentKeepsText.back()) {
                const QString run = runOfText();
                if (!run.isEmpty())
                    handler->contentText(run);
            }
            text.clear();
            return;
        }
        // Text outside the root element is not kept.
        if (!open.empty() && keepsText.back()) {
            const QString run = runOfText();
            if (!run.isEmpty())
                open.back()->addCharacter(run);
        }
        text.clear();
    }

    void startElement(const xmlChar* name, const xmlChar** attributes)
    {
        flushText();
        if (readingContent) {
            static const char* const none[] = {nullptr};
            const TSXMLRawElement raw(reinterpret_cast<const char*>(name),
                                      attributes ? reinterpret_cast<const char* const*>(attributes) : none, &values);
            contentKeepsText.push_back(handler->contentStarted(raw));
            return;
        }
        if (open.size() >= std::size_t(TSXMLLoader::MaximumDepth)) {
            // The error dictionary of the readers, spelled here: the reader is built on its own
            // into the metadata importer too.
            refuse({{QStringLiteral("reason"), QStringLiteral("The document nests its elements too deeply to be opened.")},
                    {QStringLiteral("detail"),
                     QStringLiteral("Its XML nests elements more than %1 levels deep.").arg(TSXMLLoader::MaximumDepth)}});
            return;
        }
        TSXMLElement::Attributes read;
        if (attributes) {
            qsizetype count = 0;
            while (attributes[2 * count])
                ++count;
            read.reserve(count);
            for (qsizetype i = 0; i < count; ++i) {
                const char* value = reinterpret_cast<const char*>(attributes[2 * i + 1]);
                read.append({names.name(attributes[2 * i]), value ? values.value(value, std::strlen(value)) : QString(QLatin1String(""))});
            }
        }
        auto element = TSXMLElement::XMLElementWithName(names.name(name), read);
        parent()->addElement(element);
        bool keep = true;
        bool readsContent = false;
        if (handler) {
            handler->elementStarted(element.get(), open);
            keep = handler->keepsText(element.get(), open);
            readsContent = handler->readsContent(element.get(), open);
        }
        open.push_back(element.get());
        keepsText.push_back(keep);
        readingContent = readsContent;
    }

    void endElement()
    {
        flushText();
        if (insideContentElement()) {
            contentKeepsText.pop_back();
            handler->contentEnded();
            return;
        }
        // The element whose content the handler read ends itself.
        readingContent = false;
        if (open.empty())
            return;
        TSXMLElement* element = open.back();
        open.pop_back();
        keepsText.pop_back();
        // The element ended last, so it is its parent's last child.
        if (handler && handler->elementEnded(element, open, progress))
            parent()->removeLastElement();
    }

    // Stops the parse, which then fails with that error.
    void refuse(const QVariantMap& error)
    {
        refusal = error;
        xmlStopParser(parser);
    }

    // Runs a step of the tree; an exception stops the parse and fails it.
    template <typename Step>
    void guarded(Step&& step)
    {
        if (failure || !refusal.isEmpty())
            return;
        try {
            step();
        } catch (...) {
            failure = std::current_exception();
            xmlStopParser(parser);
        }
    }
};

TreeBuilder* builderOf(void* context)
{
    return static_cast<TreeBuilder*>(context);
}

void onStartElement(void* context, const xmlChar* name, const xmlChar** attributes)
{
    TreeBuilder* builder = builderOf(context);
    builder->guarded([&] { builder->startElement(name, attributes); });
}

void onEndElement(void* context, const xmlChar*)
{
    TreeBuilder* builder = builderOf(context);
    builder->guarded([&] { builder->endElement(); });
}

void onCharacters(void* context, const xmlChar* characters, int length)
{
    TreeBuilder* builder = builderOf(context);
    builder->guarded([&] {
        if (builder->keepingText())
            builder->text.append(reinterpret_cast<const char*>(characters), std::size_t(length));
    });
}

// CDATA sections, comments and processing instructions leave no text, but they end a run.
void onMarkup(void* context)
{
    TreeBuilder* builder = builderOf(context);
    builder->guarded([&] { builder->flushText(); });
}

void onCDATA(void* context, const xmlChar*, int)
{
    onMarkup(context);
}

void onComment(void* context, const xmlChar*)
{
    onMarkup(context);
}

void onProcessingInstruction(void* context, const xmlChar*, const xmlChar*)
{
    onMarkup(context);
}

xmlEntityPtr onGetEntity(void* context, const xmlChar* name)
{
    TreeBuilder* builder = builderOf(context);
    xmlEntityPtr entity = nullptr;
    builder->guarded([&] { entity = builder->entities.entity(name); });
    return entity;
}

void reportError(const QByteArray& description, int code, int line, int column)
{
    qCWarning(plenarLog, "Parse error (%d) %s on line %d, character %d", code, description.constData(), line, column);
}

} // namespace

const char* TSXMLRawElement::value(const char* attribute) const
{
    for (int i = 0; m_attributes[2 * i]; ++i)
        if (std::strcmp(m_attributes[2 * i], attribute) == 0)
            return m_attributes[2 * i + 1] ? m_attributes[2 * i + 1] : "";
    return nullptr;
}

QString TSXMLRawElement::text(const char* attribute) const
{
    const char* found = value(attribute);
    return found ? textOfValue(found) : QString();
}

int TSXMLRawElement::count() const
{
    int n = 0;
    while (m_attributes[2 * n])
        ++n;
    return n;
}

QString TSXMLRawElement::textOfValue(const char* value) const
{
    return static_cast<ValueTable*>(m_values)->value(value, std::strlen(value));
}

// The parser takes its input in pieces of this size at most.
constexpr qsizetype Piece = 256 * 1024;

struct TSXMLLoader::Parse {
    xmlSAXHandler callbacks{};
    TreeBuilder builder;
    AttributeBound attributes;
    xmlParserCtxtPtr parser = nullptr;
    // The first bytes, kept until there are enough to tell the encoding.
    std::string head;
    bool any = false;
    bool failed = false;

    ~Parse() { freeParser(); }

    void freeParser()
    {
        if (!parser)
            return;
        // A document type's entity declarations leave a document behind that the context
        // does not own.
        if (parser->myDoc)
            xmlFreeDoc(parser->myDoc);
        xmlFreeParserCtxt(parser);
        parser = nullptr;
    }

    bool start(const char* bytes, int length)
    {
        xmlInitParser();
        // Plain element events with qualified names: no namespace processing, and no error
        // channel, so the parser prints nothing of its own.
        callbacks.startElement = onStartElement;
        callbacks.endElement = onEndElement;
        callbacks.characters = onCharacters;
        callbacks.ignorableWhitespace = onCharacters;
        callbacks.cdataBlock = onCDATA;
        callbacks.comment = onComment;
        callbacks.processingInstruction = onProcessingInstruction;
        callbacks.getEntity = onGetEntity;
        parser = xmlCreatePushParserCtxt(&callbacks, &builder, bytes, length, nullptr);
        if (!parser)
            return false;
        builder.parser = parser;
        // Entities are replaced by their text, which for every entity is the marked name;
        // the network is never used. The parser's own limits (10 MB to a text or an
        // attribute, 256 levels) would refuse well-formed files: what bounds a parse is the
        // size of what it is given, which the readers limit.
        xmlCtxtUseOptions(parser, XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_HUGE);
        return true;
    }

    bool push(const char* bytes, qsizetype length, bool last)
    {
        do {
            const qsizetype size = std::min(Piece, length);
            length -= size;
            if (xmlParseChunk(parser, bytes, int(size), last && length == 0 ? 1 : 0) != 0 || builder.failure
                || !builder.refusal.isEmpty())
                return false;
            bytes += size;
        } while (length > 0);
        return true;
    }

    bool add(const char* bytes, qsizetype length, float progress)
    {
        if (failed)
            return false;
        if (length <= 0)
            return true;
        any = true;
        builder.progress = progress;
        if (!attributes.scan(bytes, length)) {
            // The error dictionary of the readers, spelled here: the reader is built on its own
            // into the metadata importer too.
            builder.refusal = {
                {QStringLiteral("reason"), QStringLiteral("The document has an element with too many attributes to be opened.")},
                {QStringLiteral("detail"),
                 QStringLiteral("An element of its XML has more than %1 attributes.").arg(TSXMLLoader::MaximumAttributes)}};
            failed = true;
            return false;
        }
        if (!parser) {
            // The parser tells the encoding from the first four bytes.
            const qsizetype take = std::min<qsizetype>(length, qsizetype(4 - head.size()));
            head.append(bytes, std::size_t(take));
            bytes += take;
            length -= take;
            if (head.size() < 4)
                return true;
            if (!start(head.data(), int(head.size()))) {
                failed = true;
                return false;
            }
        }
        if (length > 0 && !push(bytes, length, false))
            failed = true;
        return !failed;
    }

    Ref<TSXMLDocument> finish()
    {
        if (!any) {
            reportError(QByteArrayLiteral("no data"), 0, 0, 0);
            return {};
        }
        if (!parser && !failed && !start(head.data(), int(head.size())))
            failed = true;
        if (!failed && !push(nullptr, 0, true))
            failed = true;
        if (!builder.refusal.isEmpty()) {
            freeParser();
            qWarning().noquote() << builder.refusal.value(QStringLiteral("detail")).toString();
            return {};
        }
        if (builder.failure) {
            freeParser();
            // A tree cut short must not pass for the whole file.
            TSXMLLoader::reportFailure(builder.failure);
            return {};
        }
        if (failed || !parser || !parser->wellFormed) {
            const xmlError* error = parser ? xmlCtxtGetLastError(parser) : nullptr;
            const QByteArray description = error && error->message ? QByteArray(error->message).trimmed() : QByteArrayLiteral("not well-formed");
            reportError(description, error ? error->code : 0, error ? error->line : 0, error ? error->int2 : 0);
            freeParser();
            return {};
        }
        freeParser();
        return builder.document;
    }
};

TSXMLLoader::TSXMLLoader(TSXMLStreamHandler* handler)
    : m_parse(std::make_unique<Parse>())
{
    m_parse->builder.handler = handler;
}

TSXMLLoader::~TSXMLLoader() = default;

bool TSXMLLoader::addData(const char* bytes, qsizetype length, float progress)
{
    return m_parse->add(bytes, length, progress);
}

bool TSXMLLoader::hasFailed() const
{
    return m_parse->failed;
}

const QVariantMap& TSXMLLoader::refusal() const
{
    return m_parse->builder.refusal;
}

Ref<TSXMLDocument> TSXMLLoader::finish()
{
    return m_parse->finish();
}

void TSXMLLoader::reportFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Error in TSXMLLoader parse: %1").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Error in TSXMLLoader parse: unknown exception");
    }
}

Ref<TSXMLDocument> TSXMLLoader::parseData(const QByteArray& data)
{
    return parseData(data, nullptr);
}

bool TSXMLLoader::addData(const QByteArray& data)
{
    // In pieces, so that the handler sees the progress of the parse.
    for (qsizetype offset = 0; offset < data.size(); offset += Piece) {
        const qsizetype length = std::min(Piece, data.size() - offset);
        if (!addData(data.constData() + offset, length, float(double(offset + length) / double(data.size()))))
            return false;
    }
    return true;
}

Ref<TSXMLDocument> TSXMLLoader::parseData(const QByteArray& data, TSXMLStreamHandler* handler)
{
    TSXMLLoader loader(handler);
    loader.addData(data);
    return loader.finish();
}
