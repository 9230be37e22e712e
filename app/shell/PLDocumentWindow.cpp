/*
 * Builds the window of one document and passes keys, closing and activation on to it. Keys pressed
 * in the sheet area reach handleSheetKey through the event filter, and those that other widgets
 * leave unhandled reach it through keyPressEvent; from there they go to the document or its
 * current edit view. A close request is refused and handed to the document until that is closed or
 * detached. These routes test m_document first, a QPointer that is null once the document is
 * detached or destroyed. The window's frame and the drawer's state can be read and set again as a
 * text, a flag and an edge number.
 */
#include "PLDocumentWindow.h"
#include "PLStylesTableView.h"
#include "PLTableHeaderView.h"

#include "PLDocument.h"
#include "PLDocumentToolbar.h"
#include "PLEditTextField.h"
#include "PLEditView.h"
#include "PLKeyBindings.h"
#include "PLTextFieldEditor.h"
#include "PLLocalizedFormat.h"
#include "PLMainMenu.h"
#include "PLSeparatorLine.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QMenu>
#include <QVBoxLayout>

PLDocumentWindow::PLDocumentWindow(PLDocument* document)
    : m_document(document)
{
    setObjectName(QStringLiteral("documentWindow"));
    // Closing only hides the window; whoever holds it must delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_separatorLine = new PLSeparatorLine(central);
    layout->addWidget(m_separatorLine);
    auto* bar = new QWidget(central);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    m_currentCell = new QLabel(bar);
    m_currentCell->setObjectName(QStringLiteral("accessibilityCurrentCell"));
    m_currentCell->setMinimumWidth(56);
    barLayout->addWidget(m_currentCell);
    m_formulaBar = new PLEditTextField(bar);
    barLayout->addWidget(m_formulaBar, 1);
    layout->addWidget(bar);
    if (document)
        document->setEditTextField(m_formulaBar);
    m_mainView = new QWidget(central);
    m_mainView->setObjectName(QStringLiteral("mainView"));
    // The sheet area takes the keyboard for the edit views, which never take it themselves.
    m_mainView->setFocusPolicy(Qt::StrongFocus);
    // Lets eventFilter see each key press before m_mainView handles it.
    m_mainView->installEventFilter(this);
    auto* mainLayout = new QVBoxLayout(m_mainView);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_mainView, 1);
    setCentralWidget(central);
    m_drawer = new QDockWidget(PLLocalizedString(QStringLiteral("Styles")), this);
    m_drawer->setObjectName(QStringLiteral("stylesDrawer"));
    // The styles table shows no column titles: a plain header strip stands over it.
    auto* drawerContent = new QWidget(m_drawer);
    auto* drawerLayout = new QVBoxLayout(drawerContent);
    drawerLayout->setContentsMargins(0, 0, 0, 0);
    drawerLayout->setSpacing(0);
    drawerLayout->addWidget(new PLTableHeaderView(drawerContent));
    m_stylesTable = new PLStylesTableView(document, drawerContent);
    drawerLayout->addWidget(m_stylesTable, 1);
    m_drawer->setWidget(drawerContent);
    addDockWidget(Qt::RightDockWidgetArea, m_drawer);
    m_drawer->hide();
    // The actions must exist before the commands below are connected, since connectCommand and the
    // lookup of "toggleToolbar" both work on this table.
    m_actions = PLMainMenu::build(menuBar(), document);
    m_toolbar = new PLDocumentToolbar(document, this);
    addToolBar(m_toolbar);
    // The test is isHidden, not !isVisible: a toolbar inside a window that is not on screen is not
    // visible either, though nobody hid it.
    PLMainMenu::connectCommand(m_actions, "toggleToolbar", document, [this] { m_toolbar->setVisible(m_toolbar->isHidden()); });
    PLMainMenu::connectCommand(m_actions, "runToolbarCustomizationPalette", document, [this] { m_toolbar->runCustomizationDialog(); });
    // The toggle action is the context of the connection, so the slot goes away with the action it
    // would relabel. The title is worked out each time the menu opens, so it fits however the
    // toolbar was shown or hidden.
    if (QAction* toggle = m_actions.value(QStringLiteral("toggleToolbar")))
        if (auto* view = menuBar()->findChild<QMenu*>(QStringLiteral("viewMenu")))
            connect(view, &QMenu::aboutToShow, toggle, [this, toggle] {
                toggle->setText(PLLocalizedString(m_toolbar->isHidden() ? QStringLiteral("Show &Toolbar") : QStringLiteral("Hide &Toolbar")));
            });
    // Shortcuts work while the menus are closed too.
    for (QAction* action : std::as_const(m_actions))
        addAction(action);
}

