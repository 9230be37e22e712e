#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <vector>

class PLBasisController;
class PLInspectorWindow;
class QWidget;

// One inspector panel: its eight panes, one shown at a time and chosen with the row of
// buttons, the panel sized to the shown pane with its top edge kept. The class keeps every
// live panel; their panes and places come back at the next launch ("Inspectors", "Inspectors
// visible"). Closing one of several panels drops it; the last one only hides.
class PLInspectorWindowController : public QObject {
    Q_OBJECT
public:
    static inline const QString InspectorsKey = QStringLiteral("Inspectors");
    static inline const QString InspectorsVisibleKey = QStringLiteral("Inspectors visible");
    static inline const QString FrameKey = QStringLiteral("Inspectors frame");
    static inline const QString SelectionKey = QStringLiteral("Inspectors selection");
    static constexpr int PaneCount = 8;

    static void registerDefaults(QVariantMap& defaults);
    // Makes the panels the defaults name (one fresh panel without any) and shows them when
    // they were shown at the last quit.
    static void applicationDidFinishLaunching();
    // The panels go back to their empty state for the record; called at quit.
    static void saveUserDefaults();
    static const QList<PLInspectorWindowController*>& inspectors();
    // A new panel, kept in the list.
    static PLInspectorWindowController* inspector();
    static void showInspectors();
    // The inspectors shown, the front one on the pane of `tag` (FormatPane for Ctrl+1).
    static void showInspectorsWithSelection(int tag);
    static constexpr int FormatPane = 3;
    static void hideInspectors();
    static bool isVisible();
    static bool isMultiple();
    // Every panel goes away (tests start from none).
    static void removeAllInspectors();

    PLInspectorWindowController();
    ~PLInspectorWindowController() override;

    PLInspectorWindow* window() const { return m_window; }
    // The chosen pane's tag.
    int selection() const;
    void setSelection(int tag);
    // Shows the chosen pane; after an Alt-click a further panel opens on it instead.
    void changeSelection(bool altClick = false);
    void showWindow();
    int tagOfView(const QWidget* view) const;
    // Puts the view in place of the shown one and fits the panel's height to it.
    void changeView(QWidget* view, bool display);
    // A pane that can grow lets the user resize the panel between its least and most height.
    void makeResizable(bool resizable);
    // Ctrl+Tab goes to the next pane, Ctrl+Shift+Tab to the previous one, round.
    bool performKeyEquivalent(int key, Qt::KeyboardModifiers modifiers);
    void windowWillClose();

    PLBasisController* pane(int tag) const;
    QWidget* currentView() const { return m_currentView; }
    // The panel's empty view, shown before any pane.
    QWidget* emptyView() const { return m_view; }
    // Whether the shown view follows the panel's height.
    bool isCurrentViewFlexible() const { return m_flexibleHeight; }
    void paneAreaResized();

private:
    void windowDidLoad();

    std::vector<std::unique_ptr<PLBasisController>> m_views;
    PLInspectorWindow* m_window = nullptr;
    QWidget* m_view = nullptr;
    QPointer<QWidget> m_currentView;
    bool m_flexibleHeight = false;
};
