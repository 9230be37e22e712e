#include "PLFilePanel.h"

#include "PLAlert.h"
#include "PLApplication.h"
#include "PLDocumentTypes.h"
#include "PLLocalizedFormat.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace {

PLFilePanel::SaveAnswerer& saveAnswerer()
{
    static PLFilePanel::SaveAnswerer a;
    return a;
}

PLFilePanel::OpenAnswerer& openAnswerer()
{
    static PLFilePanel::OpenAnswerer a;
    return a;
}

bool isPackage(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && info.suffix().compare(PLDocumentTypes::NativeExtension, Qt::CaseInsensitive) == 0;
}

// The open dialog takes a workbook package, which is a folder, as a document: chosen by
// Return or Open, selected or typed, it opens instead of being walked into.
class OpenDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // The packages and files chosen together; empty while the dialog decided nothing itself.
    QStringList chosen;

    void accept() override
    {
        const QStringList files = selectedFiles();
        const bool anyPackage = std::any_of(files.cbegin(), files.cend(), isPackage);
        // Only packages and existing files together; a plain folder is still walked into.
        const bool allOpenable = std::all_of(files.cbegin(), files.cend(), [](const QString& file) {
            return isPackage(file) || QFileInfo(file).isFile();
        });
        if (!anyPackage || !allOpenable) {
            QFileDialog::accept();
            return;
        }
        chosen = files;
        QDialog::accept();
    }
};

// The save dialog takes an existing workbook package, which is a folder, as the document to
// replace, after the question every replaced file gets: chosen, typed or double-clicked, it
// is never walked into, so the workbook never lands inside the old package.
class SaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // The package chosen for replacing; empty while the dialog decided nothing itself.
    QString chosen;

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (files.isEmpty()) {
            QFileDialog::accept();
            return;
        }
        // A name inside a package (typed as a path) replaces the package.
        QString target = files.first();
        if (isPackage(QFileInfo(target).absolutePath()))
            target = QFileInfo(target).absolutePath();
        if (!isPackage(target)) {
            QFileDialog::accept();
            return;
        }
        askToReplace(target);
    }

    // The dialog names its button "Open" while a folder is chosen, as it would walk into
    // it; a package is saved onto instead, so its button says so.
    void keepSaveLabel()
    {
        auto* box = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QPushButton* button = box ? box->button(QDialogButtonBox::Save) : nullptr;
        if (!button)
            return;
        const QStringList files = selectedFiles();
        const QString target = files.isEmpty() ? QString() : files.first();
        if (isPackage(target) || isPackage(QFileInfo(target).absolutePath()))
            button->setText(PLLocalizedString(QStringLiteral("&Save")));
    }

    // The dialog entered a package (a double click): it goes back and asks.
    void packageEntered(const QString& package)
    {
        setDirectory(QFileInfo(package).absolutePath());
        askToReplace(package);
    }

private:
    void askToReplace(const QString& package)
    {
        if (m_asking)
            return;
        m_asking = true;
        PLAlert::Content content;
        content.warning = true;
        content.message = PLLocalizedFormat(QStringLiteral("“%@” already exists. Do you want to replace it?"), QFileInfo(package).fileName());
        content.informativeText = PLLocalizedFormat(QStringLiteral("A workbook with the same name already exists in “%@”. Replacing it overwrites what it holds."),
                                                    QFileInfo(QFileInfo(package).absolutePath()).fileName());
        // Return and Escape keep the old package; replacing takes the button (or Alt+R).
        content.defaultButton = PLLocalizedString(QStringLiteral("Cancel"));
        content.otherButton = PLLocalizedString(QStringLiteral("&Replace"));
        QPointer<SaveDialog> guard(this);
        PLAlert::show(this, content, [guard, package](int code) {
            if (!guard)
                return;
            guard->m_asking = false;
            if (code != PLAlert::Other)
                return;
            guard->chosen = package;
            guard->QDialog::accept();
        });
    }

    bool m_asking = false;
};

// A panel on a window is a sheet of it; without one it blocks the whole program.
void runPanel(QFileDialog* dialog, QWidget* window)
{
    if (window) {
        PLApplication::beginSheet(dialog);
        return;
    }
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}

} // namespace

void PLFilePanel::setSaveAnswererForTesting(SaveAnswerer answerer)
{
    saveAnswerer() = std::move(answerer);
}

void PLFilePanel::setOpenAnswererForTesting(OpenAnswerer answerer)
{
    openAnswerer() = std::move(answerer);
}

QString PLFilePanel::withNativeExtension(const QString& path)
{
    return withExtension(path, PLDocumentTypes::NativeExtension);
}

QString PLFilePanel::withExtension(const QString& path, const QString& extension)
{
    if (path.isEmpty())
        return path;
    const QFileInfo info(path);
    if (info.suffix().compare(extension, Qt::CaseInsensitive) == 0)
        return path;
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return QDir(info.path()).filePath(base + u'.' + extension);
}

