/*
 * Shows the frames of the selected graphics in a pane and writes edits back to each of them.
 * Reading goes from the inspector controller's graphics through the getters into the refresh
 * functions bound in the constructor. Writing goes the other way: a field's value becomes points,
 * a setter hands changeFrames() a function from old frame to new, and changeFrame() stores each
 * result with its undo record and announces the graphics again. The constructor needs its widgets
 * built before they are bound, since binding refreshes at once. close() must cut the connection
 * and the observer, because both hold this object.
 */
#include "PLMetricsController.h"

#include "NotificationCenter.h"
#include "PLDocument.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLInspectorController.h"
#include "PLInspectorImages.h"
#include "PLLengthField.h"
#include "PLLocalizedFormat.h"
#include "PLMainMenu.h"
#include "PLMeasurementTransformer.h"
#include "PLObjectController.h"
#include "PLPreferencesController.h"
#include "TSGraphicObject.h"
#include "TSGraphicView.h"
#include "TSNamedGraphic.h"
#include "UndoManager.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Does nothing without a document or an edit view. Callers run it on both sides of a change, so
// that the area a graphic leaves is repainted as well as the one it comes to.
void redisplay(PLDocument* document, const TSGraphicObject* graphic)
{
    if (PLEditView* view = document ? document->editView() : nullptr)
        graphic->setNeedsDisplayInView(view->graphicView(), true);
}

// Every pane showing the graphics reads them again.
void reannounceGraphics()
{
    PLInspectorController& context = PLInspectorController::sharedInstance();
    // The list handed over is the one already set: the graphics changed inside, not the selection.
    context.setGraphics(context.graphics());
}

// One graphic's frame with its way back; undo and redo come through here again.
void changeFrame(QPointer<PLDocument> document, const Ref<TSGraphicObject>& graphic, const QRectF& frame)
{
    // Read before anything is written, since the undo record needs the value being replaced.
    const QRectF old = graphic->frame();
    // An equal frame leaves no undo record, and QRectF compares approximately, so rounding noise
    // does not count as a change. The QPointer is null once the document is gone, and a late undo
    // then does nothing.
    if (old == frame || !document)
        return;
    // The record keeps the graphic alive through its Ref. Going from width 100 to 50 stores 100;
    // undoing calls changeFrame() with 100, which in turn stores 50 as the redo.
    if (UndoManager* undo = document->undoManager())
        undo->registerUndo(graphic.get(), [document, graphic, old] { changeFrame(document, graphic, old); });
    redisplay(document, graphic.get());
    graphic->setFrame(frame);
    redisplay(document, graphic.get());
    reannounceGraphics();
}

// Works as changeFrame() does, for the proportions flag: equal values return early, the old flag
// is recorded before the new one is set, and undo runs back through here.
void changeConstrainProportions(QPointer<PLDocument> document, const Ref<TSGraphicObject>& graphic, bool constrain)
{
    const bool old = graphic->isConstrainProportions();
    if (old == constrain || !document)
        return;
    if (UndoManager* undo = document->undoManager())
        undo->registerUndo(graphic.get(), [document, graphic, old] { changeConstrainProportions(document, graphic, old); });
    redisplay(document, graphic.get());
    graphic->setConstrainProportions(constrain);
    redisplay(document, graphic.get());
    reannounceGraphics();
}

// Puts a label in the given column and its field in the next one, so a pair takes two columns of
// the grid. The name becomes the object name, while the label text is a key for localization and,
// translated, also the accessible name. The parent owns both widgets.
PLLengthField* lengthField(QWidget* parent, const char* name, const char* label, QGridLayout* grid, int row, int column)
{
    auto* field = new PLLengthField(parent);
    field->setObjectName(QString::fromLatin1(name));
    auto* text = new QLabel(PLLocalizedString(QString::fromLatin1(label)), parent);
    text->setBuddy(field);
    field->setAccessibleName(text->text());
    grid->addWidget(text, row, column);
    grid->addWidget(field, row, column + 1);
    return field;
}

} // namespace

