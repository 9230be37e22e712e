/*
 * Shows and edits a sheet's print settings, its comment and its list of graphics in two tabs.
 * Bound refresh functions read the sheet through the getters; the setters write inside
 * runCommand(), name the undo step and then either announce the sheet again or refresh the pane.
 * Signals set off by a refresh must not count as edits, so signal blockers, m_refreshing and
 * m_updateSelection hold them back. The list works both ways: the inspector's graphics select
 * rows, and chosen rows select graphics in the edit view.
 */
#include "PLSheetController.h"

#include "NotificationCenter.h"
#include "PLColorWell.h"
#include "PLColumnIDFormatter.h"
#include "PLDocument.h"
#include "PLEditView.h"
#include "PLInspectorController.h"
#include "PLInspectorImages.h"
#include "PLInspectorWindowController.h"
#include "PLLengthField.h"
#include "PLLocalizedFormat.h"
#include "PLMeasurementTransformer.h"
#include "PLObjectController.h"
#include "PLPaperSizeStringTransformer.h"
#include "PLPreferencesController.h"
#include "PLPrintCommands.h"
#include "PrintInfo.h"
#include "TSChart.h"
#include "TSGraphicObject.h"
#include "TSPatternedLine.h"
#include "TSRange.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <functional>

namespace {

// An entry of the print info's dictionary, while the comment key below belongs to the sheet's user
// data.
const QString FlippedKey = QStringLiteral("HorizontallyFlipped");
const QString CommentsKey = QStringLiteral("comments");

// Names the step only while an undo group is open; without an undo manager or a group there is
// nothing to name.
void nameStep(UndoManager* undo, const char* name)
{
    if (undo && undo->groupingLevel() > 0)
        undo->setActionName(PLLocalizedString(QString::fromLatin1(name)));
}

// Covers the four margins a print info holds. Header and footer margins belong to the sheet, and
// margin() answers them before it comes here.
float printMargin(const PrintInfo* info, PLSheetController::Margin which)
{
    switch (which) {
    case PLSheetController::Top:
        return info->topMargin();
    case PLSheetController::Bottom:
        return info->bottomMargin();
    case PLSheetController::Left:
        return info->leftMargin();
    case PLSheetController::Right:
        return info->rightMargin();
    default:
        return 0.0f;
    }
}

// Changes one page margin of a sheet in place, registering the way back; undo and redo come
// through here again, whatever sheet is shown by then.
void changePrintMargin(UndoManager* undo, const Ref<TSSheet>& sheet, PLSheetController::Margin which, float points)
{
    // A sheet without a page setup of its own is left alone; the shared one is not changed in its
    // place.
    PrintInfo* info = sheet->printInfo();
    if (!info)
        return;
    const float old = printMargin(info, which);
    if (old == points)
        return;
    // The Ref keeps the sheet alive for the record. Changing 72 to 36 stores 72, and undoing it
    // stores 36 for the redo.
    if (undo)
        undo->registerUndo(sheet.get(), [undo, sheet, which, old] { changePrintMargin(undo, sheet, which, old); });
    switch (which) {
    case PLSheetController::Top:
        info->setTopMargin(points);
        break;
    case PLSheetController::Bottom:
        info->setBottomMargin(points);
        break;
    case PLSheetController::Left:
        info->setLeftMargin(points);
        break;
    case PLSheetController::Right:
        info->setRightMargin(points);
        break;
    default:
        break;
    }
}

// Choice and number travel in one record, so a single undo restores both, whichever of them was
// changed.
void changePageNumbering(UndoManager* undo, const Ref<TSSheet>& sheet, bool continued, int start)
{
    const bool oldContinued = sheet->isPageNumbersContinued();
    const int oldStart = sheet->startPageNumber();
    if (oldContinued == continued && oldStart == start)
        return;
    if (undo)
        undo->registerUndo(sheet.get(), [undo, sheet, oldContinued, oldStart] { changePageNumbering(undo, sheet, oldContinued, oldStart); });
    sheet->setPageNumbersContinued(continued);
    sheet->setStartPageNumber(start);
}

// The page setup with one entry changed, as a new print info: the sheet registers the old one.
void changePrintEntry(TSSheet* sheet, const QString& key, const QVariant& value)
{
    const PrintInfo* info = sheet->printInfo();
    // A sheet without its own setup starts from a copy of the shared one, and the first change
    // thereby gives it its own.
    QVariantMap dictionary = (info ? info : PrintInfo::sharedPrintInfo())->dictionary();
    // An equal value would only exchange one print info for another with the same entries.
    if (dictionary.value(key) == value)
        return;
    dictionary.insert(key, value);
    Ref<PrintInfo> changed = new PrintInfo(dictionary);
    sheet->setPrintInfo(changed.get());
}

// A picture of a line style for the grid menu.
QIcon lineStyleIcon(int style)
{
    QPixmap pixmap(48, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const int thickness = TSPatternedLine::lineTypeForStyle(style);
    const QBrush brush = TSPatternedLine::colorForHorizontalLineStyle(style, Qt::black);
    if (thickness == TSLine::Double) {
        painter.fillRect(QRect(2, 4, 44, 1), brush);
        painter.fillRect(QRect(2, 7, 44, 1), brush);
    } else {
        // Thickness is held between 1 and 3 pixels and centred on row 6: a thickness of 3 fills
        // rows 5 to 7, and 1 fills row 6 alone.
        const int height = std::max(1, std::min(thickness, 3));
        painter.fillRect(QRect(2, 6 - height / 2, 44, height), brush);
    }
    return QIcon(pixmap);
}

// What printing reads: the sheet's own page setup, or the one new sheets copy.
const PrintInfo& pageSetupOf(const TSSheet* sheet)
{
    return sheet->printInfo() ? *sheet->printInfo() : *PrintInfo::sharedPrintInfo();
}

// The number is the graphic's place in the whole list, not among its own kind: a first chart in
// third place is "Chart 3".
QString graphicTitle(const TSGraphicObject* graphic, int number)
{
    if (!graphic->fileInfo().isEmpty())
        return graphic->fileInfo();
    if (dynamic_cast<const TSChart*>(graphic))
        return PLLocalizedFormat(QStringLiteral("Chart %d"), number);
    return PLLocalizedFormat(QStringLiteral("Graphic %d"), number);
}

} // namespace

// Gives the order of the entries in the grid menu. The style number itself is stored as item data,
// so the order can change without changing what is applied.
const QList<int>& PLSheetController::gridStyles()
{
    static const QList<int> styles{6, 1, 4, 5, 13, 11, 10, 12, 3, 9, 2, 7};
    return styles;
}

// Builds both tabs, then binds and connects the controls, then fills them. The order matters
// because bind() runs each refresh immediately, and some refreshes use more than their own
// control.
PLSheetController::PLSheetController()
{
    // The print settings change with Page Setup's rule: not on a locked sheet.
    setEditCommand(QStringLiteral("runPageLayout"));
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("sheetInspector"));
    view->setFixedWidth(PLInspectorImages::PaneWidth);
    view->setToolTip(PLLocalizedString(QStringLiteral("Sheet and print settings")));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(6, 6, 6, 6);
    m_tabs = new QTabWidget(view);
    m_tabs->setObjectName(QStringLiteral("sheetTabs"));
    layout->addWidget(m_tabs, 1);

