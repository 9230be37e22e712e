/*
 * Shows and edits the size, lock, merge state and comments of the selection. Data comes in from
 * the inspector controller: a changed key refreshes the controls, and a change of comments also
 * replaces the comment proxies. Edits go out through runCommand under a command name, except for
 * comment text, which a proxy sends to its document itself. Sizes are handled in points and
 * converted to the user's unit only at the two fields. Where the selected items disagree, a size
 * has no value, a flag is -1 and the comment view shows a placeholder.
 */
#include "PLColumnRowController.h"

#include "NotificationCenter.h"
#include "PLCellFormatCommands.h"
#include "PLCommentProxy.h"
#include "PLDocument.h"
#include "PLInspectorController.h"
#include "PLInspectorImages.h"
#include "PLInspectorWindowController.h"
#include "PLLengthField.h"
#include "PLLocalizedFormat.h"
#include "PLMeasurementTransformer.h"
#include "PLObjectController.h"
#include "PLPreferencesController.h"
#include "PLSizeCommands.h"
#include "PLUnitFormatter.h"
#include "TSColumn.h"
#include "TSRow.h"
#include "TSSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Maps the pane's three-way flags to a box: -1 is mixed, 0 is off and a positive value is on.
Qt::CheckState checkState(int state)
{
    return state < 0 ? Qt::PartiallyChecked : state ? Qt::Checked : Qt::Unchecked;
}

} // namespace

