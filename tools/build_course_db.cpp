// Builds the course table from the channels' course sources:
//   build-course-db OUTPUT.db chNN.tsv... (one per channel, NN its text-file number)
//
// A source holds, in the order of the channel's windows, one polyline per window
// on the channel's picture: "<slot><TAB>x,y x,y …", and for slot 16 a second
// polyline after another TAB (the mirror branch). Each polyline is resampled
// into exactly the rows its window takes, so the rows always match the
// catalogue; the start row, the rows after the last channel and the second
// segments of other rows are filled in.
#include "acupointsources.h"
#include "course/catalogue.h"
#include "platform/gbk.h"
#include "platform/text.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineF>
#include <QMap>
#include <QPoint>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

struct Failure : std::runtime_error {
    explicit Failure(const QString& m) : std::runtime_error(m.toStdString()) {}
};

using Polyline = QList<QPointF>;

struct Segment {
    QPoint a, b;
};

struct Row {
    Segment main;
    std::optional<Segment> second;
};

Polyline parsePoints(const QString& text, const QString& where)
{
    Polyline line;
    for (const QString& p : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList xy = p.split(u',');
        bool okX = false, okY = false;
        if (xy.size() == 2) line << QPointF(xy[0].toInt(&okX), xy[1].toInt(&okY));
        if (!okX || !okY) throw Failure(where + QStringLiteral(": \"%1\" is not a point x,y").arg(p));
    }
    if (line.size() < 2) throw Failure(where + QStringLiteral(": a polyline needs two points at least"));
    return line;
}

// n segments of equal length along the polyline, end to end.
std::vector<Segment> resample(const Polyline& line, int n)
{
    std::vector<double> at{0};
    for (qsizetype i = 1; i < line.size(); ++i)
        at.push_back(at.back() + QLineF(line[i - 1], line[i]).length());
    auto pointAt = [&](double s) {
        qsizetype i = 1;
        while (i + 1 < line.size() && at[size_t(i)] < s)
            ++i;
        const double len = at[size_t(i)] - at[size_t(i - 1)];
        const double t = len > 0 ? (s - at[size_t(i - 1)]) / len : 0;
        return (line[i - 1] + (line[i] - line[i - 1]) * t).toPoint();
    };
    std::vector<Segment> out;
    for (int k = 0; k < n; ++k)
        out.push_back({pointAt(at.back() * k / n), pointAt(at.back() * (k + 1) / n)});
    return out;
}

