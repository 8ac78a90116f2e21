#include "placements.h"

#include "atlas/figures.h"

#include <QSet>

namespace tools {

std::vector<Placement> readPlacements(const QString& file)
{
    const QString text = readUtf8File(file);
    std::vector<Placement> out;
    QSet<QString> seen;
    bool header = false;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString& l = lines[i];
        const QString where = QStringLiteral("%1:%2: ").arg(file).arg(i + 1);
        if (l.isEmpty() || l.startsWith(u'#')) continue;
        const QStringList f = l.split(u'\t');
        if (!header) {
            if (f != QStringList{QStringLiteral("穴名"), QStringLiteral("横座标"), QStringLiteral("纵座标")})
                throw SourceError(where + QStringLiteral("the header must be 穴名, 横座标, 纵座标"));
            header = true;
            continue;
        }
        if (f.size() != 3) throw SourceError(where + QStringLiteral("%1 columns, expected 3").arg(f.size()));
        bool okX = false, okY = false;
        const int x = f[1].toInt(&okX), y = f[2].toInt(&okY);
        // Plain decimal digits only: the atlas reads them back as text.
        if (!okX || !okY || f[1] != QString::number(x) || f[2] != QString::number(y))
            throw SourceError(where + QStringLiteral("coordinates must be plain decimal numbers"));
        if (x < 4 || y < 4 || x > atlas::kFigureWidth - 5 || y > atlas::kFigureHeight - 5)
            throw SourceError(where + QStringLiteral("the disc of %1 leaves the figure").arg(f[0]));
        if (seen.contains(f[0])) throw SourceError(where + QStringLiteral("%1 placed twice").arg(f[0]));
        seen.insert(f[0]);
        out.push_back({f[0], x, y, i + 1});
    }
    if (!header) throw SourceError(QStringLiteral("%1: no header line").arg(file));
    return out;
}

} // namespace tools
