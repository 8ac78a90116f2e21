#include "table.h"

#include "datadir.h"
#include "error.h"
#include "gbk.h"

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

Table::Table(const QString& alias, const QString& tableName, const QString& indexField, const QString& component)
    : component_(component), tableName_(tableName)
{
    const QString path = QDir(aliasDirectory(alias)).filePath(tableName);
    auto fail = [&](const QString& why) {
        return Error(QStringLiteral("%1：无法打开数据表 %2：%3").arg(component_, QDir::toNativeSeparators(path), why));
    };
    if (!QFileInfo(path).isFile())
        throw fail(QStringLiteral("文件不存在"));

    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, CloseDb> db(raw);
    if (rc != SQLITE_OK)
        throw fail(QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
    registerGbkCollation(db.get());

    const QString sqlTable = QFileInfo(tableName).completeBaseName();
    const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY %2 COLLATE GBK").arg(quoted(sqlTable), quoted(indexField));
    sqlite3_stmt* rawStmt = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.toUtf8().constData(), -1, &rawStmt, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db.get()));
        if (why.startsWith(u"no such column"))
            throw fail(QStringLiteral("缺少索引字段“%1”").arg(indexField));
        throw fail(why);
    }
    std::unique_ptr<sqlite3_stmt, FinalizeStmt> stmt(rawStmt);

    const int n = sqlite3_column_count(stmt.get());
    for (int c = 0; c < n; ++c)
        columns_ << QString::fromUtf8(sqlite3_column_name(stmt.get(), c));
    indexColumn_ = columnOf(indexField);
    if (indexColumn_ < 0)
        throw fail(QStringLiteral("缺少索引字段“%1”").arg(indexField));

    int step;
    while ((step = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        QStringList row;
        row.reserve(n);
        for (int c = 0; c < n; ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), c));
            row << (text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt.get(), c)) : QString());
        }
        // A seek finds the first of equal keys in index order.
        if (!rowOfKey_.contains(row[indexColumn_]))
            rowOfKey_.insert(row[indexColumn_], int(rows_.size()));
        rows_.push_back(std::move(row));
    }
    if (step != SQLITE_DONE)
        throw fail(QString::fromUtf8(sqlite3_errmsg(db.get())));
}

void Table::setKey()
{
    keyMode_ = true;
    key_.clear();
}

bool Table::gotoKey()
{
    keyMode_ = false;
    const auto it = rowOfKey_.constFind(key_);
    if (it == rowOfKey_.cend())
        return false;
    current_ = *it;
    eof_ = false;
    return true;
}

void Table::first()
{
    keyMode_ = false;
    current_ = 0;
    eof_ = rows_.empty();
}

void Table::next()
{
    keyMode_ = false;
    if (current_ + 1 < int(rows_.size()))
        ++current_;
    else
        eof_ = true; // cannot step on: stays on the last row
}

int Table::columnOf(const QString& name) const
{
    // Field names are matched without regard to case, as the database engine does.
    for (int c = 0; c < int(columns_.size()); ++c)
        if (columns_[c].compare(name, Qt::CaseInsensitive) == 0)
            return c;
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
    if (table_->keyMode_)
        return column_ == table_->indexColumn_ ? table_->key_ : QString();
    if (table_->rows_.empty())
        return QString();
    return table_->rows_[size_t(table_->current_)][column_];
}

void Field::setAsString(const QString& text)
{
    // The tables are read-only: the only text a field takes is the search key.
    if (!table_->keyMode_ || column_ != table_->indexColumn_)
        throw Error(QStringLiteral("%1：数据表 %2 是只读的，字段“%3”不能赋值").arg(table_->component_, table_->tableName_, name_));
    table_->key_ = text;
}

} // namespace platform