    // --- The page
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("print"));
    auto* pageLayout = new QVBoxLayout(page);
    auto* paper = new QHBoxLayout;
    m_paperSize = new QLabel(page);
    m_paperSize->setObjectName(QStringLiteral("paperSizeField"));
    m_pageSetup = new QPushButton(PLLocalizedString(QStringLiteral("Page Setup...")), page);
    m_pageSetup->setObjectName(QStringLiteral("pageSetupButton"));
    paper->addWidget(m_paperSize, 1);
    paper->addWidget(m_pageSetup);
    pageLayout->addLayout(paper);

    auto* margins = new QGroupBox(PLLocalizedString(QStringLiteral("Margins")), page);
    auto* marginGrid = new QGridLayout(margins);
    // The rows must follow the order of the Margin enum, because the loop index is cast to Margin
    // where the fields are bound.
    static const char* const marginNames[MarginCount][2] = {
        {"topMarginField", "Top:"}, {"bottomMarginField", "Bottom:"}, {"leftMarginField", "Left:"},
        {"rightMarginField", "Right:"}, {"headerMarginField", "Header:"}, {"footerMarginField", "Footer:"},
    };
    // Two fields a row, each under its label, so that a length and its unit fit.
    for (int m = 0; m < MarginCount; ++m) {
        m_margins[m] = new PLLengthField(margins);
        m_margins[m]->setObjectName(QString::fromLatin1(marginNames[m][0]));
        auto* label = new QLabel(PLLocalizedString(QString::fromLatin1(marginNames[m][1])), margins);
        label->setBuddy(m_margins[m]);
        m_margins[m]->setAccessibleName(label->text());
        // Each pair of margins takes two grid rows, labels above fields. Index 3 gives (3 / 2) * 2
        // = 2, so its label is in row 2 and its field in row 3, both in column 1.
        marginGrid->addWidget(label, (m / 2) * 2, m % 2);
        marginGrid->addWidget(m_margins[m], (m / 2) * 2 + 1, m % 2);
    }
    pageLayout->addWidget(margins);

    auto* printing = new QGroupBox(PLLocalizedString(QStringLiteral("Printing")), page);
    auto* form = new QFormLayout(printing);
    m_scale = new QSpinBox(printing);
    m_scale->setObjectName(QStringLiteral("scaleField"));
    m_scale->setRange(10, 400);
    m_scale->setSuffix(QStringLiteral(" %"));
    // The value is reported when typing ends. Otherwise entering 150 would pass through 15 and
    // leave an undo step for it.
    m_scale->setKeyboardTracking(false);
    form->addRow(PLLocalizedString(QStringLiteral("Scale:")), m_scale);
    auto* grid = new QHBoxLayout;
    m_gridType = new QComboBox(printing);
    m_gridType->setObjectName(QStringLiteral("gridTypeButton"));
    m_gridType->setIconSize(QSize(48, 12));
    // Data 0 makes setGridLine() remove the line.
    m_gridType->addItem(PLLocalizedString(QStringLiteral("None")), 0);
    for (int style : gridStyles())
        m_gridType->addItem(lineStyleIcon(style), QString(), style);
    m_gridType->setAccessibleName(PLLocalizedString(QStringLiteral("Grid")));
    m_gridColor = new PLColorWell(printing);
    m_gridColor->setObjectName(QStringLiteral("gridColorWell"));
    m_gridColor->setAccessibleName(PLLocalizedString(QStringLiteral("Grid color")));
    grid->addWidget(m_gridType, 1);
    grid->addWidget(m_gridColor);
    form->addRow(PLLocalizedString(QStringLiteral("Grid:")), grid);

    auto spin = [printing](const char* name) {
        auto* box = new QSpinBox(printing);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(0, 1 << 24);
        // The minimum 0 means "no repeated rows" and shows as a blank.
        box->setSpecialValueText(QStringLiteral(" "));
        box->setKeyboardTracking(false);
        return box;
    };
    auto* rows = new QHBoxLayout;
    m_rowsFrom = spin("repeatRowFromField");
    m_rowsTo = spin("repeatRowToField");
    m_rowsFrom->setAccessibleName(PLLocalizedString(QStringLiteral("Repeat rows from")));
    m_rowsTo->setAccessibleName(PLLocalizedString(QStringLiteral("Repeat rows to")));
    rows->addWidget(m_rowsFrom);
    rows->addWidget(new QLabel(PLLocalizedString(QStringLiteral("to")), printing));
    rows->addWidget(m_rowsTo);
    form->addRow(PLLocalizedString(QStringLiteral("Repeat rows:")), rows);
    auto* columns = new QHBoxLayout;
    // Both column fields share this validator, so the limit set in the first one's refresh holds
    // for the second too.
    m_columnFormatter = new PLColumnIDFormatter(this);
    m_columnsFrom = new QLineEdit(printing);
    m_columnsFrom->setObjectName(QStringLiteral("repeatColumnFromField"));
    m_columnsTo = new QLineEdit(printing);
    m_columnsTo->setObjectName(QStringLiteral("repeatColumnToField"));
    for (QLineEdit* field : {m_columnsFrom, m_columnsTo})
        field->setValidator(m_columnFormatter);
    m_columnsFrom->setAccessibleName(PLLocalizedString(QStringLiteral("Repeat columns from")));
    m_columnsTo->setAccessibleName(PLLocalizedString(QStringLiteral("Repeat columns to")));
    columns->addWidget(m_columnsFrom);
    columns->addWidget(new QLabel(PLLocalizedString(QStringLiteral("to")), printing));
    columns->addWidget(m_columnsTo);
    form->addRow(PLLocalizedString(QStringLiteral("Repeat columns:")), columns);

    auto* numbers = new QGridLayout;
    m_continueNumbers = new QRadioButton(PLLocalizedString(QStringLiteral("Continue")), printing);
    m_continueNumbers->setObjectName(QStringLiteral("continuePageNumbersButton"));
    m_startNumbers = new QRadioButton(PLLocalizedString(QStringLiteral("Start at:")), printing);
    m_startNumbers->setObjectName(QStringLiteral("startPageNumbersButton"));
    auto* numberChoice = new QButtonGroup(printing);
    // The ids are the values that pageNumbers() returns and setPageNumbers() takes: 0 continues, 1
    // starts at a number.
    numberChoice->addButton(m_continueNumbers, 0);
    numberChoice->addButton(m_startNumbers, 1);
    m_startNumber = spin("startPageNumberField");
    m_startNumber->setAccessibleName(PLLocalizedString(QStringLiteral("First page number")));
    // Replaces what the helper set up for repeated rows: here 0 is a page number and not a blank.
    m_startNumber->setRange(0, 100000);
    m_startNumber->setSpecialValueText(QString());
    numbers->addWidget(m_continueNumbers, 0, 0, 1, 2);
    numbers->addWidget(m_startNumbers, 1, 0);
    numbers->addWidget(m_startNumber, 1, 1);
    form->addRow(PLLocalizedString(QStringLiteral("Page numbers:")), numbers);
    m_flipped = new QCheckBox(PLLocalizedString(QStringLiteral("Mirror pages")), printing);
    m_flipped->setObjectName(QStringLiteral("flippedButton"));
    form->addRow(m_flipped);
    pageLayout->addWidget(printing);
    pageLayout->addStretch(1);
    m_tabs->addTab(page, PLLocalizedString(QStringLiteral("Print")));

    // --- The comment and the graphics
    auto* info = new QWidget;
    // activate() and maxHeight() recognise the tab by this name.
    info->setObjectName(QStringLiteral("info"));
    auto* infoLayout = new QVBoxLayout(info);
    auto* commentLabel = new QLabel(PLLocalizedString(QStringLiteral("Comment:")), info);
    m_comment = new QPlainTextEdit(info);
    m_comment->setObjectName(QStringLiteral("sheetCommentView"));
    // Tab leaves the text, which commits it, instead of inserting a tab character.
    m_comment->setTabChangesFocus(true);
    m_comment->setAccessibleName(PLLocalizedString(QStringLiteral("Sheet comment")));
    // QPlainTextEdit has no signal for the end of editing, so eventFilter() watches for the loss
    // of focus.
    m_comment->installEventFilter(this);
    commentLabel->setBuddy(m_comment);
    infoLayout->addWidget(commentLabel);
    infoLayout->addWidget(m_comment, 1);
    auto* graphicsLabel = new QLabel(PLLocalizedString(QStringLiteral("Graphics:")), info);
    m_graphicsTable = new QListWidget(info);
    m_graphicsTable->setObjectName(QStringLiteral("graphicsTable"));
    m_graphicsTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_graphicsTable->setAccessibleName(PLLocalizedString(QStringLiteral("Graphics")));
    graphicsLabel->setBuddy(m_graphicsTable);
    infoLayout->addWidget(graphicsLabel);
    infoLayout->addWidget(m_graphicsTable, 1);
    m_tabs->addTab(info, PLLocalizedString(QStringLiteral("Info")));
    setView(view);

    // --- Bindings
    auto* bound = controller();
    bound->bind(m_paperSize, [this] {
        const std::optional<QSizeF> size = controller()->selection() ? paperSize() : std::nullopt;
        m_paperSize->setText(size ? PLPaperSizeStringTransformer().transformedValue(*size).toString() : QString());
    });
    // Nothing to show; binding only ties the button's enabled state to the pane's.
    bound->bind(m_pageSetup, [] {});
    for (int m = 0; m < MarginCount; ++m) {
        // Field and margin are captured by value, since `m` has moved on by the time the lambdas
        // run.
        PLLengthField* field = m_margins[m];
        const auto which = Margin(m);
        bound->bind(field, [this, field, which] {
            field->setValue(controller()->selection() ? PLMeasurementTransformer::unitFromPoints(margin(which)) : std::nullopt);
        });
        connect(field, &PLLengthField::valueEdited, this, [this, which](double value) {
            setMargin(which, PLMeasurementTransformer::pointsFromUnit(value));
        });
    }
    bound->bind(m_scale, [this] {
        // setValue() emits valueChanged like a user's edit would; without the blocker a refresh
        // would write the shown value back to the sheet.
        const QSignalBlocker block(m_scale);
        // Rounded rather than cut, so a factor that comes out as 69.99999 percent shows as 70.
        // Without a sheet it shows 100.
        m_scale->setValue(int(std::lround(scale().value_or(100.0f))));
    });
    connect(m_scale, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_refreshing)
            setScale(float(value));
    });
    bound->bind(m_gridType, [this] {
        const QSignalBlocker block(m_gridType);
        // findData() gives -1 for a style that is not in the menu, and the first entry, "None", is
        // shown for it.
        m_gridType->setCurrentIndex(std::max(0, m_gridType->findData(gridLine())));
    });
    // activated comes only from a choice by the user, so no m_refreshing test is needed here.
    connect(m_gridType, &QComboBox::activated, this, [this](int index) { setGridLine(m_gridType->itemData(index).toInt()); });
    bound->bind(m_gridColor, [this] {
        // The printed grid's colour is the one a new style takes.
        if (const TSLine* line = sheet() ? sheet()->printGridLine() : nullptr)
            m_lastGridColor = line->color();
        m_gridColor->setColor(gridColor());
    });
    connect(m_gridColor, &PLColorWell::colorChosen, this, [this](const QColor& color) { setGridColor(color); });
    bound->bind(m_rowsFrom, [this] {
        const QSignalBlocker block(m_rowsFrom);
        // The maximum goes first, or a value above the previous sheet's limit would be cut down.
        // Rows are shown from 1, hence one more than the highest index.
        m_rowsFrom->setMaximum(sheet() ? sheet()->maxRows() + 1 : 0);
        m_rowsFrom->setValue(repeatRowsFrom());
    });
    bound->bind(m_rowsTo, [this] {
        const QSignalBlocker block(m_rowsTo);
        m_rowsTo->setMaximum(sheet() ? sheet()->maxRows() + 1 : 0);
        m_rowsTo->setValue(repeatRowsTo());
    });
    connect(m_rowsFrom, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_refreshing)
            setRepeatRowsFrom(value);
    });
    connect(m_rowsTo, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_refreshing)
            setRepeatRowsTo(value);
    });
    bound->bind(m_columnsFrom, [this] {
        // Set ahead of both texts, because bindings are refreshed in the order they were bound and
        // this one comes before the second column field.
        m_columnFormatter->setMaximum(sheet() ? std::optional<int>(sheet()->maxColumns()) : std::nullopt);
        m_columnsFrom->setText(PLColumnIDFormatter::stringForObjectValue(repeatColumnsFrom()));
    });
    bound->bind(m_columnsTo, [this] { m_columnsTo->setText(PLColumnIDFormatter::stringForObjectValue(repeatColumnsTo())); });
    // editingFinished comes on Return and again when the focus leaves; commitColumnField() ignores
    // a value that has not changed.
    connect(m_columnsFrom, &QLineEdit::editingFinished, this, [this] { commitColumnField(m_columnsFrom, true); });
    connect(m_columnsTo, &QLineEdit::editingFinished, this, [this] { commitColumnField(m_columnsTo, false); });
    bound->bind(m_continueNumbers, [this] { m_continueNumbers->setChecked(pageNumbers() == 0); });
    bound->bind(m_startNumbers, [this] { m_startNumbers->setChecked(pageNumbers() == 1); });
    bound->bind(m_startNumber, [this] {
        const QSignalBlocker block(m_startNumber);
        m_startNumber->setValue(startPageNumber());
    });
    connect(numberChoice, &QButtonGroup::idClicked, this, [this](int choice) { setPageNumbers(choice); });
    connect(m_startNumber, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_refreshing)
            setStartPageNumber(value);
    });
    bound->bind(m_flipped, [this] { m_flipped->setChecked(isHorizontallyFlipped()); });
    connect(m_flipped, &QCheckBox::clicked, this, [this](bool on) { setHorizontallyFlipped(on); });
    // The comment is bound to a command of its own, so the rule can disable the text while the
    // rest of the pane stays enabled.
    bound->bind(m_comment, [this] { showComment(); }, QStringLiteral("setSheetComment"));
    bound->bind(m_graphicsTable, [] {});
    // The signal also comes when rows are selected from code, so the flag keeps the context's
    // selection from being sent back to the view.
    connect(m_graphicsTable, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_updateSelection)
            graphicsTableSelectionChanged();
    });
    connect(m_pageSetup, &QPushButton::clicked, this, [this] {
        runCommand([](PLDocument* document) { PLPrintCommands::of(document)->runPageLayout(); });
    });
    // The tabs differ in whether the window may be resized, so each switch settles that again.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { activate(); });

    m_contextConnection = connect(inspectorController(), &PLInspectorController::keyChanged, this, [this](PLInspectorController::Key key) {
        using Key = PLInspectorController::Key;
        if (key == Key::Sheet || key == Key::CurrentDocument) {
            // Compared before the next call replaces m_currentSheet. Another sheet starts with
            // black, while announcing the same sheet again keeps a colour that still waits for a
            // style.
            if (inspectorController()->sheet() != m_currentSheet.get())
                m_lastGridColor = Qt::black;
            updateInspectorWithSheet(inspectorController()->sheet());
            updateContent();
        } else if (key == Key::Graphics) {
            // The sheet's own settings are unaffected by a new selection, so only the rows follow.
            selectCurrentGraphics();
        }
    });
    NotificationCenter::defaultCenter().addObserver(this, PLPreferencesController::MeasurementUnitsChangedNotification, nullptr,
                                                    [this](const Notification&) {
                                                        // Fields take the new unit before their values are
                                                        // converted and shown again.
                                                        setFormatter();
                                                        updateContent();
                                                    });
    setFormatter();
    updateInspectorWithSheet(inspectorController()->sheet());
    updateContent();
    selectCurrentGraphics();
}