// The top left corner stays. A constrained frame of 200 x 100 set to width 50 becomes 50 x 25,
// from 50 / 200 * 100; unconstrained it becomes 50 x 100.
QRectF PLMetricsController::resizedToWidth(const QRectF& frame, float width, bool constrained)
{
    float height = float(frame.height());
    // A graphic without width has no ratio to keep: its height stays.
    if (constrained && frame.width() != 0.0)
        height = (width / float(frame.width())) * height;
    return QRectF(frame.x(), frame.y(), width, height);
}

// The counterpart for heights: 200 x 100 constrained to height 50 becomes 100 x 50. A frame of
// height 0 keeps its width, which also avoids the division by zero.
QRectF PLMetricsController::resizedToHeight(const QRectF& frame, float height, bool constrained)
{
    float width = float(frame.width());
    if (constrained && frame.height() != 0.0)
        width = (height / float(frame.height())) * width;
    return QRectF(frame.x(), frame.y(), width, height);
}

PLMetricsController::PLMetricsController()
{
    setEditCommand(QStringLiteral("formatGraphics"));
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("metricsInspector"));
    view->setFixedWidth(PLInspectorImages::PaneWidth);
    view->setToolTip(PLLocalizedString(QStringLiteral("Size and position of graphics")));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(10, 8, 10, 10);

    auto* size = new QGroupBox(PLLocalizedString(QStringLiteral("Size")), view);
    auto* sizeGrid = new QGridLayout(size);
    m_width = lengthField(size, "widthField", "Width:", sizeGrid, 0, 0);
    m_height = lengthField(size, "heightField", "Height:", sizeGrid, 1, 0);
    m_constrain = new QCheckBox(PLLocalizedString(QStringLiteral("Constrain proportions")), size);
    m_constrain->setObjectName(QStringLiteral("constrainProportionsButton"));
    // Needed to show a mixed selection. It also puts the partial state into the click cycle, so a
    // click on an unchecked box arrives as partial and setConstrainProportions() turns it into
    // checked.
    m_constrain->setTristate(true);
    sizeGrid->addWidget(m_constrain, 2, 1);
    m_originalSize = new QPushButton(PLLocalizedString(QStringLiteral("Original Size")), size);
    m_originalSize->setObjectName(QStringLiteral("originalSizeButton"));
    sizeGrid->addWidget(m_originalSize, 3, 1);
    layout->addWidget(size);

    auto* position = new QGroupBox(PLLocalizedString(QStringLiteral("Position")), view);
    auto* positionGrid = new QGridLayout(position);
    m_x = lengthField(position, "offsetXField", "Horizontal:", positionGrid, 0, 0);
    m_y = lengthField(position, "offsetYField", "Vertical:", positionGrid, 1, 0);
    layout->addWidget(position);

    auto* flips = new QHBoxLayout;
    m_flipHorizontally = new QPushButton(PLLocalizedString(QStringLiteral("Flip Horizontally")), view);
    m_flipHorizontally->setObjectName(QStringLiteral("flipHorizontallyButton"));
    m_flipVertically = new QPushButton(PLLocalizedString(QStringLiteral("Flip Vertically")), view);
    m_flipVertically->setObjectName(QStringLiteral("flipVerticallyButton"));
    flips->addWidget(m_flipHorizontally);
    flips->addWidget(m_flipVertically);
    layout->addLayout(flips);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(PLLocalizedString(QStringLiteral("File:")), view));
    m_fileInfo = new QLabel(view);
    m_fileInfo->setObjectName(QStringLiteral("fileInfoField"));
    m_fileInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fileRow->addWidget(m_fileInfo, 1);
    layout->addLayout(fileRow);
    layout->addStretch(1);
    setView(view);

    // Pairs a field with its getter and setter as member pointers, so that one loop wires all four
    // lengths alike.
    struct Length {
        PLLengthField* field;
        std::optional<float> (PLMetricsController::*read)() const;
        void (PLMetricsController::*write)(float);
    };
    for (const Length& length : {Length{m_width, &PLMetricsController::width, &PLMetricsController::setWidth},
                                 Length{m_height, &PLMetricsController::height, &PLMetricsController::setHeight},
                                 Length{m_x, &PLMetricsController::offsetX, &PLMetricsController::setOffsetX},
                                 Length{m_y, &PLMetricsController::offsetY, &PLMetricsController::setOffsetY}}) {
        // Copied out because the lambdas below run long after the list that `length` refers to is
        // gone.
        PLLengthField* field = length.field;
        auto read = length.read;
        auto write = length.write;
        // Positions may be negative on a page's left or top edge; sizes are not limited here.
        field->setRange(-1.0e6, 1.0e6);
        // Without a selection the field gets no value; with one it gets the getter's answer, which
        // is itself empty where the graphics differ.
        controller()->bind(field, [this, field, read] {
            field->setValue(controller()->selection() ? PLMeasurementTransformer::unitFromPoints((this->*read)()) : std::nullopt);
        });
        connect(field, &PLLengthField::valueEdited, this, [this, write](double value) {
            (this->*write)(PLMeasurementTransformer::pointsFromUnit(value));
        });
    }
    controller()->bind(m_constrain, [this] {
        // -1 stands for graphics that differ and shows as the partial state; 1 and 0 are checked
        // and unchecked.
        const int state = isConstrainProportions();
        m_constrain->setCheckState(state < 0 ? Qt::PartiallyChecked : state ? Qt::Checked : Qt::Unchecked);
    });
    // clicked comes from the user and not from setCheckState(), so the refresh above does not
    // write its own value back to the graphics.
    connect(m_constrain, &QCheckBox::clicked, this, [this] {
        setConstrainProportions(m_constrain->checkState() == Qt::PartiallyChecked ? -1 : m_constrain->checkState() == Qt::Checked);
    });
    // The buttons have no value to show. They are bound so that they are enabled and disabled
    // together with the fields.
    controller()->bind(m_originalSize, [] {});
    controller()->bind(m_flipHorizontally, [] {});
    controller()->bind(m_flipVertically, [] {});
    controller()->bind(m_fileInfo, [this] { m_fileInfo->setText(name().value_or(QString())); });
    connect(m_originalSize, &QPushButton::clicked, this, &PLMetricsController::setOriginalSize);
    // The text must be the name of the window's action: flip() looks the action up by it, and
    // updateContent() asks applies() with the same one.
    connect(m_flipHorizontally, &QPushButton::clicked, this, [this] { flip("flipHorizontally"); });
    connect(m_flipVertically, &QPushButton::clicked, this, [this] { flip("flipVertically"); });

    // Kept in a member so that close() can cut exactly this connection. Both keys matter, since
    // another document brings other graphics and another lock state.
    m_contextConnection = connect(inspectorController(), &PLInspectorController::keyChanged, this, [this](PLInspectorController::Key key) {
        if (key == PLInspectorController::Key::Graphics || key == PLInspectorController::Key::CurrentDocument)
            updateContent();
    });
    NotificationCenter::defaultCenter().addObserver(this, PLPreferencesController::MeasurementUnitsChangedNotification, nullptr,
                                                    [this](const Notification&) {
                                                        // The fields take the new unit before the values are
                                                        // read again, so that number and unit change
                                                        // together.
                                                        for (PLLengthField* field : {m_width, m_height, m_x, m_y})
                                                            field->followMeasurementUnits();
                                                        updateContent();
                                                    });
    for (PLLengthField* field : {m_width, m_height, m_x, m_y})
        field->followMeasurementUnits();
    updateContent();
}

