#include "limits.h"

namespace platform {

LineError::LineError(const QString& file, int line, const QString& why)
    : Error(QStringLiteral("%1 第 %2 行：%3").arg(file).arg(line).arg(why)), line_(line), why_(why)
{
}

QList<QStringView> sourceLines(QStringView text, const QString& file, qsizetype cap)
{
    const QList<QStringView> lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].size() > cap)
            throw LineError(file, int(i + 1),
                            QStringLiteral("这一行有 %1 个字符，最多 %2 个").arg(lines[i].size()).arg(cap));
    return lines;
}

void checkGroupSize(qsizetype words, const QString& file, int line)
{
    if (words > kGroupCap)
        throw LineError(file, line, QStringLiteral("一组有 %1 个词，最多 %2 个").arg(words).arg(kGroupCap));
}

} // namespace platform
