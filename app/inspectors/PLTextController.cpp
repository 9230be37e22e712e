/*
 * Builds the inspector pane for text alignment, line breaks, insets, language and color, and keeps
 * it in step with the selected styles. Insets and language are shown through bindings, while
 * updateInspectorWithStyles writes the color, alignments and line break; a style change triggers
 * both ways. User input runs in the other direction: a slot or lambda works out the value and
 * runCommand passes it to PLCellFormatCommands with the document. While m_updateInspector is set,
 * the slots that test it ignore signals, so showing a style does not turn into editing it.
 */
#include "PLTextController.h"

#include "NotificationCenter.h"
#include "PLCellFormatCommands.h"
#include "PLColorWell.h"
#include "PLDocument.h"
#include "PLInspectorController.h"
#include "PLInspectorImages.h"
#include "PLLengthField.h"
#include "PLLocalizedFormat.h"
#include "PLMeasurementTransformer.h"
#include "PLObjectController.h"
#include "PLPreferencesController.h"
#include "PLSpellCheckerLanguageTransformer.h"
#include "PLUnitFormatter.h"
#include "TSStyle.h"
#include "ValueTransformer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A segment's picture: four lines laid out as the alignment lays out text.
QIcon horizontalIcon(int code)
{
    QPixmap picture(20, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(QColor(60, 60, 60), 2));
    const int lengths[] = {16, 11, 14, 9};
    for (int line = 0; line < 4; ++line) {
        const int y = 2 + line * 4;
        // Justified lines all get the full 16 pixels. For the others the uneven lengths show the
        // edge: a line of 11 runs from 7 to 18 for Right, from 5 to 16 for Center and from 2 to 13
        // for Left.
        int length = code == TSStyle::Justified ? 16 : lengths[line];
        int x = 2;
        if (code == TSStyle::Right)
            x = 18 - length;
        else if (code == TSStyle::Center)
            x = 10 - length / 2;
        painter.drawLine(x, y, x + length, y);
    }
    return QIcon(picture);
}

QIcon verticalIcon(int code)
{
    QPixmap picture(20, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(QColor(150, 150, 150), 1));
    painter.drawRect(1, 1, 17, 13);
    painter.setPen(QPen(QColor(60, 60, 60), 2));
    // Any code other than Top or Middle draws the line at the bottom.
    const int y = code == TSStyle::Top ? 4 : code == TSStyle::Middle ? 8 : 12;
    painter.drawLine(5, y, 15, y);
    return QIcon(picture);
}

QToolButton* segment(QWidget* parent, const QIcon& icon, const char* tip)
{
    auto* button = new QToolButton(parent);
    button->setIcon(icon);
    button->setCheckable(true);
    button->setAutoRaise(false);
    button->setToolTip(PLLocalizedString(QString::fromLatin1(tip)));
    button->setAccessibleName(button->toolTip());
    return button;
}

PLSpellCheckerLanguageTransformer* languages()
{
    // The cast gives null if the name yields no transformer or one of another class, so callers
    // test the result before using it.
    return dynamic_cast<PLSpellCheckerLanguageTransformer*>(
        ValueTransformer::valueTransformerForName(QStringLiteral("SpellCheckerLanguageTransformer")));
}

} // namespace