PLMetricsController::~PLMetricsController()
{
    // The pane may have been closed earlier. A virtual call from a destructor stays in this class,
    // so this is the close() below.
    if (!m_closed)
        close();
}

QString PLMetricsController::label() const
{
    return PLLocalizedString(QStringLiteral("Metrics"));
}

QIcon PLMetricsController::image() const
{
    return PLInspectorImages::image(QStringLiteral("InspectorMetrics"));
}

// The pane counts as having content only while the base class has some and at least one graphic is
// selected; an empty selection gives null.
QObject* PLMetricsController::content()
{
    return PLBasisController::content() && !graphics().isEmpty() ? this : nullptr;
}

void PLMetricsController::updateContent()
{
    // The base class goes first. The three buttons are bound without a command, so an enabling
    // pass of the object controller switches them on with the rest, and their narrower conditions
    // have to be set afterwards.
    PLBasisController::updateContent();
    // The pane's command covers the lock; the flips are their menu items.
    const bool editable = controller()->selection() && controller()->isEditable();
    m_originalSize->setEnabled(editable && isOriginalSizeEnabled());
    m_flipHorizontally->setEnabled(editable && canFlipHorizontally() && applies(QStringLiteral("flipHorizontally")));
    m_flipVertically->setEnabled(editable && canFlipVertically() && applies(QStringLiteral("flipVertically")));
}

