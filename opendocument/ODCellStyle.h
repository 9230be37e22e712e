#pragma once

#include "ODStyle.h"

#include <memory>

class ODDataStyle;
class ODStyleParagraphProperties;
class ODStylesList;
class ODStyleTextProperties;
class QColor;
class QFont;

// A style of family "table-cell": cell properties (wrapping, alignment, padding,
// background, borders), paragraph and text properties, and the data style that formats
// the value. Its children keep the order that readers validate against: cell, then
// paragraph, then text properties, whatever order the formatting comes in.
class ODCellStyle : public ODStyle {
public:
    // Named as given, with the parent style "Default".
    explicit ODCellStyle(const QString& name);
    ~ODCellStyle() override;
    // "ce"
    static Ref<ODCellStyle> defaultStyle();

    QString propertiesName() const override;

    // Created on first use; the root of each object set is appended to the style.
    ODStyleTextProperties* textProperties();
    void setTextProperties(const Ref<ODStyleTextProperties>& properties);
    ODStyleParagraphProperties* paragraphProperties();
    void setParagraphProperties(const Ref<ODStyleParagraphProperties>& properties);

    ODDataStyle* dataStyle() const { return m_dataStyle.get(); }
    // Writes the data style's current name; the save gives data styles their final names first.
    void setDataStyle(const Ref<ODDataStyle>& dataStyle);
    // The save's first pass: the data style goes into the list (office:styles), and the
    // style takes the list's equal one.
    void compileDataStyle(ODStylesList* styles);

    // The font last set, or nullptr.
    const QFont* font() const { return m_font.get(); }
    // Keeps the font and writes its family and point size; nullptr changes nothing written.
    void setFont(const QFont* font);

    void setWrapOption(bool wrap);
    void setTextAlign(int alignment);
    // 1 top, 2 middle, 3 bottom; other values remove the alignment.
    void setVerticalAlign(int alignment);
    void setPaddingLeft(float points);
    void setPaddingRight(float points);
    void setPaddingTop(float points);
    void setPaddingBottom(float points);
    void setFontWeight(unsigned weight);
    void setFontStyle(unsigned style);
    void setColor(const QColor& color);
    void setBackgroundColor(const QColor& color);
    void setBorder(float width, bool isDouble, const QColor& color);
    void setBorderTop(float width, bool isDouble, const QColor& color);
    void setBorderBottom(float width, bool isDouble, const QColor& color);
    void setBorderLeft(float width, bool isDouble, const QColor& color);
    void setBorderRight(float width, bool isDouble, const QColor& color);

protected:
    void insertPropertiesElement(const Ref<ODXMLElement>& element) override;

private:
    static QString borderText(float width, bool isDouble, const QColor& color);

    Ref<ODStyleTextProperties> m_textProperties;
    Ref<ODStyleParagraphProperties> m_paragraphProperties;
    Ref<ODDataStyle> m_dataStyle;
    std::unique_ptr<QFont> m_font;
};
