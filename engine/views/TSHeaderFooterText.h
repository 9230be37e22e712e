#pragma once

#include <QTextFormat>

class AttributedString;
class QTextDocument;

// A page header or footer as laid-out text: the attributed string's runs become character
// formats (font, colours, underline), and placeholder runs keep their kind in a format
// property, so whoever edits or fills the text in place finds them again.
class TSHeaderFooterText {
public:
    // Holds the placeholder kind ("page-number", "page-count", "date-time") of a run.
    static constexpr int PlaceholderProperty = QTextFormat::UserProperty + 0x501;
    // Holds a placeholder's whole settings map (a date's styles, locale and update flag),
    // so that an edit gives back what it was given.
    static constexpr int PlaceholderSettingsProperty = QTextFormat::UserProperty + 0x506;

    // Replaces the document's content with the text, laid out `width` wide without margins.
    static void setText(QTextDocument& document, const AttributedString& text, qreal width);
    // The document's text back as an attributed string: fonts, colours, underline and
    // placeholder kinds of its runs, paragraphs joined by line breaks.
    static AttributedString textOf(const QTextDocument& document);
    // The kind of a placeholder attribute value (a kind, or a map holding it); empty for none.
    static QString placeholderKind(const QVariant& value);
};
