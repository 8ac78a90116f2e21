// Builds the acupoint table from its sources:
//   build-acupoint-db OUTPUT.DB SOURCE.tsv...
#include "acupointsources.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: build-acupoint-db OUTPUT.DB SOURCE.tsv...\n");
        return 2;
    }
    const QString output = args.takeFirst();
    try {
        const auto rows = tools::readAcupointSources(args);
        tools::writeAcupointDatabase(rows, output);
        std::printf("%s: %zu points\n", qPrintable(output), rows.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "build-acupoint-db: %s\n", e.what());
        return 1;
    }
    return 0;
}
