// Records answers in the progress store at argv[1] until it is killed, printing
// after each one the number committed so far, for the test that kills it
// mid-write and then counts what the file kept.

#include "platform/error.h"
#include "practice/progressstore.h"

#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: practice-writer STORE\n", stderr);
        return 2;
    }
    practice::ProgressStore store(QFile::decodeName(argv[1]));
    // A file set aside or kept in memory is itself a failure here.
    if (!store.notice().isEmpty()) {
        std::fprintf(stderr, "%s\n", store.notice().toUtf8().constData());
        return 1;
    }
    const QStringList points{QStringLiteral("中府"), QStringLiteral("云门"), QStringLiteral("天府"),
                             QStringLiteral("侠白"), QStringLiteral("尺泽"), QStringLiteral("孔最"),
                             QStringLiteral("列缺")};
    try {
        for (long committed = 0;;) {
            store.record(points[qsizetype(committed % points.size())], committed % 4 != 3,
                         practice::Direction::Find);
            std::printf("%ld\n", ++committed);
            std::fflush(stdout);
        }
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
}
