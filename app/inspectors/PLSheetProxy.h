#pragma once

#include "RefCounted.h"

#include <QString>

class TSSheet;

// One row of the Document pane's sheet list: the sheet it stands for, its name, and a new
// name that goes to the current document's rename (which refuses taken and blank names).
class PLSheetProxy {
public:
    explicit PLSheetProxy(TSSheet* sheet);
    ~PLSheetProxy();

    TSSheet* sheet() const { return m_sheet.get(); }
    void setSheet(TSSheet* sheet);
    QString name() const;
    void setName(const QString& name);

    // The very sheet it stands for, or the very name object of that sheet (not an equal text).
    bool isEqual(const TSSheet* sheet) const;
    bool isEqual(const QString* name) const;

private:
    Ref<TSSheet> m_sheet;
};
