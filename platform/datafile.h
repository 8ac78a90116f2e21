#pragma once

#include "platform/error.h"

#include <QByteArray>
#include <QString>

namespace platform {

// The one wording of a fault in a data file, wherever it shows (an error box,
// the help viewer, the terminal): "无法读取<what>“<path>”：<why>。" and what to
// do about it (reinstall; mingzhen --check-data shows every file's state);
// `why` names the row and column where they are known.
Error dataFileError(const QString& what, const QString& path, const QString& why);

// What a path names, following symbolic links.
enum class FileKind { Regular, Missing, NotRegular };
FileKind fileKind(const QString& path);

// Reads a data file whole: only a regular file (a FIFO would block the program
// for ever, a device such as /dev/zero never ends) of at most `cap` bytes,
// refused before anything is read. Raises dataFileError.
QByteArray readDataFile(const QString& path, qint64 cap, const QString& what);

// Sane sizes for each kind of data file: a hundred times what the program's
// own files take, and far below what would strain the machine.
inline constexpr qint64 kPictureCap = 32 << 20;
inline constexpr qint64 kTextCap = 1 << 20;
// The tables of traditional forms (440 KB together).
inline constexpr qint64 kFormsCap = 8 << 20;
// A help page: seven times ours (19 KB), small enough to lay out at once, even
// as one unbroken word (2.6 s).
inline constexpr qint64 kHelpCap = 128 << 10;
// A table: a hundred times the larger of the two (170 KB), room for the most
// rows either may hold, small enough to read in a moment.
inline constexpr qint64 kTableCap = 16 << 20;

} // namespace platform
