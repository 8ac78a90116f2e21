#pragma once

#include <QString>

namespace platform {

// The program's data directory: share/mingzhen beside the bin/ folder of the
// executable, in the build tree and in an installed tree alike. Empty when the
// folder does not exist.
QString dataDirectory();

// Points every alias at another directory. Tests use it for their fixtures; the
// program itself never calls it.
void setDataDirectory(const QString& path);

// The directory the program was started in, where a path the user gives
// (on the command line, or relative in any other way) is read from. Taken the
// first time it is asked for: the start-up asks before it makes the data
// directory the working directory.
QString startDirectory();
// `path` as the user meant it: a relative path against the start directory.
QString userPath(const QString& path);

// The directory a database alias names. The program knows two aliases, PTS
// (acupoint table) and jlzx (course table), and both name the data directory.
// Raises Error for any other alias.
QString aliasDirectory(const QString& alias);

} // namespace platform