// May be called more than once. The connection and the observer go before the base class closes,
// so that neither calls updateContent() on a closed pane.
void PLMetricsController::close()
{
    if (m_closed)
        return;
    m_closed = true;
    disconnect(m_contextConnection);
    NotificationCenter::defaultCenter().removeObserver(this);
    PLBasisController::close();
}

// Turns "no list" into an empty one, so callers test only isEmpty(). It is a copy, which lets a
// caller walk it while changeFrame() sets the context's graphics again.
QList<Ref<TSGraphicObject>> PLMetricsController::graphics() const
{
    return inspectorController()->graphics().value_or(QList<Ref<TSGraphicObject>>());
}

// Gives the value shared by the whole selection: widths 100, 100 and 80 give nothing. A plain
// function pointer is taken, so the lambdas passed in cannot capture.
std::optional<float> PLMetricsController::agreed(float (*read)(const TSGraphicObject*)) const
{
    const QList<Ref<TSGraphicObject>> list = graphics();
    if (list.isEmpty())
        return std::nullopt;
    const float first = read(list.first().get());
    // Starts with the first graphic again on purpose: comparing it with itself is what rejects a
    // NaN when only one graphic is selected.
    for (const Ref<TSGraphicObject>& graphic : list) {
        const float value = read(graphic.get());
        // A NaN agrees with nothing.
        if (!(value == first))
            return std::nullopt;
    }
    return first;
}

// The comparison is made after narrowing to float, so widths that differ only beyond float
// precision still agree and are shown.
std::optional<float> PLMetricsController::width() const
{
    return agreed([](const TSGraphicObject* g) { return float(g->frame().width()); });
}

std::optional<float> PLMetricsController::height() const
{
    return agreed([](const TSGraphicObject* g) { return float(g->frame().height()); });
}

std::optional<float> PLMetricsController::offsetX() const
{
    return agreed([](const TSGraphicObject* g) { return float(g->frame().x()); });
}

std::optional<float> PLMetricsController::offsetY() const
{
    return agreed([](const TSGraphicObject* g) { return float(g->frame().y()); });
}

// Common path of the size, position and original size setters. `change` computes a new frame from
// the graphic and must leave the graphic as it is; writing and undo are done here.
void PLMetricsController::changeFrames(const std::function<QRectF(const TSGraphicObject*)>& change, const char* undoName)
{
    const QList<Ref<TSGraphicObject>> list = graphics();
    if (list.isEmpty())
        return;
    // The lambda borrows its surroundings by reference, so it is valid only while this call lasts.
    runCommand([&](PLDocument* document) {
        bool changed = false;
        for (const Ref<TSGraphicObject>& graphic : list) {
            const QRectF frame = change(graphic.get());
            // Compared before changeFrame(), after which the graphic would already report the new
            // frame.
            changed = changed || frame != graphic->frame();
            changeFrame(document, graphic, frame);
        }
        // An edit that moved nothing has no undo step of its own to name.
        if (changed && document->changeRegistered())
            document->undoManager()->setActionName(PLLocalizedString(QString::fromLatin1(undoName)));
    });
    // Runs also when nothing was changed, so that a typed value gives way to what the graphics
    // really have.
    updateContent();
}

// Each graphic follows its own flag. With 50 entered, a constrained 200 x 100 becomes 50 x 25
// while a free 80 x 80 beside it becomes 50 x 80.
void PLMetricsController::setWidth(float points)
{
    changeFrames([points](const TSGraphicObject* g) { return resizedToWidth(g->frame(), points, g->isConstrainProportions()); }, "Resize");
}

void PLMetricsController::setHeight(float points)
{
    changeFrames([points](const TSGraphicObject* g) { return resizedToHeight(g->frame(), points, g->isConstrainProportions()); }, "Resize");
}