PLTextController::PLTextController()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("textInspector"));
    view->setFixedWidth(PLInspectorImages::PaneWidth);
    view->setToolTip(PLLocalizedString(QStringLiteral("Text alignment, insets and language")));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(10, 8, 10, 10);

    auto* alignment = new QGroupBox(PLLocalizedString(QStringLiteral("Alignment")), view);
    auto* alignmentRows = new QVBoxLayout(alignment);
    auto* horizontalRow = new QHBoxLayout;
    horizontalRow->setSpacing(0);
    m_horizontal = new QButtonGroup(view);
    // The user may choose and unchoose freely; the pane keeps at most one chosen.
    m_horizontal->setExclusive(false);
    const std::pair<int, const char*> horizontals[] = {
        {TSStyle::Left, "Align Left"}, {TSStyle::Center, "Center"}, {TSStyle::Right, "Align Right"}, {TSStyle::Justified, "Justify"}};
    for (const auto& [code, tip] : horizontals) {
        QToolButton* button = segment(alignment, horizontalIcon(code), tip);
        // The style code doubles as the button's id, which lets the slots and the refresh convert
        // between button and alignment without a table.
        m_horizontal->addButton(button, code);
        horizontalRow->addWidget(button);
    }
    horizontalRow->addSpacing(12);
    // Unlike the horizontal group, this one stays exclusive, as button groups are by default,
    // until updateInspectorWithStyles meets a selection without a common alignment.
    m_vertical = new QButtonGroup(view);
    const std::pair<int, const char*> verticals[] = {{TSStyle::Top, "Align Top"}, {TSStyle::Middle, "Align Middle"}, {TSStyle::Bottom, "Align Bottom"}};
    for (const auto& [code, tip] : verticals) {
        QToolButton* button = segment(alignment, verticalIcon(code), tip);
        m_vertical->addButton(button, code);
        horizontalRow->addWidget(button);
    }
    horizontalRow->addStretch(1);
    alignmentRows->addLayout(horizontalRow);
    m_lineBreak = new QCheckBox(PLLocalizedString(QStringLiteral("Automatic line break")), alignment);
    m_lineBreak->setTristate(true);
    alignmentRows->addWidget(m_lineBreak);
    layout->addWidget(alignment);

    auto* spacing = new QGroupBox(PLLocalizedString(QStringLiteral("Insets")), view);
    auto* grid = new QGridLayout(spacing);
    // This order fixes the side numbers: 0 top, 1 bottom, 2 left, 3 right. The getters bound
    // below, the four inset setters and the command table in setInset use the same numbers, so
    // they have to change together.
    const char* sides[] = {"Top:", "Bottom:", "Left:", "Right:"};
    for (int side = 0; side < 4; ++side) {
        auto* field = new PLLengthField(spacing);
        field->setObjectName(QStringLiteral("inset%1").arg(side));
        auto* label = new QLabel(PLLocalizedString(QString::fromLatin1(sides[side])), spacing);
        label->setBuddy(field);
        field->setAccessibleName(label->text());
        // One side a row: a length with its unit needs the width.
        grid->addWidget(label, side, 0);
        grid->addWidget(field, side, 1);
        m_insets[side] = field;
    }
    layout->addWidget(spacing);

    auto* rest = new QGridLayout;
    auto* languageLabel = new QLabel(PLLocalizedString(QStringLiteral("Language:")), view);
    m_language = new QComboBox(view);
    // "None" has to stay at index 0: the activated handler reads that index as no language, and
    // language() returns its text when no style has one. buildPopUps appends the real languages
    // after it.
    m_language->addItem(PLLocalizedString(QStringLiteral("None")));
    languageLabel->setBuddy(m_language);
    rest->addWidget(languageLabel, 0, 0);
    rest->addWidget(m_language, 0, 1, 1, 2);
    auto* colorLabel = new QLabel(PLLocalizedString(QStringLiteral("Text color:")), view);
    m_colorWell = new PLColorWell(view);
    m_colorWell->setAccessibleName(PLLocalizedString(QStringLiteral("Text color")));
    m_automaticColor = new QPushButton(PLLocalizedString(QStringLiteral("Automatic")), view);
    rest->addWidget(colorLabel, 1, 0);
    rest->addWidget(m_colorWell, 1, 1);
    rest->addWidget(m_automaticColor, 1, 2);
    layout->addLayout(rest);
    layout->addStretch(1);
    setView(view);

    // The bound controls.
    float (TSStyle::*const insets[])() const = {&TSStyle::topInset, &TSStyle::bottomInset, &TSStyle::leftInset, &TSStyle::rightInset};
    for (int side = 0; side < 4; ++side) {
        PLLengthField* field = m_insets[side];
        const auto inset = insets[side];
        // Styles hold points while the field shows the user's unit, so values are converted on the
        // way in and back again on the way out. Without a selection the field gets no value. The
        // getter is captured by value because the array of getters is local to the constructor.
        controller()->bind(field, [this, field, inset] { field->setValue(controller()->selection() ? PLMeasurementTransformer::unitFromPoints(agreedInset(inset)) : std::nullopt); });
        connect(field, &PLLengthField::valueEdited, this, [this, side](double value) { setInset(side, PLMeasurementTransformer::pointsFromUnit(value)); });
    }
    controller()->bind(m_language, [this] {
        // No selection, or styles with different languages, leaves the index at -1, so the box
        // shows no entry. Otherwise the identifier becomes a title, which is then searched for.
        // The text of "None" is no identifier, so the transformer returns it unchanged and it is
        // found at index 0.
        const std::optional<QString> identifier = controller()->selection() ? language() : std::nullopt;
        int index = -1;
        if (identifier) {
            ValueTransformer* names = languages();
            const QString title = names ? names->transformedValue(*identifier).toString() : *identifier;
            index = m_language->findText(title);
        }
        const QSignalBlocker quiet(m_language);
        m_language->setCurrentIndex(index);
    });
    // Qt emits activated only for a choice the user makes, so the index set by the binding above
    // doesn't come back as an edit.
    connect(m_language, &QComboBox::activated, this, [this](int index) {
        ValueTransformer* names = languages();
        const QString title = m_language->itemText(index);
        // An empty identifier stands for no language. It is also what gets sent if the transformer
        // is not available.
        setLanguage(index <= 0 || !names ? QString() : names->reverseTransformedValue(title).toString());
    });
    // The pane's own controls follow the content too: nothing to change without cells, and
    // each is live where its menu item is.
    setEditCommand(QStringLiteral("formatCells"));
    // The refresh functions are empty because updateInspectorWithStyles sets the checked states.
    // All four buttons share one command name, the same one that setHorizontalAlignment runs
    // under.
    for (QAbstractButton* button : m_horizontal->buttons())
        controller()->bind(button, {}, QStringLiteral("alignLeft"));
    for (QAbstractButton* button : m_vertical->buttons())
        controller()->bind(button, {}, QStringLiteral("alignTop"));
    controller()->bind(m_lineBreak, {}, QStringLiteral("setAutomaticLineBreak"));
    for (QWidget* control : std::initializer_list<QWidget*>{m_colorWell, m_automaticColor})
        controller()->bind(control, {});
    connect(m_horizontal, &QButtonGroup::buttonClicked, this, &PLTextController::setHorizontalAlignment);
    connect(m_vertical, &QButtonGroup::buttonClicked, this, &PLTextController::setVerticalAlignment);
    connect(m_lineBreak, &QCheckBox::clicked, this, &PLTextController::setAutomaticLineBreak);
    connect(m_colorWell, &PLColorWell::colorChosen, this, &PLTextController::choosedForegroundColor);
    connect(m_automaticColor, &QPushButton::clicked, this, &PLTextController::automaticForegroundColor);

    // The connection is kept so that close can end it before the pane itself is destroyed.
    m_contextConnection = connect(inspectorController(), &PLInspectorController::keyChanged, this, [this](PLInspectorController::Key key) {
        if (key == PLInspectorController::Key::Styles)
            styleChanged();
    });
    // The order matters for the first refresh: the language binding looks up titles that
    // buildPopUps adds, and the inset fields need their unit and range from setFormatter before
    // they receive values.
    buildPopUps();
    setFormatter();
    NotificationCenter::defaultCenter().addObserver(this, PLPreferencesController::MeasurementUnitsChangedNotification, nullptr,
                                                    [this](const Notification&) { measurementUnitsChanged(); });
    updateContent();
    updateInspectorWithStyles(styles());
}