PLColumnRowController::PLColumnRowController()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("columnRowInspector"));
    view->setFixedWidth(PLInspectorImages::PaneWidth);
    view->setToolTip(PLLocalizedString(QStringLiteral("Column widths, row heights, locks and comments")));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(10, 8, 10, 10);

    auto* sizes = new QGroupBox(PLLocalizedString(QStringLiteral("Size")), view);
    auto* grid = new QGridLayout(sizes);
    m_width = new PLLengthField(sizes);
    m_width->setObjectName(QStringLiteral("widthField"));
    m_height = new PLLengthField(sizes);
    m_height->setObjectName(QStringLiteral("heightField"));
    auto* widthLabel = new QLabel(PLLocalizedString(QStringLiteral("Column width:")), sizes);
    auto* heightLabel = new QLabel(PLLocalizedString(QStringLiteral("Row height:")), sizes);
    widthLabel->setBuddy(m_width);
    heightLabel->setBuddy(m_height);
    m_width->setAccessibleName(widthLabel->text());
    m_height->setAccessibleName(heightLabel->text());
    m_automaticHeight = new QCheckBox(PLLocalizedString(QStringLiteral("Automatic height")), sizes);
    // The third state is needed to show rows that disagree, but it also makes a user's click pass
    // through the mixed state; moveOn deals with that.
    m_automaticHeight->setTristate(true);
    grid->addWidget(widthLabel, 0, 0);
    grid->addWidget(m_width, 0, 1);
    grid->addWidget(heightLabel, 1, 0);
    grid->addWidget(m_height, 1, 1);
    grid->addWidget(m_automaticHeight, 2, 1);
    layout->addWidget(sizes);

    auto* cells = new QGroupBox(PLLocalizedString(QStringLiteral("Cells")), view);
    auto* cellRows = new QVBoxLayout(cells);
    m_locked = new QCheckBox(PLLocalizedString(QStringLiteral("Locked")), cells);
    m_locked->setTristate(true);
    cellRows->addWidget(m_locked);
    auto* mergeRow = new QHBoxLayout;
    m_merge = new QPushButton(PLLocalizedString(QStringLiteral("Merge")), cells);
    m_split = new QPushButton(PLLocalizedString(QStringLiteral("Split")), cells);
    mergeRow->addWidget(m_merge);
    mergeRow->addWidget(m_split);
    mergeRow->addStretch(1);
    cellRows->addLayout(mergeRow);
    auto* commentLabel = new QLabel(PLLocalizedString(QStringLiteral("Comment:")), cells);
    m_comment = new QPlainTextEdit(cells);
    m_comment->setObjectName(QStringLiteral("commentView"));
    m_comment->setTabChangesFocus(true);
    m_comment->setFont(commentFont());
    // A few lines to begin with; a panel made taller gives them the room.
    m_comment->setFixedHeight(84);
    m_comment->setAccessibleName(PLLocalizedString(QStringLiteral("Comment")));
    commentLabel->setBuddy(m_comment);
    m_comment->installEventFilter(this);
    cellRows->addWidget(commentLabel);
    cellRows->addWidget(m_comment, 1);
    layout->addWidget(cells, 1);
    setView(view);
    // setFixedHeight pinned both limits to 84. Once the view is handed over they are loosened, so
    // the text view can shrink to 48 or grow with the panel.
    m_comment->setMinimumHeight(48);
    m_comment->setMaximumHeight(QWIDGETSIZE_MAX);

    // Each control is live where its menu item is.
    controller()->bind(m_width, [this] {
        // The range goes in before the value, so that the value meets the limit of the sheet now
        // shown. Without a sheet that limit is 0 points, and without a selection the field is
        // given no value.
        m_width->setRange(0.0, PLMeasurementTransformer::unitFromPoints(maxColumnWidth()).value_or(0.0));
        m_width->setValue(controller()->selection() ? PLMeasurementTransformer::unitFromPoints(columnWidth()) : std::nullopt);
    }, QStringLiteral("setColumnWidth"));
    controller()->bind(m_height, [this] {
        m_height->setRange(0.0, PLMeasurementTransformer::unitFromPoints(maxRowHeight()).value_or(0.0));
        m_height->setValue(controller()->selection() ? PLMeasurementTransformer::unitFromPoints(rowHeight()) : std::nullopt);
    }, QStringLiteral("setRowHeight"));
    controller()->bind(m_automaticHeight, [this] { m_automaticHeight->setCheckState(checkState(isAutomaticRowHeight())); },
                       QStringLiteral("setAutomaticHeight"));
    controller()->bind(m_locked, [this] { m_locked->setCheckState(checkState(isLocked())); }, QStringLiteral("toggleCellLocked"));
    controller()->bind(m_comment, [this] { showComment(); }, QStringLiteral("insertComment"));
    connect(m_width, &PLLengthField::valueEdited, this, [this](double value) { setColumnWidth(PLMeasurementTransformer::pointsFromUnit(value)); });
    connect(m_height, &PLLengthField::valueEdited, this, [this](double value) { setRowHeight(PLMeasurementTransformer::pointsFromUnit(value)); });
    // The check state becomes the setter's code: partly checked is -1, checked 1 and unchecked 0.
    // The clicked signal comes from clicks and not from setCheckState, so refreshing the box runs
    // no command.
    connect(m_automaticHeight, &QCheckBox::clicked, this, [this] { setAutomaticRowHeight(m_automaticHeight->checkState() == Qt::PartiallyChecked ? -1 : m_automaticHeight->checkState() == Qt::Checked); });
    connect(m_locked, &QCheckBox::clicked, this, [this] { setLocked(m_locked->checkState() == Qt::PartiallyChecked ? -1 : m_locked->checkState() == Qt::Checked); });
    connect(m_merge, &QPushButton::clicked, this, &PLColumnRowController::mergeCells);
    connect(m_split, &QPushButton::clicked, this, &PLColumnRowController::splitMergedCells);

    // Columns, rows, locks and the merge flags need only a refresh. New comments also need new
    // proxies, since the old ones stand for the former texts.
    m_contextConnection = connect(inspectorController(), &PLInspectorController::keyChanged, this, [this](PLInspectorController::Key key) {
        using Key = PLInspectorController::Key;
        if (key == Key::Columns || key == Key::Rows || key == Key::CellsLocked || key == Key::CanMergeCells
            || key == Key::CanSplitMergedCells) {
            updateContent();
        } else if (key == Key::Comments) {
            updateContent();
            setComments(inspectorController()->comments());
        }
    });
    NotificationCenter::defaultCenter().addObserver(this, PLPreferencesController::MeasurementUnitsChangedNotification, nullptr,
                                                    [this](const Notification&) { measurementUnitsChanged(); });
    // Units come first, so that the first values are written in them. The comments are fetched by
    // hand because no key change announces those already there.
    setFormatter();
    updateContent();
    setComments(inspectorController()->comments());
}

// A pane that was not closed explicitly is closed here. Within a destructor the call reaches this
// class's close, not an override in a subclass.
PLColumnRowController::~PLColumnRowController()
{
    if (!m_closed)
        close();
}

QString PLColumnRowController::label() const
{
    return PLLocalizedString(QStringLiteral("Column/Row/Cell"));
}

