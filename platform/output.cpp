#include "output.h"

#include "error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Writes go out in pieces of this size: a PDF writer hands over many small ones.
constexpr qsizetype kChunk = 64 << 10;

// "设备文件", "管道（FIFO）" …: what a path that is not a regular file is.
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode)) return QStringLiteral("文件夹");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("设备文件");
    if (S_ISFIFO(mode)) return QStringLiteral("管道（FIFO）");
    if (S_ISSOCK(mode)) return QStringLiteral("套接字");
    return QStringLiteral("特殊文件");
}

QString notRegular(mode_t mode)
{
    return QStringLiteral("这是一个%1，不是普通文件；只写入或替换普通文件，请换一个文件名").arg(kindOf(mode));
}

// Writes all of `size` bytes to `fd`; false with errno set when it cannot.
bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

QString writeFailure(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("磁盘已满");
    case EDQUOT:
        return QStringLiteral("超出了磁盘配额");
    case EFBIG:
        return QStringLiteral("文件过大，超出了系统允许的文件大小");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入权限");
    case EROFS:
        return QStringLiteral("文件系统是只读的");
    case ENOENT:
        return QStringLiteral("文件夹不存在");
    case ENOTDIR:
        return QStringLiteral("路径中有一段不是文件夹");
    case EISDIR:
        return QStringLiteral("这是一个文件夹");
    case EBADF:
        return QStringLiteral("输出已关闭");
    case EIO:
        return QStringLiteral("磁盘读写出错");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString savingAdvice(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("请腾出空间，或换一个位置保存");
    case EFBIG:
        return QStringLiteral("请放宽文件大小的限制（ulimit -f），或换一个位置保存");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("请换一个可以写入的位置保存");
    case ENOENT:
        return QStringLiteral("请先建立文件夹，或换一个位置保存");
    case ENOTDIR:
    case EISDIR:
        return QStringLiteral("请检查路径，或换一个文件名");
    default:
        return QStringLiteral("请换一个位置保存");
    }
}

void writeFile(const QString& path, const std::function<void(QIODevice&)>& write)
{
    OutputFile out(path);
    out.start();
    write(out);
    out.commit();
}

OutputFile::OutputFile(const QString& path) : path_(path) {}

OutputFile::~OutputFile()
{
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.isEmpty()) ::unlink(QFile::encodeName(temp_).constData());
}

void OutputFile::fail(const QString& why)
{
    const bool begun = !temp_.isEmpty();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (begun) ::unlink(QFile::encodeName(temp_).constData());
    temp_.clear();
    const bool existed = QFileInfo::exists(target_);
    QString text = QStringLiteral("无法写入“%1”：%2。").arg(QDir::toNativeSeparators(path_), why);
    if (begun)
        text += existed ? QStringLiteral("写了一半的文件已删除，原有的文件保持不变。")
                        : QStringLiteral("写了一半的文件已删除。");
    if (isOpen()) QIODevice::close();
    throw Error(text);
}

void OutputFile::failWrite(int error)
{
    fail(writeFailure(error) + QStringLiteral("（%1）").arg(savingAdvice(error)));
}

void OutputFile::start()
{
    const QFileInfo given(path_);
    struct stat st {};
    mode_t mode;
    if (::stat(QFile::encodeName(path_).constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) fail(notRegular(st.st_mode));
        // Through a link, the file it names is replaced, and keeps its permissions.
        target_ = given.canonicalFilePath();
        mode = st.st_mode & 0777;
    } else {
        if (errno != ENOENT) failWrite(errno);
        target_ = given.absoluteFilePath();
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    QByteArray name =
        QFile::encodeName(QFileInfo(target_).absolutePath() + QStringLiteral("/.mingzhen-XXXXXX"));
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) failWrite(errno);
    temp_ = QFile::decodeName(name);
    if (::fchmod(fd_, mode) != 0) failWrite(errno);
    buffer_.reserve(kChunk);
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool OutputFile::flushBuffer()
{
    if (error_) return false;
    if (!writeAll(fd_, buffer_.constData(), buffer_.size())) {
        error_ = errno;
        return false;
    }
    buffer_.clear();
    return true;
}

qint64 OutputFile::writeData(const char* data, qint64 size)
{
    if (error_ || fd_ < 0) return -1;
    buffer_.append(data, size);
    if (buffer_.size() >= kChunk && !flushBuffer()) return -1;
    return size;
}

void OutputFile::commit()
{
    if (fd_ < 0) failWrite(EBADF);
    if (!flushBuffer()) failWrite(error_);
    // The data on the disk, not only in the system's cache: a failure to get it
    // there is a failed write too.
    if (::fsync(fd_) != 0) failWrite(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) failWrite(errno);
    // Checked again just before: something else may have been put there meanwhile.
    struct stat st {};
    if (::stat(QFile::encodeName(target_).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        fail(notRegular(st.st_mode));
    if (::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(target_).constData()) != 0)
        failWrite(errno);
    temp_.clear();
    QIODevice::close();
}

StandardOutput::StandardOutput()
{
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 StandardOutput::writeData(const char* data, qint64 size)
{
    if (error_) return -1;
    if (!writeAll(STDOUT_FILENO, data, size)) {
        error_ = errno;
        return -1;
    }
    return size;
}

void guardStandardStreams()
{
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace platform
