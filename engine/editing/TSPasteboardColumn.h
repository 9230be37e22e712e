#pragma once

#include "KeyedArchiver.h"
#include "RefCounted.h"

#include <QString>

class TSColumn;
class TSStyle;

// The attributes of one column of a clipboard block: its real width (kept while hidden),
// name, hidden flag and the column object's own style, shared.
class TSPasteboardColumn final : public RefCounted, public Codable {
public:
    TSPasteboardColumn();
    explicit TSPasteboardColumn(const TSColumn* column);
    ~TSPasteboardColumn() override;
    static Ref<TSPasteboardColumn> pasteboardColumnWithColumn(const TSColumn* column);

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    float width() const { return m_width; }
    bool isHidden() const { return m_hidden; }
    TSStyle* style() const { return m_style.get(); }
    void setStyle(TSStyle* style);
    // A new column object carrying the stored attributes.
    Ref<TSColumn> column() const;

    QString archiveClassName() const override { return QStringLiteral("TSPasteboardColumn"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    QString m_name;
    float m_width = 0.0f;
    bool m_hidden = false;
    Ref<TSStyle> m_style;
};
