#include "PLDocumentCommands.h"

#include "NotificationCenter.h"
#include "PLCellFormatCommands.h"
#include "FontConversion.h"
#include "PLColorPanel.h"
#include "PLColorWell.h"
#include "PLFontPanel.h"
#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLDocumentRegistry.h"
#include "PLEditView.h"
#include "PLFunctionCommands.h"
#include "PLMainMenu.h"
#include "PLMenuValidation.h"
#include "PLPreferencesController.h"
#include "PLShortcutValidation.h"
#include "TSSelection.h"

#include <QAction>
#include <QColor>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

void PLDocumentCommands::connectMenu(const QHash<QString, QAction*>& actions, QMenuBar* bar, PLDocument* document)
{
    for (const PLCommandRegistry::Command& command : PLCommandRegistry::shared().commands()) {
        if (!command.run)
            continue;
        const QByteArray name = command.name.toLatin1();
        PLMainMenu::connectCommand(actions, name.constData(), document, [document, run = command.run] { run(document); });
    }
    PLMainMenu::connectCommand(actions, "showPreferences", nullptr, [] {
        PLPreferencesController* preferences = PLPreferencesController::shared();
        preferences->show();
        preferences->raise();
        preferences->activateWindow();
    });
    PLFunctionCommands::fillMenus(bar, document);

    PLCellFormatCommands::fillLanguageMenu(bar, document);

    // A colour or font from the shared panels goes to the document whose window is in front
    // of the others, also while the panel itself is the active window.
    QPointer<PLDocument> guard(document);
    QObject::connect(&PLColorPanel::shared(), &PLColorPanel::colorChanged, document, [guard](const QColor& color) {
        // While an inspector's colour well is active the colour is the well's.
        if (guard && PLDocumentRegistry::shared().currentDocument() == guard && !PLColorWell::isAnyWellActive())
            guard->perform([&] { PLCellFormatCommands::changeColor(guard, color, QGuiApplication::keyboardModifiers()); });
    });
    QObject::connect(&PLFontPanel::shared(), &PLFontPanel::fontChanged, document, [guard](const FontConversion& conversion) {
        if (guard && PLDocumentRegistry::shared().currentDocument() == guard)
            guard->perform([&] { PLCellFormatCommands::changeFont(guard, conversion); });
    });

    auto* pending = new PLShortcutValidation(actions, document, bar);
    // A change that leaves the selection (a sheet put in, a cell made bold) moves them too.
    QObject::connect(document, &PLDocument::inspectorUpdated, pending, &PLShortcutValidation::markStale);
    NotificationCenter::defaultCenter().addObserver(pending, TSSelection::SelectionChanged, nullptr,
                                                    [guard, pending = QPointer<PLShortcutValidation>(pending)](const Notification& n) {
        if (!guard || !pending || !guard->editView() || n.object != guard->editView()->selection())
            return;
        pending->markStale();
    });
    QObject::connect(pending, &QObject::destroyed, [key = static_cast<const void*>(pending)] {
        NotificationCenter::defaultCenter().removeObserver(key);
    });
}
