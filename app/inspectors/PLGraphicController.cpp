/*
 * Builds an inspector pane for fill, outline or cell border, shadow and opacity, and carries
 * values between its controls and the selected cell styles or graphics. Readers boil the selection
 * down to one agreed value, or none when it is mixed, and closures bound to the controls show the
 * result. Edits travel the other way, from control signals through the setters into a document
 * command, where graphics are changed one key path at a time with undo. The flag m_refreshing
 * makes the setters that change the document ignore calls while the pane is being filled. The
 * menus must be built before the first refresh, because readers look values up in them.
 */
#include "PLGraphicController.h"

#include "PLCellFormatCommands.h"
#include "PLColorWell.h"
#include "PLDocument.h"
#include "PLEditView.h"
#include "PLInspectorController.h"
#include "PLInspectorImages.h"
#include "PLLengthField.h"
#include "PLLocalizedFormat.h"
#include "PLObjectController.h"
#include "PLSliderAngleTransformer.h"
#include "PLStylePreview.h"
#include "TSChart.h"
#include "TSColor.h"
#include "TSGraphicObject.h"
#include "TSGraphicView.h"
#include "TSPatternedLine.h"
#include "TSShadow.h"
#include "TSStroke.h"
#include "TSStyle.h"
#include "UndoManager.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The prefixes matter as much as the names: "stroke." and "shadowSettings." decide which part of a
// graphic is read or written, and the latter also makes missing shadow settings come into being. A
// new key must be added to both valueForKeyPath and writeValue.
const QString KeyColor = QStringLiteral("color");
const QString KeyStrokeType = QStringLiteral("stroke.type");
const QString KeyStrokeColor = QStringLiteral("stroke.color");
const QString KeyStrokeWidth = QStringLiteral("stroke.lineWidth");
const QString KeyShadowColor = QStringLiteral("shadowSettings.color");
const QString KeyShadowAngle = QStringLiteral("shadowSettings.angle");
const QString KeyShadowOffset = QStringLiteral("shadowSettings.offset");
const QString KeyShadowBlur = QStringLiteral("shadowSettings.blur");
const QString KeyShadowOpacity = QStringLiteral("shadowSettings.opacity");
const QString KeyOpacity = QStringLiteral("opacity");

// The item role holding a stroke item's title, which the value is matched by.
constexpr int TitleRole = Qt::UserRole;
// The item role holding a line style number, which choosedBorder reads back from the border menu.
constexpr int TagRole = Qt::UserRole + 1;

// Line styles in the order the border menu offers them; style 8 is not offered.
constexpr int BorderLineStyles[] = {6, 1, 4, 5, 13, 11, 10, 12, 3, 9, 2, 7};

// Called around a change so that both the old and the new area are repainted. Without a document
// or an open edit view there is nothing to repaint.
void redisplay(PLDocument* document, const TSGraphicObject* graphic)
{
    if (PLEditView* view = document ? document->editView() : nullptr)
        graphic->setNeedsDisplayInView(view->graphicView(), true);
}

// The shadow colour without its alpha: the shadow's opacity is a key of its own, so that
// picking a colour leaves the opacity as it was.
QColor opaque(QColor color)
{
    if (color.isValid())
        color.setAlpha(255);
    return color;
}

// Colours are compared as colours if either side is one, and two ints exactly. Anything else is
// compared as float, so an int 3 equals a float 3.0.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.metaType() == QMetaType::fromType<QColor>() || b.metaType() == QMetaType::fromType<QColor>())
        return a.value<QColor>() == b.value<QColor>();
    if (a.metaType() == QMetaType::fromType<int>() && b.metaType() == QMetaType::fromType<int>())
        return a.toInt() == b.toInt();
    return a.toFloat() == b.toFloat();
}

// What the values met agree on: an empty value is passed over until a first value is met;
// after that any other value, an empty one included, makes a mix.
class Agreement {
public:
    // False once mixed.
    bool meet(const QVariant& value)
    {
        if (!m_found) {
            if (value.isValid())
                m_found = value;
            return true;
        }
        m_mixed = m_mixed || !value.isValid() || !sameValue(value, *m_found);
        return !m_mixed;
    }
    // A mix and a selection without any value both come out as nullopt, so callers cannot tell the
    // two apart.
    std::optional<QVariant> result() const { return m_mixed ? std::nullopt : m_found; }

private:
    std::optional<QVariant> m_found;
    bool m_mixed = false;
};

// Stores a value without undo or redisplay, which setValueForKeyPath adds around it. A graphic
// lacking the stroke or shadow settings that the key addresses is left as it is.
void writeValue(TSGraphicObject* graphic, const QString& keyPath, const QVariant& value)
{
    if (keyPath == KeyOpacity) {
        graphic->setOpacity(std::clamp(value.toFloat(), 0.0f, 1.0f));
    } else if (keyPath == KeyColor) {
        graphic->setColor(value.value<QColor>());
    } else if (keyPath.startsWith(QLatin1String("stroke."))) {
        TSStroke* stroke = graphic->stroke();
        if (!stroke)
            return;
        if (keyPath == KeyStrokeType)
            stroke->setType(value.toInt());
        else if (keyPath == KeyStrokeColor)
            stroke->setColor(value.value<QColor>());
        else if (keyPath == KeyStrokeWidth)
            stroke->setLineWidth(value.toFloat());
    } else if (TSShadow* shadow = graphic->shadowSettings()) {
        if (keyPath == KeyShadowColor) {
            // The colour arrives without its transparency, so the opacity is read before the
            // colour is set and put back after it. Reading it later could pick up the new colour's
            // full opacity.
            const float opacity = shadow->opacity();
            shadow->setColor(opaque(value.value<QColor>()));
            shadow->setOpacity(opacity);
        } else if (keyPath == KeyShadowAngle) {
            shadow->setAngle(value.toInt());
        } else if (keyPath == KeyShadowOffset) {
            shadow->setOffset(value.toInt());
        } else if (keyPath == KeyShadowBlur) {
            shadow->setBlur(value.toFloat());
        } else if (keyPath == KeyShadowOpacity) {
            shadow->setOpacity(value.toFloat());
        }
    }
}

// A new pixmap's pixels are undefined until filled, so it is cleared before anything is painted on
// it.
QPixmap blankPicture(int width, int height)
{
    QPixmap picture(width, height);
    picture.fill(Qt::transparent);
    return picture;
}

