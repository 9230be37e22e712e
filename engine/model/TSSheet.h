#pragma once

#include "Observable.h"
#include "RefCounted.h"

#include <QString>

class TSDocument;
class UndoManager;

// One sheet of a workbook.
class TSSheet : public RefCounted, public Observable {
public:
    explicit TSSheet(const QString& name = QString());
    ~TSSheet() override;

    const QString& name() const { return m_name; }
    void setName(const QString& name);

    TSDocument* document() const { return m_document.get(); }
    void setDocument(TSDocument* document);

    UndoManager* undoManager();

private:
    QString m_name;
    Ref<TSDocument> m_document;
    UndoManager* m_undoManager = nullptr;
};
