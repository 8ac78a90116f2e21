#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>

namespace platform {

// Why a write (or the open before it) failed, in the user's words: "磁盘已满"
// for ENOSPC; the same for a file too large, no permission, a read-only file
// system, a closed stream …
QString writeFailure(int error);
// What to do about it when saving a file: "请腾出空间，或换一个位置保存" …
QString savingAdvice(int error);

// Writes the file at `path` (as the user gave it: see userPath) through
// `write`, whole or not at all, and only ever a regular file:
// - a target that exists and is not a regular file (a device, a FIFO, a
//   folder) is refused before anything is written, and left as it is;
// - the bytes go to a new file beside the target; every write, the final
//   flush and the sync are checked, and only a file written whole takes the
//   target's place (an existing file keeps its permissions);
// - on any failure the new file is removed and the target stays as it was.
// Raises Error naming the file and the reason (disk full, file too large, no
// permission …). Every writer of user files (PDF, pictures, charts) goes
// through here; `write` may raise, with the same outcome.
void writeFile(const QString& path, const std::function<void(QIODevice&)>& write);

// The device writeFile hands to its `write`: appends only. A failed write is
// remembered; later writes fail at once, and the file is not committed.
class OutputFile : public QIODevice {
public:
    explicit OutputFile(const QString& path);
    ~OutputFile() override; // removes the new file unless committed

    // Raises Error when the target exists and is not a regular file, or when
    // the new file cannot be made beside it.
    void start();
    // Flushes, syncs and puts the new file in the target's place, or raises
    // Error and removes it.
    void commit();
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool flushBuffer();
    [[noreturn]] void fail(const QString& why);
    [[noreturn]] void failWrite(int error);
    QString path_;   // as given, for messages
    QString target_; // the regular file to replace, links followed
    QString temp_;   // the new file, until committed
    int fd_ = -1;
    int error_ = 0; // errno of the first failed write
    QByteArray buffer_;
};

// The standard output as a device for QTextStream that remembers why a write
// failed (closed, disk full …), so that a command never loses its output
// without a word.
class StandardOutput : public QIODevice {
public:
    StandardOutput();
    bool isSequential() const override { return true; }
    // errno of the first failed write, or 0.
    int error() const { return error_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    int error_ = 0;
};

// Before anything opens a file: a standard stream that is closed gets
// /dev/null, opened read-only, in its place, so that no file the program opens
// takes its number and writes to it fail (and are reported) instead of going
// into that file. Ignores SIGXFSZ, so that a file past the size limit
// (ulimit -f) is a failed write with a message, not a silent death.
void guardStandardStreams();

} // namespace platform
