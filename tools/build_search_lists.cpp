// Checks the search's lists against the acupoint sources and writes them into
// the data directory, with the readings of the characters:
//   build-search-lists DATA-DIR categories.tsv regions.tsv standard-names.tsv PINYIN-DICT --points
//   SOURCE.tsv...
// Every point a category or region names must be a point of the table or a
// standard name of one; every 特定穴 entry a category is made of must be an
// entry of some point's 特定穴. The readings come from the character table of
// the go-pinyin package (Debian's golang-github-mozillazg-go-pinyin-dev),
// kept for the characters GBK encodes, without tones. A fault names the file,
// the line and the value, and nothing is written.
#include "acupointsources.h"
#include "platform/error.h"
#include "platform/gbk.h"
#include "records/columns.h"
#include "records/pointindex.h"
#include "search/lists.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <cstdio>

namespace {

// "\t0x4E00: \"yī,yí\"," lines of the Go table -> "一\tyi" lines.
QString readings(const QString& goFile)
{
    const QString text = tools::readUtf8File(goFile);
    static const QRegularExpression entry(QStringLiteral("^\\s*0x([0-9A-Fa-f]+):\\s*\"([^\"]+)\",\\s*$"));
    QString out = QStringLiteral(
        "# 汉字的读音（不带声调，常用的在前），取自 go-pinyin 的字表，只收 GBK 能编码的字。\n");
    int kept = 0;
    for (const QString& line : text.split(u'\n')) {
        const QRegularExpressionMatch m = entry.match(line);
        if (!m.hasMatch()) continue;
        bool ok = false;
        const uint code = m.captured(1).toUInt(&ok, 16);
        if (!ok || code < 0x3400 || code > 0xFFFF) continue;
        const QString c{QChar(char16_t(code))};
        if (platform::firstNonGbk(c) >= 0) continue;
        QStringList syllables;
        for (const QString& r : m.captured(2).split(u',', Qt::SkipEmptyParts)) {
            QString plain;
            for (QChar ch : records::PointIndex::toneless(r))
                if (ch >= u'a' && ch <= u'z') plain += ch;
            if (!plain.isEmpty() && !syllables.contains(plain)) syllables << plain;
        }
        if (syllables.isEmpty()) continue;
        out += c + u'\t' + syllables.join(u',') + u'\n';
        ++kept;
    }
    if (kept < 6000)
        throw tools::SourceError(
            QStringLiteral("%1: only %2 characters with readings").arg(goFile).arg(kept));
    return out;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const qsizetype split = args.indexOf(QStringLiteral("--points"));
    if (split != 5 || split + 1 >= args.size()) {
        std::fprintf(stderr,
                     "usage: build-search-lists DATA-DIR categories.tsv regions.tsv standard-names.tsv "
                     "PINYIN-DICT --points SOURCE.tsv...\n");
        return 2;
    }
    const QDir out(args[0]);
    const QString categoriesFile = args[1], regionsFile = args[2];
    try {
        QSet<QString> points, entries;
        for (const tools::PointRow& row : tools::readAcupointSources(args.mid(split + 1))) {
            points.insert(row.fields[0]);
            for (const QString& e : search::categoryEntries(row.fields[int(records::Column::Category)]))
                entries.insert(e);
        }
        const QHash<QString, QString> standard =
            records::PointIndex::parseStandardNames(tools::readUtf8File(args[3]), args[3]);
        auto check = [&](const QString& file, int line, const QString& name) {
            if (!points.contains(name) && !standard.contains(name))
                throw tools::SourceError(
                    QStringLiteral("%1:%2: no such point: “%3”").arg(file).arg(line).arg(name));
        };

        const QString categoriesText = tools::readUtf8File(categoriesFile);
        const search::Categories categories = search::Categories::parse(categoriesText, categoriesFile);
        for (const search::Category& c : categories.all())
            for (const QString& m : c.members) {
                if (!c.fromColumn)
                    check(categoriesFile, c.line, m);
                else if (!entries.contains(m))
                    throw tools::SourceError(QStringLiteral("%1:%2: no point's 特定穴 names “%3”")
                                                 .arg(categoriesFile)
                                                 .arg(c.line)
                                                 .arg(m));
            }

        const QString regionsText = tools::readUtf8File(regionsFile);
        const search::Regions regions = search::Regions::parse(regionsText, regionsFile);
        for (const search::Region& r : regions.all())
            for (const QString& p : r.local + r.distal)
                check(regionsFile, r.line, p);

        const QString readingsText = readings(args[4]);
        search::Readings::parse(readingsText, args[4]); // as the program will read it

        tools::writeUtf8File(out.filePath(search::kCategoriesFile), categoriesText);
        tools::writeUtf8File(out.filePath(search::kRegionsFile), regionsText);
        tools::writeUtf8File(out.filePath(search::kReadingsFile), readingsText);
        std::printf("%s: %zu categories, %zu regions, readings of %lld characters\n", qPrintable(out.path()),
                    categories.all().size(), regions.all().size(), readingsText.count(u'\n') - 1);
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "build-search-lists: %s\n", e.message().toUtf8().constData());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "build-search-lists: %s\n", e.what());
        return 1;
    }
    return 0;
}
