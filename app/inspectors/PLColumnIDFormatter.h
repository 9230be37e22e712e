#pragma once

#include <QString>
#include <QValidator>
#include <optional>

// Column letters in a field: the value is a 1-based column number, 0 for no column. While
// typing only letters are taken, shown upper-case; with a maximum (a last valid column
// index) a column past it is refused.
class PLColumnIDFormatter : public QValidator {
    Q_OBJECT
public:
    explicit PLColumnIDFormatter(QObject* parent = nullptr);

    std::optional<int> maximum() const { return m_maximum; }
    void setMaximum(std::optional<int> maximum) { m_maximum = maximum; }

    // "" for a number below 1, else the letters of the column.
    static QString stringForObjectValue(int number);
    // The column number of the letters (0 for empty text); nothing with `error` set when
    // the letters name no column or one past the maximum.
    std::optional<int> objectValueForString(const QString& text, QString* error = nullptr) const;

    State validate(QString& input, int& position) const override;

private:
    std::optional<int> m_maximum;
};
