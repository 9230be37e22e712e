#pragma once

#include "RefCounted.h"

#include <QByteArray>
#include <QVariantMap>

#include <exception>
#include <memory>
#include <vector>

class QString;
class TSXMLDocument;
class TSXMLElement;

// An element inside one whose content a handler reads itself, as the parser gives it: names
// and values in UTF-8, undeclared entities still marked. `text` gives a value as an element of
// the tree would hold it.
class TSXMLRawElement {
public:
    TSXMLRawElement(const char* name, const char* const* attributes, void* values)
        : m_name(name), m_attributes(attributes), m_values(values)
    {
    }
    // The qualified name ("text:p").
    const char* name() const { return m_name; }
    // The value of the attribute as the parser gives it; null when absent.
    const char* value(const char* attribute) const;
    // The value as a tree element holds it; null when absent.
    QString text(const char* attribute) const;
    // The attributes in order, name and value.
    int count() const;
    const char* attributeName(int index) const { return m_attributes[2 * index]; }
    const char* attributeValue(int index) const { return m_attributes[2 * index + 1]; }
    QString textOfValue(const char* value) const;

private:
    const char* m_name;
    const char* const* m_attributes;
    void* m_values;
};

// Sees the elements of a parse as it goes, so that a reader can use parts of a large file and
// let them go: the tree then never holds the whole file.
class TSXMLStreamHandler {
public:
    virtual ~TSXMLStreamHandler() = default;
    // An element has begun: its name and attributes are known, its children not yet. `open`
    // holds the elements around it, the root element first.
    virtual void elementStarted(TSXMLElement* element, const std::vector<TSXMLElement*>& open) {}
    // Asked right after elementStarted: false leaves out the text directly inside the
    // element (its child elements are still asked), for readers that will not use it.
    virtual bool keepsText(const TSXMLElement* element, const std::vector<TSXMLElement*>& open) { return true; }
    // An element has ended with all its children; true takes it out of the tree. `progress`
    // is the share of the bytes read so far.
    virtual bool elementEnded(TSXMLElement* element, const std::vector<TSXMLElement*>& open, float progress)
    {
        return false;
    }

    // Asked right after keepsText: true hands what lies inside the element to the handler as
    // events instead of building it into the tree, where the element stays without children
    // (its own text is kept or not as keepsText said). For readers of many small elements,
    // which need not become objects.
    virtual bool readsContent(const TSXMLElement* element, const std::vector<TSXMLElement*>& open) { return false; }
    // An element inside such an element begins; true keeps its direct text, which then comes
    // to contentText in the runs a tree would hold.
    virtual bool contentStarted(const TSXMLRawElement& element) { return false; }
    virtual void contentText(const QString& text) {}
    virtual void contentEnded() {}
};

// Reads XML bytes into a TSXMLDocument, keeping elements, attributes and character data.
// No namespace processing, no validation, and no external entity is ever loaded.
//
// Entities: the five XML entities are decoded everywhere; any other named entity stays in
// element text as written ("&auml;"), and in attributes the German umlaut entities and
// "&szlig;" are decoded too. A run of white space between markup becomes one blank; comments,
// processing instructions, CDATA sections and the document type are dropped.
//
// One loader runs one parse fed in pieces (addData, then finish), so that a large file need
// never sit in memory whole; parseData does both for bytes at hand.
class TSXMLLoader {
public:
    // The handler, when given, is told of every element. Any exception, the handler's
    // included, fails the parse: a tree cut short never passes for the whole file.
    explicit TSXMLLoader(TSXMLStreamHandler* handler = nullptr);
    ~TSXMLLoader();
    TSXMLLoader(const TSXMLLoader&) = delete;
    TSXMLLoader& operator=(const TSXMLLoader&) = delete;

    // The next bytes of the file; `progress` is the share of the file read with them. False
    // once the parse has failed: what follows would be ignored.
    bool addData(const char* bytes, qsizetype length, float progress);
    // The whole file at once.
    bool addData(const QByteArray& data);
    bool hasFailed() const;
    // The tree, or null (with a parse error line on standard error) when the bytes were
    // not well-formed XML.
    Ref<TSXMLDocument> finish();

    // Elements of the tree nest at most this deep; a deeper file is refused. Files of
    // workbooks nest a few dozen levels at most.
    static constexpr int MaximumDepth = 1000;
    // An element holds at most this many attributes; a file with more is refused before the
    // parser reads them. Elements of workbooks hold a few dozen at most.
    static constexpr int MaximumAttributes = 1000;
    // Why a well-formed file was refused, as a reader's error ({"reason", "detail"}); empty
    // unless it was.
    const QVariantMap& refusal() const;

    static Ref<TSXMLDocument> parseData(const QByteArray& data);
    // Logs the exception that failed a parse (a handler's, or one met while reading the input).
    static void reportFailure(std::exception_ptr failure);
    static Ref<TSXMLDocument> parseData(const QByteArray& data, TSXMLStreamHandler* handler);

private:
    struct Parse;
    std::unique_ptr<Parse> m_parse;
};
