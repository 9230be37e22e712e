/*
 * Builds and runs one find panel whose two tabs have their own widgets but act as one form. The
 * tab on show supplies the search parameters, its texts are carried over on a tab switch, and
 * enabling and results apply to both tabs together. A button press settles which document is
 * meant, hands that document's PLFindCommands fresh parameters, runs the command through the
 * document's guard and turns the returned count into the result line.
 */
#include "PLFindController.h"

#include "PLDocument.h"
#include "PLDocumentRegistry.h"
#include "PLDocumentWindow.h"
#include "PLFindCommands.h"
#include "PLLocalizedFormat.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

PLFindController& PLFindController::shared()
{
    // A QPointer turns null when the panel is destroyed, so the next call builds a new one instead
    // of returning a dangling reference.
    static QPointer<PLFindController> controller;
    if (!controller)
        controller = new PLFindController;
    return *controller;
}

PLFindController::PLFindController()
    : QWidget(nullptr, Qt::Tool)
{
    setObjectName(QStringLiteral("findPanel"));
    setWindowTitle(PLLocalizedString(QStringLiteral("Find")));
    // An open panel must not keep the application running once the last document window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_tabView = new QTabWidget(this);
    m_tabView->setObjectName(QStringLiteral("tabView"));
    m_tabView->addTab(makeTab(false), PLLocalizedString(QStringLiteral("Simple")));
    m_tabView->addTab(makeTab(true), PLLocalizedString(QStringLiteral("Extended")));
    m_tabView->widget(0)->setObjectName(QStringLiteral("simple"));
    m_tabView->widget(1)->setObjectName(QStringLiteral("extended"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabView);
    // Connected only after both tabs exist: the first addTab already changes the current index,
    // and tabChanged would then reach the extended tab's widgets while their pointers are still
    // null.
    connect(m_tabView, &QTabWidget::currentChanged, this, &PLFindController::tabChanged);
    // The panel is as high as the tab on show: the other tab takes no room.
    m_tabView->widget(1)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setResult(QString());
    setFindEnabled(false);
    // Remembers the document window that was active last: the panel's buttons act on it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus leaving the application arrives as null and changes nothing. Focus inside the
        // panel fails the cast below, so pressing a button keeps the remembered document.
        if (!now)
            return;
        if (auto* window = qobject_cast<PLDocumentWindow*>(now->window()); window && window->document())
            m_lastDocument = window->document();
    });
}

