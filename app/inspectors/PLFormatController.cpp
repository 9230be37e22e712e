/*
 * Shows the number and date format the selected cells share and writes the user's changes back as
 * document commands. Readers go from the inspector controller's styles through formatters() to
 * agreed or agreedText, which yield a value when the formats concerned share it. Writers translate
 * a control's title into a code for setValue, or into a new formatter in setFormatType. A change
 * of the styles runs stylesChanged, which drops the cached kind and refreshes the bound controls.
 * Pop-ups and methods exchange titles, so buildPopUps must fill the pop-ups before the first
 * refresh.
 */
#include "PLFormatController.h"

#include "PLCellFormatCommands.h"
#include "PLDocument.h"
#include "PLDocumentWindow.h"
#include "PLFormatAssistantController.h"
#include "PLInspectorController.h"
#include "PLInspectorImages.h"
#include "PLLocalizedFormat.h"
#include "PLObjectController.h"
#include "TSCurrencyFormatter.h"
#include "TSCustomDateFormatter.h"
#include "TSDateFormatter.h"
#include "TSDocument.h"
#include "TSNumberFormatter.h"
#include "TSPercentFormatter.h"
#include "TSScientificFormatter.h"
#include "TSSheet.h"
#include "TSStandardFormatter.h"
#include "TSStyle.h"
#include "TSStyleManager.h"
#include "TSTextFormatter.h"
#include "UserDefaults.h"

#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace {

// Pop-up titles in the order of the kind constants. The index found for a title is used as a kind
// in setFormatType and as a page number in m_kindViews, so both orders must change together.
const char* const KindTitles[] = {"General", "Number", "Currency", "Percentage", "Scientific", "Date and Time", "Custom Date", "Text"};
// The negative forms offered, in order: code, and how -100 shows.
const std::pair<int, const char*> NegativeForms[] = {{0, "-%1"}, {1, "-%1 "}, {17, "  %1"}, {49, " (%1) "}, {48, " (%1)"}};

// Both libraries store UTF-16 in 16-bit units, so the buffer can be read as QChar directly. The
// length is passed because the buffer need not end in a zero, and the QString makes its own copy,
// so the ICU string may go away afterwards.
QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The language in which ICU names languages and countries. It is built from the default QLocale at
// the first call and kept, so a later change of that default has no effect here.
const icu::Locale& displayLocale()
{
    static const icu::Locale locale(QLocale().name().toUtf8().constData());
    return locale;
}

// Takes the part before the first underscore, so sr_Latn_RS is named as sr. The bare code is used
// when ICU gives no name.
QString languageName(const QString& identifier)
{
    icu::UnicodeString name;
    icu::Locale(identifier.section(QLatin1Char('_'), 0, 0).toUtf8().constData()).getDisplayLanguage(displayLocale(), name);
    return name.isEmpty() ? identifier.section(QLatin1Char('_'), 0, 0) : fromIcu(name);
}

// The region part of an identifier by name: the country, with its script or variant where
// the identifier has one ("Serbia (Latin)").
QString regionName(const QString& identifier)
{
    const icu::Locale locale(identifier.toUtf8().constData());
    icu::UnicodeString country, script, variant;
    locale.getDisplayCountry(displayLocale(), country);
    locale.getDisplayScript(displayLocale(), script);
    locale.getDisplayVariant(displayLocale(), variant);
    // An identifier without a country that ICU can name falls back to the text after its first
    // underscore, so the title is not left blank.
    QString name = country.isEmpty() ? identifier.section(QLatin1Char('_'), 1) : fromIcu(country);
    QStringList more;
    if (!script.isEmpty())
        more << fromIcu(script);
    if (!variant.isEmpty())
        more << fromIcu(variant);
    if (!more.isEmpty())
        name += QStringLiteral(" (%1)").arg(more.join(QStringLiteral(", ")));
    return name;
}

// Before the first item from `offset` on whose title is not less than the new one.
void addItemSorted(QMenu* menu, QAction* item, int offset)
{
    const QList<QAction*> items = menu->actions();
    // Items before the offset stay where they are: in the region menu, 3 skips the automatic item,
    // the selected region and the separator. The items from there on must already be in order,
    // since the search stops at the first title that is not less.
    for (int i = offset; i < items.size(); ++i)
        if (items[i]->text().compare(item->text()) >= 0) {
            menu->insertAction(items[i], item);
            return;
        }
    menu->addAction(item);
}

QStringList preferredLanguages()
{
    QStringList languages = UserDefaults::standard().value(QStringLiteral("AppleLanguages")).toStringList();
    if (languages.isEmpty())
        languages = QLocale().uiLanguages();
    QStringList parts;
    // Cut to the bare language code, so pt-BR and pt_BR both give pt, the form that
    // buildRegionMenu compares with.
    for (const QString& language : std::as_const(languages))
        parts << language.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
    return parts;
}

