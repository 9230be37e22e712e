#pragma once

#include "RefCounted.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

class PLSheetStandIn;
class QWidget;
class TSSheet;

// One pane of a document window: the widget that shows the pane's current sheet and one
// view-settings dictionary per sheet, found by the sheet object itself.
class PLEditViewController : public QObject {
    Q_OBJECT
public:
    explicit PLEditViewController(QObject* parent = nullptr);
    ~PLEditViewController() override;

    // The pane's widget (owned by whoever it is placed in).
    QWidget* scrollView() const;

    const QList<Ref<TSSheet>>& sheets() const { return m_sheets; }
    void setSheets(const QList<Ref<TSSheet>>& sheets);
    // Makes the sheet's settings from its stored view settings.
    void addSheet(TSSheet* sheet, int index);
    QVariantMap viewSettingsForSheet(const TSSheet* sheet) const;
    void setViewSettingsForSheet(const TSSheet* sheet, const QVariantMap& settings);

    TSSheet* currentSheet() const { return m_currentSheet.get(); }
    void setCurrentSheet(TSSheet* sheet);

    // Drops every sheet's view; the pane shows nothing.
    void closeAllSheets();
    void close();

signals:
    void currentSheetChanged(TSSheet* sheet);

private:
    QPointer<PLSheetStandIn> m_view;
    QList<Ref<TSSheet>> m_sheets;
    QHash<const TSSheet*, QVariantMap> m_viewSettings;
    Ref<TSSheet> m_currentSheet;
};
