/*
 * Builds a custom date pattern from parts the user picks and text typed between them. One table
 * gives each component a pop-up title and the letters of its variants; the constructor turns it
 * into pop-ups whose items show a sample date in those letters. Picking an item goes through
 * addComponent to insertPlaceholder, which stores the letters as a property of the inserted text
 * and shows the sample. formatStringOf goes the other way, taking the letters from the
 * placeholders and quoting the text between them.
 */
#include "PLFormatAssistantController.h"

#include "PLLocalizedFormat.h"
#include "PLPlaceholderTextView.h"
#include "TSCustomDateFormatter.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// One row of the dialog: the untranslated title, and the pattern letters of the variants in pop-up
// order. The two lists are matched by index, and notes may be shorter than letters or empty.
struct Part {
    const char* title;
    QStringList letters;
    // Shown after the sample where the sample alone does not tell variants apart.
    QStringList notes;
};

// The component is used directly as the index, without a range check, so the rows must follow the
// order of the Component enum, and ComponentCount is not a valid argument. A component added to
// the enum needs its row at the same place here.
const Part& part(PLFormatAssistantController::Component component)
{
    static const Part parts[] = {
        {"Day of week:", {"EEE", "EEEE"}, {}},
        {"Month:", {"M", "MM", "MMMMM", "MMM", "MMMM"}, {}},
        {"Day of month:", {"d", "dd"}, {}},
        {"Year:", {"yy", "yyyy"}, {}},
        {"Era:", {"G"}, {}},
        {"Day of year:", {"D", "DD", "DDD"}, {}},
        {"Week of year:", {"w", "ww"}, {}},
        {"Week of month:", {"W"}, {}},
        {"Day of week in month:", {"F"}, {}},
        {"Hour:", {"h", "hh", "H", "HH", "K", "KK", "k", "kk", "[H]", "[HH]"},
         {"1-12", "01-12", "0-23", "00-23", "0-11", "00-11", "1-24", "01-24", "elapsed", "elapsed, two digits"}},
        {"Minute:", {"m", "mm"}, {}},
        {"Second:", {"s", "ss"}, {}},
        {"AM/PM:", {"a"}, {}},
        {"Fractions of a second:", {"S", "SS", "SSS", "SSSS"}, {}},
    };
    return parts[component];
}

// A placeholder's letters; empty for literal text.
QString lettersOf(const QTextCharFormat& format)
{
    if (format.property(PLPlaceholderTextView::PlaceholderProperty).toString() != PLFormatAssistantController::PatternKind)
        return {};
    return format.property(PLPlaceholderTextView::ParameterNameProperty).toString();
}

} // namespace