PLSheetController::~PLSheetController()
{
    // Skipped when the owner has closed the pane already.
    if (!m_closed)
        close();
}

QString PLSheetController::label() const
{
    return PLLocalizedString(QStringLiteral("Sheet"));
}

QIcon PLSheetController::image() const
{
    return PLInspectorImages::image(QStringLiteral("InspectorSheet"));
}

// Null without a sheet, which leaves the pane with nothing to edit.
QObject* PLSheetController::content()
{
    return PLBasisController::content() && sheet() ? this : nullptr;
}

void PLSheetController::updateContent()
{
    // Marks every valueChanged during the refresh as not being an edit. It ends before the enabled
    // states below, which change no values.
    m_refreshing = true;
    PLBasisController::updateContent();
    m_refreshing = false;
    const bool editable = controller()->selection() && controller()->isEditable();
    // Set after the base class, whose enabling pass would otherwise switch the field on whatever
    // the numbering choice is.
    m_startNumber->setEnabled(editable && isStartPageNumberEnabled());
    // A locked sheet keeps its graphic selection.
    m_graphicsTable->setEnabled(editable && isSheetEditable());
}

void PLSheetController::activate()
{
    // Only the info tab, with its text and list, gains from more height. The pane may not be in a
    // window yet.
    if (PLInspectorWindowController* window = windowController())
        window->makeResizable(m_tabs->currentWidget() && m_tabs->currentWidget()->objectName() == QStringLiteral("info"));
}

