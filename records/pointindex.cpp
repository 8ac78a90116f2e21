#include "pointindex.h"

#include "platform/datadir.h"
#include "platform/datafile.h"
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

// Channel letters of older books and other systems, and the standard ones.
constexpr std::pair<std::string_view, std::string_view> kOlderCodes[] = {
    {"du", "gv"}, {"ren", "cv"}, {"sj", "te"}, {"tw", "te"}, {"p", "pc"}, {"liv", "lr"}, {"lv", "lr"},
    {"h", "ht"},  {"k", "ki"},   {"ub", "bl"}, {"b", "bl"},  {"g", "gb"}, {"s", "st"},
};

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

QString PointIndex::standardCodeKey(const QString& key)
{
    qsizetype letters = 0;
    while (letters < key.size() && key[letters] >= u'a' && key[letters] <= u'z')
        ++letters;
    if (letters == 0 || letters == key.size()) return key;
    for (qsizetype i = letters; i < key.size(); ++i)
        if (!key[i].isDigit()) return key;
    const QString prefix = key.left(letters);
    for (const auto& [older, standard] : kOlderCodes)
        if (prefix == QLatin1String(older.data(), qsizetype(older.size())))
            return QLatin1String(standard.data(), qsizetype(standard.size())) + key.mid(letters);
    return key;
}

QHash<QString, QString> PointIndex::parseStandardNames(const QString& text, const QString& file)
{
    QHash<QString, QString> names;
    bool header = false;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        auto fail = [&](const QString& why) {
            return platform::Error(QStringLiteral("%1:%2: %3").arg(file).arg(i + 1).arg(why));
        };
        const QStringList columns = line.split(u'\t');
        if (!header) {
            if (columns != QStringList{QStringLiteral("标准名"), QStringLiteral("表中穴名")})
                throw fail(QStringLiteral("表头应为“标准名<TAB>表中穴名”"));
            header = true;
            continue;
        }
        if (columns.size() != 2 || columns[0].isEmpty() || columns[1].isEmpty())
            throw fail(QStringLiteral("应有两列：标准名、表中穴名"));
        if (names.contains(columns[0])) throw fail(QStringLiteral("“%1”出现两次").arg(columns[0]));
        names.insert(columns[0], columns[1]);
    }
    if (!header) throw platform::Error(QStringLiteral("%1: 没有表头").arg(file));
    return names;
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
    PointIndex index(std::move(points));
    // The standard names come with the table when the data directory has them.
    const QString names = QDir(platform::dataDirectory()).filePath(kStandardNamesFile);
    if (platform::fileKind(names) == platform::FileKind::Regular) {
        try {
            index.setStandardNames(
                parseStandardNames(QString::fromUtf8(platform::readDataFile(names, platform::kTextCap,
                                                                            QStringLiteral("标准穴名表"))),
                                   kStandardNamesFile));
        } catch (const platform::Error&) {
            // Without them the table's own names, codes and pinyin still serve.
        }
    }
    return index;
}

namespace {

// The index of the table file as it is now, or why there is none.
struct Cached {
    QString path;
    qint64 size = -1;
    QDateTime changed;
    std::shared_ptr<const PointIndex> index;
    QString error;
};

Cached& cachedIndex()
{
    // Keyed by the table file as it is now, so a test that points the program at
    // another table, or a table rebuilt under a running program, is read afresh.
    static Cached cached;
    const QString dir = platform::dataDirectory();
    if (dir.isEmpty()) {
        cached = {};
        try {
            platform::aliasDirectory(platform::toQString(kAcupointAlias)); // says where it should be
        } catch (const platform::Error& e) {
            cached.error = e.message();
        }
        return cached;
    }
    // Asked at every lookup of a name that is not one: one look at the file.
    const QString path = dir + u'/' + platform::toQString(kAcupointTable);
    const QFileInfo file(path);
    if (path == cached.path && file.size() == cached.size && file.lastModified() == cached.changed)
        return cached;
    cached = {path, file.size(), file.lastModified(), nullptr, {}};
    try {
        cached.index = std::make_shared<const PointIndex>(PointIndex::fromTable());
    } catch (const platform::Error& e) {
        // No pinyin or codes, or no table at all: the additions stay quiet and the
        // views go on as their own handles let them.
        cached.error = e.message();
    }
    return cached;
}

} // namespace

std::shared_ptr<const PointIndex> PointIndex::shared()
{
    return cachedIndex().index;
}

std::shared_ptr<const PointIndex> PointIndex::required()
{
    const Cached& cached = cachedIndex();
    if (!cached.index) throw platform::Error(cached.error);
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
    // Two points answering to a key (-1): no guessing.
    auto one = [this](const QString& k) -> const Point* {
        const auto it = byKey_.constFind(k);
        return it == byKey_.cend() || *it < 0 ? nullptr : &points_[size_t(*it)];
    };
    if (byKey_.contains(key)) return one(key);
    const QString code = standardCodeKey(key); // DU20 -> gv20
    return code == key ? nullptr : one(code);
}

QStringList PointIndex::standardNamesOf(const QString& name) const
{
    QStringList out;
    for (auto it = standardNames_.cbegin(); it != standardNames_.cend(); ++it)
        if (it.value() == name) out << it.key();
    out.sort();
    return out;
}

const PointIndex::Point* PointIndex::byAlias(const QString& typed) const
{
    auto named = [this](const QString& name) -> const Point* {
        if (const Point* p = find(name)) return p;
        const auto it = standardNames_.constFind(name);
        return it == standardNames_.cend() ? nullptr : find(*it);
    };
    if (const auto it = standardNames_.constFind(typed); it != standardNames_.cend())
        if (const Point* p = find(*it)) return p;
    // "足三里穴": the name with the word for point after it. A name that itself
    // ends in 穴 (腰痛穴) is found by its own name first.
    if (typed.size() > 2 && typed.endsWith(u'穴'))
        if (const Point* p = named(typed.chopped(1))) return p;
    // Codes and pinyin are written in Latin letters.
    if (std::any_of(typed.begin(), typed.end(), [](QChar c) { return c.unicode() >= 0x2E80; }))
        return nullptr;
    return byCodeOrPinyin(typed);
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
                    .arg(as(platform::toQString(columnName(c))), as(cardText(p.text(c))));
    return html + QStringLiteral("</table>");
}

QString PointIndex::cardText(const QString& text)
{
    if (text.size() <= kCardFieldCap) return text;
    const qsizetype cut = kCardFieldCap - (text[kCardFieldCap - 1].isHighSurrogate() ? 1 : 0);
    return text.left(cut) +
           QStringLiteral("……（以下从略：全文 %1 字，这里只印前 %2 字）").arg(text.size()).arg(cut);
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
    if (const PointIndex::Point* p = index->byAlias(typed)) return TypedName{p->name(), true};
    // A standard name typed in traditional characters (水溝).
    if (const QString simplified = platform::simplifiedOf(typed); simplified != typed)
        if (const PointIndex::Point* p = index->byAlias(simplified)) return TypedName{p->name(), true};
    return std::nullopt;
}

} // namespace records
