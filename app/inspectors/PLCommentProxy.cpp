/*
 * Holds one comment text and passes a changed one on as a command, provided its document is set
 * and open.
 */
#include "PLCommentProxy.h"

#include "PLCellFormatCommands.h"
#include "PLDocument.h"

std::shared_ptr<PLCommentProxy> PLCommentProxy::commentProxyWithComment(const QString& comment, PLDocument* document)
{
    std::shared_ptr<PLCommentProxy> proxy(new PLCommentProxy);
    // The text first, while no document would hear of it.
    proxy->setComment(comment);
    proxy->setDocument(document);
    return proxy;
}

PLCommentProxy::~PLCommentProxy()
{
    m_document = nullptr;
    m_comment.clear();
}

void PLCommentProxy::setComment(const QString& comment)
{
    // QString's == treats null and empty as equal, so isNull is compared too: going from null to
    // empty counts as a change.
    if (comment == m_comment && comment.isNull() == m_comment.isNull())
        return;
    m_comment = comment;
    if (m_document && !m_document->isClosed()) {
        PLDocument* document = m_document;
        const QString text = m_comment;
        document->perform([document, &text] { PLCellFormatCommands::setComment(document, text); });
    }
}