PLDocumentWindow::~PLDocumentWindow() = default;

void PLDocumentWindow::detachDocument()
{
    // With no document, closeEvent accepts at once, handleSheetKey refuses keys and changeEvent
    // reports nothing.
    m_document = nullptr;
}

QString PLDocumentWindow::frameString(const QRect& rect)
{
    // A rectangle at 10, 20 of 800 by 600 gives "{{10, 20}, {800, 600}}", which parseFrame reads
    // back unchanged.
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Leaves `rect` untouched when it returns false; `rect` may be null to test the text only.
bool PLDocumentWindow::parseFrame(const QString& frame, QRect* rect)
{
    // Fractions are allowed everywhere, a minus sign only in the position, as a window may lie
    // left of or above the screen's origin.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*\{\s*\{\s*(-?[\d.]+)\s*,\s*(-?[\d.]+)\s*\}\s*,\s*\{\s*([\d.]+)\s*,\s*([\d.]+)\s*\}\s*\}\s*$)"));
    const QRegularExpressionMatch match = pattern.match(frame);
    if (!match.hasMatch())
        return false;
    const QRect parsed(qRound(match.captured(1).toDouble()), qRound(match.captured(2).toDouble()),
                       qRound(match.captured(3).toDouble()), qRound(match.captured(4).toDouble()));
    // Checked after rounding: a width of 0.4 matches the pattern but becomes 0 and is refused,
    // while 800.5 becomes 801. A number such as "1.2.3" also matches, but converts to 0.
    if (parsed.width() <= 0 || parsed.height() <= 0)
        return false;
    if (rect)
        *rect = parsed;
    return true;
}

QString PLDocumentWindow::stringWithSavedFrame() const
{
    return frameString(geometry());
}

bool PLDocumentWindow::setFrameFromString(const QString& frame)
{
    QRect rect;
    if (!parseFrame(frame, &rect))
        return false;
    setGeometry(rect);
    return true;
}

bool PLDocumentWindow::isStylesDrawerOpen() const
{
    // Hidden here means hidden explicitly, so an open drawer counts as open even while the window
    // itself is not shown.
    return m_drawer && !m_drawer->isHidden();
}

int PLDocumentWindow::stylesDrawerEdge() const
{
    switch (dockWidgetArea(m_drawer)) {
    case Qt::LeftDockWidgetArea:
        return 0;
    case Qt::BottomDockWidgetArea:
        return 1;
    case Qt::TopDockWidgetArea:
        return 3;
    // The right edge, and also the answer when the drawer is in no dock area.
    default:
        return 2;
    }
}

void PLDocumentWindow::setStylesDrawer(bool open, int edge)
{
    // The order is the edge numbering that stylesDrawerEdge returns; the two must change together.
    static const Qt::DockWidgetArea areas[] = {Qt::LeftDockWidgetArea, Qt::BottomDockWidgetArea, Qt::RightDockWidgetArea,
                                               Qt::TopDockWidgetArea};
    // Edge 3 gives the top area; -1 or 4 lies outside the table and falls back to
    // DefaultDrawerEdge, the right.
    const Qt::DockWidgetArea area = edge >= 0 && edge <= 3 ? areas[edge] : areas[DefaultDrawerEdge];
    // The drawer is docked anew only when its area changes, so merely opening or closing it leaves
    // the layout alone.
    if (dockWidgetArea(m_drawer) != area)
        addDockWidget(area, m_drawer);
    m_drawer->setVisible(open);
}

void PLDocumentWindow::setCurrentCellName(const QString& name)
{
    m_currentCell->setText(name);
}

QString PLDocumentWindow::currentCellName() const
{
    return m_currentCell->text();
}

void PLDocumentWindow::focusSheet()
{
    if (m_mainView)
        m_mainView->setFocus(Qt::OtherFocusReason);
}

// Tries the key in a fixed order: Escape, pane change, bound actions, then the keys that edit or
// begin a cell. False means the caller should let the key take its normal way.
bool PLDocumentWindow::handleSheetKey(QKeyEvent* event)
{
    if (!m_document || m_document->isClosed())
        return false;
    PLDocument* document = m_document;
    PLEditView* view = document->editView();
    if (!view)
        return false;
    // Without the keypad flag, a key on the keypad carries the same modifiers as its twin on the
    // main keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    view->flagsChanged(modifiers);
    if (event->key() == Qt::Key_Escape) {
        document->abortInput();
        return true;
    }
    // With panes, Meta+Tab (the original's Control-Tab) goes to the next pane first; the Tab
    // itself still moves there.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        if ((modifiers & PLEditView::ControlKey) && document->splitViews() > 0) {
            document->activateNextPane(modifiers & Qt::ShiftModifier);
            // The active pane has changed, so the new pane's view is fetched and told the
            // modifiers that only the old one has heard of.
            view = document->editView();
            view->flagsChanged(modifiers);
        }
    }
    const std::optional<PLEditView::Action> action = PLKeyBindings::actionForKey(*event);
    // An action that yields to input is passed over while input runs; the key then ends at the
    // isInputRunning test below and is refused.
    if (action && !(PLKeyBindings::yieldsToInput(*action) && document->isInputRunning())) {
        bool taken = true;
        document->perform([&] {
            if (PLKeyBindings::commitsInput(*action))
                document->endInputAndSwitchSheet(true);
            // Fetched again after the input has ended, so the action goes to the view that is
            // current by then.
            PLEditView* active = document->editView();
            if (!active)
                return;
            // The keypad's Enter steps backwards, as Shift+Return does.
            const bool enter = event->key() == Qt::Key_Enter;
            // Shift is lent for this one action and the former modifiers are put back, or later
            // actions would see a Shift nobody holds.
            const Qt::KeyboardModifiers kept = active->modifier();
            if (enter)
                active->setModifier(kept | Qt::ShiftModifier);
            active->perform(*action);
            if (enter)
                active->setModifier(kept);
        });
        return taken;
    }
    // The keys below change a whole cell or begin input, so they are left alone while input is
    // running.
    if (document->isInputRunning())
        return false;
    if (PLTextFieldEditor::isTodaysDateKey(*event)) {
        document->perform([document] { document->enterTodaysDate(); });
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Delete:
        document->deleteForward();
        return true;
    case Qt::Key_Backspace:
        document->perform([document] { document->deleteBackward(); });
        return true;
    case Qt::Key_F2:
        document->editCell();
        return true;
    default:
        break;
    }
    const QString text = event->text();
    // Control characters, such as the text of Return, are not printable and must not begin input.
    // Shift may be held, since it makes capitals; Control, Alt and Meta mark commands.
    const bool printable = !text.isEmpty() && text.at(0).isPrint();
    if (printable && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        document->insertText(text, event);
        return true;
    }
    return false;
}

bool PLDocumentWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Before the focus chain takes Tab away from the sheet.
    if (watched == m_mainView && event->type() == QEvent::KeyPress && handleSheetKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void PLDocumentWindow::keyPressEvent(QKeyEvent* event)
{
    if (handleSheetKey(event)) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void PLDocumentWindow::closeEvent(QCloseEvent* event)
{
    // Accepting only a closed or missing document lets the close that the document makes at the
    // end go through instead of asking it again.
    if (!m_document || m_document->isClosed()) {
        event->accept();
        return;
    }
    // The document decides, possibly after its close review; it closes the window itself.
    event->ignore();
    m_document->performClose();
}

void PLDocumentWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The null test matters because activation can still change after detachDocument.
    if (event->type() == QEvent::ActivationChange && m_document) {
        if (isActiveWindow())
            m_document->windowDidBecomeMain();
        else
            m_document->windowDidResignMain();
    }
}
