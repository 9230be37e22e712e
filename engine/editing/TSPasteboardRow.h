#pragma once

#include "KeyedArchiver.h"
#include "RefCounted.h"

#include <QString>

class TSRow;
class TSStyle;

// The attributes of one row of a clipboard block: its real height (kept while hidden),
// name, hidden and automatic-height flags and the row object's own style, shared.
class TSPasteboardRow final : public RefCounted, public Codable {
public:
    TSPasteboardRow();
    explicit TSPasteboardRow(const TSRow* row);
    ~TSPasteboardRow() override;
    static Ref<TSPasteboardRow> pasteboardRowWithRow(const TSRow* row);

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    float height() const { return m_height; }
    bool isHidden() const { return m_hidden; }
    bool isAutomaticHeight() const { return m_automaticHeight; }
    TSStyle* style() const { return m_style.get(); }
    void setStyle(TSStyle* style);
    // A new row object carrying the stored attributes.
    Ref<TSRow> row() const;

    QString archiveClassName() const override { return QStringLiteral("TSPasteboardRow"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    QString m_name;
    float m_height = 0.0f;
    bool m_hidden = false;
    bool m_automaticHeight = false;
    Ref<TSStyle> m_style;
};
