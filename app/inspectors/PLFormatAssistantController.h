#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class PLPlaceholderTextView;
class QComboBox;
class QDateTime;
class QTextDocument;

// The date format assistant: a pattern field and one pop-up per date or time part. Choosing
// a part puts it into the field as a single character that shows the part on a sample date
// and stands for its pattern letters; text typed around the parts stays literal. The pattern
// is read when the dialog ends with 1 (OK).
class PLFormatAssistantController : public QDialog {
    Q_OBJECT
public:
    // The parts, in the order of the pop-up row.
    enum Component {
        DayOfWeek, Month, DayOfMonth, Year, Era, DayOfYear, WeekOfYear, WeekOfMonth, DayOfWeekInMonth,
        Hour, Minute, Second, PM, Milliseconds, ComponentCount
    };
    // The kind of the field's placeholders; the letters are their parameter.
    static inline const QString PatternKind = QStringLiteral("date-pattern");

    explicit PLFormatAssistantController(QWidget* parent = nullptr);
    ~PLFormatAssistantController() override;

    // The pattern letters of each variant of a part.
    static const QStringList& patternLetters(Component component);
    // 5 January of this year at 07:08:09 wall-clock time, fixed for the program's life.
    static const QDateTime& sampleDate();
    // What the letters show of the sample date, in the region (empty: the user's own); the
    // elapsed hours show 31 hours.
    static QString stringWithFormat(const QString& letters, const QString& localeIdentifier = QString());
    // The pattern of a field's text: placeholders give their letters, the text between them
    // is literal (quoted when it holds a letter or digit, apostrophes doubled).
    static QString formatStringOf(const QTextDocument& document);
    static QString literal(const QString& text);

    // The field starts empty whatever is given: the pattern is built anew.
    void setFormatStringValue(const QString& value);
    QString formatStringValue() const;
    // Puts the variant `index` of the part into the field at the selection; an index
    // outside the part's variants puts nothing.
    void addComponent(Component component, int index);
    void insertPlaceholder(const QString& letters);

    PLPlaceholderTextView* formatStringField() const { return m_field; }
    QComboBox* popUp(Component component) const { return m_popUps[component]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PLPlaceholderTextView* m_field;
    QComboBox* m_popUps[ComponentCount] = {};
};
