#include "table.h"

#include "datadir.h"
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

Table::Table(const QString& alias, const QString& tableName, const QString& indexField,
             const QString& component)
    : component_(component), tableName_(tableName)
{
    const QString path = QDir(aliasDirectory(alias)).filePath(tableName);
    const QFileInfo file(path);
    if (!file.isFile())
        throw Error(QStringLiteral("%1：无法打开数据表 %2：文件不存在")
                        .arg(component_, QDir::toNativeSeparators(path)));

    // Snapshots of the files now open, by path, size and time of change: a
    // second handle on the same unchanged file takes the first one's rows.
    struct Key {
        QString path, index;
        qint64 size;
        QDateTime changed;
        bool operator==(const Key&) const = default;
    };
    static std::vector<std::pair<Key, std::weak_ptr<const Data>>> open;
    const Key key{file.canonicalFilePath(), indexField.toLower(), file.size(), file.lastModified()};
    std::erase_if(open, [](const auto& entry) { return entry.second.expired(); });
    for (const auto& [k, data] : open)
        if (k == key) {
            data_ = data.lock();
            break;
        }
    if (!data_) {
        data_ = load(path, indexField);
        open.emplace_back(key, data_);
    }
    current_ = 0;
}

std::shared_ptr<const Table::Data> Table::load(const QString& path, const QString& indexField) const
{
    auto fail = [&](const QString& why) {
        return Error(
            QStringLiteral("%1：无法打开数据表 %2：%3").arg(component_, QDir::toNativeSeparators(path), why));
    };
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, CloseDb> db(raw);
    if (rc != SQLITE_OK) throw fail(QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
    registerGbkCollation(db.get());

    const QString sqlTable = QFileInfo(path).completeBaseName();
    const QString sql =
        QStringLiteral("SELECT * FROM %1 ORDER BY %2 COLLATE GBK").arg(quoted(sqlTable), quoted(indexField));
    sqlite3_stmt* rawStmt = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.toUtf8().constData(), -1, &rawStmt, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db.get()));
        if (why.startsWith(u"no such column")) throw fail(QStringLiteral("缺少索引字段“%1”").arg(indexField));
        throw fail(why);
    }
    std::unique_ptr<sqlite3_stmt, FinalizeStmt> stmt(rawStmt);

    auto data = std::make_shared<Data>();
    const int n = sqlite3_column_count(stmt.get());
    for (int c = 0; c < n; ++c)
        data->columns << QString::fromUtf8(sqlite3_column_name(stmt.get(), c));
    for (int c = 0; c < n && data->indexColumn < 0; ++c)
        if (data->columns[c].compare(indexField, Qt::CaseInsensitive) == 0) data->indexColumn = c;
    if (data->indexColumn < 0) throw fail(QStringLiteral("缺少索引字段“%1”").arg(indexField));

    int step;
    while ((step = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        QStringList row;
        row.reserve(n);
        for (int c = 0; c < n; ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), c));
            row << (text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt.get(), c)) : QString());
        }
        // A seek finds the first of equal keys in index order.
        if (!data->rowOfKey.contains(row[data->indexColumn]))
            data->rowOfKey.insert(row[data->indexColumn], int(data->rows.size()));
        data->rows.push_back(std::move(row));
    }
    if (step != SQLITE_DONE) throw fail(QString::fromUtf8(sqlite3_errmsg(db.get())));
    return data;
}

void Table::setKey()
{
    keyMode_ = true;
    key_.clear();
}

bool Table::gotoKey()
{
    keyMode_ = false;
    const auto it = data_->rowOfKey.constFind(key_);
    if (it == data_->rowOfKey.cend()) return false;
    current_ = *it;
    eof_ = false;
    return true;
}

void Table::first()
{
    keyMode_ = false;
    current_ = 0;
    eof_ = data_->rows.empty();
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
    // Field names are matched without regard to case, as the database engine does.
    for (int c = 0; c < int(data_->columns.size()); ++c)
        if (data_->columns[c].compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

Field Table::fieldByName(const QString& name)
{
    const int column = columnOf(name);
    if (column < 0)
        throw Error(QStringLiteral("%1：数据表 %2 中没有字段“%3”").arg(component_, tableName_, name));
    return Field(this, column, name);
}

QString Field::asString() const
{
    const Table::Data& data = *table_->data_;
    if (table_->keyMode_) return column_ == data.indexColumn ? table_->key_ : QString();
    if (data.rows.empty()) return QString();
    return data.rows[size_t(table_->current_)][column_];
}

void Field::setAsString(const QString& text)
{
    // The tables are read-only: the only text a field takes is the search key.
    if (!table_->keyMode_ || column_ != table_->data_->indexColumn)
        throw Error(QStringLiteral("%1：数据表 %2 是只读的，字段“%3”不能赋值")
                        .arg(table_->component_, table_->tableName_, name_));
    table_->key_ = text;
}

} // namespace platform
