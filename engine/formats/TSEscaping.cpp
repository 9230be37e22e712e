#include "TSEscaping.h"

#include <array>

namespace {

struct Entity {
    char16_t character;
    QStringView entity;
};

constexpr std::array<Entity, 5> basicEntities{{
    {u'&', u"&amp;"},
    {u'"', u"&quot;"},
    {u'\'', u"&apos;"},
    {u'<', u"&lt;"},
    {u'>', u"&gt;"},
}};

constexpr std::array<Entity, 7> umlautEntities{{
    {u'\u00E4', u"&auml;"},
    {u'\u00F6', u"&ouml;"},
    {u'\u00FC', u"&uuml;"},
    {u'\u00C4', u"&Auml;"},
    {u'\u00D6', u"&Ouml;"},
    {u'\u00DC', u"&Uuml;"},
    {u'\u00DF', u"&szlig;"},
}};

template <std::size_t N>
const Entity* entityForCharacter(const std::array<Entity, N>& table, QChar c)
{
    for (const Entity& entry : table) {
        if (entry.character == c.unicode())
            return &entry;
    }
    return nullptr;
}

// The entity that begins at the position of the text, if any.
template <std::size_t N>
const Entity* entityAt(const std::array<Entity, N>& table, QStringView text)
{
    for (const Entity& entry : table) {
        if (text.startsWith(entry.entity))
            return &entry;
    }
    return nullptr;
}

const Entity* entityForCharacter(QChar c, bool umlauts)
{
    if (const Entity* entry = entityForCharacter(basicEntities, c))
        return entry;
    return umlauts ? entityForCharacter(umlautEntities, c) : nullptr;
}

const Entity* entityAt(QStringView text)
{
    if (const Entity* entry = entityAt(basicEntities, text))
        return entry;
    return entityAt(umlautEntities, text);
}

QStringView latexEscape(QChar c)
{
    switch (c.unicode()) {
    case u'\\': return u"\\textbackslash{}";
    case u'$': return u"\\$";
    case u'&': return u"\\&";
    case u'%': return u"\\%";
    case u'#': return u"\\#";
    case u'_': return u"\\_";
    case u'{': return u"\\{";
    case u'}': return u"\\}";
    case u'^': return u"\\textasciicircum{}";
    case u'~': return u"\\textasciitilde{}";
    default: return {};
    }
}

// The text with each character for which escapeFor gives a replacement replaced, in one
// pass, so that nothing inserted is escaped again; the text itself when nothing changes.
template <typename EscapeFor>
QString replacingCharacters(const QString& string, EscapeFor escapeFor)
{
    qsizetype first = 0;
    while (first < string.size() && escapeFor(string.at(first)).isEmpty())
        ++first;
    if (first == string.size())
        return string;

    QString result;
    result.reserve(string.size() + 16);
    result.append(QStringView(string).left(first));
    for (qsizetype i = first; i < string.size(); ++i) {
        const QChar c = string.at(i);
        const QStringView escape = escapeFor(c);
        if (escape.isEmpty())
            result.append(c);
        else
            result.append(escape);
    }
    return result;
}

} // namespace

QString TSHTMLString::stringWithEncodedHTMLEntities(const QString& string, bool umlauts)
{
    return replacingCharacters(string, [umlauts](QChar c) {
        const Entity* entry = entityForCharacter(c, umlauts);
        return entry ? entry->entity : QStringView();
    });
}

QString TSHTMLString::stringWithDecodedHTMLEntities(const QString& string)
{
    // One pass from left to right: a decoded "&amp;" never joins the text after it into
    // another entity, so "&amp;lt;" stays the text "&lt;".
    const QStringView text(string);
    qsizetype first = string.indexOf(u'&');
    while (first >= 0 && !entityAt(text.mid(first)))
        first = string.indexOf(u'&', first + 1);
    if (first < 0)
        return string;

    QString result;
    result.reserve(string.size());
    result.append(text.left(first));
    qsizetype i = first;
    while (i < string.size()) {
        if (string.at(i) == u'&') {
            if (const Entity* entry = entityAt(text.mid(i))) {
                result.append(QChar(entry->character));
                i += entry->entity.size();
                continue;
            }
        }
        result.append(string.at(i));
        ++i;
    }
    return result;
}

const QString& TSHTMLString::HTMLEntityCharacterSet()
{
    static const QString characters = QStringLiteral("<>\"'&");
    return characters;
}

const QString& TSHTMLString::umlautCharacterSet()
{
    static const QString characters = QStringLiteral("\u00E4\u00F6\u00FC\u00C4\u00D6\u00DC\u00DF");
    return characters;
}

QString TSLaTeXString::stringWithEscapedLaTeXCharacters(const QString& string)
{
    return replacingCharacters(string, latexEscape);
}

const QString& TSLaTeXString::LaTeXSpecialCharacterSet()
{
    static const QString characters = QStringLiteral("&$%#_{}^~\\");
    return characters;
}

QString TSStringAdditions::stringByReplacingOccurrencesOfString(const QString& string, const QString& target,
                                                                const QString& replacement)
{
    if (target.isEmpty() || !string.contains(target, Qt::CaseSensitive))
        return string;
    return QString(string).replace(target, replacement, Qt::CaseSensitive);
}