// Twice the default height for the info tab, the default height for the print tab.
int PLSheetController::maxHeight() const
{
    const bool info = m_tabs->currentWidget() && m_tabs->currentWidget()->objectName() == QStringLiteral("info");
    return info ? 2 * defHeight() : defHeight();
}

// Repeated calls return at once. Everything that could call back into the pane goes first: context
// connection, observer, event filter and colour well.
void PLSheetController::close()
{
    if (m_closed)
        return;
    m_closed = true;
    disconnect(m_contextConnection);
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_comment)
        m_comment->removeEventFilter(this);
    m_gridColor->deactivate();
    // Empties the list and with it the references that keep the sheet's graphics alive.
    updateInspectorWithSheet(nullptr);
    PLBasisController::close();
}

void PLSheetController::setFormatter()
{
    for (PLLengthField* field : m_margins)
        field->followMeasurementUnits();
}

// The context still holds the same sheet, whose contents have changed; setting it again is meant
// to make its readers look anew.
void PLSheetController::reannounceSheet()
{
    inspectorController()->setSheet(inspectorController()->sheet());
}

// --- Print settings

std::optional<QSizeF> PLSheetController::paperSize() const
{
    const TSSheet* shown = sheet();
    if (!shown)
        return std::nullopt;
    return pageSetupOf(shown).paperSize();
}

