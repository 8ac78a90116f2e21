// Builds the acupoint table from its sources and the atlas placements:
//   build-acupoint-db OUTPUT.DB SOURCE.tsv... --figures figNN.tsv...
#include "acupointsources.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const qsizetype split = args.indexOf(QStringLiteral("--figures"));
    if (args.size() < 2 || split < 2) {
        std::fprintf(stderr, "usage: build-acupoint-db OUTPUT.DB SOURCE.tsv... --figures figNN.tsv...\n");
        return 2;
    }
    const QString output = args.takeFirst();
    const QStringList figures = args.mid(split);
    const QStringList sources = args.mid(0, split - 1);
    try {
        auto rows = tools::readAcupointSources(sources);
        tools::placeAcupoints(rows, figures);
        tools::writeAcupointDatabase(rows, output);
        std::printf("%s: %zu points\n", qPrintable(output), rows.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "build-acupoint-db: %s\n", e.what());
        return 1;
    }
    return 0;
}
