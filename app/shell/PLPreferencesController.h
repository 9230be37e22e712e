#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QAction;
class QComboBox;
class QListWidget;
class QStackedWidget;

// The preferences window: four panes chosen from a toolbar, controls that write the user
// defaults, the editor of the toolbar's function list, and the side effects some
// preferences need (notifications for open documents, the autosave interval, a restart for
// translated function names). Made once, on first use.
class PLPreferencesController : public QDialog {
    Q_OBJECT
public:
    static PLPreferencesController* shared();

    // A toolbar function: its name as shown and its class name.
    struct Function {
        QString functionName;
        QString className;
        bool operator==(const Function&) const = default;
    };

    // The panes: "General", "Sheets", "Functions", "Universal Access".
    static const QStringList& paneIdentifiers();
    void showPane(const QString& identifier);
    QString currentPane() const;

    // --- Defaults with side effects
    void changeAutosaveDocument(bool on);
    void changeShowCommentHint(bool on);
    void changeShowNumberFitHint(bool on);
    // Tags 0 "Inches", 1 "Centimeters", 2 "Points".
    void changeMeasurementUnits(int tag);
    static QString measurementUnitForTag(int tag);
    // 1 opens an empty document at start-up, 2 the previous ones, 0 nothing.
    static int documentHandling();
    static void setDocumentHandling(int handling);
    // The check box has written "LocalizeFunctions"; the restart alert follows.
    void changeLocalizeFunctions();
    // The alert's answer: Restart (1) relaunches, Undo (0) flips the default back, Later
    // (-1) leaves it for the next start.
    void restartSheetDidEnd(int returnCode);
    // Starts a new copy of the program (its own path, its own arguments, no shell) and
    // quits this one.
    static void relaunch();

    // --- Toolbar functions
    const QList<Function>& chosenFunctions() const { return m_chosen; }
    const QList<Function>& availableFunctions() const { return m_available; }
    // Reloads both lists from "ToolbarFunctions".
    void initController();
    // The available entries at these rows go to the end of the chosen list, in list order.
    void addFunctions(const QList<int>& availableRows);
    void removeFunctions(const QList<int>& chosenRows);
    // Whether dragged rows may drop before `row`; the drop moves them there.
    static bool validateDrop(const QList<int>& rows, int row);
    void acceptDrop(const QList<int>& rows, int row);
    void updateToolbarFunctionsUserDefaults();

    static inline const QString MeasurementUnitsChangedNotification = QStringLiteral("MeasurementUnitsChanged");
    static inline const QString ToolbarFunctionsChangedNotification = QStringLiteral("ToolbarFunctionsChanged");
    static inline const QString ShowCommentHintChangedNotification = QStringLiteral("ShowCommentHintChanged");
    static inline const QString ShowNumberFitHintChangedNotification = QStringLiteral("ShowNumberFitHintChanged");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PLPreferencesController();
    QWidget* generalPane();
    QWidget* sheetPane();
    QWidget* functionPane();
    QWidget* universalAccessPane();
    void fillFunctionTable();

    QStackedWidget* m_panes = nullptr;
    QList<QAction*> m_paneActions;
    QListWidget* m_functionTable = nullptr;
    QList<Function> m_chosen;
    QList<Function> m_available;
};
