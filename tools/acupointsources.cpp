#include "acupointsources.h"

#include "placements.h"
#include "platform/gbk.h"
#include "platform/text.h"
#include "records/columns.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

#include <sqlite3.h>

#include <memory>

namespace tools {

namespace {

[[noreturn]] void fail(const QString& file, int line, const QString& why)
{
    throw SourceError(QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(why));
}

void checkField(const QString& file, int line, const QString& column, const QString& text)
{
    for (QChar c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            fail(file, line,
                 QStringLiteral("column %1 holds a control character U+%2")
                     .arg(column)
                     .arg(c.unicode(), 4, 16, QLatin1Char('0')));
    if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()))
        fail(file, line, QStringLiteral("column %1 begins or ends with a blank").arg(column));
    // The table holds GBK text: a character outside GBK would show as a blank.
    if (const qsizetype at = platform::firstNonGbk(text); at >= 0)
        fail(file, line,
             QStringLiteral("column %1 holds “%2” (U+%3), which GBK cannot encode")
                 .arg(column, text.mid(at, text[at].isHighSurrogate() ? 2 : 1))
                 .arg(text.mid(at).toUcs4().front(), 4, 16, QLatin1Char('0')));
}

} // namespace

QStringList tableColumns()
{
    QStringList names;
    for (auto name : records::kColumnNames)
        names << platform::toQString(name);
    return names;
}

QStringList sourceColumns()
{
    return tableColumns().mid(0, qsizetype(records::kSourceColumnCount));
}

QString readUtf8File(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw SourceError(QStringLiteral("%1: cannot read: %2").arg(file, f.errorString()));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(f.readAll());
    if (utf8.hasError()) throw SourceError(QStringLiteral("%1: not valid UTF-8").arg(file));
    return text;
}

void writeUtf8File(const QString& file, const QString& text)
{
    QSaveFile out(file);
    const QByteArray bytes = text.toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw SourceError(QStringLiteral("%1: cannot write").arg(file));
}

std::vector<PointRow> readAcupointSources(const QStringList& files)
{
    const QStringList header = sourceColumns();
    std::vector<PointRow> rows;
    QHash<QString, QString> seen; // name -> where
    for (const QString& file : files) {
        const QString text = readUtf8File(file);
        if (!text.isEmpty() && !text.endsWith(u'\n'))
            throw SourceError(QStringLiteral("%1: the last line has no line end").arg(file));

        const QStringList lines = text.split(u'\n');
        bool headerSeen = false;
        for (int i = 0; i + 1 < lines.size(); ++i) {
            const QString& l = lines[i];
            const int lineNo = i + 1;
            if (l.startsWith(u'#')) continue;
            const QStringList fields = l.split(u'\t');
            if (!headerSeen) {
                if (fields != header)
                    fail(file, lineNo,
                         QStringLiteral("the header must be: %1").arg(header.join(QStringLiteral(" | "))));
                headerSeen = true;
                continue;
            }
            if (fields.size() != header.size())
                fail(file, lineNo,
                     QStringLiteral("%1 columns, expected %2").arg(fields.size()).arg(header.size()));
            for (int c = 0; c < fields.size(); ++c)
                checkField(file, lineNo, header[c], fields[c]);
            const QString& name = fields.front();
            if (name.isEmpty()) fail(file, lineNo, QStringLiteral("empty point name"));
            const QString here = QStringLiteral("%1:%2").arg(file).arg(lineNo);
            if (seen.contains(name))
                fail(file, lineNo,
                     QStringLiteral("duplicate name %1, first at %2").arg(name, seen.value(name)));
            seen.insert(name, here);
            rows.push_back({file, lineNo, fields + QStringList(tableColumns().size() - fields.size())});
        }
        if (!headerSeen) throw SourceError(QStringLiteral("%1: no header line").arg(file));
    }
    return rows;
}

