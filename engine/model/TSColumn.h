#pragma once

#include "Observable.h"
#include "RefCounted.h"
#include "TSGeometryStamp.h"

#include <QString>
#include <cstdint>

class TSStyle;

// One column of a sheet. Its hashId, fixed at creation, keys its cells in every row, so
// cells follow the column wherever it moves.
class TSColumn : public RefCounted, public Observable {
public:
    static constexpr float DefaultWidth = 75.0f;

    TSColumn();
    explicit TSColumn(float width);
    // A column with the other's shown width (0 when hidden) and a hashId of its own.
    explicit TSColumn(const TSColumn* other);
    ~TSColumn() override;

    static QString stringForIndex(int index);
    // Column letters to index: -1 for no letters; `isFixed` receives whether a "$" led.
    static int indexForString(const QString& text, bool* isFixed = nullptr);

    int index() const { return m_index; }
    void setIndex(int index);
    const QString& name() const { return m_name; }
    void setName(const QString& name);

    float width() const { return m_hidden ? 0.0f : m_width; }
    float realWidth() const { return m_width; }
    void setWidth(float width)
    {
        m_width = width;
        TSGeometryStamp::columnsChanged();
    }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden)
    {
        m_hidden = hidden;
        TSGeometryStamp::columnsChanged();
    }
    bool isPageBreak() const { return m_pageBreak; }
    void setPageBreak(bool pageBreak)
    {
        m_pageBreak = pageBreak;
        TSGeometryStamp::columnsChanged();
    }
    TSStyle* style() const { return m_style.get(); }
    void setStyle(TSStyle* style);

    std::int64_t hashId() const { return m_hashId; }
    void setHashId(std::int64_t hashId);
    // The live column with the hashId, in any sheet; null when there is none. A cell a row
    // keeps as its parts is found by its key alone, and finds its column here when it is made.
    static TSColumn* withHashId(std::int64_t hashId);

    void copyAttributesFromColumn(const TSColumn* other);

    void addNameObserver(Observer* observer) { addObserver(observer, ObservationKey::name_()); }
    void removeNameObserver(Observer* observer) { removeObserver(observer, ObservationKey::name_()); }

    QString description() const { return stringForIndex(m_index); }

private:
    int m_index = 0;
    QString m_name;
    float m_width = DefaultWidth;
    bool m_hidden = false;
    bool m_pageBreak = false;
    Ref<TSStyle> m_style;
    std::int64_t m_hashId;
};
