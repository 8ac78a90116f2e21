#pragma once

#include <QStringList>

class QTextStream;

namespace app {

// The commands that print and exit, run without a window and without a display:
// `mingzhen --search 头痛`, `--show 合谷`, `--check-data`.
// Whether the arguments ask for one of them (or for --help or --version), or
// hold anything but the toolkit's own options: the command line's parser then
// says what it does not know.
bool isCommand(int argc, char* argv[]);

// Runs the command the arguments ask for and returns the process's exit code:
// 0 when all went well, 1 when the command found a fault, 2 on bad usage.
int runCommand(int argc, char* argv[]);

// Whether the windows can have a display: a platform is named (QT_QPA_PLATFORM
// or -platform) that needs none, or DISPLAY or WAYLAND_DISPLAY names one.
bool displayAvailable(int argc, char* argv[]);
// Says that the program needs a display and what works without one; returns
// the exit code, 1.
int noDisplay();

// While it lives, around the construction of the application object: should
// the toolkit fail to reach the display after all and give up, the program
// says noDisplay()'s message and ends with 1, instead of aborting. What the
// toolkit says meanwhile is held back, and passed on once it is over.
class DisplayGuard {
public:
    DisplayGuard();
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;
};

// `mingzhen --check-data`: every file of the data directory against the
// manifest, full hashes included; one line per file to `out`, a summary last.
// 0 when every file is intact, 1 otherwise.
int checkData(const QString& dataDir, QTextStream& out, QTextStream& err);

// `mingzhen --search 头痛 失眠`: the ranked results, one point a line: name,
// code, meridian and the text that matched, TAB-separated. 0 when something is
// found, 1 when nothing is.
int searchPoints(const QStringList& terms, QTextStream& out, QTextStream& err);

// `mingzhen --show 合谷`: every field of the point (a name, or the code or full
// pinyin of one point), one "归经: …" line each. 1 when there is no such point.
int showPoint(const QString& typed, QTextStream& out, QTextStream& err);

} // namespace app
