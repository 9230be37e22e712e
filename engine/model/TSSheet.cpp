#include "TSSheet.h"

#include "TSDocument.h"

TSSheet::TSSheet(const QString& name)
{
    setName(name);
}

TSSheet::~TSSheet() = default;

void TSSheet::setName(const QString& name)
{
    m_name = name.trimmed();
}

void TSSheet::setDocument(TSDocument* document)
{
    m_document = document;
}

UndoManager* TSSheet::undoManager()
{
    if (!m_undoManager && m_document)
        m_undoManager = m_document->undoManager();
    return m_undoManager;
}
