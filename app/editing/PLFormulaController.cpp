/*
 * Fills a list with function names, renders the selected one as rich text and passes the chosen
 * name to a document. A new category, search text or parser leads to setFunctions, which sorts and
 * refills the list and then calls selectionChanged to bring the description and the OK button in
 * line. The function table is fetched again for the current parser at each lookup, so only the
 * list of shown names is stored here. Inserting runs through the document's perform, after which
 * the window closes.
 */
#include "PLFormulaController.h"

#include "PLFunctionCommands.h"
#include "PLDocument.h"
#include "PLDocumentRegistry.h"
#include "PLLocalizedFormat.h"
#include "PLMainMenu.h"
#include "StringTable.h"
#include "TSFunctionRegistry.h"
#include "TSParser.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

const QString DescriptionTable = QStringLiteral("FunctionDescriptions");

// A key of the descriptions table, empty when it has no entry.
QString describe(const QString& key)
{
    // A lookup that returns its own key counts as missing, so that a raw key is not shown as a
    // description.
    const QString text = StringTable::localizedString(DescriptionTable, key);
    return text == key ? QString() : text;
}

// A heading of the description: a missing entry reads as its key.
QString heading(const char* key)
{
    return StringTable::localizedString(DescriptionTable, QString::fromLatin1(key));
}

// Descriptions are kept under the internal name, whatever name the parser lists.
QString descriptionOf(const TSFunctionClass* function, const QString& name)
{
    // If a parser lists SUM as SUMME, the key is still "SUM Description". The listed name is used
    // only when no function is known for it.
    return describe(QStringLiteral("%1 Description").arg(function ? function->intName() : name));
}

// The text goes into the markup as it is, so callers must escape it first.
QString grey(const QString& text, bool on)
{
    return on ? QStringLiteral("<span style=\"color:gray\">%1</span>").arg(text) : text;
}

} // namespace

PLFormulaController* PLFormulaController::sharedInstance()
{
    // The pointer turns null if the window is destroyed, and the next call then builds a new one.
    static QPointer<PLFormulaController> instance;
    if (!instance)
        instance = new PLFormulaController();
    return instance;
}

