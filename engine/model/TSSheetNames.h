#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// The names a workbook's sheets have taken, for naming one more without a look at every
// sheet: names are equal regardless of case, and a name that is taken gives way to the
// same name with a number one above the largest any sheet of its stem has ("Sheet3" after
// "Sheet1" and "Sheet2"; "Costs2" after "Costs").
class TSSheetNames {
public:
    void add(const QString& name);
    bool contains(const QString& name) const { return m_folded.contains(name.toCaseFolded()); }
    // The name itself when it is free, else the one to take instead; "Sheet1" for none.
    QString validated(const QString& name) const;

private:
    QSet<QString> m_folded;
    // For each stem before a name's first digit, the largest number that follows it.
    QHash<QString, qint64> m_largest;
};
