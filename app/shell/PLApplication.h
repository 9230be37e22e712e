#pragma once

#include <QApplication>

class QDialog;

// The program's application object. Nothing a command or a queued call raises reaches the
// event loop: it ends in the internal-error alert. Document-modal dialogs go through
// beginSheet and endSheet, which announce them as "beginSheet" and "endSheet".
class PLApplication : public QApplication {
    Q_OBJECT
public:
    PLApplication(int& argc, char** argv);
    ~PLApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // The Quit command.
    static void terminate();

    // Opens the dialog window-modal and posts "beginSheet" at once. However the dialog ends
    // (endSheet, its own buttons, Escape, being destroyed), "endSheet" follows on the main
    // thread on a later turn of the event loop.
    static void beginSheet(QDialog* sheet);
    // Ends the dialog with the code, also when called from a worker.
    static void endSheet(QDialog* sheet, int returnCode = 0);
    static void sendEndNotification();
    // The document-modal dialog now open on the window, if any.
    static QDialog* attachedSheet(const QWidget* window);

    static inline const QString BeginSheetNotification = QStringLiteral("beginSheet");
    static inline const QString EndSheetNotification = QStringLiteral("endSheet");
};
