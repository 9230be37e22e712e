#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>

class PLDocument;
class PLSeparatorLine;
class QAction;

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
    QAction* action(const QString& command) const { return m_actions.value(command); }
    const QHash<QString, QAction*>& actions() const { return m_actions; }

    // The frame as "{{x, y}, {width, height}}" and back; a text of another form is ignored.
    QString stringWithSavedFrame() const;
    bool setFrameFromString(const QString& frame);
    static bool parseFrame(const QString& frame, QRect* rect);
    static QString frameString(const QRect& rect);

    // The document is gone: the window closes without asking.
    void detachDocument();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPointer<PLDocument> m_document;
    QWidget* m_mainView = nullptr;
    PLSeparatorLine* m_separatorLine = nullptr;
    QHash<QString, QAction*> m_actions;
};
