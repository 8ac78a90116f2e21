#include "pointindex.h"

#include "platform/datadir.h"
#include "platform/error.h"
#include "platform/script.h"
#include "platform/text.h"
#include "records/acupointtable.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace records {

namespace {

// Channels in their standard order, for sorting candidates by code.
constexpr std::string_view kCodeOrder[] = {"LU",    "LI",    "ST",   "SP",    "HT",   "SI", "BL",
                                           "KI",    "PC",    "TE",   "GB",    "LR",   "GV", "CV",
                                           "EX-HN", "EX-CA", "EX-B", "EX-UE", "EX-LE"};

int codeOrder(const QString& code)
{
    if (code.isEmpty()) return 100000;
    qsizetype digits = code.size();
    while (digits > 0 && code[digits - 1].isDigit())
        --digits;
    const QString prefix = code.left(digits);
    for (size_t i = 0; i < std::size(kCodeOrder); ++i)
        if (prefix == platform::toQString(kCodeOrder[i])) return int(i) * 1000 + code.mid(digits).toInt();
    return 90000;
}

} // namespace

QString PointIndex::normalised(const QString& typed)
{
    QString out;
    for (QChar c : typed)
        if (!c.isSpace() && c != u'-') out += c.toLower();
    return out;
}

QString PointIndex::toneless(const QString& pinyin)
{
    QString out;
    for (QChar c : pinyin.normalized(QString::NormalizationForm_D)) {
        if (c.category() == QChar::Mark_NonSpacing || c.isSpace()) continue;
        out += c.toLower();
    }
    return out;
}

QString PointIndex::joinedPinyin(const QString& pinyin)
{
    return QString(pinyin).remove(u' ');
}

PointIndex::PointIndex(std::vector<Point> points) : points_(std::move(points))
{
    for (Point& p : points_) {
        p.toneless = toneless(p.pinyin());
        p.initials.clear();
        for (const QString& syllable : p.pinyin().split(u' ', Qt::SkipEmptyParts))
            p.initials += toneless(syllable).left(1);
        p.codeKey = normalised(p.code());
        p.order = codeOrder(p.code());
    }
    std::stable_sort(points_.begin(), points_.end(),
                     [](const Point& a, const Point& b) { return a.order < b.order; });
    for (int i = 0; i < int(points_.size()); ++i) {
        const Point& p = points_[size_t(i)];
        byName_.insert(p.name(), byName_.value(p.name(), i));
        for (const QString* key : {&p.codeKey, &p.toneless}) {
            if (key->isEmpty() || (key == &p.toneless && p.toneless == p.codeKey)) continue;
            const auto it = byKey_.constFind(*key);
            byKey_.insert(*key, it == byKey_.cend() ? i : -1);
        }
    }
}

PointIndex PointIndex::fromTable()
{
    AcupointTable table;
    platform::Table& t = table.table();
    std::vector<std::optional<platform::Field>> fields;
    for (size_t c = 0; c < kColumnNames.size(); ++c) {
        const auto column = static_cast<Column>(c);
        const bool required = column == Column::Name || column == Column::Pinyin || column == Column::Code;
        try {
            fields.emplace_back(t.fieldByName(platform::toQString(kColumnNames[c])));
        } catch (const platform::Error&) {
            if (required) throw;
            fields.emplace_back(std::nullopt);
        }
    }
    std::vector<Point> points;
    points.reserve(size_t(t.recordCount()));
    t.first();
    for (int i = 0; i < t.recordCount(); ++i, t.next()) {
        Point p;
        for (size_t c = 0; c < fields.size(); ++c)
            if (fields[c]) p.columns[c] = fields[c]->asString();
        points.push_back(std::move(p));
    }
    return PointIndex(std::move(points));
}

std::shared_ptr<const PointIndex> PointIndex::shared()
{
    // Keyed by the table file as it is now, so a test that points the program at
    // another table, or a table rebuilt under a running program, is read afresh.
    struct Cached {
        QString path;
        qint64 size = -1;
        QDateTime changed;
        std::shared_ptr<const PointIndex> index;
    };
    static Cached cached;
    const QString dir = platform::dataDirectory();
    if (dir.isEmpty()) return nullptr;
    // Asked at every lookup of a name that is not one: one look at the file.
    const QString path = dir + u'/' + platform::toQString(kAcupointTable);
    const QFileInfo file(path);
    if (path == cached.path && file.size() == cached.size && file.lastModified() == cached.changed)
        return cached.index;
    cached = {path, file.size(), file.lastModified(), nullptr};
    try {
        cached.index = std::make_shared<const PointIndex>(fromTable());
    } catch (const platform::Error&) {
        // No pinyin or codes, or no table at all: the additions stay quiet and the
        // views go on as their own handles let them.
    }
    return cached.index;
}