// What the counting formatters agree on: the first one's value when every later one has an
// equal value.
template <typename T, typename Counts, typename Read>
std::optional<T> agreed(const QList<const TSFormatter*>& formatters, Counts counts, Read read)
{
    // Stays empty when no formatter counts, so callers get nullopt both for no such cells and for
    // differing ones.
    std::optional<T> value;
    for (const TSFormatter* formatter : formatters) {
        if (!counts(formatter))
            continue;
        const T mine = read(formatter);
        if (!value)
            value = mine;
        else if (!(*value == mine))
            return std::nullopt;
    }
    return value;
}

// The same for texts: formatters without one are passed over until one has a text; after
// that, one without differs.
template <typename Counts, typename Read>
std::optional<QString> agreedText(const QList<const TSFormatter*>& formatters, Counts counts, Read read)
{
    // The order counts: the texts null, A, A give A, while A, null give nullopt.
    std::optional<QString> value;
    for (const TSFormatter* formatter : formatters) {
        if (!counts(formatter))
            continue;
        const QString mine = read(formatter);
        if (!value) {
            // A null text means the formatter has none, while an empty one that is not null is a
            // value of its own. Readers whose getters use an empty text for no setting must turn
            // it into null.
            if (!mine.isNull())
                value = mine;
        } else if (mine.isNull() || mine != *value) {
            return std::nullopt;
        }
    }
    return value;
}

// The cast is unchecked: a read function may use this on formatters that passed isNumber,
// isNumberKind or a test for the currency kind, and agreed and agreedText run that test first.
const TSNumberFormatter* number(const TSFormatter* f) { return static_cast<const TSNumberFormatter*>(f); }
bool isNumberKind(const TSFormatter* f) { return f->isNumberKind(); }
bool isNumber(const TSFormatter* f) { return f->kind() == TSFormatterKind::Number; }
bool isDate(const TSFormatter* f) { return f->kind() == TSFormatterKind::Date; }

// A pop-up's tag for an item's title, -1 for a title no item carries; and back.
int tagOf(const QComboBox* popUp, const QString& title)
{
    // An empty title gets no lookup. The match is on the whole text including spaces, which is
    // what separates the negative form -100 from the one with a trailing space.
    const int index = title.isEmpty() ? -1 : popUp->findText(title);
    return index < 0 ? -1 : popUp->itemData(index).toInt();
}

std::optional<QString> titleOf(const QComboBox* popUp, std::optional<int> tag)
{
    // Without an agreed tag, or with a tag that none of the items has, the result is nullopt and
    // the bound pop-up shows no choice.
    const int index = tag ? popUp->findData(*tag) : -1;
    return index < 0 ? std::nullopt : std::optional<QString>(popUp->itemText(index));
}

QComboBox* popUpWithTags(QWidget* parent, const QList<std::pair<QString, int>>& items)
{
    auto* popUp = new QComboBox(parent);
    for (const auto& [title, tag] : items)
        popUp->addItem(title, tag);
    return popUp;
}

} // namespace

