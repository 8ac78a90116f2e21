#pragma once

#include "platform/error.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace platform {

// The limits of the text sources (synonyms, figure scales, traditional forms,
// treatments), kept by their build tools and again by the program when it
// reads them: a file past a limit is refused whole, never read on.

// Characters in one line of a source; the longest line of any source is about 450.
inline constexpr qsizetype kSourceLineCap = 4096;
// Characters in one line of the traditional forms, where a line holds a whole
// text in three forms (the help page takes 26,000).
inline constexpr qsizetype kTextLineCap = 256 * 1024;
// Words in one group (synonyms of one another, names of one condition, points
// of one prescription); the largest group holds 26.
inline constexpr qsizetype kGroupCap = 64;

// A fault at one line of a text source: "<file> 第 <line> 行：<why>".
class LineError : public Error {
public:
    LineError(const QString& file, int line, const QString& why);
    int line() const { return line_; }
    const QString& why() const { return why_; }

private:
    int line_;
    QString why_;
};

// The lines of a text source, split at each line feed; raises LineError for a
// line longer than `cap` characters.
QList<QStringView> sourceLines(QStringView text, const QString& file, qsizetype cap = kSourceLineCap);

// Raises LineError when a group of `words` words on `line` is larger than kGroupCap.
void checkGroupSize(qsizetype words, const QString& file, int line);

} // namespace platform