// A sample of a cell border style: its pattern, one, two or three pixels thick, or two thin
// lines.
QIcon borderLineIcon(int style)
{
    QPixmap picture = blankPicture(64, 12);
    QPainter painter(&picture);
    const QBrush brush = TSPatternedLine::colorForHorizontalLineStyle(style, Qt::black);
    const int type = TSPatternedLine::lineTypeForStyle(style);
    if (type == TSLine::Double) {
        painter.fillRect(QRect(2, 4, 60, 1), brush);
        painter.fillRect(QRect(2, 7, 60, 1), brush);
    } else {
        // The line type doubles as the thickness, with at least one pixel drawn. The bar stays
        // around the middle row: thickness 1 starts at row 6, thicknesses 2 and 3 at row 5.
        const int thickness = std::max(1, type);
        painter.fillRect(QRect(2, 6 - thickness / 2, 60, thickness), brush);
    }
    return QIcon(picture);
}

// A sample of an outline kind, two points wide.
QIcon strokeIcon(int type)
{
    QPixmap picture = blankPicture(64, 12);
    QPainter painter(&picture);
    Ref<TSStroke> stroke = TSStroke::defaultStroke();
    stroke->setLineWidth(2.0f);
    stroke->setType(type);
    QPen pen(Qt::black, 2.0, Qt::SolidLine, Qt::FlatCap);
    if (!stroke->dashPattern().isEmpty()) {
        QList<qreal> dashes;
        // QPen counts dash lengths in pen widths, not points. With a pen two wide, a dash of 6
        // points has to be given as 3.
        for (qreal length : stroke->dashPattern())
            dashes.append(length / 2.0);
        pen.setDashPattern(dashes);
    }
    painter.setPen(pen);
    painter.drawLine(QPointF(2, 6), QPointF(62, 6));
    return QIcon(picture);
}

// A segment's picture: a block of four cells with the sides it draws in black.
QIcon borderSegmentIcon(int segment)
{
    QPixmap picture = blankPicture(18, 18);
    QPainter painter(&picture);
    painter.setPen(QPen(QColor(190, 190, 190), 1, Qt::DotLine));
    painter.drawRect(2, 2, 14, 14);
    painter.drawLine(9, 2, 9, 16);
    painter.drawLine(2, 9, 16, 9);
    painter.setPen(QPen(Qt::black, 2));
    // The numbers are the button ids used by the constructor and by choosedBorder: 1 is the
    // outline, 2 the inside, 3 both, and 4 to 9 single lines. Segment 0 matches no test and leaves
    // the dotted block bare.
    const bool outline = segment == 1 || segment == 3;
    const bool inside = segment == 2 || segment == 3;
    if (outline || segment == 4)
        painter.drawLine(2, 2, 16, 2);
    if (outline || segment == 6)
        painter.drawLine(2, 16, 16, 16);
    if (outline || segment == 7)
        painter.drawLine(2, 2, 2, 16);
    if (outline || segment == 9)
        painter.drawLine(16, 2, 16, 16);
    if (inside || segment == 5)
        painter.drawLine(2, 9, 16, 9);
    if (inside || segment == 8)
        painter.drawLine(9, 2, 9, 16);
    return QIcon(picture);
}

// The maximum comes before the minimum here, the reverse of setRange, because most callers leave
// the minimum at zero.
PLLengthField* numberField(QWidget* parent, const char* name, const QString& format, double maximum, double minimum = 0.0)
{
    auto* field = new PLLengthField(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setFormatter(PLNumberFormatter(format));
    field->setRange(minimum, maximum);
    field->setMinimumWidth(68);
    return field;
}

// The caption also becomes the control's accessible name, so a control needing a more precise one
// must be given it after this call.
QLabel* caption(QWidget* parent, const char* text, QWidget* buddy)
{
    auto* shown = new QLabel(PLLocalizedString(QString::fromLatin1(text)), parent);
    shown->setBuddy(buddy);
    buddy->setAccessibleName(shown->text());
    return shown;
}

// A dial whose zero points down (QDial's) and a slider angle whose zero points up.
int dialFromAngle(int angle)
{
    return (PLSliderAngleTransformer::sliderPosition(angle) + 180) % 360;
}

// The way back from dialFromAngle: half a turn is added first, then sliderPosition is applied.
// Dial value 270 becomes 450, wraps to 90, and that is converted. Both directions use the same
// sliderPosition, so the pair agrees only as long as that function undoes itself.
int angleFromDial(int value)
{
    return PLSliderAngleTransformer::sliderPosition((value + 180) % 360);
}

} // namespace

