#pragma once

#include <QObject>
#include <QPointer>

class PLDocument;
class QWidget;

// What the find panel asks of a document: find the next or previous cell content holding a
// text (inside the current cell first, then cell by cell in the chosen scope, wrapping when
// asked), replace the matched text, and replace every occurrence. One per document.
class PLFindCommands : public QObject {
    Q_OBJECT
public:
    // The scopes, as the panel's pop-up tags them.
    enum Scope { AllSheets = 0, ActiveSheet = 1, Selection = 2 };

    // What to look for and how; the panel fills it before each action.
    struct Parameters {
        QString findString;
        QString replaceString;
        int findIn = AllSheets;
        unsigned mask = 1; // TSSearchOptions
        bool isLoop = true;
    };

    static PLFindCommands* of(PLDocument* document);

    void setParameters(const Parameters& parameters) { m_parameters = parameters; }
    const Parameters& parameters() const { return m_parameters; }
    // Where a circular-reference alert goes (the panel); the document window when unset.
    void setAlertWindow(QWidget* window) { m_alertWindow = window; }

    // 1 when a match was selected in the cell editor, 0 after a beep.
    int findNext();
    int findPrevious();
    // Puts the replacement over the editor's selection and stores the cell; always 1.
    int replace();
    // The occurrences replaced, also when a cycle stopped the run (the alert offers to undo
    // the whole run, one step).
    unsigned replaceAll();

private:
    explicit PLFindCommands(PLDocument* document);
    int find(bool backwards, bool retry);
    // Inside the cell being edited, or the current cell's content.
    bool findInCurrentCell(bool backwards);

    QPointer<PLDocument> m_document;
    QPointer<QWidget> m_alertWindow;
    Parameters m_parameters;
};