QIcon PLColumnRowController::image() const
{
    return PLInspectorImages::image(QStringLiteral("InspectorColumnAndRow"));
}

// The pane offers itself only when the base has content and at least one column and one row are
// selected. A missing list and an empty one count the same.
QObject* PLColumnRowController::content()
{
    const PLInspectorController* context = inspectorController();
    const bool columns = context->columns() && !context->columns()->isEmpty();
    const bool rows = context->rows() && !context->rows()->isEmpty();
    return PLBasisController::content() && columns && rows ? this : nullptr;
}

void PLColumnRowController::updateContent()
{
    PLBasisController::updateContent();
    // The limits are read again (the bindings above read them at every refresh); merging
    // follows what the selection allows.
    const bool editable = controller()->selection() && controller()->isEditable();
    // Each button needs an editable selection, the context's word that the merge or split is
    // possible, and a command that applies at the moment.
    m_merge->setEnabled(editable && inspectorController()->canMergeCells() && applies(QStringLiteral("mergeCells")));
    m_split->setEnabled(editable && inspectorController()->canSplitMergedCells() && applies(QStringLiteral("splitMergedCells")));
}

void PLColumnRowController::activate()
{
    if (PLInspectorWindowController* window = windowController())
        window->makeResizable(true);
}

int PLColumnRowController::maxHeight() const
{
    return 2 * defHeight();
}

void PLColumnRowController::close()
{
    if (m_closed)
        return;
    // Set first, so that a second close returns at once and commentEdited does nothing from here
    // on.
    m_closed = true;
    disconnect(m_contextConnection);
    NotificationCenter::defaultCenter().removeObserver(this);
    // Proxies freed now send nothing: their document goes first.
    for (const std::shared_ptr<PLCommentProxy>& proxy : std::as_const(m_proxies))
        proxy->setDocument(nullptr);
    m_proxies.clear();
    // The pointer is null if the view has already been destroyed. Taking the filter off keeps a
    // late focus loss from being handled as an edit.
    if (m_comment)
        m_comment->removeEventFilter(this);
    PLBasisController::close();
}

void PLColumnRowController::setFormatter()
{
    m_width->followMeasurementUnits();
    m_height->followMeasurementUnits();
}

void PLColumnRowController::measurementUnitsChanged()
{
    // The fields change unit before the values are read again, so that the numbers written match
    // the unit shown.
    setFormatter();
    updateContent();
}

std::optional<float> PLColumnRowController::columnWidth() const
{
    // Widths of 60 and 60 give 60, while 60 and 80 give nothing.
    const auto& columns = inspectorController()->columns();
    return columns ? agreedValue(*columns, [](const Ref<TSColumn>& column) { return column->realWidth(); }) : std::nullopt;
}

std::optional<float> PLColumnRowController::rowHeight() const
{
    const auto& rows = inspectorController()->rows();
    return rows ? agreedValue(*rows, [](const Ref<TSRow>& row) { return row->realHeight(); }) : std::nullopt;
}

void PLColumnRowController::setColumnWidth(float points)
{
    runCommand(QStringLiteral("setColumnWidth"), [points](PLDocument* document) { PLSizeCommands::of(document)->setColumnWidth(points); });
}

void PLColumnRowController::setRowHeight(float points)
{
    runCommand(QStringLiteral("setRowHeight"), [points](PLDocument* document) { PLSizeCommands::of(document)->setRowHeight(points); });
}

float PLColumnRowController::maxColumnWidth() const
{
    TSSheet* shown = sheet();
    return shown ? shown->maxColumnWidth() : 0.0f;
}

float PLColumnRowController::maxRowHeight() const
{
    TSSheet* shown = sheet();
    return shown ? shown->maxRowHeight() : 0.0f;
}

int PLColumnRowController::isAutomaticRowHeight() const
{
    // No rows reads as off, not as mixed. Two automatic rows give 1, one automatic and one fixed
    // row give -1.
    const auto& rows = inspectorController()->rows();
    if (!rows || rows->isEmpty())
        return 0;
    const std::optional<bool> automatic = agreedValue(*rows, [](const Ref<TSRow>& row) { return row->isAutomaticHeight(); });
    return automatic ? int(*automatic) : -1;
}