void PLMetricsController::setOffsetX(float points)
{
    changeFrames([points](const TSGraphicObject* g) {
        QRectF frame = g->frame();
        // moveLeft() shifts the whole frame; setLeft() would keep the right edge and change the
        // width.
        frame.moveLeft(points);
        return frame;
    }, "Move");
}

void PLMetricsController::setOffsetY(float points)
{
    changeFrames([points](const TSGraphicObject* g) {
        QRectF frame = g->frame();
        frame.moveTop(points);
        return frame;
    }, "Move");
}

// An empty selection answers 0, the same as graphics that are all free.
int PLMetricsController::isConstrainProportions() const
{
    const QList<Ref<TSGraphicObject>> list = graphics();
    if (list.isEmpty())
        return 0;
    const bool first = list.first()->isConstrainProportions();
    for (const Ref<TSGraphicObject>& graphic : list)
        if (graphic->isConstrainProportions() != first)
            return -1;
    return first ? 1 : 0;
}

void PLMetricsController::setConstrainProportions(int state)
{
    const QList<Ref<TSGraphicObject>> list = graphics();
    if (list.isEmpty())
        return;
    // A click on the mixed state moves on to a definite one: the user never sets "mixed".
    if (state < 0) {
        // Set from code, this emits no clicked, so the setter is not entered a second time.
        m_constrain->setCheckState(Qt::Checked);
        state = 1;
    }
    const bool constrain = state == 1;
    runCommand([&](PLDocument* document) {
        for (const Ref<TSGraphicObject>& graphic : list)
            changeConstrainProportions(document, graphic, constrain);
        if (document->changeRegistered())
            document->undoManager()->setActionName(PLLocalizedString(QStringLiteral("Constrain Proportions")));
    });
    updateContent();
}

// One graphic away from its original size is enough to offer the button; an empty selection gives
// false.
bool PLMetricsController::isOriginalSizeEnabled() const
{
    for (const Ref<TSGraphicObject>& graphic : graphics())
        if (!graphic->isOriginalSize())
            return true;
    return false;
}

// The top left corner stays and only the size is replaced. The proportions flag is not consulted.
// A graphic whose frame already matches gets no undo record.
void PLMetricsController::setOriginalSize()
{
    changeFrames([](const TSGraphicObject* g) { return QRectF(g->frame().topLeft(), g->originalSize()); }, "Original Size");
}

// Once a name is found, every later named graphic must carry the same one, an empty name included:
// "" then "a.png" gives "a.png", but "a.png" then "" gives nothing.
std::optional<QString> PLMetricsController::name() const
{
    std::optional<QString> found;
    for (const Ref<TSGraphicObject>& graphic : graphics()) {
        // Only pictures and PDF pages carry the name of their file.
        const auto* named = dynamic_cast<const TSNamedGraphic*>(graphic.get());
        if (!named)
            continue;
        const QString text = named->name();
        if (!found) {
            // Graphics without a name are passed over until one has a name.
            if (!text.isEmpty())
                found = text;
        } else if (text != *found) {
            return std::nullopt;
        }
    }
    return found;
}

// One graphic that can be flipped is enough; the command itself then deals with the selection.
bool PLMetricsController::canFlipHorizontally() const
{
    for (const Ref<TSGraphicObject>& graphic : graphics())
        if (graphic->canFlipHorizontally())
            return true;
    return false;
}

bool PLMetricsController::canFlipVertically() const
{
    for (const Ref<TSGraphicObject>& graphic : graphics())
        if (graphic->canFlipVertically())
            return true;
    return false;
}

// The flips are the document's own commands, as the Arrange menu runs them.
void PLMetricsController::flip(const char* command)
{
    // Without a document, a main window or an action of that name the click does nothing.
    PLDocument* document = currentDocument();
    PLDocumentWindow* documentWindow = document ? document->mainWindow() : nullptr;
    QAction* action = documentWindow ? documentWindow->action(QString::fromLatin1(command)) : nullptr;
    if (!action)
        return;
    // Brings the enabled states up to date for this document first, so that isEnabled() below
    // answers for the present selection.
    PLMainMenu::validate(documentWindow->actions(), document);
    if (action->isEnabled())
        action->trigger();
}