void PLFilePanel::runExportPanel(QWidget* window, const QString& proposedPath, const QString& extension,
                                 SaveCompletion completion)
{
    if (saveAnswerer()) {
        const QString chosen = saveAnswerer()(proposedPath);
        QTimer::singleShot(0, [completion = std::move(completion), chosen, extension] {
            completion(withExtension(chosen, extension));
        });
        return;
    }
    auto* dialog = new QFileDialog(window, PLLocalizedString(QStringLiteral("Export")));
    dialog->setObjectName(QStringLiteral("exportPanel"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setLabelText(QFileDialog::Accept, PLLocalizedString(QStringLiteral("Export")));
    dialog->setNameFilter(QStringLiteral("*.%1").arg(extension));
    dialog->setDefaultSuffix(extension);
    dialog->setDirectory(QFileInfo(proposedPath).absolutePath());
    dialog->selectFile(QFileInfo(proposedPath).fileName());
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, extension, completion = std::move(completion)](int result) {
                         const QStringList files = dialog->selectedFiles();
                         completion(result == QDialog::Accepted && !files.isEmpty()
                                        ? withExtension(files.first(), extension) : QString());
                     });
    runPanel(dialog, window);
}

void PLFilePanel::runSavePanel(QWidget* window, const QString& proposedPath, SaveCompletion completion)
{
    if (saveAnswerer()) {
        const QString chosen = saveAnswerer()(proposedPath);
        QTimer::singleShot(0, [completion = std::move(completion), chosen] { completion(withNativeExtension(chosen)); });
        return;
    }
    auto* dialog = new SaveDialog(window, PLLocalizedString(QStringLiteral("Save Document")));
    dialog->setObjectName(QStringLiteral("savePanel"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // A package is a folder: the platform dialog would browse into it.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setNameFilter(PLLocalizedString(QStringLiteral("Plenar workbooks (*.plenar)")));
    dialog->setDefaultSuffix(PLDocumentTypes::NativeExtension);
    dialog->setDirectory(QFileInfo(proposedPath).absolutePath());
    dialog->selectFile(QFileInfo(proposedPath).fileName());
    QObject::connect(dialog, &QFileDialog::directoryEntered, dialog, [dialog](const QString& directory) {
        if (isPackage(directory))
            dialog->packageEntered(directory);
    });
    // After the dialog's own updates of the button, which it makes as the name or the chosen
    // item changes, some of them later in the same turn.
    const auto keepSaveLabel = [dialog] {
        dialog->keepSaveLabel();
        QTimer::singleShot(0, dialog, [dialog] { dialog->keepSaveLabel(); });
    };
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        QObject::connect(name, &QLineEdit::textChanged, dialog, keepSaveLabel);
    QObject::connect(dialog, &QFileDialog::currentChanged, dialog, keepSaveLabel);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, completion = std::move(completion)](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result != QDialog::Accepted)
            completion(QString());
        else if (!dialog->chosen.isEmpty())
            completion(dialog->chosen);
        else
            completion(!files.isEmpty() ? withNativeExtension(files.first()) : QString());
    });
    runPanel(dialog, window);
}

void PLFilePanel::runOpenPanel(QWidget* window, OpenCompletion completion)
{
    if (openAnswerer()) {
        const QStringList chosen = openAnswerer()();
        QTimer::singleShot(0, [completion = std::move(completion), chosen] { completion(chosen); });
        return;
    }
    auto* dialog = new OpenDialog(window, PLLocalizedString(QStringLiteral("Open")));
    dialog->setObjectName(QStringLiteral("openPanel"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setNameFilter(PLDocumentTypes::openFilter());
    // A double click walks into the folder before anyone can say no: entering a package
    // chooses it, and the dialog goes back to the package's folder for the next time.
    QObject::connect(dialog, &QFileDialog::directoryEntered, dialog, [dialog](const QString& directory) {
        if (!isPackage(directory))
            return;
        dialog->chosen = {directory};
        dialog->setDirectory(QFileInfo(directory).absolutePath());
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, completion = std::move(completion)](int result) {
        if (result != QDialog::Accepted)
            completion({});
        else
            completion(!dialog->chosen.isEmpty() ? dialog->chosen : dialog->selectedFiles());
    });
    runPanel(dialog, window);
}

void PLFilePanel::runImagePanel(QWidget* window, const QStringList& types, OpenCompletion completion)
{
    if (openAnswerer()) {
        const QStringList chosen = openAnswerer()();
        QTimer::singleShot(0, [completion = std::move(completion), chosen] { completion(chosen); });
        return;
    }
    auto* dialog = new QFileDialog(window, PLLocalizedString(QStringLiteral("Insert Image")));
    dialog->setObjectName(QStringLiteral("imagePanel"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setLabelText(QFileDialog::Accept, PLLocalizedString(QStringLiteral("Insert")));
    QStringList patterns;
    for (const QString& type : types)
        patterns << QStringLiteral("*.%1").arg(type) << QStringLiteral("*.%1").arg(type.toUpper());
    dialog->setNameFilter(PLLocalizedFormat(QStringLiteral("Images (%@)"), patterns.join(u' ')));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, completion = std::move(completion)](int result) {
        completion(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
    });
    runPanel(dialog, window);
}