void placeAcupoints(std::vector<PointRow>& rows, const QStringList& figureFiles)
{
    QHash<QString, PointRow*> byName;
    for (PointRow& r : rows)
        byName.insert(r.fields.front(), &r);
    const int figure = int(records::Column::Figure);
    static const QRegularExpression figureName(QStringLiteral("fig(\\d\\d)\\.tsv$"));
    for (const QString& file : figureFiles) {
        const QRegularExpressionMatch m = figureName.match(file);
        if (!m.hasMatch())
            throw SourceError(QStringLiteral("%1: a placement file is named figNN.tsv").arg(file));
        const QString number = QString::number(m.captured(1).toInt());
        for (const Placement& p : readPlacements(file)) {
            PointRow* row = byName.value(p.name);
            if (!row)
                throw SourceError(QStringLiteral("%1:%2: %3 is not a point of the sources")
                                      .arg(file)
                                      .arg(p.line)
                                      .arg(p.name));
            if (!row->fields[figure].isEmpty())
                throw SourceError(QStringLiteral("%1:%2: %3 is already on figure %4")
                                      .arg(file)
                                      .arg(p.line)
                                      .arg(p.name, row->fields[figure]));
            row->fields[figure] = number;
            row->fields[figure + 1] = QString::number(p.x);
            row->fields[figure + 2] = QString::number(p.y);
        }
    }
    for (const PointRow& r : rows)
        if (r.fields[figure].isEmpty())
            throw SourceError(QStringLiteral("%1:%2: %3 is placed on no atlas figure")
                                  .arg(r.file)
                                  .arg(r.line)
                                  .arg(r.fields.front()));
}

namespace {

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStmt {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

void exec(sqlite3* db, const QString& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString why = QString::fromUtf8(error);
        sqlite3_free(error);
        throw SourceError(QStringLiteral("sqlite: %1 in %2").arg(why, sql));
    }
}

} // namespace

void writeAcupointDatabase(const std::vector<PointRow>& rows, const QString& path)
{
    const QStringList header = tableColumns();
    const QString tmp = path + QStringLiteral(".part");
    QFile::remove(tmp);
    {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(tmp).constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        std::unique_ptr<sqlite3, CloseDb> db(raw);
        if (rc != SQLITE_OK)
            throw SourceError(
                QStringLiteral("%1: cannot create: %2").arg(tmp, QString::fromUtf8(sqlite3_errstr(rc))));
        platform::registerGbkCollation(db.get());

        QStringList defs, marks;
        for (const QString& c : header) {
            defs << QStringLiteral("\"%1\" TEXT NOT NULL").arg(c);
            marks << QStringLiteral("?");
        }
        exec(db.get(), QStringLiteral("BEGIN"));
        exec(db.get(), QStringLiteral("CREATE TABLE xwsjk (%1)").arg(defs.join(QStringLiteral(", "))));
        sqlite3_stmt* rawStmt = nullptr;
        const QByteArray insert =
            QStringLiteral("INSERT INTO xwsjk VALUES (%1)").arg(marks.join(u',')).toUtf8();
        if (sqlite3_prepare_v2(db.get(), insert.constData(), -1, &rawStmt, nullptr) != SQLITE_OK)
            throw SourceError(QString::fromUtf8(sqlite3_errmsg(db.get())));
        std::unique_ptr<sqlite3_stmt, FinalizeStmt> stmt(rawStmt);
        for (const PointRow& row : rows) {
            for (int c = 0; c < row.fields.size(); ++c) {
                const QByteArray value = row.fields[c].toUtf8();
                sqlite3_bind_text(stmt.get(), c + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
            }
            if (sqlite3_step(stmt.get()) != SQLITE_DONE)
                throw SourceError(QStringLiteral("%1:%2: %3")
                                      .arg(row.file)
                                      .arg(row.line)
                                      .arg(QString::fromUtf8(sqlite3_errmsg(db.get()))));
            sqlite3_reset(stmt.get());
        }
        stmt.reset();
        exec(db.get(), QStringLiteral("CREATE UNIQUE INDEX \"xwsjk_%1\" ON xwsjk (\"%1\" COLLATE GBK)")
                           .arg(header.front()));
        exec(db.get(), QStringLiteral("COMMIT"));
    }
    QFile::remove(path);
    if (!QFile::rename(tmp, path)) throw SourceError(QStringLiteral("%1: cannot replace").arg(path));
}

} // namespace tools