QMap<int, Row> readChannel(const course::CourseEntry& entry, const QString& file)
{
    const QStringList lines = tools::readUtf8File(file).split(u'\n');
    QMap<int, Row> rows;
    size_t window = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty() || lines[i].startsWith(u'#')) continue;
        const QString where = QStringLiteral("%1:%2").arg(file).arg(i + 1);
        if (window == entry.windows.size())
            throw Failure(where + QStringLiteral(": more polylines than the channel has windows"));
        const course::WindowSpec& w = entry.windows[window++];
        const QStringList parts = lines[i].split(u'\t');
        const bool second = w.slot == 16;
        if (parts.size() != (second ? 3 : 2) || parts[0] != QString::number(w.slot))
            throw Failure(where + QStringLiteral(": expected window slot %1 with %2 polyline(s)")
                                      .arg(w.slot)
                                      .arg(second ? 2 : 1));
        // A row already drawn by an earlier window keeps that segment.
        QList<int> own;
        for (int xh = w.lower + 1; xh < w.upper; ++xh)
            if (!rows.contains(xh)) own << xh;
        const auto main = resample(parsePoints(parts[1], where), int(own.size()));
        for (qsizetype k = 0; k < own.size(); ++k)
            rows[own[k]].main = main[size_t(k)];
        if (second) {
            const auto mirror = resample(parsePoints(parts[2], where), w.upper - w.lower - 1);
            for (int xh = w.lower + 1; xh < w.upper; ++xh)
                rows[xh].second = mirror[size_t(xh - w.lower - 1)];
        }
    }
    if (window != entry.windows.size())
        throw Failure(file +
                      QStringLiteral(": %1 polylines for %2 windows").arg(window).arg(entry.windows.size()));
    return rows;
}

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw Failure(QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != int(course::kCourseCatalogue.size()) + 1) {
        std::fprintf(stderr, "usage: build-course-db OUTPUT.db ch01.tsv ... ch20.tsv\n");
        return 2;
    }
    try {
        // Channels in the order of their text files, which is the table's order.
        QMap<int, Row> rows;
        for (const course::CourseEntry& e : course::kCourseCatalogue) {
            const int number =
                platform::toQString(e.text).remove(QRegularExpression(QStringLiteral("\\D"))).toInt();
            const QString file = args[number];
            if (!file.endsWith(QStringLiteral("ch%1.tsv").arg(number, 2, 10, QLatin1Char('0'))))
                throw Failure(file + QStringLiteral(": expected the source of channel %1 here").arg(number));
            const QMap<int, Row> channel = readChannel(e, file);
            for (auto it = channel.begin(); it != channel.end(); ++it) {
                if (rows.contains(it.key()))
                    throw Failure(file + QStringLiteral(": row %1 taken twice").arg(it.key()));
                rows.insert(it.key(), it.value());
            }
        }
        // The first channel's start row, and the rows read after the last
        // channel's last segment (its end row and the one that stops it): points,
        // where the neighbouring segments begin and end.
        const int first = rows.firstKey() - 1, last = rows.lastKey();
        rows[first].main = {rows.first().main.a, rows.first().main.a};
        for (int xh = last + 1; xh <= last + 2; ++xh)
            rows[xh].main = {rows[last].main.b, rows[last].main.b};
        for (int xh = first; xh <= last + 2; ++xh)
            if (!rows.contains(xh)) throw Failure(QStringLiteral("row %1 is taken by no window").arg(xh));

        const QString out = args[0];
        const QString tmp = out + QStringLiteral(".part");
        QFile::remove(tmp);
        {
            sqlite3* raw = nullptr;
            if (sqlite3_open_v2(QFile::encodeName(tmp).constData(), &raw,
                                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
                throw Failure(tmp + QStringLiteral(": cannot create"));
            std::unique_ptr<sqlite3, CloseDb> db(raw);
            platform::registerGbkCollation(db.get());
            exec(db.get(), "BEGIN");
            exec(db.get(), "CREATE TABLE jlzxxj (xh TEXT NOT NULL, x1 TEXT, y1 TEXT, x2 TEXT, y2 TEXT, "
                           "x3 TEXT, y3 TEXT, x4 TEXT, y4 TEXT)");
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db.get(), "INSERT INTO jlzxxj VALUES (?,?,?,?,?,?,?,?,?)", -1, &stmt,
                                   nullptr) != SQLITE_OK)
                throw Failure(QString::fromUtf8(sqlite3_errmsg(db.get())));
            for (auto it = rows.begin(); it != rows.end(); ++it) {
                const Segment& m = it->main;
                QStringList v{QString::number(it.key()), QString::number(m.a.x()), QString::number(m.a.y()),
                              QString::number(m.b.x()), QString::number(m.b.y())};
                if (it->second)
                    v << QString::number(it->second->a.x()) << QString::number(it->second->a.y())
                      << QString::number(it->second->b.x()) << QString::number(it->second->b.y());
                for (int c = 0; c < 9; ++c) {
                    const QByteArray b = c < v.size() ? v[c].toUtf8() : QByteArray();
                    sqlite3_bind_text(stmt, c + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                }
                if (sqlite3_step(stmt) != SQLITE_DONE)
                    throw Failure(QString::fromUtf8(sqlite3_errmsg(db.get())));
                sqlite3_reset(stmt);
            }
            sqlite3_finalize(stmt);
            exec(db.get(), "CREATE UNIQUE INDEX jlzxxj_xh ON jlzxxj (xh COLLATE GBK)");
            exec(db.get(), "COMMIT");
        }
        QFile::remove(out);
        if (!QFile::rename(tmp, out)) throw Failure(out + QStringLiteral(": cannot replace"));
        std::printf("%s: %lld rows\n", qPrintable(out), static_cast<long long>(rows.size()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "build-course-db: %s\n", e.what());
        return 1;
    }
    return 0;
}
