#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace tools {

// A fault in a source file, with its file and line.
class SourceError : public std::runtime_error {
public:
    explicit SourceError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A source file's text, which must be UTF-8; raises SourceError naming the
// file when it cannot be read or is not UTF-8.
QString readUtf8File(const QString& file);

// Writes `text` as UTF-8 to `file`, whole or not at all; raises SourceError
// naming the file when it cannot.
void writeUtf8File(const QString& file, const QString& text);

struct PointRow {
    QString file;
    int line = 0;
    QStringList fields; // one per column of records::kColumnNames
};

// The column names of the table, and of the source files (the first nine).
QStringList tableColumns();
QStringList sourceColumns();

// Reads the acupoint sources: UTF-8 text, `#` comment lines, a header naming the
// columns exactly, then one TAB-separated line per point. Raises SourceError on
// anything malformed: a wrong header or column count, a duplicate or empty name,
// a field with surrounding blanks or control characters, text that is not UTF-8.
std::vector<PointRow> readAcupointSources(const QStringList& files);

// Gives every row its atlas figure and centre from the figures' placement files
// (figNN.tsv, NN the figure number). Raises SourceError for a name that is not a
// row, a point placed on two figures, or a row placed on none.
void placeAcupoints(std::vector<PointRow>& rows, const QStringList& figureFiles);

// Writes the rows as the acupoint table (xwsjk, every column text, a unique
// index on 穴名 in GBK order) to `path`, replacing it only once it is complete.
void writeAcupointDatabase(const std::vector<PointRow>& rows, const QString& path);

} // namespace tools
