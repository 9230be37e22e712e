/*
 * Closes a document on a later turn of the event loop through a zero timer, without a thread; run
 * then disposes of the document, the timer and the worker itself, and waitForAll does the same at
 * once for those still listed.
 */
#include "PLCloseDocument.h"

#include "PLDocument.h"
#include "PLGuardedCall.h"
#include "PlenarLog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QList>
#include <QTimer>

namespace {

QList<PLCloseDocument*>& pending()
{
    static QList<PLCloseDocument*> workers;
    return workers;
}

} // namespace

PLCloseDocument::PLCloseDocument(PLDocument* document)
    : m_document(document)
{
}

PLCloseDocument::~PLCloseDocument() = default;

void PLCloseDocument::startThread()
{
    pending().append(this);
    m_timer = new QTimer;
    m_timer->setSingleShot(true);
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] {
        // waitForAll may have run and deleted this object already, so the list is asked before any
        // member is touched.
        if (pending().removeOne(this))
            run();
    });
    m_timer->start(0);
}

void PLCloseDocument::run()
{
    PLDocument* document = m_document;
    PLGuardedCall([document] { document->closeThread(); }, [](const QString&, const QString& reason) {
        qCWarning(plenarLog).noquote() << QStringLiteral("Exception in PLCloseDocument:%1").arg(reason);
    });
    m_document->deleteLater();
    if (m_timer)
        m_timer->deleteLater();
    delete this;
}

void PLCloseDocument::waitForAll()
{
    while (!pending().isEmpty())
        pending().takeFirst()->run();
}

int PLCloseDocument::runningCount()
{
    return int(pending().size());
}
