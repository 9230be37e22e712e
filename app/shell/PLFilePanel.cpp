#include "PLFilePanel.h"

#include "PLDocumentTypes.h"
#include "PLLocalizedFormat.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <memory>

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
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, extension, completion = std::move(completion)](int result) {
                         const QStringList files = dialog->selectedFiles();
                         completion(result == QDialog::Accepted && !files.isEmpty()
                                        ? withExtension(files.first(), extension) : QString());
                     });
    dialog->open();
}

void PLFilePanel::runSavePanel(QWidget* window, const QString& proposedPath, SaveCompletion completion)
{
    if (saveAnswerer()) {
        const QString chosen = saveAnswerer()(proposedPath);
        QTimer::singleShot(0, [completion = std::move(completion), chosen] { completion(withNativeExtension(chosen)); });
        return;
    }
    auto* dialog = new QFileDialog(window, PLLocalizedString(QStringLiteral("Save Document")));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // A package is a folder: the platform dialog would browse into it.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setNameFilter(PLLocalizedString(QStringLiteral("Plenar workbooks (*.plenar)")));
    dialog->setDefaultSuffix(PLDocumentTypes::NativeExtension);
    dialog->setDirectory(QFileInfo(proposedPath).absolutePath());
    dialog->selectFile(QFileInfo(proposedPath).fileName());
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, completion = std::move(completion)](int result) {
        const QStringList files = dialog->selectedFiles();
        completion(result == QDialog::Accepted && !files.isEmpty() ? withNativeExtension(files.first()) : QString());
    });
    dialog->open();
}

void PLFilePanel::runOpenPanel(QWidget* window, OpenCompletion completion)
{
    if (openAnswerer()) {
        const QStringList chosen = openAnswerer()();
        QTimer::singleShot(0, [completion = std::move(completion), chosen] { completion(chosen); });
        return;
    }
    auto* dialog = new QFileDialog(window, PLLocalizedString(QStringLiteral("Open")));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setNameFilter(PLDocumentTypes::openFilter());
    // A workbook package is a folder: entering one chooses it.
    auto package = std::make_shared<QString>();
    QObject::connect(dialog, &QFileDialog::directoryEntered, dialog, [dialog, package](const QString& directory) {
        if (QFileInfo(directory).suffix().compare(PLDocumentTypes::NativeExtension, Qt::CaseInsensitive) == 0) {
            *package = directory;
            static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        }
    });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, package, completion = std::move(completion)](int result) {
        if (!package->isEmpty())
            completion({*package});
        else
            completion(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
    });
    dialog->open();
}
