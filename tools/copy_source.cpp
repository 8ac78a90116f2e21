// Copies a text source into the data directory once it keeps the limits that
// every text source keeps (UTF-8, lines no longer than the program reads; see
// platform/limits.h), for sources that need no other building:
//   copy-source OUTPUT SOURCE
#include "acupointsources.h"
#include "platform/limits.h"

#include <QCoreApplication>
#include <QSaveFile>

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
        QSaveFile out(args[0]);
        const QByteArray bytes = text.toUtf8();
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            throw tools::SourceError(QStringLiteral("%1: cannot write").arg(args[0]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "copy-source: %s\n", e.what());
        return 1;
    }
    return 0;
}