PLFormulaController::PLFormulaController()
{
    setWindowTitle(PLLocalizedString(QStringLiteral("Function Browser")));
    // An open browser does not keep the application running after its last other window has
    // closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_categoryPopUp = new QComboBox(this);
    // The item data is the category mask, and -1 has every bit set.
    m_categoryPopUp->addItem(PLLocalizedString(QStringLiteral("All Functions")), -1);
    const QList<int> masks = PLFunctionCommands::functionCategoryMasks();
    // Names and masks are paired by position, so both lists must keep the same order.
    for (int i = 0; i < masks.size(); ++i)
        m_categoryPopUp->addItem(PLLocalizedString(PLMainMenu::functionCategories().value(i)), masks[i]);
    m_searchField = new QLineEdit(this);
    m_searchField->setPlaceholderText(PLLocalizedString(QStringLiteral("Search")));
    m_searchField->setClearButtonEnabled(true);
    m_functionTable = new QListWidget(this);
    m_functionTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_descriptionField = new QTextBrowser(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_okButton = buttons->button(QDialogButtonBox::Ok);

    auto* top = new QHBoxLayout;
    top->addWidget(m_categoryPopUp);
    top->addWidget(m_searchField, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_functionTable, 1);
    middle->addWidget(m_descriptionField, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addWidget(buttons);
    resize(620, 360);

    // Connected only now because adding the first category already emits currentIndexChanged, and
    // changedCategory reads m_searchField, which did not exist then.
    connect(m_categoryPopUp, &QComboBox::currentIndexChanged, this, [this] { changedCategory(); });
    connect(m_searchField, &QLineEdit::textChanged, this, [this] { search(); });
    connect(m_functionTable, &QListWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    connect(m_functionTable, &QListWidget::itemDoubleClicked, this, [this] { ok(); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { ok(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    m_descriptionField->clear();
    m_okButton->setEnabled(false);
    changedCategory();
}

PLFormulaController::~PLFormulaController() = default;

// Refilling drops the selection, so the description empties and OK is disabled until the user
// picks again.
void PLFormulaController::setParser(TSParser* parser)
{
    m_parser = parser;
    changedCategory();
}

const TSFunctionClass* PLFormulaController::functionNamed(const QString& name) const
{
    return PLFunctionCommands::functionTable(m_parser.get()).value(name);
}

void PLFormulaController::showWindow(PLDocument* document)
{
    // Replaced on every call, so opening without a document also drops the one from an earlier
    // call.
    m_document = document;
    m_searchField->setFocus();
    show();
    raise();
    activateWindow();
}

// This method and search call each other, but on opposite conditions: here with text in the field,
// there with none. Either can therefore be called first without looping.
void PLFormulaController::changedCategory()
{
    if (!m_searchField->text().isEmpty())
        search();
    else
        setFunctions(PLFunctionCommands::functionsForCategory(PLFunctionCommands::functionTable(m_parser.get()),
                                                              m_categoryPopUp->currentData().toInt()));
}

void PLFormulaController::search()
{
    const QString text = m_searchField->text();
    if (text.isEmpty()) {
        changedCategory();
        return;
    }
    const TSFunctionTable table = PLFunctionCommands::functionTable(m_parser.get());
    QStringList found;
    // The category narrows first, then name or description must contain the text in any case.
    // Typing "su" keeps SUM by its name and also a function whose description says "result".
    for (const QString& name : PLFunctionCommands::functionsForCategory(table, m_categoryPopUp->currentData().toInt()))
        if (name.contains(text, Qt::CaseInsensitive) || descriptionOf(table.value(name), name).contains(text, Qt::CaseInsensitive))
            found.append(name);
    setFunctions(found);
}

void PLFormulaController::setFunctions(const QStringList& functions)
{
    m_functions = functions;
    PLFunctionCommands::sortFunctionNames(m_functions);
    // Keeps the list from reporting changes while it is refilled. The direct call at the end then
    // updates the description and OK button once, even if the new list is empty.
    const QSignalBlocker blocker(m_functionTable);
    m_functionTable->clear();
    m_functionTable->addItems(m_functions);
    m_functionTable->clearSelection();
    selectionChanged();
}

QString PLFormulaController::descriptionOfFunction(const QString& name) const
{
    return descriptionOf(functionNamed(name), name);
}

// Builds title, description, syntax and arguments as HTML. A name without a function still gets a
// page, with empty parentheses and no arguments.
QString PLFormulaController::descriptionText(const QString& name) const
{
    const TSFunctionClass* function = functionNamed(name);
    const TSParameterDescriptions* parameters = function ? function->parameterDescriptions() : nullptr;
    const QString title = QStringLiteral("<p><b style=\"font-size:13pt\">%1</b></p>").arg(name.toHtmlEscaped());
    const QString description = QStringLiteral("<p>%1</p>").arg(descriptionOf(function, name).toHtmlEscaped());
    QString syntax = QStringLiteral("<p><b>%1:</b> =%2(").arg(heading("Syntax"), name.toHtmlEscaped());
    const qsizetype count = parameters ? parameters->size() : 0;
    for (qsizetype i = 0; i < count; ++i) {
        const TSParameterDescription& p = parameters->at(i);
        // The separator takes the colour of the parameter after it, so an optional parameter turns
        // grey together with its semicolon.
        if (i > 0)
            syntax += grey(QStringLiteral(";"), p.isOptional());
        // A repeatable parameter is numbered by its position. As the only parameter, "number"
        // reads number1;number2;... and after one other parameter it starts at number2, with the
        // continuation always grey.
        const QString label = p.isArbitrary() ? QStringLiteral("%1%2").arg(p.name()).arg(i + 1) : p.name();
        syntax += grey(label.toHtmlEscaped(), p.isOptional());
        if (p.isArbitrary())
            syntax += grey(QStringLiteral(";%1%2;...").arg(p.name().toHtmlEscaped()).arg(i + 2), true);
    }
    syntax += QStringLiteral(")</p>");
    QString arguments = QStringLiteral("<p><b>%1:</b> ").arg(heading("Arguments"));
    if (count == 0) {
        arguments += heading("none");
    } else {
        for (qsizetype i = 0; i < count; ++i) {
            const TSParameterDescription& p = parameters->at(i);
            // Passing all three texts in one call fills them in a single pass, so a percent sign
            // in a description is not taken for a placeholder.
            arguments += QStringLiteral("<br>%1%2: %3")
                             .arg(p.name().toHtmlEscaped(),
                                  p.isOptional() ? QStringLiteral(" (") + PLLocalizedString(QStringLiteral("optional")) + QLatin1Char(')') : QString(),
                                  describe(QStringLiteral("%1 parameter description").arg(p.name())).toHtmlEscaped());
        }
    }
    arguments += QStringLiteral("</p>");
    return title + description + syntax + arguments;
}

void PLFormulaController::selectionChanged()
{
    const QList<QListWidgetItem*> selected = m_functionTable->selectedItems();
    if (selected.isEmpty()) {
        m_descriptionField->clear();
        m_okButton->setEnabled(false);
        return;
    }
    m_descriptionField->setHtml(descriptionText(selected.first()->text()));
    m_okButton->setEnabled(true);
}

// Reached by the OK button and by a double click. The window closes even when nothing is selected
// or no document is found.
void PLFormulaController::ok()
{
    const QList<QListWidgetItem*> selected = m_functionTable->selectedItems();
    if (!selected.isEmpty()) {
        const QString name = selected.first()->text();
        // m_document is null if none was given or if it has been destroyed since; the current
        // document then takes its place.
        PLDocument* document = m_document ? m_document.data() : PLDocumentRegistry::shared().currentDocument();
        if (document)
            document->perform([document, name] { PLFunctionCommands::insertFunctionWithName(document, name); });
    }
    close();
}
