#include "TSDocument.h"

#include "TSSheet.h"
#include "UndoManager.h"

TSDocument::TSDocument()
    : m_settings(createSettings())
{
}

TSDocument::~TSDocument() = default;

QVariantMap TSDocument::createSettings()
{
    return {{QStringLiteral("dateOffset"), DefaultDateOffset}};
}

double TSDocument::dateOffset() const
{
    auto it = m_settings.constFind(QStringLiteral("dateOffset"));
    return it == m_settings.constEnd() ? DefaultDateOffset : it->toDouble();
}

void TSDocument::setUndoManager(UndoManager* manager)
{
    if (manager == m_undoManager)
        return;
    if (m_undoManager) {
        m_undoManager->disableUndoRegistration();
        m_undoManager->removeAllActions();
    }
    m_undoManager = manager;
}

int TSDocument::indexOfSheet(const TSSheet* sheet) const
{
    for (int i = 0; i < m_sheets.size(); ++i)
        if (m_sheets[i].get() == sheet)
            return i;
    return NSNotFound;
}
