/*
 * Builds the About window and the separate acknowledgements window in the constructor and keeps
 * both hidden until asked for. The constructor makes the widgets first, then calls windowDidLoad
 * to fill in their texts, then fixes the About window's size from the result. Both windows are
 * placed through placeCentred, which leaves the arithmetic to centredOrigin. The path of the
 * licence agreement is looked up when the button is set up and again when it is clicked.
 */
#include "PLAboutController.h"

#include "PLLocalizedFormat.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString LicenceAgreement = QStringLiteral("Lizenzbestimmungen.pdf");

QRect mainScreenFrame()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

PLAboutController::PLAboutController()
{
    m_window = new QWidget(nullptr, Qt::Window);
    m_window->setObjectName(QStringLiteral("aboutWindow"));
    m_window->setWindowTitle(PLLocalizedString(QStringLiteral("About Plenar")));
    // Leaves this window out of Qt's count of windows whose closing may quit the program: closing
    // it does not end the program, and leaving it open does not keep the program going.
    m_window->setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(28, 20, 28, 18);
    layout->setSpacing(8);

    auto* icon = new QLabel(m_window);
    icon->setPixmap(QApplication::windowIcon().pixmap(96, 96));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto* name = new QLabel(QStringLiteral("Plenar"), m_window);
    QFont bigger = name->font();
    bigger.setPointSizeF(bigger.pointSizeF() * 1.6);
    bigger.setBold(true);
    name->setFont(bigger);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    m_versionTextField = new QLabel(m_window);
    m_versionTextField->setObjectName(QStringLiteral("versionTextField"));
    m_versionTextField->setAlignment(Qt::AlignCenter);
    m_versionTextField->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_versionTextField);
    m_noticeTextField = new QLabel(m_window);
    m_noticeTextField->setObjectName(QStringLiteral("noticeTextField"));
    m_noticeTextField->setAlignment(Qt::AlignCenter);
    m_noticeTextField->setWordWrap(true);
    layout->addWidget(m_noticeTextField);
    layout->addSpacing(8);

    auto* buttons = new QHBoxLayout;
    auto* acknowledgements = new QPushButton(PLLocalizedString(QStringLiteral("Acknowledgements")), m_window);
    acknowledgements->setObjectName(QStringLiteral("acknowledgementsButton"));
    connect(acknowledgements, &QPushButton::clicked, this, &PLAboutController::openAcknowledgements);
    m_licenceButton = new QPushButton(PLLocalizedString(QStringLiteral("Licence Agreement")), m_window);
    m_licenceButton->setObjectName(QStringLiteral("licenceButton"));
    connect(m_licenceButton, &QPushButton::clicked, this, &PLAboutController::showLicenceAgreement);
    buttons->addStretch();
    buttons->addWidget(acknowledgements);
    buttons->addWidget(m_licenceButton);
    buttons->addStretch();
    layout->addLayout(buttons);

    m_acknowledgementWindow = new QWidget(nullptr, Qt::Window);
    m_acknowledgementWindow->setObjectName(QStringLiteral("acknowledgementWindow"));
    m_acknowledgementWindow->setWindowTitle(PLLocalizedString(QStringLiteral("Acknowledgements")));
    m_acknowledgementWindow->setAttribute(Qt::WA_QuitOnClose, false);
    m_acknowledgementWindow->resize(520, 460);
    auto* textLayout = new QVBoxLayout(m_acknowledgementWindow);
    textLayout->setContentsMargins(0, 0, 0, 0);
    m_acknowledgementTextView = new QTextBrowser(m_acknowledgementWindow);
    m_acknowledgementTextView->setObjectName(QStringLiteral("acknowledgementTextView"));
    m_acknowledgementTextView->setOpenExternalLinks(true);
    textLayout->addWidget(m_acknowledgementTextView);

    // Needs the labels, the text view and the licence button made above, and has to come before
    // the sizing below, since the size hint depends on the texts.
    windowDidLoad();
    m_window->adjustSize();
    // At least 360 wide, the height as hinted: a hint of 300 by 280 gives 360 by 280, while one of
    // 420 by 280 stays.
    m_window->setFixedSize(m_window->sizeHint().expandedTo(QSize(360, 0)));
}

PLAboutController::~PLAboutController()
{
    // Neither window has a parent that would delete it, so both are deleted here. A QPointer whose
    // window is already gone gives null, which delete ignores.
    delete m_acknowledgementWindow.data();
    delete m_window.data();
}

void PLAboutController::windowDidLoad()
{
    m_versionTextField->setText(PLLocalizedFormat(QStringLiteral("Version %@"), QCoreApplication::applicationVersion()));
    m_noticeTextField->setText(PLLocalizedString(QStringLiteral("A spreadsheet for the Linux desktop.\nCopyright © the Plenar authors.")));
    QFile acknowledgements(QStringLiteral(":/about/Acknowledgements.html"));
    if (acknowledgements.open(QIODevice::ReadOnly)) {
        QTextCursor start(m_acknowledgementTextView->document());
        start.movePosition(QTextCursor::Start);
        start.insertHtml(QString::fromUtf8(acknowledgements.readAll()));
        // The insertion used a cursor of its own; the view's cursor is put back at the top so the
        // text opens at its beginning.
        m_acknowledgementTextView->moveCursor(QTextCursor::Start);
    }
    m_licenceButton->setEnabled(!licenceAgreementPath().isEmpty());
}

void PLAboutController::showWindow(QWidget* mainWindow)
{
    placeCentred(m_window, mainWindow ? mainWindow->frameGeometry() : mainScreenFrame());
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

QString PLAboutController::licenceAgreementPath()
{
    // Beside the installed program first, then in the desktop's data folders.
    const QString installed = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/plenar/") + LicenceAgreement);
    // With the program in /usr/bin, this names /usr/share/plenar/Lizenzbestimmungen.pdf by way of
    // "..". A folder of that name does not count.
    if (QFileInfo(installed).isFile())
        return QFileInfo(installed).absoluteFilePath();
    return QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("plenar/") + LicenceAgreement);
}

void PLAboutController::showLicenceAgreement()
{
    // Looked up afresh, because the button's state was set once at load and the file may have gone
    // since.
    const QString path = licenceAgreementPath();
    if (path.isEmpty()) {
        qWarning().noquote() << QStringLiteral("File: %1 not found!").arg(LicenceAgreement);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void PLAboutController::openAcknowledgements()
{
    placeCentred(m_acknowledgementWindow, m_window->frameGeometry());
    m_acknowledgementWindow->show();
    m_acknowledgementWindow->raise();
    m_acknowledgementWindow->activateWindow();
}

// Lines up the centre of the window with that of the reference, then limits the result. A 360 by
// 300 window over an 800 by 600 reference at (100, 100) goes to (320, 250).
QPoint PLAboutController::centredOrigin(QSize window, const QRect& reference, const QRect& screen)
{
    int x = reference.x() + reference.width() / 2 - window.width() / 2;
    x = std::max(x, 0);
    // On a screen 1024 wide at x 0, a window 360 wide may start no further right than 664.
    x = std::min(x, screen.x() + screen.width() - window.width());
    int y = reference.y() + reference.height() / 2 - window.height() / 2;
    y = std::max(y, 0);
    return {x, y};
}

void PLAboutController::placeCentred(QWidget* window, const QRect& reference)
{
    window->move(centredOrigin(window->frameGeometry().size(), reference, mainScreenFrame()));
}
