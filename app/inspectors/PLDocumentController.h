#pragma once

#include "Observable.h"
#include "PLBasisController.h"
#include "RefCounted.h"

#include <QList>
#include <QString>
#include <memory>

class PLSheetProxy;
class PLSheetsTableModel;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class TSDocument;

// The Document pane: the properties that travel inside the workbook's file (author, title,
// keywords, comments and what a desktop search may index) and the list of its sheets, where a
// sheet is chosen, renamed or dragged to another place. Every change is one undo step of the
// workbook.
class PLDocumentController : public PLBasisController, public Observer {
    Q_OBJECT
public:
    PLDocumentController();
    ~PLDocumentController() override;

    QString label() const override;
    QIcon image() const override;
    QObject* content() override;
    void activate() override;
    int maxHeight() const override;
    void close() override;

    // --- The workbook whose sheets are listed
    TSDocument* document() const { return m_document.get(); }
    void updateInspectorWithDocument(TSDocument* document);
    // One proxy per sheet of the context's workbook, in order.
    QList<std::shared_ptr<PLSheetProxy>> sheetProxies() const;
    void selectCurrentSheet();

    // --- Bound properties: texts of the workbook's user data (null when absent)
    QString author() const;
    void setAuthor(const QString& author);
    QString title() const;
    void setTitle(const QString& title);
    QString keywords() const;
    void setKeywords(const QString& keywords);
    QString comments() const;
    void setComments(const QString& comments);
    // The title of the search-index item the workbook holds; null when it holds none.
    QString spotlightSearch() const;
    // A title the pop-up does not hold leaves the stored setting as it is.
    void setSpotlightSearch(const QString& title);
    // The index of the pop-up item with that title, -1 for none.
    int spotlightSearchFromString(const QString& title) const;
    // The title of the item at the index; null outside the items.
    QString stringForSpotlightSearch(int index) const;

    // A row chosen in the list makes its sheet current.
    void tableViewSelectionDidChange();
    // What a drop of the row `from` before the row `to` does.
    void moveSheet(int from, int to);

    QTabWidget* tabView() const { return m_tabView; }
    QTableView* sheetsTable() const { return m_sheetsTable; }
    PLSheetsTableModel* sheetsController() const { return m_sheetsController; }
    QLineEdit* authorField() const { return m_author; }
    QLineEdit* titleField() const { return m_title; }
    QLineEdit* keywordsField() const { return m_keywords; }
    QPlainTextEdit* commentsView() const { return m_comments; }
    QComboBox* spotlightSearchPopUp() const { return m_spotlight; }

    void observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void* context) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString userDataText(const QString& key) const;
    void setUserDataValue(const QVariant& value, const QString& key, const QString& undoName);
    void rebuildSheetList();
    void tabChanged();
    bool infoTabSelected() const;

    QTabWidget* m_tabView = nullptr;
    QTableView* m_sheetsTable = nullptr;
    PLSheetsTableModel* m_sheetsController = nullptr;
    QLineEdit* m_author = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_keywords = nullptr;
    QPlainTextEdit* m_comments = nullptr;
    QComboBox* m_spotlight = nullptr;
    Ref<TSDocument> m_document;
    QMetaObject::Connection m_contextConnection;
    bool m_selecting = false;
    bool m_closed = false;
};
