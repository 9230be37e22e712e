#pragma once

#include <QPointer>
#include <QStringList>
#include <QToolBar>

class PLDocument;
class PLToolbarItem;
class QAction;
class QMenu;

// The toolbar of a document window: printing, text size, zoom, a new sheet, a chart of a
// chosen kind, the favourite functions, the inspector, the colour and font panels and the
// search field. Which items it shows, and in which order, is kept in the user defaults under
// the toolbar's identifier, so every window shares it. The items run the same commands as
// their menu items.
class PLDocumentToolbar : public QToolBar {
    Q_OBJECT
public:
    PLDocumentToolbar(PLDocument* document, QWidget* parent);
    ~PLDocumentToolbar() override;

    static const QString Identifier;
    static const QString PrintItemIdentifier;
    static const QString TextBiggerItemIdentifier;
    static const QString TextSmallerItemIdentifier;
    static const QString ZoomInItemIdentifier;
    static const QString ZoomOutItemIdentifier;
    static const QString SheetItemIdentifier;
    static const QString FunctionItemIdentifier;
    static const QString ChartItemIdentifier;
    static const QString InspectorItemIdentifier;
    static const QString ToggleColorsItemIdentifier;
    static const QString ToggleFontsItemIdentifier;
    static const QString SearchDocItemIdentifier;
    // A button that opens the customisation dialog; shown only where the user places it.
    static const QString CustomizeItemIdentifier;
    static const QString SeparatorItemIdentifier;
    static const QString SpaceItemIdentifier;
    static const QString FlexibleSpaceItemIdentifier;

    // What the items show; every window shares the choice, kept under DisplayModeKey.
    enum class DisplayMode { IconAndLabel, IconOnly, LabelOnly };
    static const QString DisplayModeKey;
    static DisplayMode displayMode();
    // Stores the mode (nothing for icon and label) and shows it in every open toolbar.
    static void setDisplayMode(DisplayMode mode);

    static QStringList defaultItemIdentifiers();
    static QStringList allowedItemIdentifiers();
    // The stored order, without identifiers this program does not know; the default set
    // when none is stored.
    static QStringList configuredItemIdentifiers();
    // Stores the order (the default set when `identifiers` equals it) and rebuilds every
    // open document's toolbar.
    static void setConfiguredItemIdentifiers(const QStringList& identifiers);

    // The identifiers of the items shown, in order.
    QStringList itemIdentifiers() const;
    // The first shown item of that identifier, or null.
    QAction* item(const QString& identifier) const;
    // The Function and Chart buttons, or null while they are not shown.
    PLToolbarItem* functionButton() const;
    PLToolbarItem* chartButton() const;

    // Builds the items anew from the stored order.
    void rebuild();
    // Puts a new Function item in place of the shown one, from the current favourites.
    void toolbarFunctionsChanged();
    // Function and Chart apply where a cell of an unlocked sheet is current; Bigger and
    // Smaller while the font commands apply; every other item always.
    void validate();
    // The dialog in which the user chooses and orders the items.
    void runCustomizationDialog();
    // The toolbar's context menu: the display modes and the customisation dialog.
    void fillContextMenu(QMenu* menu);
    // The search item's stand-in while labels only are shown: back to icons and labels,
    // then the keyboard focus in the search field.
    void toolbarDisplayMode();
    QAction* searchMenuForm() const { return m_searchMenuForm; }

private:
    QAction* makeItem(const QString& identifier);
    QAction* makeFunctionItem();
    QAction* makeChartItem();
    QAction* makeButtonItem(const QString& identifier, PLToolbarItem* button);
    void runCommand(const char* command);
    void applyDisplayMode();

    QPointer<PLDocument> m_document;
    QList<QAction*> m_items;
    QAction* m_searchMenuForm = nullptr;
    QAction* m_customize = nullptr;
};