PLFormatAssistantController::PLFormatAssistantController(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formatAssistant"));
    setWindowTitle(PLLocalizedString(QStringLiteral("Custom Date Format")));
    auto* layout = new QVBoxLayout(this);
    auto* fieldLabel = new QLabel(PLLocalizedString(QStringLiteral("Format (type text between the parts):")), this);
    m_field = new PLPlaceholderTextView(this);
    m_field->setObjectName(QStringLiteral("formatString"));
    m_field->setAcceptRichText(false);
    m_field->setLineWrapMode(QTextEdit::NoWrap);
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setTabChangesFocus(true);
    m_field->setFixedHeight(m_field->fontMetrics().lineSpacing() + 12);
    fieldLabel->setBuddy(m_field);
    m_field->setAccessibleName(PLLocalizedString(QStringLiteral("Format")));
    layout->addWidget(fieldLabel);
    layout->addWidget(m_field);

    auto* grid = new QGridLayout;
    for (int c = 0; c < ComponentCount; ++c) {
        const auto component = Component(c);
        const Part& p = part(component);
        auto* label = new QLabel(PLLocalizedString(QString::fromLatin1(p.title)), this);
        auto* popUp = new QComboBox(this);
        for (int i = 0; i < p.letters.size(); ++i) {
            // No locale is given, so the sample is in the user's own region. Items are added in
            // the order of the letters, which lets addComponent use the pop-up's index as it
            // comes.
            QString title = stringWithFormat(p.letters[i]);
            // The month initial is one character, whatever the region's narrow name.
            if (p.letters[i] == QLatin1String("MMMMM"))
                title = title.left(1);
            // At the sample time of 07:08:09 the letters h, H, K and k all give the hour 7, so the
            // note tells them apart: 7 (1-12) or 7 (0-23).
            if (i < p.notes.size())
                title = QStringLiteral("%1 (%2)").arg(title, PLLocalizedString(p.notes[i]));
            popUp->addItem(title);
        }
        popUp->setAccessibleName(label->text());
        label->setBuddy(popUp);
        // Choosing an item, even the one shown, puts the part in.
        connect(popUp, &QComboBox::activated, this, [this, component](int index) { addComponent(component, index); });
        m_popUps[c] = popUp;
        // Seven rows in two halves, a label and its pop-up side by side: component 9, Hour, goes
        // to row 9 % 7 = 2 and columns 2 and 3.
        grid->addWidget(label, c % 7, (c / 7) * 2);
        grid->addWidget(popUp, c % 7, (c / 7) * 2 + 1);
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_field->installEventFilter(this);
    m_field->setFocus();
}

PLFormatAssistantController::~PLFormatAssistantController() = default;

bool PLFormatAssistantController::eventFilter(QObject* watched, QEvent* event)
{
    // The pattern is one line: Return confirms the dialog.
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Handling the key here and returning true keeps it from the field, where it would
            // start a new paragraph.
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

const QStringList& PLFormatAssistantController::patternLetters(Component component)
{
    return part(component).letters;
}

// The day, month, hour, minute and second have one digit each, so one-letter and two-letter
// variants look different: d shows 5, dd shows 05.
const QDateTime& PLFormatAssistantController::sampleDate()
{
    // The engine shows dates at GMT: the wall-clock time is kept as a GMT time.
    static const QDateTime date(QDate(QDate::currentDate().year(), 1, 5), QTime(7, 8, 9), Qt::UTC);
    return date;
}

QString PLFormatAssistantController::stringWithFormat(const QString& letters, const QString& localeIdentifier)
{
    const Ref<TSCustomDateFormatter> formatter = TSCustomDateFormatter::formatterWithFormatString(letters);
    if (!localeIdentifier.isEmpty())
        formatter->setLocaleIdentifier(localeIdentifier);
    // Elapsed hours show more than a day: 1 + 7/24 days is 31 hours.
    if (letters == QLatin1String("[H]") || letters == QLatin1String("[HH]"))
        return formatter->stringWithDouble(1.0 + 7.0 / 24.0, 0.0, {});
    return formatter->stringWithDate(sampleDate(), 0.0, {});
}

// Quotes a run of text for the pattern. The text o'clock becomes 'o''clock' because it holds
// letters; a lone hyphen stays as it is, and an empty text gives nothing. Apostrophes are doubled
// with or without the outer quotes.
QString PLFormatAssistantController::literal(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            return QLatin1Char('\'') + doubled + QLatin1Char('\'');
    return doubled;
}

// A field with the part d, the typed word of with a space on both sides, and the part MMMM gives
// d' of 'MMMM.
QString PLFormatAssistantController::formatStringOf(const QTextDocument& document)
{
    QString pattern;
    // Literal text is quoted as one piece: quoting two neighbouring pieces apart would
    // make their meeting quotes an apostrophe.
    QString pending;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            pending += QLatin1Char(' ');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QString letters = lettersOf(fragment.charFormat());
            if (letters.isEmpty()) {
                pending += fragment.text();
                continue;
            }
            pattern += literal(pending) + letters;
            pending.clear();
        }
    }
    pattern += literal(pending);
    // An empty field is an empty pattern, not none.
    return pattern.isNull() ? QStringLiteral("") : pattern;
}

void PLFormatAssistantController::setFormatStringValue(const QString&)
{
    m_field->clear();
}

QString PLFormatAssistantController::formatStringValue() const
{
    return formatStringOf(*m_field->document());
}

void PLFormatAssistantController::addComponent(Component component, int index)
{
    const QStringList& letters = patternLetters(component);
    if (index < 0 || index >= letters.size())
        return;
    insertPlaceholder(letters[index]);
}

void PLFormatAssistantController::insertPlaceholder(const QString& letters)
{
    QTextCharFormat format;
    format.setProperty(PLPlaceholderTextView::ParameterNameProperty, letters);
    // The letters travel in the character format and the sample is display text. formatStringOf
    // reads the property back, so the language of the sample has no effect on the pattern.
    m_field->insertPlaceholder(PatternKind, stringWithFormat(letters), format);
    m_field->setFocus();
}
