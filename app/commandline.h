#pragma once

#include <QStringList>

class QTextStream;

namespace app {

// The commands that print and exit, run without a window and without a display
// (the check of the data files; later more): `mingzhen --check-data`.
// Whether the arguments ask for one of them (or for --help or --version), or
// hold anything but the toolkit's own options: the command line's parser then
// says what it does not know.
bool isCommand(int argc, char* argv[]);

// Runs the command the arguments ask for and returns the process's exit code:
// 0 when all went well, 1 when the command found a fault, 2 on bad usage.
int runCommand(int argc, char* argv[]);

// `mingzhen --check-data`: every file of the data directory against the
// manifest, full hashes included; one line per file to `out`, a summary last.
// 0 when every file is intact, 1 otherwise.
int checkData(const QString& dataDir, QTextStream& out, QTextStream& err);

} // namespace app
