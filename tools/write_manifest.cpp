// Writes the manifest of the data directory: every data file with its size and
// SHA-256, so that the program can tell a file damaged after the build:
//   write-manifest DATA_DIR
#include "platform/error.h"
#include "platform/manifest.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: write-manifest DATA_DIR\n");
        return 2;
    }
    try {
        platform::writeManifest(args[1]);
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "write-manifest: %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
