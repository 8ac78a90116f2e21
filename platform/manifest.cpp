#include "manifest.h"

#include "datafile.h"
#include "error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <optional>

// The plain SHA-256 calls are deprecated in OpenSSL 3 but kept by it.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>
#include <sys/stat.h>

namespace platform {

namespace {

// OpenSSL's SHA-256 uses the processor's own instructions where it has them:
// a figure hashes in a fraction of a millisecond. Its plain interface, not
// the provider lookup, which costs more than hashing a small file.
QByteArray hexOf(const unsigned char (&digest)[SHA256_DIGEST_LENGTH])
{
    return QByteArray(reinterpret_cast<const char*>(digest), SHA256_DIGEST_LENGTH).toHex();
}

QByteArray sha256Of(QByteArrayView bytes)
{
    // Not SHA256(), which goes through the provider lookup.
    SHA256_CTX context;
    SHA256_Init(&context);
    SHA256_Update(&context, bytes.data(), size_t(bytes.size()));
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256_Final(digest, &context);
    return hexOf(digest);
}

QByteArray sha256Of(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    SHA256_CTX context;
    SHA256_Init(&context);
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(block.data(), block.size());
        if (n < 0) return {};
        if (n == 0) break;
        SHA256_Update(&context, block.constData(), size_t(n));
    }
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256_Final(digest, &context);
    return hexOf(digest);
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
    const QString what = QStringLiteral("数据清单");
    const QByteArray bytes = readDataFile(path, kTextCap, what);
    std::vector<ManifestEntry> entries;
    int lineNo = 0;
    for (const QByteArray& line : bytes.split('\n')) {
        ++lineNo;
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> f = line.split('\t');
        bool ok = false;
        ManifestEntry e{QString::fromUtf8(f.value(0)), f.value(1).toLongLong(&ok), f.value(2)};
        const bool hex = std::all_of(e.sha256.cbegin(), e.sha256.cend(),
                                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
        if (f.size() != 3 || !ok || e.size < 0 || e.name.isEmpty() || e.name.contains(u'/') ||
            e.sha256.size() != 64 || !hex)
            throw dataFileError(
                what, path,
                QStringLiteral("第 %1 行格式不对（应为文件名、字节数和 64 位十六进制的 SHA-256，"
                               "以制表符分隔）")
                    .arg(lineNo));
        entries.push_back(std::move(e));
    }
    // A manifest that lists nothing vouches for nothing.
    if (entries.empty()) throw dataFileError(what, path, QStringLiteral("清单中没有任何文件"));
    return entries;
}

namespace {

// One version of a file: where it is and when it last changed, to the nanosecond.
struct Version {
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0, modified = 0, changed = 0;
    bool operator==(const Version&) const = default;
};

std::optional<Version> versionOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return Version{st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec,
                   st.st_ctim.tv_sec * 1'000'000'000LL + st.st_ctim.tv_nsec};
}

} // namespace

void verifyDataFile(const QString& path, const QString& what, const QByteArray* bytes)
{
    const QFileInfo file(path);
    const QString dir = file.absolutePath();
    const QString manifest = QDir(dir).filePath(kManifestFile);
    if (fileKind(manifest) == FileKind::Missing) return; // nothing to check against
    const std::optional<Version> version = versionOf(path);
    if (!version) throw dataFileError(what, path, QStringLiteral("文件不存在"));

    // Verdicts by file and version; the manifest read again when it changes.
    struct Verdict {
        QString path;
        Version version;
        QString fault; // empty: intact
    };
    static std::vector<Verdict> verdicts;
    static std::optional<Version> manifestVersion;
    static QString manifestDir, manifestFault;
    static QHash<QString, ManifestEntry> listed;
    const QString absolute = file.absoluteFilePath();
    if (const std::optional<Version> now = versionOf(manifest);
        now != manifestVersion || dir != manifestDir) {
        manifestVersion = now;
        manifestDir = dir;
        manifestFault.clear();
        listed.clear();
        verdicts.clear();
        try {
            for (ManifestEntry& e : readManifest(dir))
                listed.insert(e.name, std::move(e));
        } catch (const Error& e) {
            manifestFault = e.message();
        }
    }
    if (!manifestFault.isEmpty()) throw Error(manifestFault);
    for (const Verdict& v : verdicts)
        if (v.path == absolute && v.version == *version) {
            if (v.fault.isEmpty()) return;
            throw dataFileError(what, path, v.fault);
        }

    QString fault;
    const auto entry = listed.constFind(file.fileName());
    if (entry == listed.cend()) {
        fault = QStringLiteral("数据清单中没有这个文件");
    } else if (version->size != entry->size) {
        fault = QStringLiteral("大小与数据清单不符（%1 字节，应为 %2 字节），文件已损坏或被替换")
                    .arg(version->size)
                    .arg(entry->size);
    } else {
        const QByteArray hash =
            bytes && bytes->size() == version->size ? sha256Of(QByteArrayView(*bytes)) : sha256Of(path);
        if (hash != entry->sha256) fault = QStringLiteral("内容与数据清单不符，文件已损坏或被替换");
    }
    verdicts.push_back({absolute, *version, fault});
    if (!fault.isEmpty()) throw dataFileError(what, path, fault);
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
