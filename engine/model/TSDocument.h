#pragma once

#include "Observable.h"
#include "RefCounted.h"

#include <QList>
#include <QString>
#include <QVariantMap>

class TSSheet;
class UndoManager;

// The workbook: the ordered sheets and what they share (settings, locale, undo manager).
class TSDocument : public RefCounted, public Observable {
public:
    TSDocument();
    ~TSDocument() override;

    // Seconds from 1904-01-01 to 2001-01-01: the default distance of serial day 0 from the
    // reference date.
    static constexpr double DefaultDateOffset = 3061152000.0;
    static QVariantMap createSettings();

    const QVariantMap& settings() const { return m_settings; }
    void setSettings(const QVariantMap& settings) { m_settings = settings; }
    // The "dateOffset" setting in seconds (the default when absent).
    double dateOffset() const;

    const QVariantMap& locale() const { return m_locale; }
    void setLocale(const QVariantMap& locale) { m_locale = locale; }

    UndoManager* undoManager() const { return m_undoManager; }
    void setUndoManager(UndoManager* manager);

    bool isLoading() const { return m_loading; }
    void setLoading(bool loading) { m_loading = loading; }

    const QList<Ref<TSSheet>>& sheets() const { return m_sheets; }
    int count() const { return int(m_sheets.size()); }
    int indexOfSheet(const TSSheet* sheet) const;

private:
    QList<Ref<TSSheet>> m_sheets;
    UndoManager* m_undoManager = nullptr;
    QVariantMap m_settings;
    QVariantMap m_locale;
    bool m_loading = false;
};