// Header and footer margins are read from the sheet itself, the other four from its page setup or
// the shared one. Without a sheet the answer is 0.
float PLSheetController::margin(Margin which) const
{
    const TSSheet* shown = sheet();
    if (!shown)
        return 0.0f;
    if (which == Header)
        return shown->headerMargin();
    if (which == Footer)
        return shown->footerMargin();
    return printMargin(&pageSetupOf(shown), which);
}

void PLSheetController::setMargin(Margin which, float points)
{
    // Holds the sheet for the whole command, even if the pane turns to another one meanwhile.
    Ref<TSSheet> shown(sheet());
    if (!shown)
        return;
    runCommand([&](PLDocument* document) {
        UndoManager* undo = document->undoManager();
        if (which == Header) {
            shown->setHeaderMargin(points);
            nameStep(undo, "Header Margin");
        } else if (which == Footer) {
            shown->setFooterMargin(points);
            nameStep(undo, "Footer Margin");
        } else {
            // The four page margins go through the helper, which registers its own undo record;
            // the two above are left to the sheet's setters.
            changePrintMargin(undo, shown, which, points);
            nameStep(undo, "Document Margin");
        }
    });
    // Done whether or not the command ran, so that the field goes back to the real margin if it
    // did not.
    reannounceSheet();
}

