// Checks the treatments of conditions against the acupoint sources and writes
// their built form into the data directory:
//   build-conditions DATA-DIR standard-names.tsv sites.tsv [DEPARTMENT.tsv...] --points SOURCE.tsv...
// Every point a treatment names must be a point of the table, a standard name
// of one (水沟 for 人中) or a site of sites.tsv; every standard name must name a
// point, every group of sites.tsv only points; no condition twice. A fault
// names the file, the line and the value, and nothing is written.
#include "acupointsources.h"
#include "conditions/treatments.h"
#include "platform/error.h"
#include "records/pointindex.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cstdio>
#include <map>

namespace {

// The lines that count, without comments and blank lines.
QString kept(const QString& text)
{
    QString out;
    for (const QString& line : text.split(u'\n'))
        if (!line.isEmpty() && !line.startsWith(u'#')) out += line + u'\n';
    return out;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const qsizetype split = args.indexOf(QStringLiteral("--points"));
    if (split < 3 || split + 1 >= args.size()) {
        std::fprintf(stderr,
                     "usage: build-conditions DATA-DIR standard-names.tsv sites.tsv [DEPARTMENT.tsv...] "
                     "--points SOURCE.tsv...\n");
        return 2;
    }
    const QDir out(args[0]);
    const QString namesFile = args[1], sitesFile = args[2];
    const QStringList departments = args.mid(3, split - 3);
    try {
        QSet<QString> points;
        for (const tools::PointRow& row : tools::readAcupointSources(args.mid(split + 1)))
            points.insert(row.fields[0]);

        const QString namesText = tools::readUtf8File(namesFile);
        const QHash<QString, QString> standard =
            records::PointIndex::parseStandardNames(namesText, namesFile);
        const QStringList namesLines = namesText.split(u'\n');
        for (auto it = standard.cbegin(); it != standard.cend(); ++it) {
            if (points.contains(it.value()) && !points.contains(it.key())) continue;
            const qsizetype line = namesLines.indexOf(it.key() + u'\t' + it.value()) + 1;
            throw tools::SourceError(points.contains(it.key())
                                         ? QStringLiteral("%1:%2: “%3” is already a name of the table")
                                               .arg(namesFile)
                                               .arg(line)
                                               .arg(it.key())
                                         : QStringLiteral("%1:%2: “%3” is no point of the table")
                                               .arg(namesFile)
                                               .arg(line)
                                               .arg(it.value()));
        }
        auto isPoint = [&](const QString& name) { return points.contains(name) || standard.contains(name); };

        const QString sitesText = tools::readUtf8File(sitesFile);
        conditions::Sites sites = conditions::Sites::parse(sitesText, sitesFile);
        for (const conditions::Site& s : sites.all()) {
            if (isPoint(s.name))
                throw tools::SourceError(QStringLiteral("%1:%2: “%3” is a point of the table, not a site")
                                             .arg(sitesFile)
                                             .arg(s.line)
                                             .arg(s.name));
            for (const QString& m : s.members)
                if (!isPoint(m))
                    throw tools::SourceError(
                        QStringLiteral("%1:%2: “%3” of the group “%4” is no point of the table")
                            .arg(sitesFile)
                            .arg(s.line)
                            .arg(m, s.name));
        }

        std::vector<conditions::Treatments::Source> sources;
        for (const QString& file : departments)
            sources.push_back({file, tools::readUtf8File(file)});
        const conditions::Treatments treatments = conditions::Treatments::parse(sources, sites, isPoint);

        // The built form: every department file's lines, departments in their
        // order, read back with the same parser.
        const QStringList order = conditions::departmentOrder();
        std::vector<std::pair<qsizetype, QString>> texts;
        for (const auto& s : sources) {
            const conditions::Treatments one = conditions::Treatments::parse({s}, sites, {});
            const QString department = one.departments().value(0);
            const qsizetype rank = order.contains(department) ? order.indexOf(department) : order.size();
            texts.emplace_back(rank, kept(s.text));
        }
        std::stable_sort(texts.begin(), texts.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QString built =
            QStringLiteral("# 病证配穴：由 data/conditions/ 的各科文件汇成，构建时已逐项校验。\n");
        for (const auto& t : texts)
            built += t.second;
        tools::writeUtf8File(out.filePath(conditions::kConditionsFile), built);
        tools::writeUtf8File(out.filePath(conditions::kSitesFile), sitesText);
        tools::writeUtf8File(out.filePath(records::kStandardNamesFile), namesText);

        std::map<qsizetype, std::pair<QString, int>> counts;
        for (const conditions::Condition& c : treatments.conditions()) {
            auto& entry = counts[order.contains(c.department) ? order.indexOf(c.department) : order.size()];
            entry.first = c.department;
            ++entry.second;
        }
        QStringList summary;
        for (const auto& [rank, entry] : counts)
            summary << QStringLiteral("%1 %2").arg(entry.first).arg(entry.second);
        std::printf("%s: %zu conditions (%s)\n", qPrintable(out.filePath(conditions::kConditionsFile)),
                    treatments.conditions().size(), summary.join(QStringLiteral(", ")).toUtf8().constData());
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "build-conditions: %s\n", e.message().toUtf8().constData());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "build-conditions: %s\n", e.what());
        return 1;
    }
    return 0;
}
