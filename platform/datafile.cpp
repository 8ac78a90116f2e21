#include "datafile.h"

#include "error.h"

#include <QFile>

#include <sys/stat.h>

namespace platform {

Error dataFileError(const QString& what, const QString& path, const QString& why)
{
    return Error(QStringLiteral("无法读取%1“%2”：%3。请重新安装本程序，换回完好的数据文件；"
                                "运行 mingzhen --check-data 可查看每个数据文件的状态。")
                     .arg(what, path, why));
}

FileKind fileKind(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return FileKind::Missing;
    return S_ISREG(st.st_mode) ? FileKind::Regular : FileKind::NotRegular;
}

QByteArray readDataFile(const QString& path, qint64 cap, const QString& what)
{
    auto fail = [&](const QString& why) { return dataFileError(what, path, why); };
    switch (fileKind(path)) {
    case FileKind::Missing:
        throw fail(QStringLiteral("文件不存在"));
    case FileKind::NotRegular:
        throw fail(QStringLiteral("不是普通文件"));
    case FileKind::Regular:
        break;
    }
    QFile f(path);
    const qint64 size = f.size();
    if (size > cap) throw fail(QStringLiteral("文件过大（%1 字节，最多 %2 字节）").arg(size).arg(cap));
    if (!f.open(QIODevice::ReadOnly)) throw fail(f.errorString());
    // As much as the file holds, into a buffer of that size, not of the cap; a
    // file that has grown since is read no further than it was.
    const QByteArray bytes = f.read(size);
    if (f.error() != QFileDevice::NoError) throw fail(f.errorString());
    return bytes;
}

} // namespace platform
