/*
 * Shows an alert as a message box without waiting for it, and reports the chosen button to the
 * completion as a return code. When an answerer has been set, show asks that instead, makes no box
 * and returns null, so callers must accept a null result. Otherwise the box deletes itself on
 * closing, and its finished signal is what turns the clicked button into a code.
 */
#include "PLAlert.h"

#include "PLApplication.h"
#include "PLLocalizedFormat.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

PLAlert::Answerer& answerer()
{
    static PLAlert::Answerer a;
    return a;
}

} // namespace

void PLAlert::setAnswererForTesting(Answerer a)
{
    answerer() = std::move(a);
}

QMessageBox* PLAlert::show(QWidget* window, const Content& content, Completion completion)
{
    if (answerer()) {
        int code = answerer()(content);
        // An answerer cannot pick a disabled default button either: the answer becomes Other when
        // that button has a text, else Alternate.
        if (code == Default && !content.defaultEnabled)
            code = content.otherButton.isEmpty() ? Alternate : Other;
        QTimer::singleShot(0, [completion = std::move(completion), code] {
            if (completion)
                completion(code);
        });
        return nullptr;
    }
    auto* box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(content.warning ? QMessageBox::Warning : QMessageBox::Information);
    box->setWindowTitle(content.title.isEmpty() ? QStringLiteral("Plenar") : content.title);
    box->setText(content.message);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(content.informativeText);
    QPushButton* defaultButton = box->addButton(content.defaultButton.isEmpty() ? PLLocalizedString(QStringLiteral("OK")) : content.defaultButton,
                                                QMessageBox::AcceptRole);
    QPushButton* alternate = nullptr;
    QPushButton* other = nullptr;
    if (!content.otherButton.isEmpty())
        other = box->addButton(content.otherButton, QMessageBox::DestructiveRole);
    if (!content.alternateButton.isEmpty())
        alternate = box->addButton(content.alternateButton, QMessageBox::RejectRole);
    defaultButton->setEnabled(content.defaultEnabled);
    // Return never chooses a button that cannot be chosen, nor one that loses content.
    box->setDefaultButton(content.defaultEnabled ? defaultButton : other ? other : alternate ? alternate : defaultButton);
    // Escape cancels where a button says so, else it takes the alternate.
    const bool otherCancels = other && content.otherButton == PLLocalizedString(QStringLiteral("Cancel"));
    // With “Cancel” as the other button Escape gives Other (-1); with “Not Now” as alternate and
    // “Discard” as other it gives Alternate (0).
    box->setEscapeButton(otherCancels ? other : alternate ? alternate : defaultButton);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(box, &QMessageBox::finished, box, [box, alternate, other, otherCancels, completion = std::move(completion)](int) {
        // Null when the box was ended without a button, as endSheet does through done; the code
        // then follows the Escape rule above, and with no such button either it stays Default. The
        // signal's own number is not used.
        QAbstractButton* clicked = box->clickedButton();
        int code = Default;
        if (clicked && clicked == alternate)
            code = Alternate;
        else if (clicked && clicked == other)
            code = Other;
        else if (!clicked && otherCancels)
            code = Other;
        else if (!clicked && alternate)
            code = Alternate;
        if (completion)
            completion(code);
    });
    // On a window the alert is a sheet of it, which the inspectors hear of.
    // Without one it holds the whole program (open() would make it window-modal to nothing).
    if (window)
        PLApplication::beginSheet(box);
    else
        box->show();
    return box;
}
