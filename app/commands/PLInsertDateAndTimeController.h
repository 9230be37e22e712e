#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QDateTime;
class QTableWidget;
class QVariant;

// The dialog of Insert > Date and Time...: ten date and time styles, each shown by a sample
// of the moment the program first offered them, and whether the date is renewed each time
// the workbook is opened. It changes nothing itself: the document reads the choice when it
// ends with 1 (Insert).
class PLInsertDateAndTimeController : public QDialog {
    Q_OBJECT
public:
    struct Format {
        QString example;
        int dateFormatterStyle = 0;
        int timeFormatterStyle = 0;
    };

    explicit PLInsertDateAndTimeController(QWidget* parent = nullptr);
    ~PLInsertDateAndTimeController() override;

    // The offered styles, built once for the program's life so every dialog shows the same.
    static const QList<Format>& dateAndTimeFormats();
    // The ten styles with samples of `moment` (a wall-clock time) in the current locale.
    static QList<Format> buildDateAndTimeFormats(const QDateTime& moment);
    // A local wall-clock time in the styles (0 none .. 4 full), as the engine shows dates.
    static QString textOf(const QDateTime& moment, int dateStyle, int timeStyle);

    // Of the chosen row.
    int dateFormatterStyle() const;
    int timeFormatterStyle() const;
    // 1: renewed when the workbook is opened; 0: kept as inserted.
    int automaticallyUpdate() const;
    void setAutomaticallyUpdate(int tag);

    // The value of a table cell by its column's name ("example"); null outside the list.
    static QVariant objectValue(const QString& column, int row);

    QTableWidget* dateAndTimeFormatTable() const { return m_table; }
    QComboBox* automaticallyUpdatePopUp() const { return m_update; }

private:
    QTableWidget* m_table;
    QComboBox* m_update;
};
