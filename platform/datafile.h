#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// What a path names, following symbolic links.
enum class FileKind { Regular, Missing, NotRegular };
FileKind fileKind(const QString& path);

// Reads a data file whole: only a regular file (a FIFO would block the program
// for ever, a device such as /dev/zero never ends) of at most `cap` bytes,
// refused before anything is read. Raises Error "无法打开<what>“<path>”：<why>".
QByteArray readDataFile(const QString& path, qint64 cap, const QString& what);

// Sane sizes for each kind of data file: a hundred times what the program's
// own files take, and far below what would strain the machine.
inline constexpr qint64 kPictureCap = 32 << 20;
inline constexpr qint64 kTextCap = 1 << 20;
inline constexpr qint64 kHelpCap = 8 << 20;
inline constexpr qint64 kTableCap = 128 << 20;

} // namespace platform
