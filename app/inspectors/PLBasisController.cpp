/*
 * Links a pane's controls to the shared inspector context and to the current document's commands.
 * updateContent asks content() what to show, hands it to the object controller, then withdraws
 * editing where a dialog or the command's rule forbids it. Changes go the other way through
 * runCommand, which checks the document and the rule again before performing. The document, sheet
 * and styles are fetched on each call and not kept here, so a pane follows a change of document.
 */
#include "PLBasisController.h"

#include "NotificationCenter.h"
#include "PLApplication.h"
#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLDocumentWindow.h"
#include "PLInspectorController.h"
#include "PLInspectorImages.h"
#include "PLInspectorWindowController.h"
#include "PLObjectController.h"
#include "TSSheet.h"
#include "TSStyle.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <QWidget>

PLBasisController::PLBasisController()
    : m_controller(new PLObjectController(this))
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // An attached dialog changes what may be edited without any change of selection, so its start
    // and end both refresh the pane.
    for (const QString& name : {PLApplication::BeginSheetNotification, PLApplication::EndSheetNotification})
        center.addObserver(this, name, nullptr, [this](const Notification&) { updateContent(); });
    m_controller->setRule([this](const QStringList& commands) { return PLCommandRegistry::applying(currentDocument(), commands); });
}

PLBasisController::~PLBasisController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    // The QPointer is null if a parent widget has already deleted the view, and deleting null does
    // nothing.
    delete m_view;
}

PLInspectorWindowController* PLBasisController::windowController() const
{
    return m_windowController;
}

void PLBasisController::setWindowController(PLInspectorWindowController* controller)
{
    m_windowController = controller;
}

void PLBasisController::setView(QWidget* view)
{
    m_view = view;
    // Each dimension takes the largest of the size hint, the minimum size and the pane width by 1,
    // and the resulting height becomes the default, minimum and maximum height.
    view->resize(view->sizeHint().expandedTo(view->minimumSize()).expandedTo(QSize(PLInspectorImages::PaneWidth, 1)));
    m_defHeight = view->height();
}

void PLBasisController::close()
{
    m_controller->setContent(nullptr);
}

void PLBasisController::setFont(const QFont& font, QTableView* table)
{
    table->setFont(font);
    table->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).lineSpacing() + 2);
}

PLInspectorController* PLBasisController::inspectorController() const
{
    return &PLInspectorController::sharedInstance();
}

PLDocument* PLBasisController::currentDocument() const
{
    return inspectorController()->currentDocument();
}

TSSheet* PLBasisController::sheet() const
{
    return inspectorController()->sheet();
}

QList<TSStyle*> PLBasisController::selectedStyles() const
{
    QList<TSStyle*> list;
    if (const auto& styles = inspectorController()->styles())
        for (const Ref<TSStyle>& style : *styles)
            if (style)
                list.append(style.get());
    return list;
}

UndoManager* PLBasisController::undoManager() const
{
    PLDocument* document = currentDocument();
    return document ? document->undoManager() : nullptr;
}

void PLBasisController::updateContent()
{
    QObject* shown = content();
    // Must come before the checks below: setContent makes the controls editable for any content,
    // and the checks then take that away.
    setContent(shown);
    if (!shown)
        return;
    PLDocument* document = currentDocument();
    if (document && PLApplication::attachedSheet(document->mainWindow()))
        m_controller->setEditable(false);
    else if (const QString command = editCommand(); !command.isEmpty() && !applies(command))
        m_controller->setEditable(false);
}

bool PLBasisController::applies(const QString& command) const
{
    return PLCommandRegistry::applies(currentDocument(), command);
}

QObject* PLBasisController::content()
{
    return this;
}

void PLBasisController::setContent(QObject* content)
{
    m_controller->setEditable(content != nullptr);
    // A pane usually shows itself, so the pointer stays the same while the selection behind it
    // changes; the controller is then told of the selection instead.
    if (m_controller->content() == content)
        m_controller->selectionDidChange();
    else
        m_controller->setContent(content);
}

bool PLBasisController::isSheetEditable() const
{
    TSSheet* shown = sheet();
    return shown && !shown->isLocked();
}

void PLBasisController::runCommand(const std::function<void(PLDocument*)>& command)
{
    runCommand(editCommand(), command);
}

void PLBasisController::runCommand(const QString& rule, const std::function<void(PLDocument*)>& command)
{
    PLDocument* document = currentDocument();
    if (!document || document->isClosed())
        return;
    // A control may still send after the sheet was locked (a field losing the keyboard).
    if (!rule.isEmpty() && !PLCommandRegistry::applies(document, rule))
        return;
    // The caller's function is captured by reference, so it has to run before perform returns.
    document->perform([document, &command] { command(document); });
}

void PLBasisController::changedValue()
{
    PLDocument* document = currentDocument();
    if (QWidget* window = document ? document->mainWindow() : nullptr) {
        window->raise();
        window->activateWindow();
    }
}
