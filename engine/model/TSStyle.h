#pragma once

#include "KeyedArchiver.h"
#include "RefCounted.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class TSFormatter;
class TSLine;
class TSStyleManager;

inline const QString TSUserDefaultsDefaultStyle = QStringLiteral("DefaultStyle");

// How a cell, a row or column default or a sheet default looks. A stored style never
// changes: every change is made on a fresh copy (the convertStyleTo... family), which the
// storing operation interns so that equal styles are one object.
class TSStyle : public RefCounted, public Codable {
public:
    enum HorizontalAlignment { Left = 0, Right = 1, Center = 2, Justified = 3, General = 4 };
    enum VerticalAlignment { Top = 0, Middle = 1, Bottom = 2 };

    // The defaults: general alignment at the bottom, the 11-point user font, black on no fill,
    // the general formatter, insets 1, 1, 0, 0, no lines.
    TSStyle();
    // A copy of every attribute (not the manager reference); a null source gives all zeros.
    explicit TSStyle(const TSStyle* other);
    explicit TSStyle(const QVariantMap& dictionary);
    ~TSStyle() override;

    // The style for new sheets: the "DefaultStyle" user default when set, else the defaults
    // with the "SpellCheckerLanguage" user default.
    static Ref<TSStyle> defaultStyle();
    static Ref<TSStyle> styleWithStyle(const TSStyle* style) { return makeRef<TSStyle>(style); }

    int horizontalAlignment() const { return m_horizontalAlignment; }
    int verticalAlignment() const { return m_verticalAlignment; }
    bool isAutomaticLineBreak() const { return m_automaticLineBreak; }
    const QString& spellCheckerLanguage() const { return m_spellCheckerLanguage; }
    const QFont& font() const { return m_font; }
    const QColor& fontColor() const { return m_fontColor; }
    const QColor& backgroundColor() const { return m_backgroundColor; }
    TSFormatter* format() const { return m_format.get(); }
    TSLine* topLine() const { return m_topLine.get(); }
    TSLine* bottomLine() const { return m_bottomLine.get(); }
    TSLine* leftLine() const { return m_leftLine.get(); }
    TSLine* rightLine() const { return m_rightLine.get(); }
    float topInset() const { return m_topInset; }
    float bottomInset() const { return m_bottomInset; }
    float leftInset() const { return m_leftInset; }
    float rightInset() const { return m_rightInset; }
    float verticalInset() const { return m_topInset + m_bottomInset; }
    float horizontalInset() const { return m_leftInset + m_rightInset; }
    bool hasLines() const { return m_topLine || m_bottomLine || m_leftLine || m_rightLine; }
    bool hasBackground() const;
    bool isBackgroundSharedClearColor() const { return m_backgroundIsShared; }

    // The line height of the font (measured once and cached).
    float defaultFontHeight() const;
    void calcDefaultFontHeight() const;
    // The height one line of this style needs.
    float defaultHeight() const { return defaultFontHeight() + m_topInset + m_bottomInset; }

    // Setters for fresh copies that are not stored yet.
    void setSpellCheckerLanguage(const QString& language) { m_spellCheckerLanguage = language; }
    void setFont(const QFont& font);
    void setFontColor(const QColor& color) { m_fontColor = color; }
    // Passing TSColor::clearColor() itself marks the style as having no fill.
    void setBackgroundColor(const QColor& color);
    void setFormat(TSFormatter* format);
    void setTopLine(TSLine* line);
    void setBottomLine(TSLine* line);
    void setLeftLine(TSLine* line);
    void setRightLine(TSLine* line);

    Ref<TSStyle> convertStyleToHorizontalAlignment(int alignment) const;
    Ref<TSStyle> convertStyleToVerticalAlignment(int alignment) const;
    Ref<TSStyle> convertStyleToAutomaticLineBreak(bool lineBreak) const;
    Ref<TSStyle> convertStyleToSpellCheckerLanguage(const QString& language) const;
    Ref<TSStyle> convertStyleToFont(const QFont& font) const;
    Ref<TSStyle> convertStyleToFontColor(const QColor& color) const;
    Ref<TSStyle> convertStyleToBackgroundColor(const QColor& color) const;
    Ref<TSStyle> convertStyleToFormat(TSFormatter* format) const;
    Ref<TSStyle> convertStyleToTopLine(TSLine* line) const;
    Ref<TSStyle> convertStyleToBottomLine(TSLine* line) const;
    Ref<TSStyle> convertStyleToLeftLine(TSLine* line) const;
    Ref<TSStyle> convertStyleToRightLine(TSLine* line) const;
    Ref<TSStyle> convertStyleToTopInset(float inset) const;
    Ref<TSStyle> convertStyleToBottomInset(float inset) const;
    Ref<TSStyle> convertStyleToLeftInset(float inset) const;
    Ref<TSStyle> convertStyleToRightInset(float inset) const;
    // The attribute named by key ("horizontalAlignment" ... "rightInset"); an unknown key
    // raises Exception "NSUnknownKeyException".
    Ref<TSStyle> convertStyleToValue(const QVariant& value, const QString& key) const;
    QVariant valueForKey(const QString& key) const;

    // The 16 attributes, in order; a subclass is never equal.
    bool isEqual(const TSStyle* other) const;
    // Equal styles hash alike.
    std::size_t hash() const;

    QVariantMap dictionaryRepresentation() const;
    // Old workbooks measured insets without the text's own margin.
    void convertInsets();

    TSStyleManager* styleManager() const { return m_styleManager; }
    void setStyleManager(TSStyleManager* manager) { m_styleManager = manager; }

    QString archiveClassName() const override { return QStringLiteral("TSStyle"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    Ref<TSStyle> converted(const std::function<void(TSStyle&)>& change) const;
    void setValueForKey(const QVariant& value, const QString& key);

    TSStyleManager* m_styleManager = nullptr;
    int m_horizontalAlignment = General;
    int m_verticalAlignment = Bottom;
    bool m_automaticLineBreak = false;
    QString m_spellCheckerLanguage;
    QFont m_font;
    QColor m_fontColor;
    QColor m_backgroundColor;
    // The background is the shared no-fill colour itself, not merely an equal white.
    bool m_backgroundIsShared = true;
    Ref<TSFormatter> m_format;
    Ref<TSLine> m_topLine;
    Ref<TSLine> m_bottomLine;
    Ref<TSLine> m_leftLine;
    Ref<TSLine> m_rightLine;
    float m_topInset = 1.0f;
    float m_bottomInset = 1.0f;
    float m_leftInset = 0.0f;
    float m_rightInset = 0.0f;
    mutable float m_defaultFontHeight = 0.0f;
};