QWidget* PLFindController::makeTab(bool extended)
{
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);
    auto* findText = new QLineEdit(tab);
    findText->setObjectName(extended ? QStringLiteral("aFindText") : QStringLiteral("sFindText"));
    auto* replaceLabel = new QLabel(PLLocalizedString(QStringLiteral("Replace:")), tab);
    auto* replaceText = new QLineEdit(tab);
    replaceText->setObjectName(extended ? QStringLiteral("aReplaceText") : QStringLiteral("sReplaceText"));
    auto* result = new QLabel(tab);
    result->setObjectName(extended ? QStringLiteral("aResultText") : QStringLiteral("sResultText"));
    int row = 0;
    grid->addWidget(new QLabel(PLLocalizedString(QStringLiteral("Find:")), tab), row, 0);
    grid->addWidget(findText, row++, 1, 1, 2);
    if (extended) {
        m_aFindIn = new QComboBox(tab);
        m_aFindIn->setObjectName(QStringLiteral("aFindIn"));
        m_aFindIn->addItem(PLLocalizedString(QStringLiteral("All Sheets")), int(PLFindCommands::AllSheets));
        m_aFindIn->addItem(PLLocalizedString(QStringLiteral("Active Sheet")), int(PLFindCommands::ActiveSheet));
        m_aFindIn->addItem(PLLocalizedString(QStringLiteral("Selection")), int(PLFindCommands::Selection));
        m_aMatchCase = new QCheckBox(PLLocalizedString(QStringLiteral("Match case")), tab);
        m_aMatchCase->setObjectName(QStringLiteral("aMatchCase"));
        grid->addWidget(new QLabel(PLLocalizedString(QStringLiteral("Find in:")), tab), row, 0);
        grid->addWidget(m_aFindIn, row, 1);
        grid->addWidget(m_aMatchCase, row++, 2);
    }
    grid->addWidget(replaceLabel, row, 0);
    grid->addWidget(replaceText, row++, 1, 1, 2);
    if (extended) {
        m_aRepeat = new QCheckBox(PLLocalizedString(QStringLiteral("Wrap around")), tab);
        m_aRepeat->setObjectName(QStringLiteral("aRepeat"));
        m_aRepeat->setChecked(true);
        grid->addWidget(m_aRepeat, row++, 1, 1, 2);
    }
    grid->addWidget(result, row++, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    const struct {
        const char* name;
        const char* title;
        void (PLFindController::*action)();
    } items[] = {
        {"ReplaceAll", "Replace &All", &PLFindController::replaceAll},
        {"Replace", "Replace", &PLFindController::replace},
        {"ReplaceAndFind", "Replace && Find", &PLFindController::replaceAndFind},
        {"FindPrevious", "Previous", &PLFindController::findPrevious},
        {"FindNext", "Next", &PLFindController::findNext},
    };
    for (const auto& item : items) {
        auto* button = new QPushButton(PLLocalizedString(QString::fromLatin1(item.title)), tab);
        button->setObjectName((extended ? QStringLiteral("a") : QStringLiteral("s")) + QString::fromLatin1(item.name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, item.action);
        buttons->addWidget(button);
        m_buttons.append(button);
    }
    // m_buttons collects the buttons of both tabs, so last() is the one just added for this tab.
    // FindNext must stay the final item to be the default.
    m_buttons.last()->setDefault(true);
    grid->addLayout(buttons, row, 0, 1, 3);
    connect(findText, &QLineEdit::textChanged, this, [this](const QString& text) { setFindEnabled(!text.isEmpty()); });
    // The panel is a plain QWidget, where a default button does not receive the Return key as it
    // does in a QDialog, so the field starts the search itself.
    connect(findText, &QLineEdit::returnPressed, this, &PLFindController::findNext);
    if (extended) {
        m_aFindText = findText;
        m_aReplaceLabel = replaceLabel;
        m_aReplaceText = replaceText;
        m_aResultText = result;
    } else {
        m_sFindText = findText;
        m_sReplaceLabel = replaceLabel;
        m_sReplaceText = replaceText;
        m_sResultText = result;
    }
    return tab;
}

void PLFindController::tabChanged(int index)
{
    // The texts go along to the tab now shown.
    const bool extended = index != 0;
    // The signal carries only the new index, so m_shownTab still holds the old one and tells which
    // fields to copy from. It may be updated only after this comparison.
    const bool wasExtended = m_shownTab != 0;
    if (extended != wasExtended) {
        findField(extended)->setText(findField(wasExtended)->text());
        replaceField(extended)->setText(replaceField(wasExtended)->text());
    }
    m_shownTab = index;
    for (int i = 0; i < m_tabView->count(); ++i)
        m_tabView->widget(i)->setSizePolicy(i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                            i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    // The top edge stays where it is; only the height follows the tab.
    const QPoint topLeft = pos();
    adjustSize();
    move(topLeft);
    setFindEnabled(!findField(extended)->text().isEmpty());
}

// Works on both tabs at once, so the hidden one is already right when it is shown. The find fields
// are left out, as they must stay usable for typing a text in.
void PLFindController::setFindEnabled(bool enabled)
{
    for (QLabel* label : {m_sReplaceLabel, m_aReplaceLabel})
        label->setEnabled(enabled);
    for (QLineEdit* field : {m_sReplaceText, m_aReplaceText})
        field->setEnabled(enabled);
    for (QPushButton* button : std::as_const(m_buttons))
        button->setEnabled(enabled);
}

PLDocument* PLFindController::currentDocument() const
{
    // When the registry names no current document, the one remembered from the last focus change
    // is used. The QPointer covers a document that was deleted, and isClosed() one that is closed
    // but still exists.
    if (PLDocument* active = PLDocumentRegistry::shared().currentDocument())
        return active;
    if (m_lastDocument && !m_lastDocument->isClosed())
        return m_lastDocument;
    return nullptr;
}

void PLFindController::setCurrentDocument(PLDocument* document)
{
    m_lastDocument = document;
}

void PLFindController::showWindow()
{
    show();
    raise();
    activateWindow();
    QLineEdit* field = findField(m_tabView->currentIndex() != 0);
    field->setFocus();
    // Typing then replaces the text of the last search.
    field->selectAll();
}

QString PLFindController::findString() const
{
    return findField(m_tabView->currentIndex() != 0)->text();
}

QString PLFindController::replaceString() const
{
    return replaceField(m_tabView->currentIndex() != 0)->text();
}

// The simple tab has no controls for scope, case or wrapping, so this and the next two methods
// give fixed answers for it: all sheets, case ignored, wrapping on. Settings left in the extended
// tab do not count there.
int PLFindController::findIn() const
{
    return m_tabView->currentIndex() == 0 ? int(PLFindCommands::AllSheets) : m_aFindIn->currentData().toInt();
}

unsigned PLFindController::mask() const
{
    // 1 ignores case; 2 compares literally.
    return m_tabView->currentIndex() != 0 && m_aMatchCase->isChecked() ? 2u : 1u;
}

bool PLFindController::isLoop() const
{
    return m_tabView->currentIndex() == 0 || m_aRepeat->isChecked();
}

PLFindCommands* PLFindController::commands() const
{
    PLDocument* document = currentDocument();
    if (!document)
        return nullptr;
    PLFindCommands* commands = PLFindCommands::of(document);
    // The braces fill Parameters in the order of its fields, and swapping the two texts would
    // still compile. They are sent on each call, so the command works with what the panel shows
    // now.
    commands->setParameters({findString(), replaceString(), findIn(), mask(), isLoop()});
    commands->setAlertWindow(const_cast<PLFindController*>(this));
    return commands;
}

QString PLFindController::resultText() const
{
    // Either label would do, since setResult writes the same text to both.
    return m_sResultText->text();
}

void PLFindController::setResult(const QString& text)
{
    m_sResultText->setText(text);
    m_aResultText->setText(text);
}

namespace {

// Runs a command through the document's guard; the answer is 0 when it could not run.
template <typename F>
auto guarded(PLDocument* document, F&& run)
{
    // Value-initialised, so it is 0 when there is no document or run() does not finish. The lambda
    // holds answer by reference, so perform must have run it by the time it returns.
    decltype(run()) answer{};
    if (document)
        document->perform([&] { answer = run(); });
    return answer;
}

QString replacedLine(unsigned count)
{
    return count ? PLLocalizedFormat(QStringLiteral("Replaced"), count) : PLLocalizedString(QStringLiteral("Not Replaced"));
}

QString foundLine(int count)
{
    return count ? PLLocalizedFormat(QStringLiteral("Found"), count) : PLLocalizedString(QStringLiteral("Not Found"));
}

} // namespace

void PLFindController::replaceAll()
{
    PLFindCommands* c = commands();
    setResult(replacedLine(c ? guarded(currentDocument(), [c] { return c->replaceAll(); }) : 0u));
}

void PLFindController::replace()
{
    PLFindCommands* c = commands();
    setResult(replacedLine(c ? unsigned(guarded(currentDocument(), [c] { return c->replace(); })) : 0u));
}

void PLFindController::replaceAndFind()
{
    PLFindCommands* c = commands();
    const unsigned replaced = c ? unsigned(guarded(currentDocument(), [c] { return c->replace(); })) : 0u;
    // This fetches the commands anew and writes its own result line, which the next line
    // overwrites: the panel ends up telling what was replaced, and a search without a match shows
    // only by its beep.
    findNext();
    setResult(replacedLine(replaced));
}

void PLFindController::findPrevious()
{
    PLFindCommands* c = commands();
    setResult(foundLine(c ? guarded(currentDocument(), [c] { return c->findPrevious(); }) : 0));
}

void PLFindController::findNext()
{
    PLFindCommands* c = commands();
    setResult(foundLine(c ? guarded(currentDocument(), [c] { return c->findNext(); }) : 0));
}
