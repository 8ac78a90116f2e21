#include "measured.h"

#include "datadir.h"
#include "datafile.h"
#include "error.h"

#include <QDir>
#include <QFile>

namespace platform {

namespace {

// Lines: "size <TAB> font key <TAB> text <TAB> width <TAB> height" and
// "stretch <TAB> names <TAB> stretch"; "#" begins a comment.
Measurements parse(const QByteArray& bytes)
{
    Measurements m;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty() || line.front() == '#') continue;
        const QStringList f = QString::fromUtf8(line).split(u'\t');
        if (f[0] == u"size" && f.size() == 5)
            m.sizes[{f[1], f[2]}] = QSize(f[3].toInt(), f[4].toInt());
        else if (f[0] == u"stretch" && f.size() == 3)
            m.stretches[f[1]] = f[2].toInt();
    }
    return m;
}

// The measurements of the data directory now in use, read when first asked for.
const Measurements& measurements()
{
    static QString dir;
    static Measurements m;
    if (const QString now = dataDirectory(); now != dir) {
        dir = now;
        m = {};
        try {
            if (!dir.isEmpty())
                m = parse(readDataFile(QDir(dir).filePath(kMeasuredFile), kTextCap, QString()));
        } catch (const Error&) {
            // Without it (or with a damaged one) labels measure their text.
        }
    }
    return m;
}

} // namespace

QString measuredFontKey(const QFont& font)
{
    return font.key();
}

QSize measuredSize(const QFont& font, const QString& text)
{
    const auto& sizes = measurements().sizes;
    const auto it = sizes.find({measuredFontKey(font), text});
    return it == sizes.end() ? QSize() : it->second;
}

int measuredStretch(const QString& names)
{
    const auto& stretches = measurements().stretches;
    const auto it = stretches.find(names);
    return it == stretches.end() ? 0 : it->second;
}

void writeMeasurements(const Measurements& m, const QString& path)
{
    QByteArray out = "# Text measured at build time in the fonts the program ships with "
                     "(tools/measure_text.cpp): label sizes and name faces.\n";
    for (const auto& [key, size] : m.sizes)
        out += "size\t" + key.first.toUtf8() + '\t' + key.second.toUtf8() + '\t' +
               QByteArray::number(size.width()) + '\t' + QByteArray::number(size.height()) + '\n';
    for (const auto& [names, stretch] : m.stretches)
        out += "stretch\t" + names.toUtf8() + '\t' + QByteArray::number(stretch) + '\n';
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out) != out.size())
        throw Error(QStringLiteral("无法写入 %1").arg(path));
}

} // namespace platform
