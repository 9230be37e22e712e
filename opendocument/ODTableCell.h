#pragma once

#include "ODObject.h"

class ODAutomaticStyles;
class ODCellStyle;
class ODStylesList;
class QColor;
class QDateTime;
class QFont;

// "table:table-cell": a value with its value type, optional formula and spans, the cell
// text as paragraphs, and the cell's own style.
class ODTableCell : public ODObject {
public:
    ODTableCell();
    ~ODTableCell() override;

    // The cell's style; a fresh default style ("ce") is made on first use.
    ODCellStyle* style();
    // Writes the style's current name into "table:style-name".
    void setStyle(const Ref<ODCellStyle>& style);
    // No style of its own: the cell shows its column's default cell style. Setting a style or
    // a formatting undoes it.
    void clearStyle();

    void setDouble(double value);
    void setPercentage(double value);
    void setCurrency(double value);
    void setDate(const QDateTime& date);
    // A duration given as a date counted from the first day of a month.
    void setTime(const QDateTime& duration);
    // The value type "string" and the text as paragraphs (the empty text as one empty one).
    void setString(const QString& text);
    // An error value as spreadsheets write one: the value type "string" with an empty value,
    // marked as an error in LibreOffice's extension namespace, and the error's text.
    void setError(const QString& text);
    // The formula text is written unchanged ("of:=SUM([.A1:.A3])").
    void setFormula(const QString& formula, double resultDouble);
    // The formula alone; one of the value setters gives its cached result.
    void setFormula(const QString& formula);
    void setBoolean(bool value);
    // A time of day or an elapsed time of any length, in seconds (whole seconds are written).
    void setDuration(double seconds);
    // Equal neighbours written once: greater than 1 writes the count, otherwise it is removed.
    void setColumnsRepeated(int count);
    // Written when greater than 0, removed otherwise.
    void setColumnsSpanned(int columns);
    void setRowsSpanned(int rows);
    // One "text:p" per line; spaces that readers would drop and tabs are written as
    // "text:s" and "text:tab" elements. Set a cell's text once.
    void setText(const QString& text);

    // Formatting, forwarded to the cell style.
    void setWrapOption(bool wrap);
    void setTextAlign(int alignment);
    void setVerticalAlign(int alignment);
    void setPaddingLeft(float points);
    void setPaddingRight(float points);
    void setPaddingTop(float points);
    void setPaddingBottom(float points);
    void setFont(const QFont* font);
    void setFontWeight(unsigned weight);
    void setFontStyle(unsigned style);
    void setColor(const QColor& color);
    void setBackgroundColor(const QColor& color);
    void setBorder(float width, bool isDouble, const QColor& color);
    void setBorderTop(float width, bool isDouble, const QColor& color);
    void setBorderBottom(float width, bool isDouble, const QColor& color);
    void setBorderLeft(float width, bool isDouble, const QColor& color);
    void setBorderRight(float width, bool isDouble, const QColor& color);

    // Save passes: the data style into "office:styles", then the cell style into the
    // automatic styles of content.xml.
    void compileStyles(ODStylesList* styles);
    void compileAutomaticStyles(ODAutomaticStyles* automaticStyles);

protected:
    explicit ODTableCell(const QString& rootName);

private:
    void setValue(const QString& type, const QString& valueAttribute, const QString& value);
    void setSpan(const QString& attribute, int count);

    // Made only when asked for: most of a large sheet's cells never need their own.
    Ref<ODCellStyle> m_style;
    bool m_unstyled = false;
};