// Lays out the controls, fills the menus, binds a reader to each control that shows a value,
// connects the signals, and then follows the inspector's context. The order matters: the binding
// closures use the finished controls, and the first updateContent runs them.
PLGraphicController::PLGraphicController()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("graphicInspector"));
    view->setFixedWidth(PLInspectorImages::PaneWidth);
    view->setToolTip(PLLocalizedString(QStringLiteral("Fill, lines and shadow")));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(10, 8, 10, 10);

    auto* fill = new QGroupBox(PLLocalizedString(QStringLiteral("Fill")), view);
    auto* fillRow = new QHBoxLayout(fill);
    m_fillType = new QComboBox(fill);
    m_fillType->setObjectName(QStringLiteral("fillTypePopUp"));
    m_fillType->addItem(PLLocalizedString(QStringLiteral("None")));
    m_fillType->addItem(PLLocalizedString(QStringLiteral("Color")));
    // Every style and graphic counts as a colour fill: the other kind is never offered.
    if (auto* model = qobject_cast<QStandardItemModel*>(m_fillType->model()))
        model->item(0)->setEnabled(false);
    m_fillType->setAccessibleName(PLLocalizedString(QStringLiteral("Fill kind")));
    m_fillColor = new PLColorWell(fill);
    m_fillColor->setObjectName(QStringLiteral("fillColorWell"));
    m_fillColor->setAccessibleName(PLLocalizedString(QStringLiteral("Fill color")));
    m_noFill = new QPushButton(PLLocalizedString(QStringLiteral("No Fill")), fill);
    m_noFill->setObjectName(QStringLiteral("noFillButton"));
    fillRow->addWidget(m_fillType, 1);
    fillRow->addWidget(m_fillColor);
    fillRow->addWidget(m_noFill);
    layout->addWidget(fill);

    // Page 0 is the outline of graphics and page 1 the border of cells. strokeTab returns these
    // positions, so the pages must be added in this order.
    m_strokeTabs = new QStackedWidget(view);
    m_strokeTabs->setObjectName(QStringLiteral("strokeTab"));
    auto* outline = new QGroupBox(PLLocalizedString(QStringLiteral("Outline")));
    auto* outlineGrid = new QGridLayout(outline);
    m_strokeType = new QComboBox(outline);
    m_strokeType->setObjectName(QStringLiteral("strokeTypeButton"));
    m_strokeType->setIconSize(QSize(64, 12));
    m_strokeColor = new PLColorWell(outline);
    m_strokeColor->setObjectName(QStringLiteral("strokeColorWell"));
    m_strokeWidth = numberField(outline, "strokeWidthField", QStringLiteral("0.# pt"), 20.0);
    m_strokeWidth->setIncrement(0.5);
    outlineGrid->addWidget(caption(outline, "Style:", m_strokeType), 0, 0);
    outlineGrid->addWidget(m_strokeType, 0, 1, 1, 3);
    outlineGrid->addWidget(caption(outline, "Color:", m_strokeColor), 1, 0);
    outlineGrid->addWidget(m_strokeColor, 1, 1);
    outlineGrid->addWidget(caption(outline, "Width:", m_strokeWidth), 1, 2);
    outlineGrid->addWidget(m_strokeWidth, 1, 3);
    m_strokeTabs->addWidget(outline);

    auto* border = new QGroupBox(PLLocalizedString(QStringLiteral("Border")));
    auto* borderGrid = new QGridLayout(border);
    m_borderType = new QComboBox(border);
    m_borderType->setObjectName(QStringLiteral("borderTypeButton"));
    m_borderType->setIconSize(QSize(64, 12));
    m_borderColorWell = new PLColorWell(border);
    m_borderColorWell->setObjectName(QStringLiteral("borderColorWell"));
    m_borderColorWell->setAccessibleName(PLLocalizedString(QStringLiteral("Border color")));
    // The border colour belongs to the pane and is not read from the selection, so it is shown
    // once here and afterwards by setBorderColor.
    m_borderColorWell->setColor(m_borderColor);
    borderGrid->addWidget(caption(border, "Line:", m_borderType), 0, 0);
    borderGrid->addWidget(m_borderType, 0, 1);
    borderGrid->addWidget(m_borderColorWell, 0, 2);
    m_borderSegments = new QButtonGroup(view);
    auto* segments = new QGridLayout;
    segments->setSpacing(2);
    // Cells keep no diagonal lines: the two diagonal segments would do nothing.
    const char* const tips[] = {"No Border", "Outline", "Inside", "All", "Top", "Inside Horizontal", "Bottom", "Left", "Inside Vertical", "Right"};
    // The button id is the segment number, which must match the order of the tips, the pictures
    // and the command table in choosedBorder. Five buttons go in a row: segment 7 lands in row 1,
    // column 2.
    for (int segment = 0; segment < 10; ++segment) {
        auto* button = new QToolButton(border);
        button->setObjectName(QStringLiteral("borderSegment%1").arg(segment));
        button->setIcon(borderSegmentIcon(segment));
        button->setIconSize(QSize(18, 18));
        button->setToolTip(PLLocalizedString(QString::fromLatin1(tips[segment])));
        button->setAccessibleName(button->toolTip());
        m_borderSegments->addButton(button, segment);
        segments->addWidget(button, segment / 5, segment % 5);
    }
    borderGrid->addLayout(segments, 1, 0, 1, 2);
    m_stylePreview = new PLStylePreview(border);
    m_stylePreview->setObjectName(QStringLiteral("stylePreview"));
    m_stylePreview->setAccessibleName(PLLocalizedString(QStringLiteral("Style of the current cell")));
    borderGrid->addWidget(m_stylePreview, 1, 2, Qt::AlignCenter);
    m_strokeTabs->addWidget(border);
    layout->addWidget(m_strokeTabs);

    auto* shadow = new QGroupBox(PLLocalizedString(QStringLiteral("Shadow")), view);
    auto* shadowGrid = new QGridLayout(shadow);
    m_shadowButton = new QCheckBox(PLLocalizedString(QStringLiteral("Shadow")), shadow);
    m_shadowButton->setObjectName(QStringLiteral("shadowButton"));
    m_shadowColor = new PLColorWell(shadow);
    m_shadowColor->setObjectName(QStringLiteral("shadowColorWell"));
    m_shadowColor->setAccessibleName(PLLocalizedString(QStringLiteral("Shadow color")));
    m_shadowAngleDial = new QDial(shadow);
    m_shadowAngleDial->setObjectName(QStringLiteral("shadowAngleDial"));
    // 360 is left out because it would be the same direction as 0. With wrapping on, the dial
    // turns from 359 straight on to 0.
    m_shadowAngleDial->setRange(0, 359);
    m_shadowAngleDial->setWrapping(true);
    m_shadowAngleDial->setFixedSize(40, 40);
    m_shadowAngleDial->setAccessibleName(PLLocalizedString(QStringLiteral("Shadow angle")));
    m_shadowAngle = numberField(shadow, "shadowAngleField", QStringLiteral("0°"), 359.0);
    m_shadowOffset = numberField(shadow, "shadowOffsetField", QStringLiteral("0 pt"), 100.0);
    m_shadowBlur = numberField(shadow, "shadowBlurField", QStringLiteral("0 pt"), 100.0);
    m_shadowOpacity = numberField(shadow, "shadowOpacityField", QStringLiteral("0 %"), 100.0);
    shadowGrid->addWidget(m_shadowButton, 0, 0);
    shadowGrid->addWidget(m_shadowColor, 0, 1);
    shadowGrid->addWidget(m_shadowAngleDial, 1, 2, 2, 1, Qt::AlignCenter);
    shadowGrid->addWidget(caption(shadow, "Angle:", m_shadowAngle), 1, 0);
    shadowGrid->addWidget(m_shadowAngle, 1, 1);
    shadowGrid->addWidget(caption(shadow, "Offset:", m_shadowOffset), 2, 0);
    shadowGrid->addWidget(m_shadowOffset, 2, 1);
    shadowGrid->addWidget(caption(shadow, "Blur:", m_shadowBlur), 3, 0);
    shadowGrid->addWidget(m_shadowBlur, 3, 1);
    shadowGrid->addWidget(caption(shadow, "Opacity:", m_shadowOpacity), 4, 0);
    shadowGrid->addWidget(m_shadowOpacity, 4, 1);
    // Replaces the plain "Opacity:" that caption gave this field, which would otherwise be
    // announced like the graphic's own opacity field.
    m_shadowOpacity->setAccessibleName(PLLocalizedString(QStringLiteral("Shadow opacity")));
    layout->addWidget(shadow);

    auto* opacityRow = new QHBoxLayout;
    m_opacity = numberField(view, "opacityField", QStringLiteral("0 %"), 100.0);
    opacityRow->addWidget(caption(view, "Opacity:", m_opacity));
    opacityRow->addWidget(m_opacity);
    opacityRow->addStretch(1);
    layout->addLayout(opacityRow);
    layout->addStretch(1);
    setView(view);
    // Both menus must be filled before updateContent below: strokeType checks a stroke's type
    // against the item count and would find no match in an empty menu.
    buildBorderTypes();
    buildStrokeTypes();

    // What each control shows.
    PLObjectController* bound = controller();
    bound->bind(m_fillType, [this] {
        const QSignalBlocker quiet(m_fillType);
        const QString type = fillType();
        // A null title stands for an empty selection and leaves the menu without a current item.
        m_fillType->setCurrentIndex(type.isNull() ? -1 : fillTypeFromString(type));
    });
    // Mixed, none or nothing selected shows as no colour.
    bound->bind(m_fillColor, [this] {
        const std::optional<QColor> color = agreedFill();
        m_fillColor->setColor(color && *color != TSColor::clearColor() ? *color : QColor());
    });
    // There is no value to show, so the reader is empty. Whether the button is live is decided in
    // updateContent.
    bound->bind(m_noFill, {});
    bound->bind(m_strokeTabs, [this] { m_strokeTabs->setCurrentIndex(strokeTab()); });
    bound->bind(m_strokeType, [this] {
        const QSignalBlocker quiet(m_strokeType);
        const std::optional<QString> title = strokeType();
        // The title is looked up by role rather than by visible text, because the patterned items
        // have no text. A mixed selection gives -1, no current item.
        m_strokeType->setCurrentIndex(title ? m_strokeType->findData(*title, TitleRole) : -1);
    });
    bound->bind(m_strokeColor, [this] { m_strokeColor->setColor(strokeColor().value_or(QColor())); });
    bound->bind(m_strokeWidth, [this] {
        const std::optional<float> width = strokeWidth();
        m_strokeWidth->setValue(width ? std::optional<double>(*width) : std::nullopt);
    });
    bound->bind(m_borderType, {});
    bound->bind(m_borderColorWell, {});
    for (QAbstractButton* button : m_borderSegments->buttons())
        bound->bind(button, {});
    bound->bind(m_shadowButton, [this] {
        const QSignalBlocker quiet(m_shadowButton);
        const int state = isShadow();
        // Only a mixed selection shows the third state; a click never lands on it.
        m_shadowButton->setTristate(state < 0);
        m_shadowButton->setCheckState(state < 0 ? Qt::PartiallyChecked : state ? Qt::Checked : Qt::Unchecked);
    });
    bound->bind(m_shadowColor, [this] { m_shadowColor->setColor(opaque(shadowColor().value_or(QColor()))); });
    bound->bind(m_shadowAngleDial, [this] {
        // The dial's valueChanged signal is connected to setShadowAngle below, so showing a value
        // must not emit it and pass for an edit.
        const QSignalBlocker quiet(m_shadowAngleDial);
        // A dial cannot be blank, so a mixed or missing angle is shown as 0. The number field
        // beside it gets no value in that case.
        m_shadowAngleDial->setValue(dialFromAngle(shadowAngle().value_or(0)));
    });
    // The inner closure copies the field and the reader, since it is called long after this
    // constructor and its locals are gone.
    auto bindNumber = [bound](PLLengthField* field, auto read) {
        bound->bind(field, [field, read] {
            const auto value = read();
            field->setValue(value ? std::optional<double>(double(*value)) : std::nullopt);
        });
    };
    bindNumber(m_shadowAngle, [this] { return shadowAngle(); });
    bindNumber(m_shadowOffset, [this] { return shadowOffset(); });
    bindNumber(m_shadowBlur, [this] { return shadowBlur(); });
    bindNumber(m_shadowOpacity, [this] { return shadowOpacity(); });
    bindNumber(m_opacity, [this] { return opacity(); });

    // What each control sends.
    connect(m_fillColor, &PLColorWell::colorChosen, this, [this](const QColor& color) { setFillColor(color); });
    connect(m_noFill, &QPushButton::clicked, this, [this] { setNoFill(); });
    connect(m_strokeType, &QComboBox::activated, this, [this](int index) { setStrokeType(m_strokeType->itemData(index, TitleRole).toString()); });
    connect(m_strokeColor, &PLColorWell::colorChosen, this, [this](const QColor& color) { setStrokeColor(color); });
    connect(m_strokeWidth, &PLLengthField::valueEdited, this, [this](double width) { setStrokeWidth(float(width)); });
    connect(m_borderColorWell, &PLColorWell::colorChosen, this, [this](const QColor& color) { setBorderColor(color); });
    connect(m_borderSegments, &QButtonGroup::idClicked, this, [this](int segment) { choosedBorder(segment); });
    // Qt steps a three-state box from partly checked to checked, so a click on a mixed selection
    // sends 1 and gives every selected graphic a shadow.
    connect(m_shadowButton, &QCheckBox::clicked, this, [this] {
        // The box has moved on already; from the mixed state that is where it lands.
        setShadow(m_shadowButton->checkState() == Qt::Checked ? 1 : 0);
    });
    connect(m_shadowColor, &PLColorWell::colorChosen, this, [this](const QColor& color) { setShadowColor(color); });
    // A drag is sent once, on release, so it makes one change to undo rather than one for each
    // position passed.
    connect(m_shadowAngleDial, &QDial::sliderReleased, this, [this] { setShadowAngle(angleFromDial(m_shadowAngleDial->value())); });
    connect(m_shadowAngleDial, &QDial::valueChanged, this, [this](int value) {
        // Keys and wheel steps count at once; a drag counts where it is let go.
        if (!m_shadowAngleDial->isSliderDown())
            setShadowAngle(angleFromDial(value));
    });
    // Angle, offset and blur are whole numbers, so a typed fraction is dropped: 45.9 becomes 45.
    // The two opacities are passed on as typed and converted in their setters.
    connect(m_shadowAngle, &PLLengthField::valueEdited, this, [this](double angle) { setShadowAngle(int(angle)); });
    connect(m_shadowOffset, &PLLengthField::valueEdited, this, [this](double offset) { setShadowOffset(int(offset)); });
    connect(m_shadowBlur, &PLLengthField::valueEdited, this, [this](double blur) { setShadowBlur(int(blur)); });
    connect(m_shadowOpacity, &PLLengthField::valueEdited, this, [this](double percent) { setShadowOpacity(percent); });
    connect(m_opacity, &PLLengthField::valueEdited, this, [this](double percent) { setOpacity(percent); });

    // Connected last because contextChanged reaches into the controls. The handle is kept so that
    // close can cut the connection. The signal reports changes, so the present state is fetched by
    // the two calls that follow.
    m_contextConnection = connect(inspectorController(), &PLInspectorController::keyChanged, this,
                                  [this](PLInspectorController::Key key) { contextChanged(int(key)); });
    updateContent();
    showStyle();
}

