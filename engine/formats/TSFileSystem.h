#pragma once

#include <QByteArray>
#include <QString>

// The few file operations a save needs with the system's own error number, so that a failure
// can be told to the user as what went wrong (a full disk, a folder that cannot be written)
// instead of a generic text.
class TSFileSystem {
public:
    // Writes the bytes as a new file (one that is there already is replaced) and syncs them
    // to the disk. False with `error` set to the error number when it could not.
    static bool writeFile(const QString& path, const QByteArray& bytes, int* error);
    // Makes the folder. False with `error` set when it could not.
    static bool makeFolder(const QString& path, int* error);
    // Swaps what the two paths name in one step, so that neither is ever missing. False with
    // `error` set when it could not (EINVAL or ENOSYS where the file system cannot).
    static bool exchange(const QString& first, const QString& second, int* error);
    // Gives `from` the name `to` where nothing has it. False with `error` set when it could
    // not.
    static bool renameNew(const QString& from, const QString& to, int* error);
    // Syncs a folder, so that the names made in it last through a loss of power.
    static void syncFolder(const QString& path);

    // Removes what saves of the document at `path` that were cut short left beside it: the
    // folders and files of a save in progress (".NAME.saving-" and eight hex digits) and the
    // temporary files written before they take the document's name (".NAME." or "NAME." and
    // six random letters and digits). Called after a save of it succeeded; nothing else of
    // the folder is touched, nor any link.
    static void removeLeftoversOf(const QString& path);

    // What an error number means for a file of the folder `folder`, in the user's words.
    static QString failureDetail(int error, const QString& folder);
};
