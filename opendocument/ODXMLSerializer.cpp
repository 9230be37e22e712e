#include "ODXMLSerializer.h"

#include "ODXMLNode.h"

#include <QByteArray>
#include <QIODevice>

#include <cstring>

namespace {

template <std::size_t N>
int copy(char* out, const char (&text)[N])
{
    std::memcpy(out, text, N - 1);
    return int(N - 1);
}

int replacement(char* out)
{
    return copy(out, "\xEF\xBF\xBD");
}

} // namespace

ODXMLSerializer::ODXMLSerializer(QIODevice* device) : m_device(device) {}

ODXMLSerializer::ODXMLSerializer(QByteArray* out) : m_out(out) {}

ODXMLSerializer::~ODXMLSerializer()
{
    flush();
}

void ODXMLSerializer::setOpenElements(std::unordered_set<const ODXMLElement*> open,
                                      std::function<void(const ODXMLElement&)> beforeClosing)
{
    m_open = std::move(open);
    m_beforeClosing = std::move(beforeClosing);
}

void ODXMLSerializer::raw(const char* text, int length)
{
    reserve(length);
    std::memcpy(m_buffer + m_used, text, std::size_t(length));
    m_used += length;
}

void ODXMLSerializer::raw(const char* text)
{
    raw(text, int(std::strlen(text)));
}

void ODXMLSerializer::node(const ODXMLNode& node)
{
    if (!node.isElement()) {
        escaped(static_cast<const ODXMLText&>(node).text(), false);
        return;
    }
    const ODXMLElement& element = *node.asElement();
    raw("<", 1);
    escaped(element.name(), false);
    for (const ODXMLAttribute& attribute : element.attributes()) {
        raw(" ", 1);
        escaped(attribute.name, false);
        raw("=\"", 2);
        escaped(attribute.value, true);
        raw("\"", 1);
    }
    const bool open = !m_open.empty() && m_open.count(&element) > 0;
    if (element.children().empty() && !open) {
        raw("/>", 2);
        return;
    }
    raw(">", 1);
    for (const Ref<ODXMLNode>& child : element.children())
        this->node(*child);
    if (open) {
        flush();
        m_beforeClosing(element);
    }
    raw("</", 2);
    escaped(element.name(), false);
    raw(">", 1);
}

bool ODXMLSerializer::flush()
{
    bool ok = true;
    if (m_used > 0) {
        if (m_out)
            m_out->append(m_buffer, m_used);
        else
            ok = m_device->write(m_buffer, m_used) == m_used;
    }
    m_used = 0;
    m_ok = m_ok && ok;
    return m_ok;
}

void ODXMLSerializer::setOutput(QByteArray* out)
{
    flush();
    m_out = out;
    m_device = nullptr;
}

void ODXMLSerializer::reserve(int length)
{
    if (m_used + length > int(sizeof m_buffer))
        flush();
}

void ODXMLSerializer::escaped(const QString& text, bool attribute)
{
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        reserve(8);
        char* out = m_buffer + m_used;
        const char16_t c = s[i];
        if (c < 0x80) {
            switch (c) {
            case '&': m_used += copy(out, "&amp;"); continue;
            case '<': m_used += copy(out, "&lt;"); continue;
            case '>': m_used += copy(out, "&gt;"); continue;
            case '"':
                if (attribute) {
                    m_used += copy(out, "&quot;");
                    continue;
                }
                break;
            case '\t':
                if (attribute) {
                    m_used += copy(out, "&#9;");
                    continue;
                }
                break;
            case '\n':
                if (attribute) {
                    m_used += copy(out, "&#10;");
                    continue;
                }
                break;
            case '\r': m_used += copy(out, "&#13;"); continue;
            default:
                if (c < 0x20) {
                    m_used += replacement(out);
                    continue;
                }
            }
            *out = char(c);
            m_used += 1;
        } else if (c < 0x800) {
            out[0] = char(0xC0 | (c >> 6));
            out[1] = char(0x80 | (c & 0x3F));
            m_used += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            const char32_t u = QChar::surrogateToUcs4(c, s[++i]);
            out[0] = char(0xF0 | (u >> 18));
            out[1] = char(0x80 | ((u >> 12) & 0x3F));
            out[2] = char(0x80 | ((u >> 6) & 0x3F));
            out[3] = char(0x80 | (u & 0x3F));
            m_used += 4;
        } else if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
            m_used += replacement(out);
        } else {
            out[0] = char(0xE0 | (c >> 12));
            out[1] = char(0x80 | ((c >> 6) & 0x3F));
            out[2] = char(0x80 | (c & 0x3F));
            m_used += 3;
        }
    }
}
