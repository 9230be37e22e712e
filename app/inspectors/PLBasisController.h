#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <type_traits>

class PLDocument;
class PLInspectorController;
class PLInspectorWindowController;
class PLObjectController;
class QFont;
class QTableView;
class QWidget;
class TSSheet;
class TSStyle;
class UndoManager;

// The base of the inspector panes. A pane shows what the shared inspector context holds,
// through controls bound to its own properties by its object controller, and changes the
// model only through the current document's commands. While a document-modal dialog is open
// on the current document's window, every bound control is disabled; so is every control
// whose command does not apply, by the rule the menus ask (a locked sheet takes no changes).
class PLBasisController : public QObject {
    Q_OBJECT
public:
    PLBasisController();
    ~PLBasisController() override;

    QWidget* view() const { return m_view; }
    PLObjectController* controller() const { return m_controller; }
    // The height of the view as the pane built it.
    int defHeight() const { return m_defHeight; }
    virtual QString label() const { return QString(); }
    virtual QIcon image() const { return QIcon(); }
    // The pane's panel goes: no content any more, and subclasses stop listening.
    virtual void close();

    // Gives every column of the table the font and its rows that font's line height.
    static void setFont(const QFont& font, QTableView* table);

    // --- The context
    PLInspectorController* inspectorController() const;
    PLDocument* currentDocument() const;
    TSSheet* sheet() const;
    // The distinct styles of the selected cells; none while graphics are selected.
    QList<TSStyle*> selectedStyles() const;
    // The workbook's undo manager.
    UndoManager* undoManager() const;

    // Shows the content again and, while the current document's window has a dialog open
    // or the pane's command does not apply, makes the bound controls read-only.
    virtual void updateContent();
    // The command whose rule governs the whole pane (none: only the controls' own commands
    // do); bound controls may name their own with the object controller.
    virtual QString editCommand() const { return m_editCommand; }
    void setEditCommand(const QString& command) { m_editCommand = command; }
    // Whether the command may run on the current document now.
    bool applies(const QString& command) const;
    // What the controls show: the pane itself, or nothing when it has nothing to show.
    virtual QObject* content();
    void setContent(QObject* content);
    // A sheet is shown and it is not locked.
    bool isSheetEditable() const;
    // The pane becomes the one its panel shows.
    virtual void activate() {}
    virtual int minHeight() const { return m_defHeight; }
    virtual int maxHeight() const { return m_defHeight; }
    // What every item of a list agrees on, read by `read`: the value, or nothing when two
    // differ or the list is empty (a pane then shows the mixed state).
    template <typename List, typename Read>
    static auto agreedValue(const List& list, Read read) -> std::optional<std::decay_t<decltype(read(*list.begin()))>>
    {
        if (list.isEmpty())
            return std::nullopt;
        const auto first = read(*list.begin());
        for (const auto& item : list)
            if (!(read(item) == first))
                return std::nullopt;
        return first;
    }

    // After a control's change: the document window takes the keyboard back.
    void changedValue();
    // Runs a command of the current document inside its guard; nothing without a document,
    // nor where the pane's command (or the one named) does not apply.
    void runCommand(const std::function<void(PLDocument* document)>& command);
    void runCommand(const QString& rule, const std::function<void(PLDocument* document)>& command);

    PLInspectorWindowController* windowController() const;
    void setWindowController(PLInspectorWindowController* controller);

protected:
    // The pane's view as its layout built it; its height is the pane's own.
    void setView(QWidget* view);

private:
    QPointer<QWidget> m_view;
    PLObjectController* m_controller = nullptr;
    QPointer<PLInspectorWindowController> m_windowController;
    int m_defHeight = 0;
    QString m_editCommand;
};