// The order of the steps matters: the pages create the pop-ups, buildPopUps fills them, the
// bindings then tie readers and writers to them, and the closing updateContent shows the current
// selection.
PLFormatController::PLFormatController()
{
    setEditCommand(QStringLiteral("formatCells"));
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("formatInspector"));
    view->setFixedWidth(PLInspectorImages::PaneWidth);
    view->setToolTip(PLLocalizedString(QStringLiteral("Number and date formats")));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(10, 8, 10, 10);
    auto* top = new QFormLayout;
    m_typePopUp = new QComboBox(view);
    m_typePopUp->setObjectName(QStringLiteral("formatType"));
    for (const char* title : KindTitles)
        m_typePopUp->addItem(PLLocalizedString(QString::fromLatin1(title)));
    top->addRow(PLLocalizedString(QStringLiteral("Format:")), m_typePopUp);
    m_regionButton = new QPushButton(view);
    m_regionButton->setObjectName(QStringLiteral("formatRegion"));
    m_regionMenu = new QMenu(m_regionButton);
    m_regionButton->setMenu(m_regionMenu);
    top->addRow(PLLocalizedString(QStringLiteral("Region:")), m_regionButton);
    layout->addLayout(top);

    m_kindViews = new QStackedWidget(view);
    // Adds an empty page with its form. Pages are added in the order of the kinds, so the page
    // index is the kind itself, as the binding of m_kindViews expects; the blank page after the
    // loop gets the index KindCount.
    auto page = [this](QFormLayout** form) {
        auto* widget = new QWidget(m_kindViews);
        *form = new QFormLayout(widget);
        (*form)->setContentsMargins(0, 6, 0, 0);
        m_kindViews->addWidget(widget);
        return widget;
    };
    const QString decimalsTitle = PLLocalizedString(QStringLiteral("Decimals:"));
    const QString separatorTitle = PLLocalizedString(QStringLiteral("Thousands:"));
    const QString negativeTitle = PLLocalizedString(QStringLiteral("Negative:"));
    const QString zeroTitle = PLLocalizedString(QStringLiteral("Zero:"));
    const QList<std::pair<QString, int>> zeroItems{{PLLocalizedString(QStringLiteral("Show 0")), 0},
                                                   {PLLocalizedString(QStringLiteral("Show nothing")), TSNumberFormatter::ZeroEmpty}};
    QFormLayout* form = nullptr;
    for (int kind = General; kind < KindCount; ++kind) {
        QWidget* widget = page(&form);
        widget->setObjectName(QStringLiteral("formatKind%1").arg(kind));
        // Position in the arrays of numeric controls: Number is 0, Currency is 1, and the last is
        // Scientific. The thousands and zero pop-ups exist for the first two, so their arrays are
        // read with 0 and 1.
        const int numeric = kind - Number;
        if (kind >= Number && kind <= Scientific) {
            auto* decimals = new QSpinBox(widget);
            // Below the range: the cells differ, shown as an empty field.
            decimals->setRange(-1, 30);
            // Shown in place of -1. A space is needed because an empty special text would switch
            // the feature off and -1 would appear.
            decimals->setSpecialValueText(QStringLiteral(" "));
            // Typing 12 then reports 12 once when the entry is finished, instead of running a
            // command for 1 and another for 12.
            decimals->setKeyboardTracking(false);
            decimals->setAccessibleName(decimalsTitle);
            m_decimals[numeric] = decimals;
            form->addRow(decimalsTitle, decimals);
            if (kind == Number || kind == Currency) {
                auto* separator = new QComboBox(widget);
                separator->setAccessibleName(separatorTitle);
                m_separatorPopUps[numeric] = separator;
                form->addRow(separatorTitle, separator);
            }
            auto* negative = new QComboBox(widget);
            negative->setAccessibleName(negativeTitle);
            m_negativePopUps[numeric] = negative;
            form->addRow(negativeTitle, negative);
            if (kind == Number || kind == Currency) {
                QComboBox* zero = popUpWithTags(widget, zeroItems);
                zero->setAccessibleName(zeroTitle);
                m_zeroPopUps[numeric] = zero;
                form->addRow(zeroTitle, zero);
            }
            if (kind == Number) {
                m_prefix = new QLineEdit(widget);
                m_suffix = new QLineEdit(widget);
                form->addRow(PLLocalizedString(QStringLiteral("Prefix:")), m_prefix);
                form->addRow(PLLocalizedString(QStringLiteral("Suffix:")), m_suffix);
            }
            if (kind == Currency) {
                m_symbol = new QLineEdit(widget);
                form->addRow(PLLocalizedString(QStringLiteral("Symbol:")), m_symbol);
            }
        } else if (kind == Date) {
            m_datePopUp = popUpWithTags(widget, {{PLLocalizedString(QStringLiteral("None")), 0}, {PLLocalizedString(QStringLiteral("Short")), 1},
                                                 {PLLocalizedString(QStringLiteral("Medium")), 2}, {PLLocalizedString(QStringLiteral("Long")), 3},
                                                 {PLLocalizedString(QStringLiteral("Full")), 4}});
            m_timePopUp = popUpWithTags(widget, {{PLLocalizedString(QStringLiteral("None")), 0}, {PLLocalizedString(QStringLiteral("Short")), 1},
                                                 {PLLocalizedString(QStringLiteral("Medium")), 2}, {PLLocalizedString(QStringLiteral("Elapsed")), 3},
                                                 {PLLocalizedString(QStringLiteral("Elapsed with seconds")), 4}});
            form->addRow(PLLocalizedString(QStringLiteral("Date:")), m_datePopUp);
            form->addRow(PLLocalizedString(QStringLiteral("Time:")), m_timePopUp);
        } else if (kind == CustomDate) {
            m_customField = new QComboBox(widget);
            m_customField->setEditable(true);
            m_customField->setInsertPolicy(QComboBox::NoInsert);
            m_customField->setObjectName(QStringLiteral("customFormat"));
            form->addRow(PLLocalizedString(QStringLiteral("Pattern:")), m_customField);
            m_assistantButton = new QPushButton(PLLocalizedString(QStringLiteral("Assistant...")), widget);
            form->addRow(QString(), m_assistantButton);
        } else {
            auto* note = new QLabel(PLLocalizedString(kind == Text ? QStringLiteral("Values show as typed, numbers too.")
                                                                   : QStringLiteral("Values show as typed or calculated.")), widget);
            note->setWordWrap(true);
            form->addRow(note);
        }
    }
    // Shown while the cells have formats of different kinds.
    m_kindViews->addWidget(new QWidget(m_kindViews));
    layout->addWidget(m_kindViews);
    layout->addStretch(1);
    setView(view);

    buildPopUps();

    // The bound controls.
    auto bindPopUp = [this](QComboBox* popUp, std::function<std::optional<QString>()> read, std::function<void(const QString&)> write) {
        controller()->bind(popUp, [this, popUp, read] {
            // The refresh must not look like a user's choice. Without a selection, or when the
            // cells differ, the index is -1 and the pop-up is blank.
            const QSignalBlocker quiet(popUp);
            popUp->setCurrentIndex(controller()->selection() ? popUp->findText(read().value_or(QString())) : -1);
        });
        connect(popUp, &QComboBox::activated, this, [this, popUp, write](int index) {
            if (!m_updating)
                write(popUp->itemText(index));
        });
    };
    bindPopUp(m_typePopUp, [this] { return formatType(); }, [this](const QString& t) { setFormatType(t); });
    controller()->bind(m_kindViews, [this] {
        const int kind = controller()->selection() ? formatTypeFromString(formatType().value_or(QString())) : -1;
        m_kindViews->setCurrentIndex(kind >= 0 ? kind : KindCount);
    });
    controller()->bind(m_regionButton, [this] {
        m_regionButton->setText(controller()->selection() ? formatRegion() : QString());
    });
    for (int numeric = 0; numeric < 4; ++numeric) {
        QSpinBox* field = m_decimals[numeric];
        controller()->bind(field, [this, field] {
            // valueChanged also fires for setValue from code, so without the blocker a refresh
            // could write the shown value back to the cells.
            const QSignalBlocker quiet(field);
            const std::optional<double> value = controller()->selection() ? numberDecimals() : std::nullopt;
            field->setValue(value ? int(*value) : -1);
        });
        connect(field, &QSpinBox::valueChanged, this, [this](int value) {
            // -1 stands for differing cells, so stepping down to it writes nothing.
            if (!m_updating && value >= 0)
                setNumberDecimals(double(value));
        });
        bindPopUp(m_negativePopUps[numeric], [this] { return numberNegativeFormat(); }, [this](const QString& t) { setNumberNegativeFormat(t); });
    }
    for (int numeric = 0; numeric < 2; ++numeric) {
        bindPopUp(m_separatorPopUps[numeric], [this] { return numberSeparator(); }, [this](const QString& t) { setNumberSeparator(t); });
        bindPopUp(m_zeroPopUps[numeric], [this] { return numberZeroFormat(); }, [this](const QString& t) { setNumberZeroFormat(t); });
    }
    auto bindText = [this](QLineEdit* field, std::function<QString()> read, std::function<void(const QString&)> write) {
        controller()->bind(field, [this, field, read] {
            const QSignalBlocker quiet(field);
            field->setText(controller()->selection() ? read() : QString());
        });
        connect(field, &QLineEdit::editingFinished, this, [this, field, read, write] {
            // editingFinished can come with the text unchanged, for instance on Return. Comparing
            // with the current value avoids a command that changes nothing, and keeps the None or
            // Auto shown for differing cells from being written to them.
            if (!m_updating && controller()->selection() && field->text() != read())
                write(field->text());
        });
    };
    bindText(m_prefix, [this] { return numberPrefix(); }, [this](const QString& t) { setNumberPrefix(t); });
    bindText(m_suffix, [this] { return numberSuffix(); }, [this](const QString& t) { setNumberSuffix(t); });
    bindText(m_symbol, [this] { return currencySymbol(); }, [this](const QString& t) { setCurrencySymbol(t); });
    bindPopUp(m_datePopUp, [this] { return dateStyle(); }, [this](const QString& t) { setDateStyle(t); });
    bindPopUp(m_timePopUp, [this] { return timeStyle(); }, [this](const QString& t) { setTimeStyle(t); });
    controller()->bind(m_customField, [this] {
        const QSignalBlocker quiet(m_customField);
        m_customField->clear();
        if (!controller()->selection())
            return;
        m_customField->addItems(customDateAndTimeFormats());
        // Must follow addItems: filling an empty combo box selects its first item, which would
        // leave the document's first pattern in the field.
        m_customField->setEditText(customDateAndTimeFormatString().value_or(QString()));
    });
    // Serves both a typed pattern and one picked from the list; the comparison keeps an unchanged
    // pattern from becoming a command.
    auto commitPattern = [this] {
        const QString text = m_customField->currentText();
        if (!m_updating && controller()->selection() && text != customDateAndTimeFormatString().value_or(QString()))
            setCustomDateAndTimeFormatString(text);
    };
    connect(m_customField->lineEdit(), &QLineEdit::editingFinished, this, commitPattern);
    connect(m_customField, &QComboBox::activated, this, commitPattern);
    controller()->bind(m_assistantButton, {});
    connect(m_assistantButton, &QPushButton::clicked, this, &PLFormatController::customFormatAssistant);

    // The connection is kept so that close can cut it without waiting for the destruction of
    // either object.
    m_contextConnection = connect(inspectorController(), &PLInspectorController::keyChanged, this, [this](PLInspectorController::Key key) {
        if (key == PLInspectorController::Key::Styles)
            stylesChanged();
    });
    updateContent();
}