std::optional<float> PLSheetController::scale() const
{
    const TSSheet* shown = sheet();
    if (!shown)
        return std::nullopt;
    // The page setup holds a factor and the pane shows percent: 0.75 reads 75.
    return pageSetupOf(shown).scaleFactor() * 100.0f;
}

void PLSheetController::setScale(float percent)
{
    Ref<TSSheet> shown(sheet());
    // A factor of zero or less would leave nothing to print, so such input is dropped.
    if (!shown || percent <= 0.0f)
        return;
    runCommand([&](PLDocument* document) {
        // Percent goes back to a factor, 75 to 0.75, in a double as the dictionary entry.
        changePrintEntry(shown.get(), PrintInfo::ScalingFactorKey, double(percent / 100.0f));
        nameStep(document->undoManager(), "Print Scale");
    });
    reannounceSheet();
}

// A line does not tell its style here, so each style is tried with the line's own colour and the
// result compared by address. 0 means no line, or one that is not among the shared ones.
int PLSheetController::gridLine() const
{
    const TSSheet* shown = sheet();
    const TSLine* line = shown ? shown->printGridLine() : nullptr;
    if (!line)
        return 0;
    // Lines in use are the shared ones of their style and colour.
    for (int style = 1; style <= 13; ++style)
        if (TSPatternedLine::patternedLineForLineStyle(style, line->color()) == line)
            return style;
    return 0;
}

QColor PLSheetController::gridColor() const
{
    const TSSheet* shown = sheet();
    if (const TSLine* line = shown ? shown->printGridLine() : nullptr)
        return line->color();
    return m_lastGridColor;
}

void PLSheetController::setGridLine(int style)
{
    // A null line takes the grid away. Otherwise the style is combined with the remembered colour,
    // which setGridColor() must therefore store beforehand.
    TSLine* line = style > 0 ? TSPatternedLine::patternedLineForLineStyle(style, m_lastGridColor) : nullptr;
    runCommand([line](PLDocument* document) { PLPrintCommands::of(document)->setPrintGridLine(line); });
    updateContent();
}

void PLSheetController::setGridColor(const QColor& color)
{
    // Stored first, since setGridLine() below reads it.
    m_lastGridColor = color;
    // Without a printed grid the colour waits for a style.
    if (const int style = gridLine())
        setGridLine(style);
    else
        updateContent();
}

// Ranges count from 0 and the field from 1, so index 2 shows as 3. That leaves 0 free to mean that
// no rows are repeated.
int PLSheetController::repeatRowsFrom() const
{
    const TSRowRange* range = sheet() ? sheet()->repeatRowHeader() : nullptr;
    return range ? range->fromRowIndex() + 1 : 0;
}

int PLSheetController::repeatRowsTo() const
{
    const TSRowRange* range = sheet() ? sheet()->repeatRowHeader() : nullptr;
    return range ? range->toRowIndex() + 1 : 0;
}

int PLSheetController::repeatColumnsFrom() const
{
    const TSColumnRange* range = sheet() ? sheet()->repeatColumnHeader() : nullptr;
    return range ? range->fromColumnIndex() + 1 : 0;
}

int PLSheetController::repeatColumnsTo() const
{
    const TSColumnRange* range = sheet() ? sheet()->repeatColumnHeader() : nullptr;
    return range ? range->toColumnIndex() + 1 : 0;
}

