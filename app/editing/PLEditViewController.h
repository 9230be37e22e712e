#pragma once

#include "RefCounted.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

class PLDocument;
class PLEditView;
class QComboBox;
class QWidget;
class TSScrollView;
class TSSheet;

// One pane of a document window: a scroll view showing the edit view of the pane's current
// sheet (one edit view per sheet), a control strip beside the horizontal scroll bar with the
// zoom and sheet pop-ups, and one view-settings dictionary per sheet, found by the sheet
// object itself so that a rename keeps it.
class PLEditViewController : public QObject {
    Q_OBJECT
public:
    // In-memory settings keys; "view" is kept beside them (viewForSheet).
    static inline const QString ScaleFactorKey = QStringLiteral("scaleFactor");
    static inline const QString ScrollPointKey = QStringLiteral("scrollPoint");
    // The zoom pop-up's choices, as scale factor times 1000.
    static const QList<int>& zoomTags();

    explicit PLEditViewController(PLDocument* document);
    ~PLEditViewController() override;

    PLDocument* document() const { return m_document; }
    // The pane's widget (owned by whoever it is placed in).
    QWidget* scrollView() const;
    TSScrollView* sheetScrollView() const;
    QWidget* controllView() const { return m_controllView; }
    QComboBox* zoomPopUp() const { return m_zoomPopUp; }
    QComboBox* sheetsPopUp() const { return m_sheetsPopUp; }
    // The view of the current sheet, and of any sheet of the pane.
    PLEditView* editView() const;
    PLEditView* viewForSheet(const TSSheet* sheet) const;
    bool controllsEditView(const PLEditView* view) const;

    const QList<Ref<TSSheet>>& sheets() const { return m_sheets; }
    void setSheets(const QList<Ref<TSSheet>>& sheets);
    // Makes the sheet's view and its settings from the sheet's stored view settings.
    void addSheet(TSSheet* sheet, int index);
    // Adds a sheet with settings (and view) copied from another pane.
    void addSheetLike(TSSheet* sheet, const PLEditViewController& source);
    QVariantMap viewSettingsForSheet(const TSSheet* sheet) const;
    void setViewSettingsForSheet(const TSSheet* sheet, const QVariantMap& settings);
    void removeViewSettingsForSheet(const TSSheet* sheet);

    TSSheet* currentSheet() const { return m_currentSheet.get(); }
    void setCurrentSheet(TSSheet* sheet);
    int currentSheetIndex() const;
    void setCurrentSheetIndex(int index);

    float scaleFactor() const;
    void setScaleFactor(float factor);
    void updateZoomPopUp();
    void updateSheetPopUp();
    // The sheets pop-up fits the longest name (50 to 240 pixels).
    void resizeSheetsPopUp();
    // chrome: what the style's frame and arrow take beside the name.
    static int sheetsPopUpWidth(const QList<qreal>& nameWidths, qreal chrome = 25.0);

    // Drops every sheet's view; the pane shows nothing.
    void closeAllSheets();
    void close();

signals:
    void currentSheetChanged(TSSheet* sheet);

private:
    PLEditView* makeView(TSSheet* sheet);
    void dropView(const TSSheet* sheet);
    void rememberScrollPoint();

    QPointer<PLDocument> m_document;
    QPointer<TSScrollView> m_scrollView;
    QWidget* m_controllView = nullptr;
    QComboBox* m_zoomPopUp = nullptr;
    QComboBox* m_sheetsPopUp = nullptr;
    QHash<const TSSheet*, QPointer<PLEditView>> m_views;
    QList<Ref<TSSheet>> m_sheets;
    QHash<const TSSheet*, QVariantMap> m_viewSettings;
    Ref<TSSheet> m_currentSheet;
    bool m_updatingPopUps = false;
};