PLTextController::~PLTextController()
{
    // A pane closed earlier is not closed twice. Called from the destructor, close runs this
    // class's version, even for a subclass.
    if (!m_closed)
        close();
}

QString PLTextController::label() const
{
    return PLLocalizedString(QStringLiteral("Text"));
}

QIcon PLTextController::image() const
{
    return PLInspectorImages::image(QStringLiteral("InspectorText"));
}

QObject* PLTextController::content()
{
    // Answering null without styles is what tells the pane that there is nothing to edit, even if
    // the base class has content.
    return PLBasisController::content() && !styles().isEmpty() ? this : nullptr;
}

void PLTextController::close()
{
    // The observer's lambda holds this pane, so it has to be removed before the pane goes away.
    // The base class is closed last, after the pane's own connections have ended.
    m_closed = true;
    disconnect(m_contextConnection);
    NotificationCenter::defaultCenter().removeObserver(this, PLPreferencesController::MeasurementUnitsChangedNotification);
    if (m_colorWell)
        m_colorWell->deactivate();
    PLBasisController::close();
}

QList<TSStyle*> PLTextController::styles() const
{
    return selectedStyles();
}

void PLTextController::styleChanged()
{
    updateContent();
    updateInspectorWithStyles(styles());
}

void PLTextController::buildPopUps()
{
    const PLSpellCheckerLanguageTransformer* names = languages();
    if (!names)
        return;
    for (const QVariantMap& entry : names->values())
        m_language->addItem(entry.value(QStringLiteral("language")).toString());
}