namespace {

// The repeated rows (columns) from..to, 1-based, on the sheet shown; none when from is 0.
void applyRepeatedRows(PLDocument* document, int from, int to)
{
    // The sheet comes from the document's edit view, the one that the print command works on.
    TSSheet* shown = document->editView() ? document->editView()->sheet() : nullptr;
    if (!shown)
        return;
    // Points are column, then row. Rows 3 to 5 become the points {0, 2} and {maxColumns, 4},
    // covering whole rows; a null range clears the repetition.
    Ref<TSRowRange> range = from > 0 ? TSRowRange::rangeFromPoint({0, from - 1}, {shown->maxColumns(), to - 1}, shown) : nullptr;
    PLPrintCommands::of(document)->setRepeatRowHeader(range.get());
}

void applyRepeatedColumns(PLDocument* document, int from, int to)
{
    TSSheet* shown = document->editView() ? document->editView()->sheet() : nullptr;
    if (!shown)
        return;
    // Rows and columns are swapped: here the column varies and the range runs over every row.
    Ref<TSColumnRange> range = from > 0 ? TSColumnRange::rangeFromPoint({from - 1, 0}, {to - 1, shown->maxRows()}, shown) : nullptr;
    PLPrintCommands::of(document)->setRepeatColumnHeader(range.get());
}

} // namespace

void PLSheetController::setRepeatRowsTo(int to)
{
    int from = repeatRowsFrom();
    // Keeps the range in order by moving the start. With 3 to 5 set, an end of 2 gives 2 to 2, and
    // an end of 0 gives 0 and so clears it; with nothing set, an end of 4 gives 4 to 4.
    if (to < from || (from == 0 && to > 0))
        from = to;
    runCommand([from, to](PLDocument* document) { applyRepeatedRows(document, from, to); });
    updateContent();
}

void PLSheetController::setRepeatRowsFrom(int from)
{
    // Here the end gives way: with 3 to 5 set, a start of 7 gives 7 to 7. A start of 0 clears the
    // range whatever the end is.
    const int to = std::max(from, repeatRowsTo());
    runCommand([from, to](PLDocument* document) { applyRepeatedRows(document, from, to); });
    updateContent();
}

// Follows the same rule as the rows: an end before the start, or an end without a start, makes a
// range of one column.
void PLSheetController::setRepeatColumnsTo(int to)
{
    int from = repeatColumnsFrom();
    if (to < from || (from == 0 && to > 0))
        from = to;
    runCommand([from, to](PLDocument* document) { applyRepeatedColumns(document, from, to); });
    updateContent();
}

void PLSheetController::setRepeatColumnsFrom(int from)
{
    // A start beyond the present end takes the end along, as with the rows.
    const int to = std::max(from, repeatColumnsTo());
    runCommand([from, to](PLDocument* document) { applyRepeatedColumns(document, from, to); });
    updateContent();
}

// Shared by both column fields; `from` tells which end of the range the text stands for.
void PLSheetController::commitColumnField(QLineEdit* field, bool from)
{
    // Losing focus during a refresh, or without a sheet, is not an edit.
    if (m_refreshing || !controller()->selection())
        return;
    QString error;
    const std::optional<int> number = m_columnFormatter->objectValueForString(field->text(), &error);
    if (!number) {
        // The field keeps no value it cannot take.
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), error, field);
        // Puts the range's present column back into the field after the message.
        updateContent();
        return;
    }
    // Leaving the field untouched must not write the range again or leave an undo step.
    if (*number == (from ? repeatColumnsFrom() : repeatColumnsTo()))
        return;
    if (from)
        setRepeatColumnsFrom(*number);
    else
        setRepeatColumnsTo(*number);
}

int PLSheetController::pageNumbers() const
{
    const TSSheet* shown = sheet();
    // -1 matches neither button's id, so without a sheet neither is chosen.
    if (!shown)
        return -1;
    return shown->isPageNumbersContinued() ? 0 : 1;
}

void PLSheetController::setPageNumbers(int choice)
{
    Ref<TSSheet> shown(sheet());
    if (!shown)
        return;
    runCommand([&](PLDocument* document) {
        // The start number is passed on as it is, so switching to "Continue" and back does not
        // lose it.
        changePageNumbering(document->undoManager(), shown, choice == 0, shown->startPageNumber());
        nameStep(document->undoManager(), "Page Numbers");
    });
    reannounceSheet();
}

int PLSheetController::startPageNumber() const
{
    return sheet() ? sheet()->startPageNumber() : 0;
}

void PLSheetController::setStartPageNumber(int number)
{
    Ref<TSSheet> shown(sheet());
    if (!shown)
        return;
    runCommand([&](PLDocument* document) {
        // The other half stays as it is: a new number does not change the choice.
        changePageNumbering(document->undoManager(), shown, shown->isPageNumbersContinued(), number);
        nameStep(document->undoManager(), "Page Numbers");
    });
    reannounceSheet();
}

// Reads only the sheet's own page setup, without falling back to the shared one.
bool PLSheetController::isHorizontallyFlipped() const
{
    const TSSheet* shown = sheet();
    return shown && shown->printInfo() && shown->printInfo()->value(FlippedKey).toBool();
}

