/*
 * Keeps a shared list of inspector panels and restores, shows, hides and saves them through static
 * functions, while each controller runs the window and eight panes of one panel. A choice travels
 * from the button row through changeSelection to changeView, which swaps the views and fits the
 * window's height. The chosen tag is not held here but read back from the button row, so the row
 * and the shown view have to be kept in step. Saving at quit leaves the panels hidden on their
 * empty views, because the stored frames are measured in that state.
 */
#include "PLInspectorWindowController.h"

#include "AppController.h"
#include "PLBasisController.h"
#include "PLChartController.h"
#include "PLColumnRowController.h"
#include "PLDocumentController.h"
#include "PLFormatController.h"
#include "PLGraphicController.h"
#include "PLMetricsController.h"
#include "PLSheetController.h"
#include "PLTextController.h"
#include "PLDocument.h"
#include "PLDocumentWindow.h"
#include "PLInspectorImages.h"
#include "PLInspectorWindow.h"
#include "PLInsprectorMatrix.h"
#include "PLInsprectorMatrixCell.h"
#include "UserDefaults.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSizeGrip>
#include <QVariantList>

namespace {

QList<PLInspectorWindowController*>& panels()
{
    // Built on the first call, so the list does not depend on the order in which static objects
    // are set up.
    static QList<PLInspectorWindowController*> list;
    return list;
}

// The eight panes in tag order.
std::unique_ptr<PLBasisController> makePane(int tag)
{
    switch (tag) {
    case 0:
        return std::make_unique<PLDocumentController>();
    case 1:
        return std::make_unique<PLSheetController>();
    case 2:
        return std::make_unique<PLTextController>();
    case 3:
        return std::make_unique<PLFormatController>();
    case 4:
        return std::make_unique<PLGraphicController>();
    case 5:
        return std::make_unique<PLMetricsController>();
    case 6:
        return std::make_unique<PLColumnRowController>();
    // Tag 7, and whatever lies outside 0 to 6. The loop in windowDidLoad passes 0 to 7.
    default:
        return std::make_unique<PLChartController>();
    }
}

} // namespace

void PLInspectorWindowController::registerDefaults(QVariantMap& defaults)
{
    // The empty list is what makes applicationDidFinishLaunching open one fresh panel.
    defaults.insert(InspectorsKey, QVariantList());
    defaults.insert(InspectorsVisibleKey, false);
}

const QList<PLInspectorWindowController*>& PLInspectorWindowController::inspectors()
{
    return panels();
}

PLInspectorWindowController* PLInspectorWindowController::inspector()
{
    // Appended after construction, because the constructor takes its offset from the number of
    // panels already listed: 0 for the first, 22 for the second, 44 for the third.
    auto* controller = new PLInspectorWindowController;
    panels().append(controller);
    return controller;
}

void PLInspectorWindowController::applicationDidFinishLaunching()
{
    UserDefaults& defaults = UserDefaults::standard();
    const QVariantList entries = defaults.arrayForKey(InspectorsKey);
    if (entries.isEmpty())
        inspector();
    for (const QVariant& entry : entries) {
        const QVariantMap stored = entry.toMap();
        PLInspectorWindowController* controller = inspector();
        QRect frame;
        // The stored frame is the empty panel's: its place counts, its size is the panel's own.
        if (PLDocumentWindow::parseFrame(stored.value(FrameKey).toString(), &frame))
            controller->window()->setGeometry(QRect(frame.topLeft(), controller->window()->size()));
        // Comes after the placing, so the pane's height is added below the restored top edge. A
        // missing entry reads as 0, and setSelection turns an unknown tag into 0.
        controller->setSelection(stored.value(SelectionKey).toInt());
    }
    if (defaults.boolForKey(InspectorsVisibleKey))
        showInspectors();
}

void PLInspectorWindowController::saveUserDefaults()
{
    UserDefaults& defaults = UserDefaults::standard();
    // Has to be read before the loop below hides the windows, or false would be stored at each
    // quit.
    defaults.setValue(InspectorsVisibleKey, isVisible());
    QVariantList entries;
    for (PLInspectorWindowController* controller : std::as_const(panels())) {
        const int tag = controller->selection();
        controller->window()->hide();
        // The frame recorded next is the empty panel's, whatever pane was shown. Without this step
        // the next launch would start from a frame that already includes a pane.
        controller->changeView(controller->emptyView(), false);
        entries.append(QVariantMap{{FrameKey, PLDocumentWindow::frameString(controller->window()->geometry())}, {SelectionKey, tag}});
    }
    defaults.setValue(InspectorsKey, entries);
}

