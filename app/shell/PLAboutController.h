#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QTextBrowser;
class QWidget;

// The About window: the program's icon, name and version, a notice line, and the buttons
// for the acknowledgements of the libraries the program is built on (in a window of their
// own) and for the licence agreement. Made on first use and kept for the process.
class PLAboutController : public QObject {
    Q_OBJECT
public:
    PLAboutController();
    ~PLAboutController() override;

    QWidget* window() const { return m_window; }
    QLabel* versionTextField() const { return m_versionTextField; }
    QLabel* noticeTextField() const { return m_noticeTextField; }
    QTextBrowser* acknowledgementTextView() const { return m_acknowledgementTextView; }
    QPushButton* licenceButton() const { return m_licenceButton; }

    // Centred over the main window, or over the screen without one, and shown.
    void showWindow(QWidget* mainWindow);
    // The licence agreement in the desktop's viewer; only a log line when it is not installed.
    void showLicenceAgreement();
    // The acknowledgements' window, centred over the About window and brought to the front.
    void openAcknowledgements();

    // The installed licence agreement ("Lizenzbestimmungen.pdf"), empty when there is none.
    static QString licenceAgreementPath();
    // Where a window of that size goes centred over the reference: never above or left of
    // the screen's origin, and its right edge not past the screen's.
    static QPoint centredOrigin(QSize window, const QRect& reference, const QRect& screen);

private:
    void windowDidLoad();
    static void placeCentred(QWidget* window, const QRect& reference);

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_acknowledgementWindow;
    QLabel* m_versionTextField = nullptr;
    QLabel* m_noticeTextField = nullptr;
    QTextBrowser* m_acknowledgementTextView = nullptr;
    QPushButton* m_licenceButton = nullptr;
};