PLFormatController::~PLFormatController()
{
    if (!m_closed)
        close();
}

QString PLFormatController::label() const
{
    return PLLocalizedString(QStringLiteral("Format"));
}

QIcon PLFormatController::image() const
{
    return PLInspectorImages::image(QStringLiteral("InspectorFormat"));
}

QObject* PLFormatController::content()
{
    // With no formatter to show, for instance when the styles are null, the pane reports no
    // content, as it does when the base class has none.
    return PLBasisController::content() && !formatters().isEmpty() ? this : nullptr;
}

void PLFormatController::close()
{
    m_closed = true;
    // Cut before the base class closes, so a change of the styles can no longer refresh the
    // controls of a closed pane.
    disconnect(m_contextConnection);
    PLBasisController::close();
}

void PLFormatController::stylesChanged()
{
    // Dropped before the refresh, because formatType would otherwise hand the old kind to the type
    // pop-up and the page switch.
    m_formatType.reset();
    // The handlers that check this flag write nothing while the controls take their new values.
    m_updating = true;
    updateContent();
    m_updating = false;
}

QList<const TSFormatter*> PLFormatController::formatters() const
{
    // One entry per style that is not null; a style without a format counts as having the standard
    // formatter, so it still takes part when the values are compared. The list does not own the
    // formatters and is meant for use at once.
    QList<const TSFormatter*> list;
    if (const auto& styles = inspectorController()->styles())
        for (const Ref<TSStyle>& style : *styles)
            if (style)
                list.append(style->format() ? style->format() : TSFormatter::standardFormatter());
    return list;
}