int PLColumnRowController::isLocked() const
{
    const auto& locks = inspectorController()->cellsLocked();
    if (!locks || locks->isEmpty())
        return 0;
    const std::optional<bool> locked = agreedValue(*locks, [](bool flag) { return flag; });
    return locked ? int(*locked) : -1;
}

// Makes a click end in a definite state. A three-state box steps from unchecked to mixed to
// checked and back to unchecked, so a click on an unchecked box arrives as -1 and is turned into
// checked and 1. From mixed the click itself gives 1, and from checked it gives 0; both pass
// through unchanged.
int PLColumnRowController::moveOn(QCheckBox* button, int state)
{
    // A click into the mixed state moves on to a definite one.
    if (state >= 0)
        return state;
    button->setCheckState(Qt::Checked);
    return 1;
}

void PLColumnRowController::setAutomaticRowHeight(int state)
{
    state = moveOn(m_automaticHeight, state);
    runCommand(QStringLiteral("setAutomaticHeight"), [state](PLDocument* document) { PLSizeCommands::setAutomaticRowHeight(document, state == 1); });
}

void PLColumnRowController::setLocked(int state)
{
    state = moveOn(m_locked, state);
    runCommand(QStringLiteral("toggleCellLocked"), [state](PLDocument* document) { PLCellFormatCommands::setCellLocked(document, state == 1); });
}

QFont PLColumnRowController::commentFont() const
{
    QFont font = QApplication::font();
    // One point below the application font but not under 7: 9 gives 8, and 7.5 gives 7. A font
    // sized in pixels reports -1 here and also gives 7.
    font.setPointSizeF(std::max(7.0, font.pointSizeF() - 1.0));
    return font;
}

void PLColumnRowController::setComments(const std::optional<QStringList>& comments)
{
    // Old proxies are detached before they are dropped, because commentEdited may still hold them;
    // without a document they only store text.
    for (const std::shared_ptr<PLCommentProxy>& proxy : std::as_const(m_proxies))
        proxy->setDocument(nullptr);
    m_proxies.clear();
    if (comments)
        for (const QString& comment : *comments)
            m_proxies.append(PLCommentProxy::commentProxyWithComment(comment, currentDocument()));
    showComment();
}

void PLColumnRowController::showComment()
{
    if (!m_comment)
        return;
    const bool several = m_proxies.size() > 1;
    // Text is shown for exactly one comment. With several, the view is empty and so is
    // m_shownComment, so leaving the view untouched does not count as an edit and cannot wipe the
    // comments.
    m_shownComment = !controller()->selection() || m_proxies.isEmpty() || several ? QString() : m_proxies.first()->comment();
    m_comment->setPlaceholderText(several ? PLLocalizedString(QStringLiteral("Multiple Values")) : QString());
    // Setting equal text would still reset the cursor and the undo history.
    if (m_comment->toPlainText() != m_shownComment)
        m_comment->setPlainText(m_shownComment);
}

void PLColumnRowController::commentEdited(const QString& text)
{
    if (m_closed)
        return;
    // Recorded before the commands run, so that a second focus loss with the same text sends
    // nothing.
    m_shownComment = text;
    // A proxy's command refreshes the context, which replaces the proxies: walk a copy.
    const QList<std::shared_ptr<PLCommentProxy>> selected = m_proxies;
    // Take proxies holding a and b, and the new text c. The first sends c to the document; if that
    // refreshes the comments, setComments detaches the second, which then only stores c, and the
    // command does not run twice.
    for (const std::shared_ptr<PLCommentProxy>& proxy : selected)
        proxy->setComment(text);
}

bool PLColumnRowController::eventFilter(QObject* watched, QEvent* event)
{
    // Typed text is committed when the view loses focus, and only if it differs from what was last
    // shown. The event goes on to the base in either case.
    if (watched == m_comment && event->type() == QEvent::FocusOut && m_comment->toPlainText() != m_shownComment
        && controller()->selection() && controller()->isEditable() && applies(QStringLiteral("insertComment")))
        commentEdited(m_comment->toPlainText());
    return PLBasisController::eventFilter(watched, event);
}

void PLColumnRowController::mergeCells()
{
    runCommand(QStringLiteral("mergeCells"), &PLCellFormatCommands::mergeCells);
}

void PLColumnRowController::splitMergedCells()
{
    runCommand(QStringLiteral("splitMergedCells"), &PLCellFormatCommands::splitMergedCells);
}