void PLTextController::setFormatter()
{
    for (PLLengthField* field : m_insets) {
        field->followMeasurementUnits();
        // The upper limit is 500 points expressed in the current unit, so it has to be worked out
        // again whenever the unit changes.
        field->setRange(0.0, double(PLUnitFormatter::shared().convertFromPoints(500.0f)));
    }
}

void PLTextController::measurementUnitsChanged()
{
    // The fields take on the new unit and range first; the refresh then fills them with values
    // converted to that unit.
    setFormatter();
    updateContent();
}

std::optional<float> PLTextController::agreedInset(float (TSStyle::*inset)() const) const
{
    return agreedValue(styles(), [inset](const TSStyle* style) { return (style->*inset)(); });
}

std::optional<float> PLTextController::topInset() const { return agreedInset(&TSStyle::topInset); }
std::optional<float> PLTextController::bottomInset() const { return agreedInset(&TSStyle::bottomInset); }
std::optional<float> PLTextController::leftInset() const { return agreedInset(&TSStyle::leftInset); }
std::optional<float> PLTextController::rightInset() const { return agreedInset(&TSStyle::rightInset); }
void PLTextController::setTopInset(float points) { setInset(0, points); }
void PLTextController::setBottomInset(float points) { setInset(1, points); }
void PLTextController::setLeftInset(float points) { setInset(2, points); }
void PLTextController::setRightInset(float points) { setInset(3, points); }

void PLTextController::setInset(int side, float points)
{
    using C = PLCellFormatCommands;
    // Indexed by side number: 0 top, 1 bottom, 2 left, 3 right. No range check is made, so callers
    // must pass 0 to 3.
    void (*const commands[])(PLDocument*, float) = {&C::setCellTopInset, &C::setCellBottomInset, &C::setCellLeftInset, &C::setCellRightInset};
    runCommand([command = commands[side], points](PLDocument* document) { command(document, points); });
}

std::optional<QString> PLTextController::language() const
{
    std::optional<QString> agreed;
    for (const TSStyle* style : styles()) {
        const QString language = style->spellCheckerLanguage();
        // Styles without a language count only once one with a language was met.
        if (!agreed) {
            if (!language.isEmpty())
                agreed = language;
        } else if (language != *agreed) {
            return std::nullopt;
        }
    }
    // No selected style has a language, so the text of the "None" entry is returned in place of an
    // identifier, which keeps this case apart from the empty optional for differing languages.
    if (!agreed)
        return m_language->itemText(0);
    return agreed;
}

void PLTextController::setLanguage(const QString& language)
{
    if (m_updateInspector)
        return;
    // The language is captured by reference, so the command has to run before this call returns.
    runCommand([&language](PLDocument* document) { PLCellFormatCommands::setSpellCheckerLanguage(document, language); });
}

