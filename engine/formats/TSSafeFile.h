#pragma once

#include <QIODevice>
#include <QString>

// A file written under a fresh name beside its path that takes the path's name only when it
// is complete, as QSaveFile does, keeping the system's error number of a failure so that it
// can be told in the user's words (QSaveFile loses it on a short write to a full disk).
// Write only; the file that was there keeps its permissions.
class TSSafeFile : public QIODevice {
public:
    explicit TSSafeFile(const QString& path);
    ~TSSafeFile() override;
    TSSafeFile(const TSSafeFile&) = delete;
    TSSafeFile& operator=(const TSSafeFile&) = delete;

    bool open(OpenMode mode) override;
    // Syncs the bytes to the disk and gives them the path's name; false when that fails.
    bool commit();
    // Drops what was written; the path keeps what it had.
    void cancelWriting();
    bool isSequential() const override { return true; }

    // The system's error number of the first failure; 0 when there was none.
    int systemError() const { return m_error; }
    // What went wrong, in the user's words.
    QString failureDetail() const;

protected:
    qint64 readData(char* data, qint64 maximum) override;
    qint64 writeData(const char* data, qint64 length) override;

private:
    void fail(int error);

    QString m_path;
    QString m_temporary;
    int m_fd = -1;
    int m_error = 0;
};
