#include "atlas/scales.h"

#include "platform/datafile.h"
#include "platform/limits.h"
#include "platform/manifest.h"

#include <QDir>
#include <QStringList>

#include <cmath>

namespace atlas {

std::vector<ScaleLine> readScales(const QString& directory)
{
    const QString path = QDir(directory).filePath(QStringLiteral("scales.tsv"));
    const QString what = QStringLiteral("图谱比例表");
    const QByteArray bytes = platform::readDataFile(path, platform::kTextCap, what);
    platform::verifyDataFile(path, what, &bytes);
    const QString text = QString::fromUtf8(bytes);
    QList<QStringView> lines;
    try {
        lines = platform::sourceLines(text, path);
    } catch (const platform::LineError& e) {
        throw platform::dataFileError(what, path, QStringLiteral("第 %1 行：%2").arg(e.line()).arg(e.why()));
    }
    std::vector<ScaleLine> out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines[i];
        if (line.startsWith(u'#') || line.trimmed().isEmpty()) continue;
        auto fault = [&](qsizetype column, const QString& why) {
            return platform::dataFileError(what, path,
                                           QStringLiteral("第 %1 行第 %2 列：%3").arg(i + 1).arg(column).arg(why));
        };
        const QStringList f = line.toString().split(u'\t');
        if (f.front() == u"图序") continue; // the head of the columns
        if (f.size() < 4) throw fault(f.size() + 1, QStringLiteral("缺少这一列"));
        bool okN = false, okCun = false;
        const int n = f[0].toInt(&okN);
        const double cun = f[3].toDouble(&okCun);
        if (!okN) throw fault(1, QStringLiteral("图序“%1”不是整数").arg(f[0].left(40)));
        for (int c : {1, 2})
            if (f[c].isEmpty()) throw fault(c + 1, QStringLiteral("缺少穴名"));
        if (!okCun || !std::isfinite(cun) || cun <= 0)
            throw fault(4, QStringLiteral("寸数“%1”不是有限的正数").arg(f[3].left(40)));
        out.push_back({n, f[1], f[2], cun});
    }
    return out;
}

} // namespace atlas
