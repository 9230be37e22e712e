/*
 * Converts a page header or footer between an attributed string and a QTextDocument. setText
 * inserts run after run with the character format that formatFor builds, and textOf walks the
 * document's blocks and fragments and turns each format back through attributesFor. The two
 * helpers have to stay in step: an attribute that only one of them knows is lost when text goes in
 * and comes back. Placeholders travel as two user properties on the character format.
 */
#include "TSHeaderFooterText.h"

#include "AttributedString.h"
#include "TSPlaceholderString.h"
#include "TSPointDevice.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Fonts, colours and placeholders of an unexpected type are left out, not converted.
QTextCharFormat formatFor(const AttributedString::Attributes& attributes)
{
    QTextCharFormat format;
    const QVariant font = attributes.value(QStringLiteral("NSFont"));
    // The type is compared exactly because QVariant can also convert a string to a font; a plain
    // string is taken as a family name instead.
    if (font.canConvert<QFont>() && font.metaType().id() == QMetaType::QFont)
        format.setFont(font.value<QFont>());
    else if (font.metaType().id() == QMetaType::QString)
        format.setFontFamilies({font.toString()});
    const QVariant color = attributes.value(QStringLiteral("NSColor"));
    if (color.metaType().id() == QMetaType::QColor)
        format.setForeground(color.value<QColor>());
    const QVariant background = attributes.value(QStringLiteral("NSBackgroundColor"));
    if (background.metaType().id() == QMetaType::QColor)
        format.setBackground(background.value<QColor>());
    if (attributes.value(QStringLiteral("NSUnderline")).toInt() != 0)
        format.setFontUnderline(true);
    const QVariant placeholder = attributes.value(TSPlaceholderAttributeName);
    const QString kind = TSHeaderFooterText::placeholderKind(placeholder);
    if (!kind.isEmpty()) {
        format.setProperty(TSHeaderFooterText::PlaceholderProperty, kind);
        // Only a map is stored as settings, so that attributesFor can tell which of the two forms
        // the placeholder had.
        if (placeholder.metaType().id() == QMetaType::QVariantMap)
            format.setProperty(TSHeaderFooterText::PlaceholderSettingsProperty, placeholder);
    }
    return format;
}

AttributedString::Attributes attributesFor(const QTextCharFormat& format)
{
    AttributedString::Attributes attributes;
    // Text that merely shows in the document's default font gets no font attribute, so the default
    // does not become part of the text.
    if (format.hasProperty(QTextFormat::FontFamilies) || format.hasProperty(QTextFormat::FontPointSize))
        attributes.insert(QStringLiteral("NSFont"), format.font());
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        attributes.insert(QStringLiteral("NSColor"), format.foreground().color());
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        attributes.insert(QStringLiteral("NSBackgroundColor"), format.background().color());
    if (format.fontUnderline())
        attributes.insert(QStringLiteral("NSUnderline"), 1);
    const QString kind = format.property(TSHeaderFooterText::PlaceholderProperty).toString();
    if (!kind.isEmpty()) {
        QVariantMap settings = format.property(TSHeaderFooterText::PlaceholderSettingsProperty).toMap();
        // A missing property reads as an empty map, which means the placeholder was a plain string
        // and goes back as one. Otherwise the kind is written into the map under the same key that
        // placeholderKind reads.
        if (settings.isEmpty()) {
            attributes.insert(TSPlaceholderAttributeName, kind);
        } else {
            settings.insert(TSPlaceholderAttributeName, kind);
            attributes.insert(TSPlaceholderAttributeName, settings);
        }
    }
    return attributes;
}

} // namespace

AttributedString TSHeaderFooterText::textOf(const QTextDocument& document)
{
    AttributedString text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The break goes before each block but the first: three paragraphs give two breaks and
        // none at the end.
        if (block != document.begin())
            text.append(AttributedString(QStringLiteral("\n")));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                text.append(AttributedString(fragment.text(), attributesFor(fragment.charFormat())));
        }
    }
    return text;
}

QString TSHeaderFooterText::placeholderKind(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();
    if (value.metaType().id() == QMetaType::QVariantMap)
        return value.toMap().value(TSPlaceholderAttributeName).toString();
    return {};
}

void TSHeaderFooterText::setText(QTextDocument& document, const AttributedString& text, qreal width)
{
    document.clear();
    // Text is measured against this device, not the screen, so line breaks do not depend on the
    // display.
    document.documentLayout()->setPaintDevice(pointDevice());
    document.setDocumentMargin(0.0);
    document.setTextWidth(width);
    // Text without a font of its own shows in the common 12-point size.
    QFont font = document.defaultFont();
    font.setPointSizeF(12.0);
    document.setDefaultFont(font);
    QTextCursor cursor(&document);
    int position = 0;
    // Runs carry only lengths, so the start is summed up: runs of 5 and 3 take characters 0 to 4
    // and 5 to 7.
    for (const AttributedString::Run& run : text.runs()) {
        cursor.insertText(text.string().mid(position, run.length), formatFor(run.attributes));
        position += run.length;
    }
}