void PLFormatController::setValue(const QVariant& value, const QString& key)
{
    // The setters pass an invalid value for no setting of its own, as for None, Auto and the
    // automatic region. The lambda captures the arguments by reference, so it must run before
    // runCommand returns.
    runCommand([&](PLDocument* document) { PLCellFormatCommands::setCellFormatterValue(document, value, key); });
}

// --- Building the pop-ups

void PLFormatController::buildPopUps()
{
    buildRegionMenu();
    const QLocale locale;
    for (QComboBox* separator : m_separatorPopUps) {
        separator->clear();
        // Index 0 is without the separator and index 1 with it; numberSeparator and
        // setNumberSeparator rely on these two positions.
        separator->addItem(QStringLiteral("1000"));
        separator->addItem(locale.toString(1000));
    }
    for (QComboBox* negative : m_negativePopUps) {
        negative->clear();
        for (const auto& [code, form] : NegativeForms) {
            // The code is kept as item data, and 100 goes into the form in the user's number
            // style, so -%1 shows as -100. The spaces in the forms must stay: without them codes 0
            // and 1 would have the same title, and a lookup would find the first.
            negative->addItem(QString::fromLatin1(form).arg(locale.toString(100)), code);
            if (code & TSNumberFormatter::NegativeRed)
                negative->setItemData(negative->count() - 1, QColor(Qt::red), Qt::ForegroundRole);
        }
    }
    // Samples: today in each date style; the clock time on 1 January 1904 (taken as GMT) in
    // each time style, a day later for the elapsed styles so that they pass 24 hours.
    const PLDocument* document = currentDocument();
    const double dateOffset = document && document->document() ? document->document()->dateOffset() : TSDocument::DefaultDateOffset;
    const QDateTime now = QDateTime::currentDateTime();
    // The local calendar day is kept and marked as GMT, the zone in which dates are shown, so the
    // sample does not slip to a neighbouring day.
    const QDateTime today(now.date(), QTime(12, 0), Qt::UTC);
    for (int style = 1; style <= 4; ++style) {
        const QString sample = TSDateFormatter::formatterWithDateStyle(style, 0)->stringWithDate(today, dateOffset, {});
        // The sample is put in front of the style name already there, so this must run once on new
        // items; a second run would wrap the title again. Item 0, None, keeps its plain title. The
        // style number is both the item's position and its tag.
        m_datePopUp->setItemText(style, QStringLiteral("%1 (%2)").arg(sample, m_datePopUp->itemText(style)));
        const QDateTime clock(QDate(1904, 1, 1), now.time(), Qt::UTC);
        const QString time = TSDateFormatter::formatterWithDateStyle(0, style)->stringWithDate(style >= 3 ? clock.addDays(1) : clock, dateOffset, {});
        m_timePopUp->setItemText(style, QStringLiteral("%1 (%2)").arg(time, m_timePopUp->itemText(style)));
    }
}

