#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

// The list of the data files the build made, with the size and SHA-256 of
// each: a file damaged or lost after the build shows against it.
struct ManifestEntry {
    QString name; // in the data directory
    qint64 size = 0;
    QByteArray sha256; // hex
};

inline const QString kManifestFile = QStringLiteral("manifest.tsv");

// Writes the manifest of every regular file in `dir` (but itself).
void writeManifest(const QString& dir);

// Reads the manifest of `dir`; raises Error when it is missing, malformed (a
// line that is not a name, a size and 64 hex digits) or lists no file.
std::vector<ManifestEntry> readManifest(const QString& dir);

// Checks a data file against the manifest of its folder when it is read:
// listed, of the listed size and, by SHA-256, content. `bytes`, when given, is
// what was read of it, hashed instead of reading the file again. Each version
// of a file (path, size, times of change) is checked once per run; the verdict
// stands until it changes. Raises dataFileError (`what`, the file, the fault
// and what to do), or the manifest's own error when it is damaged. A folder
// without a manifest has nothing to check against.
void verifyDataFile(const QString& path, const QString& what, const QByteArray* bytes = nullptr);

enum class FileState { Intact, Missing, NotRegular, WrongSize, WrongContent };

// A file against its entry: presence, kind and size, and with `hash` also its
// content.
FileState checkFile(const QString& dir, const ManifestEntry& entry, bool hash);

// "缺失", "大小不符" …
QString describe(FileState state);

// The quick check at start-up: every damaged file (presence, kind and size) as
// "<name>（<state>）", or the manifest's own trouble; empty when all is well.
QStringList damagedDataFiles(const QString& dir);

} // namespace platform