// Closes the pane unless that was done before. Within a destructor the call resolves to this
// class's close, so the wells are released here at the latest.
PLGraphicController::~PLGraphicController()
{
    if (!m_closed)
        close();
}

QString PLGraphicController::label() const
{
    return PLLocalizedString(QStringLiteral("Graphic"));
}

QIcon PLGraphicController::image() const
{
    return PLInspectorImages::image(QStringLiteral("InspectorGraphic"));
}

// The pane offers itself as the content as long as styles or graphics are selected. A null content
// makes updateContent skip its own enabling rules.
QObject* PLGraphicController::content()
{
    return !styles().isEmpty() || !graphics().isEmpty() ? this : nullptr;
}

// The context connection goes first, so that no later selection change refreshes a closed pane.
// The wells are tested for null because they may already be gone with the view.
void PLGraphicController::close()
{
    m_closed = true;
    disconnect(m_contextConnection);
    for (PLColorWell* well : {m_fillColor.data(), m_strokeColor.data(), m_borderColorWell.data(), m_shadowColor.data()})
        if (well)
            well->deactivate();
    PLBasisController::close();
}

void PLGraphicController::contextChanged(int key)
{
    using Key = PLInspectorController::Key;
    // The cached fill kind depends on the selection, so it must be dropped before the refresh
    // reads it, or the menu would go on showing the former selection's state.
    if (key == int(Key::Graphics) || key == int(Key::Styles)) {
        m_fillTypeCache.reset();
        updateContent();
    } else if (key == int(Key::Style)) {
        showStyle();
    }
}