void PLFormatController::buildRegionMenu()
{
    m_regionMenu->clear();
    m_noRegion = m_regionMenu->addAction(PLLocalizedString(QStringLiteral("Automatic")));
    // Tag 0 means no region of its own; tags from 1 on are positions in m_localeIdentifiers plus
    // one, so tag 5 is the identifier at index 4.
    m_noRegion->setData(0);
    connect(m_noRegion, &QAction::triggered, this, [this] { changeRegion(m_noRegion); });
    m_selectedRegion = m_regionMenu->addAction(QString());
    m_selectedRegion->setData(0);
    // This item shows the chosen region and is not for clicking; setFormatRegion finds the title
    // and tag here.
    m_selectedRegion->setEnabled(false);
    m_regionMenu->addSeparator();

    int32_t count = 0;
    // The array belongs to ICU and is not to be freed.
    const icu::Locale* available = icu::Locale::getAvailableLocales(count);
    QStringList identifiers;
    for (int32_t i = 0; i < count; ++i) {
        const QString identifier = QString::fromLatin1(available[i].getName());
        // Entries such as en name a language without a region and are left out.
        if (identifier.contains(QLatin1Char('_')))
            identifiers << identifier;
    }
    // Sorting brings the identifiers of one language together, which the grouping below needs: a
    // language that came up again later would get a second submenu.
    std::sort(identifiers.begin(), identifiers.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // The tags in the menu point into this list, so it must not be reordered while the menu
    // stands.
    m_localeIdentifiers = identifiers;

    const QStringList preferred = preferredLanguages();
    const QString current = QLocale().name();
    auto* more = new QMenu(PLLocalizedString(QStringLiteral("More...")), m_regionMenu);
    QString previousLanguage;
    QMenu* languageMenu = nullptr;
    for (int index = 0; index < identifiers.size(); ++index) {
        const QString& identifier = identifiers[index];
        const QString language = identifier.section(QLatin1Char('_'), 0, 0);
        auto* item = new QAction(regionName(identifier), m_regionMenu);
        item->setData(index + 1);
        connect(item, &QAction::triggered, this, [this, item] { changeRegion(item); });
        if (identifier == current)
            setRegionItem(regionTitle(identifier), index + 1);
        // The first region of a language opens its submenu; the next ones are sorted into it by
        // their shown name, not by identifier.
        if (languageMenu && language == previousLanguage) {
            addItemSorted(languageMenu, item, 0);
        } else {
            const bool isPreferred = preferred.contains(language);
            languageMenu = new QMenu(languageName(identifier), isPreferred ? m_regionMenu : more);
            languageMenu->addAction(item);
            QAction* languageItem = languageMenu->menuAction();
            // Preferred languages stand directly in the region menu, below its three fixed
            // entries; the others go under More.
            if (isPreferred)
                addItemSorted(m_regionMenu, languageItem, 3);
            else
                addItemSorted(more, languageItem, 0);
        }
        previousLanguage = language;
    }
    // Added after the loop: if it were in the menu earlier, addItemSorted would compare language
    // names with it and could place some of them behind it.
    if (!more->isEmpty()) {
        m_regionMenu->addSeparator();
        m_regionMenu->addMenu(more);
    }
}

QAction* PLFormatController::regionItem(int index) const
{
    // The result is null for an index outside the menu. Separators and submenus count as positions
    // too.
    return m_regionMenu->actions().value(index);
}

QString PLFormatController::regionTitle(const QString& identifier) const
{
    return QStringLiteral("%1 (%2)").arg(languageName(identifier), regionName(identifier));
}

void PLFormatController::setRegionItem(const QString& title, int tag)
{
    m_selectedRegion->setText(title);
    m_selectedRegion->setData(tag);
    // setFormatType reads this tag, so the region survives a change of kind.
    m_selectedTag = tag;
}

// --- The region

QString PLFormatController::formatRegion()
{
    // Reading also updates the menu: the selected item and its tag follow the cells. An empty
    // identifier is made null, since agreedText takes null, not empty, as no text.
    const std::optional<QString> identifier = agreedText(formatters(), [](const TSFormatter*) { return true; },
                                                         [](const TSFormatter* f) { return f->localeIdentifier().isEmpty() ? QString() : f->localeIdentifier(); });
    if (!identifier) {
        // The cells have no region or differing ones, so a kind chosen next gets no region either.
        m_selectedTag = 0;
        return m_noRegion->text();
    }
    const QString title = regionTitle(*identifier);
    setRegionItem(title, int(m_localeIdentifiers.indexOf(*identifier)) + 1);
    return title;
}

void PLFormatController::setFormatRegion(const QString& title)
{
    // The search covers the entries directly in the menu, that is Automatic and the selected
    // region. Language submenus are passed over, so a region has to be put in with setRegionItem
    // first. A title that is not found clears the region.
    for (QAction* item : m_regionMenu->actions()) {
        if (item->isSeparator() || item->menu() || item->text() != title)
            continue;
        const int tag = item->data().toInt();
        setValue(tag > 0 ? QVariant(m_localeIdentifiers.value(tag - 1)) : QVariant(), QStringLiteral("localeIdentifier"));
        return;
    }
    setValue(QVariant(), QStringLiteral("localeIdentifier"));
}

void PLFormatController::changeRegion(QAction* item)
{
    if (item == m_noRegion) {
        m_selectedTag = 0;
        m_regionButton->setText(m_noRegion->text());
        setFormatRegion(m_noRegion->text());
        return;
    }
    const int tag = item->data().toInt();
    const QString title = regionTitle(m_localeIdentifiers.value(tag - 1));
    // Must come before setFormatRegion, which looks the title up in this item.
    setRegionItem(title, tag);
    m_regionButton->setText(title);
    setFormatRegion(title);
}

// --- The kind

int PLFormatController::formatTypeFromString(const QString& title) const
{
    // The result is both the pop-up index and the kind; -1 stands for an empty or unknown title.
    return title.isEmpty() ? -1 : m_typePopUp->findText(title);
}

QString PLFormatController::stringForFormatType(int kind) const
{
    return kind >= 0 && kind < m_typePopUp->count() ? m_typePopUp->itemText(kind) : QString();
}

std::optional<QString> PLFormatController::formatType()
{
    // The type pop-up and the page switch both ask for this in a refresh; a kept answer spares
    // walking the styles again until stylesChanged resets it.
    if (m_formatType)
        return *m_formatType;
    static constexpr std::pair<TSFormatterKind, int> kinds[] = {
        {TSFormatterKind::Standard, General}, {TSFormatterKind::Number, Number}, {TSFormatterKind::Currency, Currency},
        {TSFormatterKind::Percent, Percent}, {TSFormatterKind::Scientific, Scientific}, {TSFormatterKind::Date, Date},
        {TSFormatterKind::CustomDate, CustomDate}, {TSFormatterKind::Text, Text}};
    const auto kind = agreed<TSFormatterKind>(formatters(), [](const TSFormatter*) { return true; }, [](const TSFormatter* f) { return f->kind(); });
    std::optional<QString> title;
    if (kind)
        for (const auto& [k, index] : kinds)
            if (k == *kind)
                title = stringForFormatType(index);
    m_formatType = title;
    return title;
}

void PLFormatController::setFormatType(const QString& title)
{
    const int kind = formatTypeFromString(title);
    Ref<TSFormatter> formatter;
    switch (kind) {
    case General: formatter = TSStandardFormatter::formatter(); break;
    case Number: formatter = TSNumberFormatter::formatter(); break;
    case Currency: formatter = TSCurrencyFormatter::formatter(); break;
    case Percent: formatter = TSPercentFormatter::formatter(); break;
    case Scientific: formatter = TSScientificFormatter::formatter(); break;
    case Date: formatter = TSDateFormatter::formatter(); break;
    case CustomDate: {
        // Takes the first pattern already used in the document, otherwise a formatter made without
        // a given pattern.
        const QStringList patterns = customDateAndTimeFormats();
        formatter = patterns.isEmpty() ? Ref<TSFormatter>(TSCustomDateFormatter::formatter())
                                       : Ref<TSFormatter>(TSCustomDateFormatter::formatterWithFormatString(patterns.first()));
        break;
    }
    case Text: formatter = TSTextFormatter::formatter(); break;
    default: return;
    }
    if (!formatter)
        return;
    if (m_selectedTag > 0) {
        // The shared general and text formats stay as they are: the region goes on a copy.
        if (kind == General || kind == Text)
            formatter = formatter->copy();
        formatter->setLocaleIdentifier(m_localeIdentifiers.value(m_selectedTag - 1));
    }
    runCommand([&](PLDocument* document) { PLCellFormatCommands::changeCellFormatter(document, formatter.get()); });
}

// --- Number settings

QString PLFormatController::numberPrefix() const
{
    // Just the plain number kind counts here, not currency or percentage. None is the answer both
    // for no prefix and for differing ones, and setNumberPrefix turns it back into no value.
    return agreedText(formatters(), isNumber, [](const TSFormatter* f) { return number(f)->prefix(); })
        .value_or(PLLocalizedString(QStringLiteral("None")));
}

void PLFormatController::setNumberPrefix(const QString& prefix)
{
    setValue(prefix == PLLocalizedString(QStringLiteral("None")) ? QVariant() : QVariant(prefix), QStringLiteral("prefix"));
}

QString PLFormatController::numberSuffix() const
{
    return agreedText(formatters(), isNumber, [](const TSFormatter* f) { return number(f)->suffix(); })
        .value_or(PLLocalizedString(QStringLiteral("None")));
}

void PLFormatController::setNumberSuffix(const QString& suffix)
{
    setValue(suffix == PLLocalizedString(QStringLiteral("None")) ? QVariant() : QVariant(suffix), QStringLiteral("suffix"));
}

std::optional<QString> PLFormatController::numberSeparator() const
{
    const auto on = agreed<bool>(formatters(), [](const TSFormatter* f) { return f->kind() == TSFormatterKind::Number || f->kind() == TSFormatterKind::Currency; },
                                 [](const TSFormatter* f) { return number(f)->isThousandsSeparator(); });
    if (!on)
        return std::nullopt;
    return m_separatorPopUps[0]->itemText(*on ? 1 : 0);
}

void PLFormatController::setNumberSeparator(const QString& title)
{
    const int index = m_separatorPopUps[0]->findText(title);
    if (index == 0 || index == 1)
        setValue(index == 1, QStringLiteral("thousandsSeparator"));
}

std::optional<double> PLFormatController::numberDecimals() const
{
    return agreed<double>(formatters(), isNumberKind, [](const TSFormatter* f) { return double(number(f)->decimals()); });
}

void PLFormatController::setNumberDecimals(std::optional<double> decimals)
{
    if (decimals)
        setValue(int(*decimals), QStringLiteral("decimals"));
}

int PLFormatController::negativeFormatForString(const QString& title) const
{
    // The four pop-ups have the same items, so the first one answers for the others; -1 means an
    // unknown title, which setNumberNegativeFormat ignores.
    return tagOf(m_negativePopUps[0], title);
}

QString PLFormatController::stringForNegativeFormat(int code) const
{
    return titleOf(m_negativePopUps[0], code).value_or(QString());
}

std::optional<QString> PLFormatController::numberNegativeFormat() const
{
    return titleOf(m_negativePopUps[0], agreed<int>(formatters(), isNumberKind, [](const TSFormatter* f) { return number(f)->negativeFormat(); }));
}

void PLFormatController::setNumberNegativeFormat(const QString& title)
{
    if (const int code = negativeFormatForString(title); code >= 0)
        setValue(code, QStringLiteral("negativeFormat"));
}

int PLFormatController::zeroFormatForString(const QString& title) const
{
    return tagOf(m_zeroPopUps[0], title);
}

QString PLFormatController::stringForZeroFormat(int code) const
{
    return titleOf(m_zeroPopUps[0], code).value_or(QString());
}

std::optional<QString> PLFormatController::numberZeroFormat() const
{
    return titleOf(m_zeroPopUps[0], agreed<int>(formatters(), isNumberKind, [](const TSFormatter* f) { return number(f)->zeroFormat(); }));
}

void PLFormatController::setNumberZeroFormat(const QString& title)
{
    if (const int code = zeroFormatForString(title); code >= 0)
        setValue(code, QStringLiteral("zeroFormat"));
}

QString PLFormatController::currencySymbol() const
{
    return agreedText(formatters(), [](const TSFormatter* f) { return f->kind() == TSFormatterKind::Currency; },
                      [](const TSFormatter* f) {
                          const QString& symbol = static_cast<const TSCurrencyFormatter*>(f)->currencySymbol();
                          // agreedText takes null as no symbol; without this an empty symbol would
                          // count as a text and Auto would not appear.
                          return symbol.isEmpty() ? QString() : symbol;
                      })
        .value_or(PLLocalizedString(QStringLiteral("Auto")));
}

void PLFormatController::setCurrencySymbol(const QString& symbol)
{
    setValue(symbol == PLLocalizedString(QStringLiteral("Auto")) ? QVariant() : QVariant(symbol), QStringLiteral("currencySymbol"));
}

// --- Dates

std::optional<QString> PLFormatController::dateStyle() const
{
    return titleOf(m_datePopUp, agreed<int>(formatters(), isDate, [](const TSFormatter* f) { return static_cast<const TSDateFormatter*>(f)->dateStyle(); }));
}

void PLFormatController::setDateStyle(const QString& title)
{
    if (const int style = tagOf(m_datePopUp, title); style >= 0)
        setValue(style, QStringLiteral("dateStyle"));
}

std::optional<QString> PLFormatController::timeStyle() const
{
    return titleOf(m_timePopUp, agreed<int>(formatters(), isDate, [](const TSFormatter* f) { return static_cast<const TSDateFormatter*>(f)->timeStyle(); }));
}

void PLFormatController::setTimeStyle(const QString& title)
{
    if (const int style = tagOf(m_timePopUp, title); style >= 0)
        setValue(style, QStringLiteral("timeStyle"));
}

std::optional<QString> PLFormatController::customDateAndTimeFormatString() const
{
    // The pattern is passed on as it is: an empty one that is not null counts as a pattern,
    // matching what the assistant returns for an empty field.
    return agreedText(formatters(), [](const TSFormatter* f) { return f->kind() == TSFormatterKind::CustomDate; },
                      [](const TSFormatter* f) { return static_cast<const TSCustomDateFormatter*>(f)->formatString(); });
}

void PLFormatController::setCustomDateAndTimeFormatString(const QString& pattern)
{
    setValue(pattern, QStringLiteral("formatString"));
}

QStringList PLFormatController::customDateAndTimeFormats() const
{
    QStringList patterns;
    const PLDocument* document = currentDocument();
    const TSStyleManager* manager = document && document->document() ? document->document()->styleManager() : nullptr;
    if (!manager)
        return patterns;
    for (const TSStyle* style : manager->styles()) {
        const TSFormatter* formatter = style ? style->format() : nullptr;
        if (!formatter || formatter->kind() != TSFormatterKind::CustomDate)
            continue;
        const QString& pattern = static_cast<const TSCustomDateFormatter*>(formatter)->formatString();
        // Patterns come in the order of the document's styles and without duplicates, so the first
        // entry, which setFormatType uses, depends on that order.
        if (!pattern.isNull() && !patterns.contains(pattern))
            patterns << pattern;
    }
    return patterns;
}

void PLFormatController::customFormatAssistant()
{
    PLDocument* document = currentDocument();
    if (!document || !document->mainWindow())
        return;
    auto* assistant = new PLFormatAssistantController(document->mainWindow());
    assistant->setFormatStringValue(customDateAndTimeFormatString().value_or(QString()));
    // The pane can go away while the sheet is open; the guarded pointer is null then and the
    // pattern is dropped. The assistant is captured as a plain pointer and has to be alive when
    // the callback reads it.
    QPointer<PLFormatController> pane(this);
    document->runSheet(assistant, [pane, assistant](int code) {
        if (code == 1 && pane)
            pane->setCustomDateAndTimeFormatString(assistant->formatStringValue());
    });
}

QComboBox* PLFormatController::negativeFormatPopUp(int kind) const
{
    // The array position is the kind less Number; kinds outside the numeric range have no such
    // control and give null.
    return kind >= Number && kind <= Scientific ? m_negativePopUps[kind - Number] : nullptr;
}

QComboBox* PLFormatController::zeroFormatPopUp(int kind) const
{
    // These pop-ups exist for number and currency, so percentage and scientific give null too.
    return kind == Number || kind == Currency ? m_zeroPopUps[kind - Number] : nullptr;
}

QSpinBox* PLFormatController::decimalsField(int kind) const
{
    return kind >= Number && kind <= Scientific ? m_decimals[kind - Number] : nullptr;
}