void PLInspectorWindowController::showInspectors()
{
    if (panels().isEmpty())
        inspector();
    for (PLInspectorWindowController* controller : std::as_const(panels()))
        controller->showWindow();
}

void PLInspectorWindowController::showInspectorsWithSelection(int tag)
{
    // Makes a panel when there is none, so first() below has an element to return.
    showInspectors();
    panels().first()->setSelection(tag);
}

void PLInspectorWindowController::hideInspectors()
{
    for (PLInspectorWindowController* controller : std::as_const(panels()))
        controller->window()->hide();
}

bool PLInspectorWindowController::isVisible()
{
    for (PLInspectorWindowController* controller : std::as_const(panels()))
        if (controller->window()->isVisible())
            return true;
    return false;
}

bool PLInspectorWindowController::isMultiple()
{
    return panels().size() > 1;
}

void PLInspectorWindowController::removeAllInspectors()
{
    // Works on a copy with the shared list already emptied: the destructor takes its panel out of
    // that list, which would otherwise change while it is being walked.
    const QList<PLInspectorWindowController*> all = panels();
    panels().clear();
    qDeleteAll(all);
}

PLInspectorWindowController::PLInspectorWindowController()
{
    m_window = new PLInspectorWindow(this, PaneCount);
    windowDidLoad();
    // A fresh panel stands at the right of the screen, clear of the document windows.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        // The second panel gets 22, which puts it 42 from the right edge of the free area and 82
        // below its top.
        const int offset = 22 * int(panels().size());
        m_window->setGeometry(QRect(QPoint(free.right() - m_window->width() - 20 - offset, free.top() + 60 + offset), m_window->size()));
    }
}

PLInspectorWindowController::~PLInspectorWindowController()
{
    panels().removeOne(this);
    for (const std::unique_ptr<PLBasisController>& pane : m_views)
        pane->close();
    m_views.clear();
    // The empty view is a child of the window's pane area. Deleted first, it leaves its parent;
    // deleted after the window, it would be freed twice.
    delete m_view;
    delete m_window;
}

// Needs m_window, and runs once from the constructor. It leaves the empty view in place with
// button 0 checked; a pane appears with the first changeSelection.
void PLInspectorWindowController::windowDidLoad()
{
    PLInsprectorMatrix* matrix = m_window->selectionMatrix();
    QWidget* area = m_window->paneArea();
    m_view = new QWidget(area);
    m_view->setObjectName(QStringLiteral("emptyView"));
    m_view->setGeometry(0, 0, PLInspectorImages::PaneWidth, 40);
    m_currentView = m_view;
    // The height is the button row plus the 40 of the empty view. changeView later adds just the
    // difference between two views, so the row's share is carried along from here.
    m_window->setFixedSize(PLInspectorImages::PaneWidth, PLInspectorImages::ButtonHeight + m_view->height());
    for (int tag = 0; tag < PaneCount; ++tag) {
        std::unique_ptr<PLBasisController> pane = makePane(tag);
        pane->setWindowController(this);
        QWidget* view = pane->view();
        view->setParent(area);
        // Hidden explicitly, since Qt shows a window's children along with it unless they were
        // hidden by name.
        view->hide();
        PLInsprectorMatrixCell* cell = matrix->cellAtColumn(tag);
        // The pane's description becomes its button's tip and its name for screen readers.
        cell->setToolTip(view->toolTip());
        cell->setAccessibleName(pane->label());
        cell->setAccessibleDescription(view->toolTip());
        cell->setIcon(pane->image());
        // Cleared after the copies above are taken, so the tip belongs to the button and does not
        // come up over the whole pane.
        view->setToolTip(QString());
        m_views.push_back(std::move(pane));
    }
    matrix->selectCellWithTag(0);
    // The signal carries no argument, so the Alt state is fetched from the row at the moment of
    // the click.
    connect(matrix, &PLInsprectorMatrix::action, this, [this, matrix] { changeSelection(matrix->wasAltClick()); });
}

PLBasisController* PLInspectorWindowController::pane(int tag) const
{
    return tag >= 0 && tag < int(m_views.size()) ? m_views[tag].get() : nullptr;
}

int PLInspectorWindowController::selection() const
{
    return m_window->selectionMatrix()->selectedTag();
}

void PLInspectorWindowController::setSelection(int tag)
{
    // Tags such as -1 or 8 choose pane 0. Checking a button from code sends no action, hence the
    // direct call to changeSelection.
    m_window->selectionMatrix()->selectCellWithTag(tag >= 0 && tag < PaneCount ? tag : 0);
    changeSelection();
}

