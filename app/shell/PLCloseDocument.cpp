#include "PLCloseDocument.h"

#include "Exception.h"
#include "PLDocument.h"

#include <QDebug>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

namespace {

struct Workers {
    QMutex mutex;
    QWaitCondition done;
    int running = 0;
};

Workers& workers()
{
    static Workers w;
    return w;
}

} // namespace

PLCloseDocument::PLCloseDocument(PLDocument* document)
    : m_document(document)
{
}

PLCloseDocument::~PLCloseDocument() = default;

void PLCloseDocument::startThread()
{
    {
        QMutexLocker lock(&workers().mutex);
        ++workers().running;
    }
    QThread* thread = QThread::create([this] { run(); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::LowestPriority);
}

void PLCloseDocument::run()
{
    try {
        m_document->closeThread();
    } catch (const Exception& e) {
        qWarning().noquote() << QStringLiteral("Exception in PLCloseDocument:%1").arg(e.reason());
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Exception in PLCloseDocument:%1").arg(QString::fromUtf8(e.what()));
    }
    // The document's Qt objects belong to the main thread: it is deleted there.
    m_document->deleteLater();
    delete this;
    QMutexLocker lock(&workers().mutex);
    --workers().running;
    workers().done.wakeAll();
}

void PLCloseDocument::waitForAll()
{
    QMutexLocker lock(&workers().mutex);
    while (workers().running > 0)
        workers().done.wait(&workers().mutex);
}

int PLCloseDocument::runningCount()
{
    QMutexLocker lock(&workers().mutex);
    return workers().running;
}
