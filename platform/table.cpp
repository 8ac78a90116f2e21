#include "table.h"

#include "datadir.h"
#include "datafile.h"
#include "error.h"
#include "gbk.h"
#include "manifest.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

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

// What is wrong with a field as a text, or nothing: a control character (an
// escape sequence would reach a terminal), or bytes that are not UTF-8 (read
// as U+FFFD). `text` is the field as read.
QString textFault(const QString& text, sqlite3_stmt* stmt, int column)
{
    for (QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("含有控制字符 U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        if (c == QChar::ReplacementCharacter) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            (void)utf8.decode(QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                             sqlite3_column_bytes(stmt, column)));
            if (utf8.hasError()) return QStringLiteral("不是有效的 UTF-8 文本");
        }
    }
    return {};
}

} // namespace

Table::Table(const QString& alias, const QString& tableName, const QString& indexField, int rowCap,
             Content content)
    : tableName_(tableName)
{
    const QString path = QDir(aliasDirectory(alias)).filePath(tableName);
    const QFileInfo file(path);
    auto fail = [&](const QString& why) {
        return dataFileError(QStringLiteral("数据表"), QDir::toNativeSeparators(path), why);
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
        int rowCap;
        Content content;
        bool operator==(const Key&) const = default;
    };
    static std::vector<std::pair<Key, std::weak_ptr<Data>>> open;
    const Key key{
        file.canonicalFilePath(), indexField.toLower(), file.size(), file.lastModified(), rowCap, content};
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
        data_->rowCap = rowCap;
        data_->content = content;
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
    const int rowCap = data.rowCap;
    const Content content = data.content;
    auto fail = [&](const QString& why) {
        return dataFileError(QStringLiteral("数据表"), QDir::toNativeSeparators(path), why);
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
        case SQLITE_INTERRUPT:
            return fail(QStringLiteral("读取超过 %1 步仍未读完，已停止").arg(kStepBudget));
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
    // Against the manifest before the rows are read: a table cut by one byte,
    // or with a flipped one, may still read as a table, with other rows or
    // texts in it.
    if (rows) verifyDataFile(path, QStringLiteral("数据表"));
    // Read-only and immutable: the engine takes no locks and never makes a
    // journal, a -wal or a -shm file beside the table, whatever its header says.
    const QByteArray uri = "file:" + QFile::encodeName(path).toPercentEncoding("/") + "?mode=ro&immutable=1";
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    std::unique_ptr<sqlite3, CloseDb> db(raw);
    if (rc != SQLITE_OK) throw engineFailure(raw, rc);
    sqlite3_extended_result_codes(db.get(), 1);
    registerGbkCollation(db.get());

    // Every statement within the step budget: the engine asks every kEvery
    // steps whether to go on.
    constexpr int kEvery = 1000;
    int asked = 0;
    sqlite3_progress_handler(
        db.get(), kEvery, [](void* n) { return ++*static_cast<int*>(n) > kStepBudget / kEvery ? 1 : 0; },
        &asked);
    // `sql` prepared, with `parameters` bound in order.
    auto prepare = [&](const QString& sql, const QStringList& parameters) {
        sqlite3_stmt* rawStmt = nullptr;
        if (const int prc = sqlite3_prepare_v2(db.get(), sql.toUtf8().constData(), -1, &rawStmt, nullptr);
            prc != SQLITE_OK)
            throw engineFailure(db.get(), prc);
        std::unique_ptr<sqlite3_stmt, FinalizeStmt> stmt(rawStmt);
        for (int i = 0; i < int(parameters.size()); ++i) {
            const QByteArray utf8 = parameters[i].toUtf8();
            sqlite3_bind_text(stmt.get(), i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        return stmt;
    };
    // Each row of the statement to `row`, within the budget.
    auto each = [&](sqlite3_stmt* stmt, auto&& row) {
        asked = 0;
        int step;
        while ((step = sqlite3_step(stmt)) == SQLITE_ROW)
            row(stmt);
        if (step != SQLITE_DONE) throw engineFailure(db.get(), step);
    };
    auto run = [&](const QString& sql, const QStringList& parameters, auto&& row) {
        each(prepare(sql, parameters).get(), row);
    };
    auto text = [](sqlite3_stmt* stmt, int c) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        return t ? QString::fromUtf8(t, sqlite3_column_bytes(stmt, c)) : QString();
    };

    if (!rows) {
        // The file's own structure, page by page, before anything is read from it.
        QStringList problems;
        run(QStringLiteral("PRAGMA quick_check(3)"), {},
            [&](sqlite3_stmt* stmt) { problems << text(stmt, 0); });
        if (problems != QStringList{QStringLiteral("ok")})
            throw fail(QStringLiteral("数据库文件已损坏（%1）").arg(problems.join(u'；').left(300)));

        // An ordinary table, nothing that computes: a view or a generated column
        // could run for ever, a virtual table or a trigger is no part of our files.
        QString kind;
        run(QStringLiteral(
                "SELECT type FROM pragma_table_list WHERE schema = 'main' AND name = ?1 COLLATE NOCASE"),
            {sqlTable}, [&](sqlite3_stmt* stmt) { kind = text(stmt, 0); });
        if (kind.isEmpty())
            throw fail(
                QStringLiteral("文件中没有数据表“%1”（文件是空的或不是本程序的数据表）").arg(sqlTable));
        if (kind == u"view") throw fail(QStringLiteral("“%1”是视图，不是普通的数据表").arg(sqlTable));
        if (kind != u"table") throw fail(QStringLiteral("“%1”是虚拟表，不是普通的数据表").arg(sqlTable));
        QStringList computed, triggers;
        run(QStringLiteral("SELECT name FROM pragma_table_xinfo(?1) WHERE hidden <> 0"), {sqlTable},
            [&](sqlite3_stmt* stmt) { computed << text(stmt, 0); });
        if (!computed.isEmpty())
            throw fail(
                QStringLiteral("字段“%1”是生成列，不是普通的字段").arg(computed.join(QStringLiteral("”“"))));
        run(QStringLiteral(
                "SELECT name FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE"),
            {sqlTable}, [&](sqlite3_stmt* stmt) { triggers << text(stmt, 0); });
        if (!triggers.isEmpty())
            throw fail(QStringLiteral("数据表带有触发器“%1”").arg(triggers.join(QStringLiteral("”“"))));

        // Counted before anything is read or sorted.
        qint64 count = 0;
        run(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(sqlTable)), {},
            [&](sqlite3_stmt* stmt) { count = sqlite3_column_int64(stmt, 0); });
        if (count > rowCap) throw fail(QStringLiteral("有 %1 行，最多 %2 行").arg(count).arg(rowCap));
        if (count == 0 && content == Content::Strict) throw fail(QStringLiteral("数据表中一行也没有"));
    }

    const auto select = prepare(
        QStringLiteral("SELECT * FROM %1 ORDER BY %2 COLLATE GBK").arg(quoted(sqlTable), quoted(indexField)),
        {});
    const int n = sqlite3_column_count(select.get());
    if (!rows) {
        for (int c = 0; c < n; ++c)
            data.columns << QString::fromUtf8(sqlite3_column_name(select.get(), c));
        for (int c = 0; c < n && data.indexColumn < 0; ++c)
            if (data.columns[c].compare(indexField, Qt::CaseInsensitive) == 0) data.indexColumn = c;
        if (data.indexColumn < 0) throw fail(QStringLiteral("缺少索引字段“%1”").arg(indexField));
        return;
    }
    if (n != data.columns.size()) throw fail(QStringLiteral("文件在程序运行时被改动"));

    try {
        each(select.get(), [&](sqlite3_stmt* stmt) {
            QStringList row;
            row.reserve(n);
            // "第 12 行（合谷）的字段“主治”": the row by its place in index order,
            // and by its key when that is short and readable.
            auto where = [&](int c) {
                QString key;
                if (c != data.indexColumn && sqlite3_column_bytes(stmt, data.indexColumn) <= 60)
                    key = QStringLiteral("（%1）").arg(text(stmt, data.indexColumn));
                return QStringLiteral("第 %1 行%2的字段“%3”")
                    .arg(data.rows.size() + 1)
                    .arg(key, data.columns[c]);
            };
            for (int c = 0; c < n; ++c) {
                if (const int bytes = sqlite3_column_bytes(stmt, c); bytes > kFieldCap)
                    throw fail(where(c) +
                               QStringLiteral("有 %1 字节，最多 %2 字节").arg(bytes).arg(kFieldCap));
                row << text(stmt, c);
                if (content == Content::Strict)
                    if (const QString fault = textFault(row.back(), stmt, c); !fault.isEmpty())
                        throw fail(where(c) + fault);
            }
            const QString& key = row[data.indexColumn];
            if (const auto first = data.rowOfKey.constFind(key); first != data.rowOfKey.cend()) {
                if (content == Content::Strict)
                    throw fail(QStringLiteral("第 %1 行与第 %2 行的“%3”相同（%4），每个%3只应有一行")
                                   .arg(data.rows.size() + 1)
                                   .arg(*first + 1)
                                   .arg(data.columns[data.indexColumn], key.left(60)));
            } else {
                // A seek finds the first of equal keys in index order.
                data.rowOfKey.insert(key, int(data.rows.size()));
            }
            data.rows.push_back(std::move(row));
        });
    } catch (...) {
        data.rows.clear(); // nothing of a damaged table is kept
        data.rowOfKey.clear();
        throw;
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