void PLGraphicController::showStyle()
{
    m_stylePreview->setStyle(inspectorController()->style());
}

// Graphics win: the cell command is named when no graphic is selected, which includes an empty
// selection.
QString PLGraphicController::editCommand() const
{
    return graphics().isEmpty() ? QStringLiteral("formatCells") : QStringLiteral("formatGraphics");
}

// Refreshes the controls and then narrows down which are enabled. The base class's pass comes
// first because the rules below refine its result. When there is no content or it may not be
// edited, its result stands.
void PLGraphicController::updateContent()
{
    // While this is set, setters triggered by a control being filled return at once instead of
    // writing the shown value back to the document.
    m_refreshing = true;
    PLBasisController::updateContent();
    if (controller()->content() && controller()->isEditable()) {
        // Within what the panel allows, each control is live only where it applies.
        const bool cells = graphics().isEmpty();
        bool keepsColor = false;
        bool strokable = false;
        for (const Ref<TSGraphicObject>& graphic : graphics()) {
            // Of the graphics only charts keep a fill colour.
            keepsColor = keepsColor || dynamic_cast<const TSChart*>(graphic.get());
            strokable = strokable || graphic->canHaveStroke();
        }
        m_fillColor->setEnabled(cells || keepsColor);
        // Live when there is a fill to take away, which is what isNoFill reports.
        m_noFill->setEnabled(isNoFill());
        for (QWidget* control : std::initializer_list<QWidget*>{m_strokeType, m_strokeColor, m_strokeWidth})
            control->setEnabled(strokable);
        m_shadowButton->setEnabled(canHaveShadow());
        // A mixed selection, -1, counts as shown, so the shadow settings of those graphics that
        // have one can be edited.
        const bool shadowShown = canHaveShadow() && isShadow() != 0;
        for (QWidget* control : std::initializer_list<QWidget*>{m_shadowColor, m_shadowAngleDial, m_shadowAngle, m_shadowOffset, m_shadowBlur, m_shadowOpacity})
            control->setEnabled(shadowShown);
        m_opacity->setEnabled(canHaveOpacity());
    }
    m_refreshing = false;
}

// --- The selection

QList<TSStyle*> PLGraphicController::styles() const
{
    return selectedStyles();
}

// A context without graphics reads as an empty list, so callers test for emptiness alone.
QList<Ref<TSGraphicObject>> PLGraphicController::graphics() const
{
    return inspectorController()->graphics().value_or(QList<Ref<TSGraphicObject>>());
}

// A current cell style means cells are being worked on. The stroke style, shadow and opacity
// queries then answer as if no graphic applied.
bool PLGraphicController::cellStyleIsCurrent() const
{
    return inspectorController()->style() != nullptr;
}

// --- Reading

QString PLGraphicController::stringForFillType(int index) const
{
    return m_fillType->itemText(index);
}

int PLGraphicController::fillTypeFromString(const QString& title) const
{
    return m_fillType->findText(title);
}

// Item 1 is the colour fill and is the answer for any selection, while an empty selection gives a
// null string. The answer is cached until contextChanged sees new styles or graphics.
QString PLGraphicController::fillType()
{
    if (!m_fillTypeCache)
        m_fillTypeCache = !styles().isEmpty() || !graphics().isEmpty() ? stringForFillType(1) : QString();
    return *m_fillTypeCache;
}

// One graphic able to take a fill is enough. Selected cell styles rule it out regardless of the
// graphics.
bool PLGraphicController::canHaveFill() const
{
    if (!styles().isEmpty())
        return false;
    for (const Ref<TSGraphicObject>& graphic : graphics())
        if (graphic->canHaveFill())
            return true;
    return false;
}

// Gives the no-fill colour for a mixed selection as well as for one without a colour. Where a mix
// has to be told from a real no-fill, agreedFill is the one to ask.
QColor PLGraphicController::fillColor() const
{
    return agreedFill().value_or(TSColor::clearColor());
}