void PLInspectorWindowController::changeSelection(bool altClick)
{
    PLInsprectorMatrix* matrix = m_window->selectionMatrix();
    int tag = matrix->selectedTag();
    if (tag < 0 || tag >= int(m_views.size()))
        tag = 0;
    if (altClick) {
        AppController::shared().newInspectorWithSelection(tag);
        // The click has already checked the new button, while this panel keeps its pane. With pane
        // 2 shown and an Alt-click on 5, the other inspector gets 5 and this row goes back to 2.
        matrix->selectCellWithTag(tagOfView(m_currentView));
        return;
    }
    PLBasisController* shown = pane(tag);
    m_window->setWindowTitle(shown->label());
    changeView(shown->view(), true);
    // Runs even when changeView returned early because the pane was already shown, so choosing a
    // pane again activates it again.
    shown->activate();
}

void PLInspectorWindowController::showWindow()
{
    // Replaces the empty view before the window appears, and activates the pane at each showing.
    changeSelection();
    m_window->show();
    m_window->raise();
}

int PLInspectorWindowController::tagOfView(const QWidget* view) const
{
    for (int tag = 0; tag < int(m_views.size()); ++tag)
        if (m_views[tag]->view() == view)
            return tag;
    // The empty view belongs to no pane and also gives 0, the button checked at the start.
    return 0;
}

void PLInspectorWindowController::changeView(QWidget* view, bool display)
{
    if (!view || view == m_currentView)
        return;
    // Both heights are taken before anything is resized. Going from the empty view (40) to a pane
    // 300 high makes the window 260 higher.
    const int oldHeight = m_currentView ? m_currentView->height() : 0;
    const int newHeight = view->height();
    if (m_currentView)
        m_currentView->hide();
    m_currentView = view;
    // Attached to the top edge; the panel grows or shrinks below it.
    m_flexibleHeight = false;
    view->setGeometry(0, 0, m_window->width(), newHeight);
    view->show();
    QRect frame = m_window->geometry();
    frame.setHeight(frame.height() + newHeight - oldHeight);
    m_window->resizeIndicator()->hide();
    // Also overwrites the limits makeResizable may have set for the previous pane, which would
    // otherwise restrict the geometry set next.
    m_window->setFixedSize(frame.size());
    m_window->setGeometry(frame);
    if (display)
        m_window->update();
}

// Has to follow changeView, which fixes the size and hides the grip again. The limits come from
// the pane chosen in the button row but the height from the shown view, so both must mean the same
// pane.
void PLInspectorWindowController::makeResizable(bool resizable)
{
    QRect frame = m_window->geometry();
    PLBasisController* shown = pane(selection());
    if (!frame.isEmpty() && shown && m_currentView) {
        const int viewHeight = m_currentView->height();
        // What the window has beyond the view. With a window of 370 and a view of 340 it is 30; a
        // pane allowing at most 300 then limits the window to 330, and the taller view is cut down
        // to that.
        const int chrome = frame.height() - viewHeight;
        m_window->setMinimumSize(frame.width(), shown->minHeight() + chrome);
        m_window->setMaximumSize(frame.width(), shown->maxHeight() + chrome);
        if (viewHeight > shown->maxHeight()) {
            // Set ahead of the resize so that paneAreaResized gives the view the area's new
            // height; the requested state is stored below.
            m_flexibleHeight = true;
            frame.setHeight(shown->maxHeight() + chrome);
            m_window->setGeometry(frame);
        }
    }
    m_flexibleHeight = resizable;
    m_window->resizeIndicator()->setVisible(resizable);
}

void PLInspectorWindowController::paneAreaResized()
{
    if (!m_currentView)
        return;
    // A flexible view fills the pane area; a fixed one keeps its own height and takes just the
    // window's width.
    const int height = m_flexibleHeight ? m_window->paneArea()->height() : m_currentView->height();
    m_currentView->setGeometry(0, 0, m_window->width(), height);
}

bool PLInspectorWindowController::performKeyEquivalent(int key, Qt::KeyboardModifiers modifiers)
{
    if (key != Qt::Key_Tab || !(modifiers & Qt::ControlModifier))
        return false;
    const int count = int(m_views.size());
    int tag = selection();
    // Wraps at both ends: with eight panes, back from 0 is 7 and forward from 7 is 0.
    if (modifiers & Qt::ShiftModifier)
        tag = tag <= 0 ? count - 1 : tag - 1;
    else
        tag = tag >= count - 1 ? 0 : tag + 1;
    setSelection(tag);
    return true;
}

void PLInspectorWindowController::windowWillClose()
{
    // The last panel stays listed with its pane, ready for showInspectors.
    if (panels().size() < 2)
        return;
    panels().removeOne(this);
    // Deferred because the destructor deletes the window, which may still be handling its close
    // event. The panel leaves the list at once, so saving and showing no longer reach it.
    deleteLater();
}
