#include "PLDocumentWindow.h"

#include "PLDocument.h"
#include "PLMainMenu.h"
#include "PLSeparatorLine.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QRegularExpression>
#include <QVBoxLayout>

PLDocumentWindow::PLDocumentWindow(PLDocument* document)
    : m_document(document)
{
    setObjectName(QStringLiteral("documentWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_separatorLine = new PLSeparatorLine(central);
    layout->addWidget(m_separatorLine);
    m_mainView = new QWidget(central);
    m_mainView->setObjectName(QStringLiteral("mainView"));
    auto* mainLayout = new QVBoxLayout(m_mainView);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_mainView, 1);
    setCentralWidget(central);
    m_actions = PLMainMenu::build(menuBar(), document);
    // Shortcuts work while the menus are closed too.
    for (QAction* action : std::as_const(m_actions))
        addAction(action);
}

PLDocumentWindow::~PLDocumentWindow() = default;

void PLDocumentWindow::detachDocument()
{
    m_document = nullptr;
}

QString PLDocumentWindow::frameString(const QRect& rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

bool PLDocumentWindow::parseFrame(const QString& frame, QRect* rect)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*\{\s*\{\s*(-?[\d.]+)\s*,\s*(-?[\d.]+)\s*\}\s*,\s*\{\s*([\d.]+)\s*,\s*([\d.]+)\s*\}\s*\}\s*$)"));
    const QRegularExpressionMatch match = pattern.match(frame);
    if (!match.hasMatch())
        return false;
    const QRect parsed(qRound(match.captured(1).toDouble()), qRound(match.captured(2).toDouble()),
                       qRound(match.captured(3).toDouble()), qRound(match.captured(4).toDouble()));
    if (parsed.width() <= 0 || parsed.height() <= 0)
        return false;
    if (rect)
        *rect = parsed;
    return true;
}

QString PLDocumentWindow::stringWithSavedFrame() const
{
    return frameString(geometry());
}

bool PLDocumentWindow::setFrameFromString(const QString& frame)
{
    QRect rect;
    if (!parseFrame(frame, &rect))
        return false;
    setGeometry(rect);
    return true;
}

void PLDocumentWindow::closeEvent(QCloseEvent* event)
{
    if (!m_document || m_document->isClosed()) {
        event->accept();
        return;
    }
    // The document decides, possibly after its close review; it closes the window itself.
    event->ignore();
    m_document->performClose();
}

void PLDocumentWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && m_document) {
        if (isActiveWindow())
            m_document->windowDidBecomeMain();
        else
            m_document->windowDidResignMain();
    }
}
