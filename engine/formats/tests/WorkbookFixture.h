#pragma once

// A workbook of named sheets for the export tests, closed at the end of its scope.

#include "TSDocument.h"
#include "TSSheet.h"

#include <QStringList>

namespace formatstest {

struct Workbook {
    Ref<TSDocument> document = makeRef<TSDocument>();

    explicit Workbook(const QStringList& names)
    {
        for (const QString& name : names)
            document->addSheet(makeRef<TSSheet>(name).get());
    }
    ~Workbook() { document->close(); }
    TSSheet* sheet(int index) const { return document->sheets().at(index).get(); }
};

} // namespace formatstest
