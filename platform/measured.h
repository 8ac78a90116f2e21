#pragma once

#include <QFont>
#include <QSize>
#include <QString>

#include <map>

namespace platform {

// Text measured once at build time, in the fonts the program ships with, so
// that start-up measures no text: the size of every label that fits its text
// (each in every script), and the face chosen for a set of names. Kept in the
// data directory as kMeasuredFile, one measurement a line.
inline const QString kMeasuredFile = QStringLiteral("measured.tsv");

struct Measurements {
    std::map<std::pair<QString, QString>, QSize> sizes; // (font key, text) -> label size
    std::map<QString, int> stretches;                   // names -> the stretch of their face
};

// The label size the build measured for `text` in `font`; invalid when it
// measured none (the file is missing, or the label is new).
QSize measuredSize(const QFont& font, const QString& text);
// The stretch the build chose for the face of the names `names`; 0 when none.
int measuredStretch(const QString& names);

// For the build tool: writes `m` to `path`; raises Error.
void writeMeasurements(const Measurements& m, const QString& path);
// The key of a font in the file.
QString measuredFontKey(const QFont& font);

} // namespace platform
