#include "datadir.h"

#include "error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

QString& overridden()
{
    static QString path;
    return path;
}

} // namespace

QString dataDirectory()
{
    if (!overridden().isEmpty()) return overridden();
    // Where the executable lies does not change while it runs: found once.
    static const QString found = [] {
        const QDir bin(QCoreApplication::applicationDirPath());
        const QFileInfo data(bin.filePath(QStringLiteral("../share/mingzhen")));
        return data.isDir() ? data.canonicalFilePath() : QString();
    }();
    return found;
}

void setDataDirectory(const QString& path)
{
    overridden() = path;
}

QString startDirectory()
{
    static const QString start = QDir::currentPath();
    return start;
}

QString userPath(const QString& path)
{
    return QDir::cleanPath(QDir(startDirectory()).absoluteFilePath(path));
}

QString aliasDirectory(const QString& alias)
{
    if (alias != u"PTS" && alias != u"jlzx") throw Error(QStringLiteral("未定义的数据库别名：%1").arg(alias));
    const QString dir = dataDirectory();
    if (dir.isEmpty())
        throw Error(QStringLiteral("找不到程序的数据目录（应在 %1 旁的 share/mingzhen）。请重新安装本程序。")
                        .arg(QCoreApplication::applicationDirPath()));
    return dir;
}

} // namespace platform
