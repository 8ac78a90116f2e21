#include "table.h"

#include "datadir.h"
#include "datafile.h"
#include "error.h"
#include "gbk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <memory>

namespace platform {

namespace {

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStmt {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

QString quoted(QString identifier)
{
    return u'"' + identifier.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

Table::Table(const QString& alias, const QString& tableName, const QString& indexField)
    : tableName_(tableName)
{
    const QString path = QDir(aliasDirectory(alias)).filePath(tableName);
    const QFileInfo file(path);
    auto fail = [&](const QString& why) {
        return Error(QStringLiteral("无法打开数据表 %1：%2").arg(QDir::toNativeSeparators(path), why));
    };
    switch (fileKind(path)) {
    case FileKind::Missing:
        throw fail(QStringLiteral("文件不存在"));
    case FileKind::NotRegular: // a FIFO would block the engine for ever, a device never ends
        throw fail(QStringLiteral("不是普通文件"));
    case FileKind::Regular:
        break;
    }
    if (file.size() > kTableCap)
        throw fail(QStringLiteral("文件过大（%1 字节，最多 %2 字节）").arg(file.size()).arg(kTableCap));

    // Snapshots of the files now open, by path, size and time of change: a
    // second handle on the same unchanged file takes the first one's rows.
    struct Key {
        QString path, index;
        qint64 size;
        QDateTime changed;
        bool operator==(const Key&) const = default;
    };
    static std::vector<std::pair<Key, std::weak_ptr<Data>>> open;
    const Key key{file.canonicalFilePath(), indexField.toLower(), file.size(), file.lastModified()};
    std::erase_if(open, [](const auto& entry) { return entry.second.expired(); });
    for (const auto& [k, data] : open)
        if (k == key) {
            data_ = data.lock();
            break;
        }
    if (!data_) {
        data_ = std::make_shared<Data>();
        data_->path = path;
        data_->index = indexField;
        read(*data_, false);
        open.emplace_back(key, data_);
    }
    current_ = 0;
}

const Table::Data& Table::data() const
{
    // Opening checked the file, the table and the index; the rows are read
    // when first needed, so a handle that is never used costs no more.
    if (!data_->read) read(*data_, true);
    return *data_;
}

void Table::read(Data& data, bool rows)
{
    const QString& path = data.path;
    const QString& indexField = data.index;
    auto fail = [&](const QString& why) {
        return Error(QStringLiteral("无法打开数据表 %1：%2").arg(QDir::toNativeSeparators(path), why));
    };
    const QString sqlTable = QFileInfo(path).completeBaseName();
    // The engine's reasons, in words the user reads.
    auto engineFailure = [&](sqlite3* db, int rc) {
        const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        switch (rc & 0xff) {
        case SQLITE_NOTADB:
            return fail(QStringLiteral("不是数据库文件"));
        case SQLITE_CORRUPT:
            return fail(QStringLiteral("数据库文件已损坏"));
        case SQLITE_CANTOPEN:
            return fail(QStringLiteral("无法打开文件"));
        case SQLITE_IOERR:
            return fail(QStringLiteral("读取文件出错"));
        case SQLITE_NOMEM:
            return fail(QStringLiteral("内存不足"));
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return fail(QStringLiteral("文件正被其他程序独占"));
        default:
            if (detail.startsWith(u"no such table"))
                return fail(
                    QStringLiteral("文件中没有数据表“%1”（文件是空的或不是本程序的数据表）").arg(sqlTable));
            if (detail.startsWith(u"no such column"))
                return fail(QStringLiteral("缺少索引字段“%1”").arg(indexField));
            return fail(
                QStringLiteral("数据库引擎出错（%1）").arg(detail.isEmpty() ? QString::number(rc) : detail));
        }
    };
    sqlite3* raw = nullptr;
    // One thread per connection: the engine's own locking is not needed.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<sqlite3, CloseDb> db(raw);
    if (rc != SQLITE_OK) throw engineFailure(raw, rc);
    sqlite3_extended_result_codes(db.get(), 1);
    registerGbkCollation(db.get());

    const QString sql =
        QStringLiteral("SELECT * FROM %1 ORDER BY %2 COLLATE GBK").arg(quoted(sqlTable), quoted(indexField));
    sqlite3_stmt* rawStmt = nullptr;
    if (const int prc = sqlite3_prepare_v2(db.get(), sql.toUtf8().constData(), -1, &rawStmt, nullptr);
        prc != SQLITE_OK)
        throw engineFailure(db.get(), prc);
    std::unique_ptr<sqlite3_stmt, FinalizeStmt> stmt(rawStmt);

    const int n = sqlite3_column_count(stmt.get());
    if (!rows) {
        for (int c = 0; c < n; ++c)
            data.columns << QString::fromUtf8(sqlite3_column_name(stmt.get(), c));
        for (int c = 0; c < n && data.indexColumn < 0; ++c)
            if (data.columns[c].compare(indexField, Qt::CaseInsensitive) == 0) data.indexColumn = c;
        if (data.indexColumn < 0) throw fail(QStringLiteral("缺少索引字段“%1”").arg(indexField));
        return;
    }
    if (n != data.columns.size()) throw fail(QStringLiteral("文件在程序运行时被改动"));

    int step;
    while ((step = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        QStringList row;
        row.reserve(n);
        for (int c = 0; c < n; ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), c));
            row << (text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt.get(), c)) : QString());
        }
        // A seek finds the first of equal keys in index order.
        if (!data.rowOfKey.contains(row[data.indexColumn]))
            data.rowOfKey.insert(row[data.indexColumn], int(data.rows.size()));
        data.rows.push_back(std::move(row));
    }
    if (step != SQLITE_DONE) {
        data.rows.clear();
        data.rowOfKey.clear();
        throw engineFailure(db.get(), step);
    }
    data.read = true;
}

void Table::setKey()
{
    keyMode_ = true;
    key_.clear();
}

bool Table::gotoKey()
{
    keyMode_ = false;
    const Data& data = this->data();
    const auto it = data.rowOfKey.constFind(key_);
    if (it == data.rowOfKey.cend()) return false;
    current_ = *it;
    eof_ = false;
    return true;
}

void Table::first()
{
    keyMode_ = false;
    current_ = 0;
    eof_ = data().rows.empty();
}

void Table::next()
{
    keyMode_ = false;
    if (current_ + 1 < recordCount())
        ++current_;
    else
        eof_ = true; // cannot step on: stays on the last row
}

int Table::columnOf(const QString& name) const
{
    // Field names are matched without regard to case, as the database engine
    // does; the name as it stands first, which is quick.
    const int exact = int(data_->columns.indexOf(name));
    if (exact >= 0) return exact;
    for (int c = 0; c < int(data_->columns.size()); ++c)
        if (data_->columns[c].compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

Field Table::fieldByName(const QString& name)
{
    const int column = columnOf(name);
    if (column < 0) throw Error(QStringLiteral("数据表 %1 中没有字段“%2”").arg(tableName_, name));
    return Field(this, column, name);
}

QString Field::asString() const
{
    if (table_->keyMode_) return column_ == table_->data_->indexColumn ? table_->key_ : QString();
    const Table::Data& data = table_->data();
    if (data.rows.empty()) return QString();
    return data.rows[size_t(table_->current_)][column_];
}

void Field::setAsString(const QString& text)
{
    // The tables are read-only: the only text a field takes is the search key.
    if (!table_->keyMode_ || column_ != table_->data_->indexColumn)
        throw Error(QStringLiteral("数据表 %1 是只读的，字段“%2”不能赋值").arg(table_->tableName_, name_));
    table_->key_ = text;
}

} // namespace platform
