#pragma once

#include "TSTypes.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class PLCommandRegistry;
class PLDocument;
class TSCell;

// Spelling of a document's cell texts with the process's spell checker: only cells whose
// style names a language take part, and in them only the text constants. A misspelled word
// is shown by making its cell current, opening the editor on it and selecting the word
// there; the spelling panel shows the word. A check runs through the cells in row order,
// wrapping within the sheet, until it comes back to the cell it began at.
class PLSpellingCommands : public QObject {
    Q_OBJECT
public:
    static PLSpellingCommands* of(PLDocument* document);
    // The Spelling submenu: the panel and the check without it.
    static void registerCommands(PLCommandRegistry& registry);

    // Shows the spelling panel, then starts a check.
    void checkSpellingWithPanel();
    // Starts a check at the current cell.
    void checkSpellingWithoutPanel();
    // Finds and shows the next misspelled word; an empty word tells that there is none.
    void checkSpelling();
    // The workbook's later checks pass over the word; the current cell's marks are redrawn.
    void ignoreSpelling(const QString& word);

    // The word last shown, empty when the check is complete.
    const QString& misspelledWord() const { return m_word; }
    // The text constants of a cell's editor text: {start, length} of each, in order.
    static QList<QPair<int, int>> textRuns(const TSCell* cell, const QString& content);

signals:
    void misspelledWordChanged(const QString& word);

private:
    explicit PLSpellingCommands(PLDocument* document);
    // The first misspelled word of the cell from `from` on; false when there is none.
    bool checkCell(TSCell* cell, _TSPoint at, int from);
    void show(const QString& word);

    PLDocument* m_document;
    int m_startSheetIndex = -1;
    _TSPoint m_startPoint{-1, -1};
    // Where the last word was shown, so that the next call continues after it.
    _TSPoint m_shownCell{-1, -1};
    int m_shownLocation = -1;
    QString m_word;
};
