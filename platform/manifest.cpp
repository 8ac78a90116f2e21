#include "manifest.h"

#include "datafile.h"
#include "error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace platform {

namespace {

QByteArray sha256Of(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) return {};
    return hash.result().toHex();
}

} // namespace

void writeManifest(const QString& dir)
{
    QByteArray out = "# 数据文件清单：文件名、字节数、SHA-256。由构建生成，请勿手改。\n";
    const QStringList names = QDir(dir).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        if (name == kManifestFile) continue;
        const QString path = QDir(dir).filePath(name);
        if (fileKind(path) != FileKind::Regular) continue;
        out +=
            name.toUtf8() + '\t' + QByteArray::number(QFileInfo(path).size()) + '\t' + sha256Of(path) + '\n';
    }
    QSaveFile f(QDir(dir).filePath(kManifestFile));
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit())
        throw Error(QStringLiteral("无法写入数据清单 %1").arg(f.fileName()));
}

std::vector<ManifestEntry> readManifest(const QString& dir)
{
    const QString path = QDir(dir).filePath(kManifestFile);
    const QByteArray bytes = readDataFile(path, kTextCap, QStringLiteral("数据清单"));
    std::vector<ManifestEntry> entries;
    int lineNo = 0;
    for (const QByteArray& line : bytes.split('\n')) {
        ++lineNo;
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> f = line.split('\t');
        bool ok = false;
        ManifestEntry e{QString::fromUtf8(f.value(0)), f.value(1).toLongLong(&ok), f.value(2)};
        if (f.size() != 3 || !ok || e.name.isEmpty() || e.name.contains(u'/') || e.sha256.size() != 64)
            throw Error(QStringLiteral("数据清单 %1 第 %2 行格式不对").arg(path).arg(lineNo));
        entries.push_back(std::move(e));
    }
    return entries;
}

FileState checkFile(const QString& dir, const ManifestEntry& entry, bool hash)
{
    const QString path = dir + u'/' + entry.name;
    // One look at the file for its kind and size: start-up looks at every one.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return FileState::Missing;
    if (!S_ISREG(st.st_mode)) return FileState::NotRegular;
    if (qint64(st.st_size) != entry.size) return FileState::WrongSize;
    if (hash && sha256Of(path) != entry.sha256) return FileState::WrongContent;
    return FileState::Intact;
}

QString describe(FileState state)
{
    switch (state) {
    case FileState::Intact:
        return QStringLiteral("完好");
    case FileState::Missing:
        return QStringLiteral("缺失");
    case FileState::NotRegular:
        return QStringLiteral("不是普通文件");
    case FileState::WrongSize:
        return QStringLiteral("大小不符");
    case FileState::WrongContent:
        return QStringLiteral("内容不符");
    }
    return {};
}

QStringList damagedDataFiles(const QString& dir)
{
    QStringList damaged;
    try {
        for (const ManifestEntry& e : readManifest(dir))
            if (const FileState s = checkFile(dir, e, false); s != FileState::Intact)
                damaged << QStringLiteral("%1（%2）").arg(e.name, describe(s));
    } catch (const Error& e) {
        damaged << e.message();
    }
    return damaged;
}

} // namespace platform