std::optional<QColor> PLGraphicController::agreedFill() const
{
    // An invalid colour is turned into an empty value, so that Agreement treats it as missing
    // rather than as one more colour.
    auto colorValue = [](const QColor& color) { return color.isValid() ? QVariant(color) : QVariant(); };
    Agreement agreement;
    // Cell styles take precedence, and graphics are consulted when there are none. The order
    // counts: none, red, red agree on red, while red followed by none is a mix.
    const QList<TSStyle*> cellStyles = styles();
    if (!cellStyles.isEmpty()) {
        for (const TSStyle* style : cellStyles)
            if (!agreement.meet(colorValue(style->backgroundColor())))
                break;
    } else {
        for (const Ref<TSGraphicObject>& graphic : graphics())
            if (!agreement.meet(colorValue(graphic->color())))
                break;
    }
    const std::optional<QVariant> color = agreement.result();
    return color ? std::optional<QColor>(color->value<QColor>()) : std::nullopt;
}

// True when at least one selected style has a background, which means there is a fill that can be
// removed. Graphics are not asked.
bool PLGraphicController::isNoFill() const
{
    // By value: stored workbooks do not keep the no-fill colour apart from an equal white,
    // and the cell commands take a white for no change.
    for (const TSStyle* style : styles())
        if (style->hasBackground())
            return true;
    return false;
}

// Picks the page of m_strokeTabs. With nothing selected the border page is shown, the same as for
// cells.
int PLGraphicController::strokeTab() const
{
    return graphics().isEmpty() ? 1 : 0;
}

// Graphics that cannot have an outline are passed over and do not spoil the agreement of the
// others. One that can but has no stroke yields an empty value, which makes a mix once another
// value has been met.
std::optional<QVariant> PLGraphicController::agreedStrokeValue(const QString& keyPath) const
{
    Agreement agreement;
    for (const Ref<TSGraphicObject>& graphic : graphics())
        if (graphic->canHaveStroke() && !agreement.meet(valueForKeyPath(graphic.get(), keyPath)))
            break;
    return agreement.result();
}

std::optional<QString> PLGraphicController::strokeType() const
{
    if (cellStyleIsCurrent())
        return std::nullopt;
    // A stroke's type is also its position in the menu. With five items, types 0 to 4 have a
    // title, and any other number is treated like a mix instead of reading a missing item.
    const std::optional<QVariant> type = agreedStrokeValue(KeyStrokeType);
    if (!type || type->toInt() < 0 || type->toInt() >= m_strokeType->count())
        return std::nullopt;
    return m_strokeType->itemData(type->toInt(), TitleRole).toString();
}

std::optional<QColor> PLGraphicController::strokeColor() const
{
    const std::optional<QVariant> color = agreedStrokeValue(KeyStrokeColor);
    return color ? std::optional<QColor>(color->value<QColor>()) : std::nullopt;
}

std::optional<float> PLGraphicController::strokeWidth() const
{
    const std::optional<QVariant> width = agreedStrokeValue(KeyStrokeWidth);
    return width ? std::optional<float>(width->toFloat()) : std::nullopt;
}

// One capable graphic is enough, so in a varied selection the shadow box stays live.
bool PLGraphicController::canHaveShadow() const
{
    if (cellStyleIsCurrent())
        return false;
    for (const Ref<TSGraphicObject>& graphic : graphics())
        if (graphic->canHaveShadow())
            return true;
    return false;
}

// Answers 0 when none of the graphics has a shadow, 1 when all have, and -1 for a mix: two shadows
// among three graphics give -1.
int PLGraphicController::isShadow() const
{
    const QList<Ref<TSGraphicObject>> list = graphics();
    if (cellStyleIsCurrent() || list.isEmpty())
        return 0;
    int withShadow = 0;
    for (const Ref<TSGraphicObject>& graphic : list)
        withShadow += graphic->isShadow() ? 1 : 0;
    return withShadow == 0 ? 0 : withShadow == list.size() ? 1 : -1;
}

// Graphics without a shadow take no part, so the values of the visible shadows decide alone. Blurs
// of 4.2 and 4.9 are both cut to 4 and therefore agree.
std::optional<QVariant> PLGraphicController::agreedShadowValue(const QString& keyPath) const
{
    if (!canHaveShadow() || isShadow() == 0)
        return std::nullopt;
    Agreement agreement;
    for (const Ref<TSGraphicObject>& graphic : graphics()) {
        if (!graphic->isShadow())
            continue;
        QVariant value = valueForKeyPath(graphic.get(), keyPath);
        // The blur shows whole points, and graphics agree on what they show.
        if (keyPath == KeyShadowBlur && value.isValid())
            value = int(std::trunc(value.toFloat()));
        if (!agreement.meet(value))
            break;
    }
    return agreement.result();
}

std::optional<QColor> PLGraphicController::shadowColor() const
{
    const std::optional<QVariant> color = agreedShadowValue(KeyShadowColor);
    return color ? std::optional<QColor>(color->value<QColor>()) : std::nullopt;
}

std::optional<int> PLGraphicController::shadowAngle() const
{
    const std::optional<QVariant> angle = agreedShadowValue(KeyShadowAngle);
    return angle ? std::optional<int>(angle->toInt()) : std::nullopt;
}

std::optional<int> PLGraphicController::shadowOffset() const
{
    const std::optional<QVariant> offset = agreedShadowValue(KeyShadowOffset);
    return offset ? std::optional<int>(offset->toInt()) : std::nullopt;
}

std::optional<int> PLGraphicController::shadowBlur() const
{
    const std::optional<QVariant> blur = agreedShadowValue(KeyShadowBlur);
    return blur ? std::optional<int>(blur->toInt()) : std::nullopt;
}

// Stored as a fraction and shown in percent: 0.75 becomes 75. setShadowOpacity divides by 100
// again.
std::optional<float> PLGraphicController::shadowOpacity() const
{
    const std::optional<QVariant> opacity = agreedShadowValue(KeyShadowOpacity);
    return opacity ? std::optional<float>(opacity->toFloat() * 100.0f) : std::nullopt;
}

bool PLGraphicController::canHaveOpacity() const
{
    if (cellStyleIsCurrent())
        return false;
    for (const Ref<TSGraphicObject>& graphic : graphics())
        if (graphic->canHaveOpacity())
            return true;
    return false;
}

// Every selected graphic takes part, with its fraction turned into percent, so 0.5 shows as 50.
// Whether the field may be edited is left to canHaveOpacity.
std::optional<float> PLGraphicController::opacity() const
{
    const QList<Ref<TSGraphicObject>> list = graphics();
    const std::optional<float> agreed = agreedValue(list, [](const Ref<TSGraphicObject>& g) { return g->opacity(); });
    return agreed ? std::optional<float>(*agreed * 100.0f) : std::nullopt;
}