void PLSheetController::setHorizontallyFlipped(bool flipped)
{
    Ref<TSSheet> shown(sheet());
    // Needs a page setup of the sheet's own, just as the getter does, and an actual change of
    // state.
    if (!shown || !shown->printInfo() || flipped == isHorizontallyFlipped())
        return;
    runCommand([&](PLDocument* document) {
        changePrintEntry(shown.get(), FlippedKey, flipped);
        nameStep(document->undoManager(), "Print Settings");
    });
    reannounceSheet();
}

QString PLSheetController::comments() const
{
    return sheet() ? sheet()->userData().value(CommentsKey).toString() : QString();
}

void PLSheetController::setComments(const QString& text)
{
    Ref<TSSheet> shown(sheet());
    // An equal text returns before the command, so no undo step comes from it.
    if (!shown || text == comments())
        return;
    runCommand(QStringLiteral("setSheetComment"), [&](PLDocument* document) {
        // The key path ends at the same user data entry that comments() reads.
        shown->setValueForKeyPath(text, QStringLiteral("userData.") + CommentsKey);
        nameStep(document->undoManager(), "Comments");
    });
    reannounceSheet();
}

void PLSheetController::showComment()
{
    const QString text = controller()->selection() ? comments() : QString();
    // Remembers what was shown, so that eventFilter() can tell typed text from text that was
    // merely visited.
    m_shownComment = text;
    // setPlainText() resets the cursor and the editor's own undo history, so an equal text is left
    // alone.
    if (m_comment->toPlainText() != text)
        m_comment->setPlainText(text);
}

bool PLSheetController::eventFilter(QObject* watched, QEvent* event)
{
    // The comment counts when the user leaves the text.
    if (watched == m_comment && event->type() == QEvent::FocusOut && controller()->selection()) {
        // Compared with the text last shown, not with the sheet, so that passing through the field
        // writes nothing.
        const QString text = m_comment->toPlainText();
        if (text != m_shownComment)
            setComments(text);
    }
    // The event goes on in any case; the filter only looks at it.
    return PLBasisController::eventFilter(watched, event);
}

// --- Graphics

void PLSheetController::updateInspectorWithSheet(TSSheet* shown)
{
    m_currentSheet = shown;
    fillGraphicsTable();
}

// Rebuilds the list for m_currentSheet, which must be set before. Row n of the table and
// m_listed[n] are the same graphic, and the selection code relies on that.
void PLSheetController::fillGraphicsTable()
{
    // Clearing the table can change its selection, which must not reach the edit view as the
    // user's choice.
    m_updateSelection = true;
    m_graphicsTable->clear();
    m_listed.clear();
    if (m_currentSheet) {
        int number = 0;
        for (const Ref<TSGraphicObject>& graphic : m_currentSheet->graphicObjects()) {
            m_listed.append(graphic);
            m_graphicsTable->addItem(graphicTitle(graphic.get(), ++number));
        }
    }
    m_updateSelection = false;
    // The call may come back here if the lists differ, but m_listed has just been copied from the
    // sheet, so it goes straight on to the selection.
    selectCurrentGraphics();
}

void PLSheetController::selectCurrentGraphics()
{
    // The sheet may have gained or lost graphics since the list was made.
    if (m_currentSheet && m_currentSheet->graphicObjects() != m_listed) {
        fillGraphicsTable();
        return;
    }
    m_updateSelection = true;
    const auto& selected = inspectorController()->graphics();
    // Without a list in the context every row is deselected.
    for (int row = 0; row < m_listed.size(); ++row)
        m_graphicsTable->item(row)->setSelected(selected && selected->contains(m_listed[row]));
    m_updateSelection = false;
}

// Sends only the difference between the table and the context to the view. With A and B selected
// there and rows B and C chosen here, A is removed, C is added and B is not touched.
void PLSheetController::graphicsTableSelectionChanged()
{
    const QList<Ref<TSGraphicObject>> context = inspectorController()->graphics().value_or(QList<Ref<TSGraphicObject>>());
    QList<Ref<TSGraphicObject>> chosen;
    for (int row = 0; row < m_listed.size(); ++row)
        if (m_graphicsTable->item(row)->isSelected())
            chosen.append(m_listed[row]);
    QList<Ref<TSGraphicObject>> deselect;
    for (const Ref<TSGraphicObject>& graphic : context)
        if (!chosen.contains(graphic))
            deselect.append(graphic);
    // A hidden graphic can be marked in the table but is not selected on the sheet.
    QList<Ref<TSGraphicObject>> select;
    for (const Ref<TSGraphicObject>& graphic : chosen)
        if (!context.contains(graphic) && graphic->isVisible())
            select.append(graphic);
    // Also the end of the road when the table already agrees with the context.
    if (deselect.isEmpty() && select.isEmpty())
        return;
    runCommand([&](PLDocument* document) {
        PLEditView* view = document->editView();
        if (!view)
            return;
        for (const Ref<TSGraphicObject>& graphic : deselect)
            view->removeSelectedGraphic(graphic.get());
        for (const Ref<TSGraphicObject>& graphic : select)
            view->addSelectedGraphic(graphic.get(), true);
        // Called once after all changes, so the inspector follows the final selection instead of
        // each step.
        document->updateInspector();
    });
}
