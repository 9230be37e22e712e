#pragma once

#include "RefCounted.h"

#include <QByteArray>

#include <memory>
#include <vector>

class TSXMLDocument;
class TSXMLElement;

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

    static Ref<TSXMLDocument> parseData(const QByteArray& data);
    static Ref<TSXMLDocument> parseData(const QByteArray& data, TSXMLStreamHandler* handler);

private:
    struct Parse;
    std::unique_ptr<Parse> m_parse;
};