// Reads what writeValue writes. An empty result means the graphic has no such part or the key is
// unknown, and setValueForKeyPath takes it as nothing to change.
QVariant PLGraphicController::valueForKeyPath(const TSGraphicObject* graphic, const QString& keyPath)
{
    if (keyPath == KeyOpacity)
        return graphic->opacity();
    if (keyPath == KeyColor)
        return graphic->color();
    if (keyPath.startsWith(QLatin1String("stroke."))) {
        const TSStroke* stroke = graphic->stroke();
        if (!stroke)
            return QVariant();
        if (keyPath == KeyStrokeType)
            return stroke->type();
        if (keyPath == KeyStrokeColor)
            return stroke->color();
        if (keyPath == KeyStrokeWidth)
            return stroke->lineWidth();
        return QVariant();
    }
    const TSShadow* shadow = graphic->shadowSettings();
    if (!shadow)
        return QVariant();
    // The alpha is dropped so that shadows of one colour but different opacity still agree on the
    // colour.
    if (keyPath == KeyShadowColor)
        return opaque(shadow->color());
    if (keyPath == KeyShadowAngle)
        return shadow->angle();
    if (keyPath == KeyShadowOffset)
        return shadow->offset();
    if (keyPath == KeyShadowBlur)
        return shadow->blur();
    if (keyPath == KeyShadowOpacity)
        return shadow->opacity();
    return QVariant();
}

// --- The primitives

void PLGraphicController::setValueForKeyPath(PLDocument* document, const QVariant& value, const QString& keyPath, TSGraphicObject* graphic)
{
    // The document also arrives as null when an undo step outlives it.
    if (!document || !graphic)
        return;
    // Shadow settings come into being silently: undo takes back the value, not the settings.
    if (keyPath.startsWith(QLatin1String("shadowSettings.")) && !graphic->shadowSettings())
        graphic->setShadowSettings(TSShadow::defaultShadow().get());
    const QVariant old = valueForKeyPath(graphic, keyPath);
    // Nothing there to change (no outline), or the same value.
    if (!old.isValid() || sameValue(value, old))
        return;
    // The area is marked before the write as well as after it, because the graphic may cover less
    // afterwards. A width going from 6 to 1 leaves old pixels outside the new area.
    redisplay(document, graphic);
    // The value stored may differ from the one asked for, as opacity is clamped to 0 to 1. The
    // check that follows therefore reads it back instead of trusting the write.
    writeValue(graphic, keyPath, value);
    // A kind that keeps no such value (a picture's colour) took nothing: nothing to undo.
    if (sameValue(valueForKeyPath(graphic, keyPath), old))
        return;
    if (UndoManager* undo = document->undoManager()) {
        // The document is held weakly, so an undo step does not keep it alive. The graphic is held
        // by a counted reference, so the step can still reach it after it has been removed from
        // its sheet.
        QPointer<PLDocument> owner(document);
        Ref<TSGraphicObject> kept(graphic);
        // Undo goes through this same function and so registers its own opposite. After a width
        // change from 1 to 3 the step sets 1, finds 3 as the old value and registers that in turn.
        undo->registerUndo(graphic, [owner, kept, old, keyPath] { setValueForKeyPath(owner, old, keyPath, kept.get()); });
    }
    redisplay(document, graphic);
}

// The on and off counterpart of setValueForKeyPath, with 1 for a shadow and 0 for none. A graphic
// already in the wanted state registers nothing, so undoing a change to a mixed selection touches
// just the graphics that were altered.
void PLGraphicController::setShadowOfGraphic(PLDocument* document, int state, TSGraphicObject* graphic)
{
    if (!document || !graphic)
        return;
    const int current = graphic->isShadow() ? 1 : 0;
    if (current == state)
        return;
    if (UndoManager* undo = document->undoManager()) {
        QPointer<PLDocument> owner(document);
        Ref<TSGraphicObject> kept(graphic);
        undo->registerUndo(graphic, [owner, kept, current] { setShadowOfGraphic(owner, current, kept.get()); });
    }
    // The area of the shadow going, or of the shadow come.
    if (state == 0)
        redisplay(document, graphic);
    // The repaint is placed on the side of this call where the shadow exists: before it when the
    // shadow is removed, after it when one is added. On the other side its area would be missed.
    graphic->setShadow(state == 1);
    if (state == 1)
        redisplay(document, graphic);
}

// --- Writing

void PLGraphicController::setGraphicValue(const QVariant& value, const QString& keyPath, const char* undoName, bool refresh)
{
    const QList<Ref<TSGraphicObject>> list = graphics();
    if (list.isEmpty() || m_refreshing)
        return;
    // The closure refers to this function's locals, so runCommand has to call it before returning.
    runCommand([&](PLDocument* document) {
        for (const Ref<TSGraphicObject>& graphic : list)
            setValueForKeyPath(document, value, keyPath, graphic.get());
        // The name is set when the document has registered a change, so a command that altered
        // nothing does not rename an earlier action.
        if (document->changeRegistered())
            document->undoManager()->setActionName(PLLocalizedString(QString::fromLatin1(undoName)));
    });
    if (refresh)
        updateContent();
}

void PLGraphicController::setFillColor(const QColor& color)
{
    if (m_refreshing)
        return;
    // Graphics are tried first. Otherwise the colour goes to the selected cells through the cell
    // command, which does its own work in the document.
    if (!graphics().isEmpty()) {
        setGraphicValue(color, KeyColor, "Color", true);
        return;
    }
    runCommand([&color](PLDocument* document) { PLCellFormatCommands::setCellBackgroundColor(document, color); });
}

// No fill is written as a colour of its own, the clear colour, and goes to cells alone. The
// button's argument is not needed.
void PLGraphicController::setNoFill(bool)
{
    if (m_refreshing)
        return;
    runCommand([](PLDocument* document) { PLCellFormatCommands::setCellBackgroundColor(document, TSColor::clearColor()); });
}

void PLGraphicController::setStrokeType(const QString& title)
{
    // The position found is itself the stroke type, so title "3" writes type 3. An unknown title
    // gives -1 and is ignored.
    const int type = m_strokeType->findData(title, TitleRole);
    if (type >= 0)
        setGraphicValue(type, KeyStrokeType, "Stroke Style", true);
}

void PLGraphicController::setStrokeColor(const QColor& color)
{
    setGraphicValue(color, KeyStrokeColor, "Stroke Color", true);
}

