#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>

class PLDocument;
class PLDocumentToolbar;
class PLEditTextField;
class QLabel;
class PLSeparatorLine;
class PLStylesTableView;
class QAction;
class QDockWidget;
class QKeyEvent;

// The window of one document: its menus, the separator line under them and the main view
// that holds the panes. Closing it asks the document first.
class PLDocumentWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit PLDocumentWindow(PLDocument* document);
    ~PLDocumentWindow() override;

    PLDocument* document() const { return m_document; }
    QWidget* mainView() const { return m_mainView; }
    PLSeparatorLine* separatorLine() const { return m_separatorLine; }
    PLDocumentToolbar* toolbar() const { return m_toolbar; }
    QAction* action(const QString& command) const { return m_actions.value(command); }
    const QHash<QString, QAction*>& actions() const { return m_actions; }

    // The styles drawer beside the sheet area. Its edge is counted as the original did:
    // 0 left, 1 bottom, 2 right, 3 top.
    QDockWidget* stylesDrawer() const { return m_drawer; }
    PLStylesTableView* stylesTable() const { return m_stylesTable; }
    bool isStylesDrawerOpen() const;
    int stylesDrawerEdge() const;
    void setStylesDrawer(bool open, int edge);
    static constexpr int DefaultDrawerEdge = 2;

    // The frame as "{{x, y}, {width, height}}" and back; a text of another form is ignored.
    QString stringWithSavedFrame() const;
    bool setFrameFromString(const QString& frame);
    static bool parseFrame(const QString& frame, QRect* rect);
    static QString frameString(const QRect& rect);

    // The document is gone: the window closes without asking.
    void detachDocument();

    // A key meant for the sheet (from the window or from a field leaving the cell): input
    // begins with a printable key, navigation commits running input and moves. The answer
    // says whether the key was taken.
    bool handleSheetKey(QKeyEvent* event);
    // The keyboard goes back to the sheet area.
    void focusSheet();
    // The formula bar above the sheet, and the name of the cell it shows.
    PLEditTextField* formulaBar() const { return m_formulaBar; }
    void setCurrentCellName(const QString& name);
    QString currentCellName() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPointer<PLDocument> m_document;
    QWidget* m_mainView = nullptr;
    PLSeparatorLine* m_separatorLine = nullptr;
    QDockWidget* m_drawer = nullptr;
    PLStylesTableView* m_stylesTable = nullptr;
    PLEditTextField* m_formulaBar = nullptr;
    QLabel* m_currentCell = nullptr;
    PLDocumentToolbar* m_toolbar = nullptr;
    QHash<QString, QAction*> m_actions;
};