std::vector<const PointIndex::Point*> PointIndex::candidates(const QString& typed, size_t limit) const
{
    const QString key = normalised(typed);
    std::vector<const Point*> tiers[3];
    if (key.isEmpty()) return {};
    for (const Point& p : points_) {
        const QString* keys[] = {&p.name(), &p.toneless, &p.initials, &p.codeKey};
        int tier = 3;
        for (const QString* k : keys) {
            if (k->isEmpty()) continue;
            if (*k == key)
                tier = 0;
            else if (tier > 1 && k->startsWith(key))
                tier = 1;
            else if (tier > 2 && k != &p.initials && k != &p.codeKey && k->contains(key))
                tier = 2;
        }
        if (tier < 3) tiers[tier].push_back(&p);
    }
    std::vector<const Point*> out;
    for (const auto& tier : tiers)
        for (const Point* p : tier)
            if (out.size() < limit) out.push_back(p);
    return out;
}

const PointIndex::Point* PointIndex::find(const QString& name) const
{
    const auto it = byName_.constFind(name);
    return it == byName_.cend() ? nullptr : &points_[size_t(*it)];
}

const PointIndex::Point* PointIndex::byCodeOrPinyin(const QString& typed) const
{
    const QString key = normalised(typed);
    if (key.isEmpty()) return nullptr;
    const auto it = byKey_.constFind(key);
    // Two points answering to it (-1): no guessing.
    return it == byKey_.cend() || *it < 0 ? nullptr : &points_[size_t(*it)];
}

QString PointIndex::card(const Point& p, QString (*show)(const QString&))
{
    auto as = [show](const QString& s) { return show ? show(s) : s; };
    QStringList head;
    for (const QString& part : {as(p.name()), joinedPinyin(p.pinyin()), p.code()})
        if (!part.isEmpty()) head << part;
    QString out = head.join(u' ') + u'\n';
    for (Column c : {Column::Meridian, Column::Location, Column::Indications, Column::Technique,
                     Column::Category, Column::Notes})
        out += as(platform::toQString(columnName(c))) + u'：' + as(p.text(c)) + u'\n';
    return out;
}

QString PointIndex::cardHtml(const Point& p, QString (*show)(const QString&))
{
    auto as = [show](const QString& s) { return (show ? show(s) : s).toHtmlEscaped(); };
    QString html = QStringLiteral("<h2>%1　<span style='font-weight:normal'>%2　%3</span></h2>")
                       .arg(as(p.name()), joinedPinyin(p.pinyin()).toHtmlEscaped(), p.code().toHtmlEscaped());
    html += QStringLiteral("<table cellpadding='3' width='100%'>");
    for (Column c : {Column::Meridian, Column::Location, Column::Indications, Column::Technique,
                     Column::Category, Column::Notes})
        html += QStringLiteral("<tr><td width='12%' valign='top'><b>%1</b></td><td>%2</td></tr>")
                    .arg(as(platform::toQString(columnName(c))), as(p.text(c)));
    return html + QStringLiteral("</table>");
}

int PointIndex::Point::figure() const
{
    bool ok = false;
    const int n = text(Column::Figure).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

std::optional<QPoint> PointIndex::Point::centre() const
{
    bool okX = false, okY = false;
    const int x = text(Column::X).toInt(&okX), y = text(Column::Y).toInt(&okY);
    if (!okX || !okY) return std::nullopt;
    return QPoint(x, y);
}

std::optional<TypedName> resolveTyped(const QString& typed)
{
    const auto index = PointIndex::shared();
    if (!index || index->find(typed)) return std::nullopt;
    // A name typed in traditional characters: the reviewed names first, then
    // character by character.
    if (const QString simplified = platform::simplifiedOf(typed);
        simplified != typed && index->find(simplified))
        return TypedName{simplified, false};
    if (const PointIndex::Point* p = index->byCodeOrPinyin(typed)) return TypedName{p->name(), true};
    return std::nullopt;
}

} // namespace records
