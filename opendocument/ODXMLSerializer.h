#pragma once

#include <QtGlobal>

#include <functional>
#include <unordered_set>

class ODXMLElement;
class ODXMLNode;
class QByteArray;
class QIODevice;

// Writes a tree as UTF-8 XML, escaping as it goes, to a device or onto the end of bytes.
// XML 1.0 cannot carry most control characters, not even as references: a text holding one
// would make the whole member unreadable, so such characters (and unpaired surrogates)
// become U+FFFD.
class ODXMLSerializer {
public:
    explicit ODXMLSerializer(QIODevice* device);
    explicit ODXMLSerializer(QByteArray* out);
    ~ODXMLSerializer();
    ODXMLSerializer(const ODXMLSerializer&) = delete;
    ODXMLSerializer& operator=(const ODXMLSerializer&) = delete;

    void raw(const char* text, int length);
    void raw(const char* text);
    void node(const ODXMLNode& node);
    // Hands on what is buffered; false once the device has failed.
    bool flush();
    // Appends to other bytes from here on; what is buffered goes where it was meant to.
    void setOutput(QByteArray* out);

    // Open elements are written in the long form, and just before the closing tag of each,
    // after its children and a flush, `beforeClosing` is called with it: a writer that adds
    // more children while writing cuts the text there.
    void setOpenElements(std::unordered_set<const ODXMLElement*> open,
                         std::function<void(const ODXMLElement&)> beforeClosing);

private:
    void reserve(int length);
    void escaped(const QString& text, bool attribute);

    QIODevice* m_device = nullptr;
    QByteArray* m_out = nullptr;
    std::unordered_set<const ODXMLElement*> m_open;
    std::function<void(const ODXMLElement&)> m_beforeClosing;
    char m_buffer[65536];
    int m_used = 0;
    bool m_ok = true;
};