void PLTextController::updateInspectorWithStyles(const QList<TSStyle*>& styles)
{
    // Set for the whole refresh and cleared at its end. An early return added in between would
    // leave the pane ignoring the user's input.
    m_updateInspector = true;
    auto agreed = [&styles](auto read) { return agreedValue(styles, read); };
    const std::optional<QColor> color = agreed([](const TSStyle* s) { return s->fontColor(); });
    // Without a common color the well gets an invalid one, which stands for no color at all.
    m_colorWell->setColor(color ? *color : QColor());
    // The -1 stands for no common alignment and matches no button. A common alignment of General
    // has no button either, so it too shows all four released.
    const int horizontal = agreed([](const TSStyle* s) { return s->horizontalAlignment(); }).value_or(-1);
    for (QAbstractButton* button : m_horizontal->buttons())
        button->setChecked(m_horizontal->id(button) == horizontal);
    const int vertical = agreed([](const TSStyle* s) { return s->verticalAlignment(); }).value_or(-1);
    // An exclusive group would keep one chosen; a mixed selection shows none.
    m_vertical->setExclusive(false);
    for (QAbstractButton* button : m_vertical->buttons())
        button->setChecked(m_vertical->id(button) == vertical);
    // Exclusivity comes back only once a button can be chosen. With no common alignment the group
    // stays open until the user clicks, and setVerticalAlignment then restores it.
    m_vertical->setExclusive(vertical >= 0);
    const std::optional<bool> lineBreak = agreed([](const TSStyle* s) { return s->isAutomaticLineBreak(); });
    // An empty selection is tested first so that it shows as unchecked; the mixed state is kept
    // for styles that really differ.
    m_lineBreak->setCheckState(styles.isEmpty() ? Qt::Unchecked
                               : !lineBreak  ? Qt::PartiallyChecked
                               : *lineBreak  ? Qt::Checked
                                             : Qt::Unchecked);
    m_updateInspector = false;
}

void PLTextController::setHorizontalAlignment(QAbstractButton* clicked)
{
    if (m_updateInspector || !clicked)
        return;
    // The button has already toggled when this slot runs. With Left chosen, a click on Center
    // finds Center checked, releases Left and sends Center. A second click on Center finds it
    // unchecked, so General is sent and no button stays chosen.
    int alignment = TSStyle::General;
    if (clicked->isChecked()) {
        for (QAbstractButton* button : m_horizontal->buttons())
            if (button != clicked)
                button->setChecked(false);
        alignment = m_horizontal->id(clicked);
    }
    runCommand(QStringLiteral("alignLeft"), [alignment](PLDocument* document) { PLCellFormatCommands::setHorizontalAlignment(document, alignment); });
}

void PLTextController::setVerticalAlignment(QAbstractButton* clicked)
{
    if (m_updateInspector || !clicked)
        return;
    // After a mixed selection the group is not exclusive, so it is made so again before the choice
    // is read. Checking the button explicitly means a click can't leave the vertical alignment
    // unset, as it can the horizontal one.
    m_vertical->setExclusive(true);
    clicked->setChecked(true);
    const int alignment = m_vertical->id(clicked);
    runCommand(QStringLiteral("alignTop"), [alignment](PLDocument* document) { PLCellFormatCommands::setVerticalAlignment(document, alignment); });
}

void PLTextController::setAutomaticLineBreak()
{
    if (m_updateInspector)
        return;
    // A click into the mixed state moves on to a definite one.
    if (m_lineBreak->checkState() == Qt::PartiallyChecked)
        m_lineBreak->setCheckState(Qt::Checked);
    // A tristate box steps from unchecked to mixed to checked and back to unchecked. A click on an
    // unchecked box therefore lands on mixed and is moved to checked, one on a mixed box gives
    // checked, and one on a checked box gives unchecked.
    const bool lineBreak = m_lineBreak->checkState() == Qt::Checked;
    runCommand(QStringLiteral("setAutomaticLineBreak"),
               [lineBreak](PLDocument* document) { PLCellFormatCommands::setAutomaticLineBreak(document, lineBreak); });
}

void PLTextController::choosedForegroundColor()
{
    if (m_updateInspector)
        return;
    // The color is copied out of the well first, so the command doesn't depend on the well's later
    // state.
    const QColor color = m_colorWell->color();
    runCommand([color](PLDocument* document) { PLCellFormatCommands::setCellForegroundColor(document, color); });
}

void PLTextController::automaticForegroundColor()
{
    // Automatic is sent as plain black, a color like any other, and the well shows it before the
    // command runs.
    m_colorWell->setColor(Qt::black);
    runCommand([](PLDocument* document) { PLCellFormatCommands::setCellForegroundColor(document, QColor(Qt::black)); });
}
