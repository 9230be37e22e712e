#pragma once

#include "RefCounted.h"

#include <QByteArray>

class TSXMLDocument;

// Reads XML bytes into a TSXMLDocument, keeping elements, attributes and character data.
// No namespace processing, no validation, and no external entity is ever loaded.
//
// Entities: the five XML entities are decoded everywhere; any other named entity stays in
// element text as written ("&auml;"), and in attribute values the German umlaut entities and
// "&szlig;" are decoded too. A run of white space between markup becomes one blank; comments,
// processing instructions, CDATA sections and the document type are dropped.
class TSXMLLoader {
public:
    // The tree, or null (with a parse error line on standard error) when the bytes are not
    // well-formed XML.
    static Ref<TSXMLDocument> parseData(const QByteArray& data);
};