void PLGraphicController::setStrokeWidth(float width)
{
    setGraphicValue(width, KeyStrokeWidth, "Stroke Width", true);
}

// Remembers the colour for the next border and changes no cell: it takes effect when a segment
// button is clicked. An invalid colour falls back to black, so there is a usable colour to draw
// with.
void PLGraphicController::setBorderColor(const QColor& color)
{
    m_borderColor = color.isValid() ? color : QColor(Qt::black);
    m_borderColorWell->setColor(m_borderColor);
}

void PLGraphicController::setShadow(int state)
{
    if (m_refreshing)
        return;
    // A negative state asks for a toggle. A click passes 0 or 1, as the box has already changed by
    // then.
    if (state < 0) {
        // The box's next state: on from mixed or off, off from on.
        const Qt::CheckState next = m_shadowButton->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
        // The third state is turned off before the new one is set. Setting the state from code
        // does not emit clicked, so this does not call setShadow again.
        m_shadowButton->setTristate(false);
        m_shadowButton->setCheckState(next);
        state = next == Qt::Checked ? 1 : 0;
    }
    const QList<Ref<TSGraphicObject>> list = graphics();
    if (list.isEmpty())
        return;
    runCommand([&](PLDocument* document) {
        for (const Ref<TSGraphicObject>& graphic : list)
            setShadowOfGraphic(document, state, graphic.get());
        if (document->changeRegistered())
            document->undoManager()->setActionName(PLLocalizedString(state == 1 ? QStringLiteral("Add Shadow") : QStringLiteral("Remove Shadow")));
    });
    // The shadow controls depend on whether a shadow is there, so they are enabled or disabled
    // anew at once.
    updateContent();
}

void PLGraphicController::setShadowColor(const QColor& color)
{
    setGraphicValue(opaque(color), KeyShadowColor, "Shadow Color", true);
}

void PLGraphicController::setShadowAngle(int angle)
{
    setGraphicValue(angle, KeyShadowAngle, "Shadow Angle", false);
}

void PLGraphicController::setShadowOffset(int offset)
{
    setGraphicValue(offset, KeyShadowOffset, "Shadow Offset", false);
}

// Sent as a float because the stored blur may have a fraction. A blur of 4.6 is shown as 4, and
// entering 4 really changes it to 4.0.
void PLGraphicController::setShadowBlur(int blur)
{
    setGraphicValue(float(blur), KeyShadowBlur, "Shadow Blur", false);
}

// An entry of 45.7 is stored as 0.45. The graphic's own opacity, set below, keeps the fraction.
void PLGraphicController::setShadowOpacity(double percent)
{
    // Whole percents: a fraction of a percent is dropped.
    setGraphicValue(float(std::trunc(percent)) / 100.0f, KeyShadowOpacity, "Shadow Opacity", true);
}

// 45.5 is stored as 0.455. Values outside 0 to 1 are cut to that range in writeValue.
void PLGraphicController::setOpacity(double percent)
{
    setGraphicValue(float(percent) / 100.0f, KeyOpacity, "Opacity", false);
}

// Applies the line made from the chosen style and the remembered colour to one part of the
// selected cells. The border menu and colour well do nothing to the cells until this runs.
void PLGraphicController::choosedBorder(int segment)
{
    if (m_refreshing)
        return;
    // buildBorderTypes leaves item 0 current, so there is a style here even if the menu has not
    // been touched.
    const int style = m_borderType->currentData(TagRole).toInt();
    TSLine* line = TSPatternedLine::patternedLineForLineStyle(style, m_borderColor);
    using C = PLCellFormatCommands;
    // Indexed by segment number, so the order must follow the button ids: segment 4 runs
    // setCellTopBorder. The last two entries, 10 and 11, have no button in the pane.
    void (*const commands[])(PLDocument*, TSLine*) = {
        nullptr,
        &C::setCellOutlineBorder,
        &C::setCellInsideBorder,
        &C::setCellAllBorder,
        &C::setCellTopBorder,
        &C::setCellInsideHorizontalBorder,
        &C::setCellBottomBorder,
        &C::setCellLeftBorder,
        &C::setCellInsideVerticalBorder,
        &C::setCellRightBorder,
        &C::setCellDiagonalDownBorder,
        &C::setCellDiagonalUpBorder,
    };
    // Segment 0 and numbers outside the table give a null command, which clears the border
    // instead.
    const auto command = segment > 0 && segment < int(std::size(commands)) ? commands[segment] : nullptr;
    runCommand([command, line](PLDocument* document) {
        if (command)
            command(document, line);
        else
            C::clearCellBorder(document);
    });
}

// --- Building

void PLGraphicController::buildStrokeTypes()
{
    m_strokeType->addItem(PLLocalizedString(QStringLiteral("None")));
    m_strokeType->setItemData(0, m_strokeType->itemText(0), TitleRole);
    // Each pattern is its picture alone; the title is what the value is matched by.
    const std::pair<int, const char*> kinds[] = {{6, "Solid"}, {1, "Dotted"}, {4, "Dashed"}, {5, "Long Dashes"}};
    // Item 0 is None, so the table is read one place back: type 2 takes the second entry,
    // "Dotted", with tag 1. The title is the bare number and stays the same in every language.
    for (int type = 1; type <= 4; ++type) {
        m_strokeType->addItem(strokeIcon(type), QString());
        m_strokeType->setItemData(type, QString::number(type), TitleRole);
        m_strokeType->setItemData(type, kinds[type - 1].first, TagRole);
        m_strokeType->setItemData(type, PLLocalizedString(QString::fromLatin1(kinds[type - 1].second)), Qt::AccessibleTextRole);
        m_strokeType->setItemData(type, PLLocalizedString(QString::fromLatin1(kinds[type - 1].second)), Qt::ToolTipRole);
    }
}

void PLGraphicController::buildBorderTypes()
{
    for (int style : BorderLineStyles) {
        m_borderType->addItem(borderLineIcon(style), QString());
        // The style number is kept with the item because the menu's order differs from the
        // numbering: position 1 holds style 1, but position 2 holds style 4.
        m_borderType->setItemData(m_borderType->count() - 1, style, TagRole);
        m_borderType->setItemData(m_borderType->count() - 1, PLLocalizedString(QStringLiteral("Line style %1").arg(style)), Qt::AccessibleTextRole);
    }
    // Style 6 heads the list and is the one used until another is picked.
    m_borderType->setCurrentIndex(0);
}
