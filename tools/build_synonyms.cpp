// Checks the synonym table against the acupoint sources and writes it into the
// data directory:
//   build-synonyms OUTPUT.tsv synonyms.tsv SOURCE.tsv...
// Every word must encode in GBK, and every group's standard term must occur in
// some point's text, or the group would find nothing.
#include "acupointsources.h"
#include "platform/error.h"
#include "platform/gbk.h"
#include "records/columns.h"
#include "search/searchcore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: build-synonyms OUTPUT.tsv synonyms.tsv SOURCE.tsv...\n");
        return 2;
    }
    try {
        const QString text = tools::readUtf8File(args[1]);
        const search::Synonyms synonyms = search::Synonyms::parse(text, args[1]);
        QString texts;
        for (const tools::PointRow& row : tools::readAcupointSources(args.mid(2)))
            for (records::Column c :
                 {records::Column::Meridian, records::Column::Location, records::Column::Indications,
                  records::Column::Category, records::Column::Notes})
                texts += row.fields[int(c)] + u'\n';
        for (const QStringList& group : synonyms.groups()) {
            for (const QString& word : group)
                if (platform::firstNonGbk(word) >= 0)
                    throw tools::SourceError(
                        QStringLiteral("%1: “%2” cannot be encoded in GBK").arg(args[1], word));
            if (!texts.contains(group.front()))
                throw tools::SourceError(
                    QStringLiteral("%1: the standard term “%2” occurs in no point's text")
                        .arg(args[1], group.front()));
        }
        tools::writeUtf8File(args[0], text);
        std::printf("%s: %zu groups\n", qPrintable(args[0]), synonyms.groups().size());
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "build-synonyms: %s\n", e.message().toUtf8().constData());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "build-synonyms: %s\n", e.what());
        return 1;
    }
    return 0;
}
