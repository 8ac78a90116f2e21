// Copies a text source into the data directory once it keeps the limits that
// every text source keeps (UTF-8, lines no longer than the program reads; see
// platform/limits.h), for sources that need no other building:
//   copy-source OUTPUT SOURCE
#include "acupointsources.h"
#include "platform/limits.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: copy-source OUTPUT SOURCE\n");
        return 2;
    }
    try {
        const QString text = tools::readUtf8File(args[1]);
        platform::sourceLines(text, args[1]);
        tools::writeUtf8File(args[0], text);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "copy-source: %s\n", e.what());
        return 1;
    }
    return 0;
}
