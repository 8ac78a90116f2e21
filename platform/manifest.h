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

// Reads the manifest of `dir`; raises Error when it is missing or malformed.
std::vector<ManifestEntry> readManifest(const QString& dir);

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
