#pragma once

#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

// Document-modal alerts: a window-modal message box opened without blocking, whose end
// handler receives the button's return code (Default 1, Alternate 0, Other -1). Without a
// window it is application-modal. Texts are passed localized.
class PLAlert {
public:
    enum ReturnCode { Default = 1, Alternate = 0, Other = -1 };
    using Completion = std::function<void(int returnCode)>;

    struct Content {
        QString title;
        QString message;
        QString informativeText;
        QString defaultButton;   // "OK" when empty
        QString alternateButton; // none when empty
        QString otherButton;     // none when empty
        // A default button shown but not to be chosen (what it would do is not there).
        bool defaultEnabled = true;
        bool warning = false;
    };

    static QMessageBox* show(QWidget* window, const Content& content, Completion completion);

    // Tests answer alerts without showing them: the answerer gets the message and returns
    // the code; the completion then runs on a later turn of the event loop.
    using Answerer = std::function<int(const Content& content)>;
    static void setAnswererForTesting(Answerer answerer);
};
