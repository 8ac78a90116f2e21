#include "treatments.h"

#include "platform/datadir.h"
#include "platform/datafile.h"
#include "platform/error.h"
#include "records/pointindex.h"

#include <QDir>

#include <algorithm>

namespace conditions {

namespace {

const QString kListSeparator = QStringLiteral("、");

[[noreturn]] void fail(const QString& file, qsizetype line, const QString& why)
{
    throw platform::Error(QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(why));
}

// Words separated by "、": none empty, none with blanks around it, none twice.
QStringList listOf(const QString& text, const QString& file, qsizetype line, const QString& what)
{
    const QStringList words = text.split(kListSeparator);
    for (const QString& w : words) {
        if (w.isEmpty()) fail(file, line, QStringLiteral("%1中有空项：“%2”").arg(what, text));
        if (w.trimmed() != w) fail(file, line, QStringLiteral("%1“%2”前后有空白").arg(what, w));
        if (words.count(w) > 1) fail(file, line, QStringLiteral("%1“%2”出现两次").arg(what, w));
    }
    return words;
}

bool hasControl(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) {
        return c != u'\t' && (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format);
    });
}

// English names are looked up in lower case with single blanks.
QString wordKey(const QString& word)
{
    bool latin = !word.isEmpty();
    for (QChar c : word)
        latin = latin && c.unicode() < 0x2E80;
    return latin ? word.toLower().simplified() : word;
}

} // namespace

Sites Sites::parse(const QString& text, const QString& file)
{
    Sites s;
    bool header = false;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList columns = line.split(u'\t');
        if (!header) {
            if (columns.mid(0, 2) != QStringList{QStringLiteral("名目"), QStringLiteral("组内各穴")})
                fail(file, i + 1, QStringLiteral("表头应为“名目<TAB>组内各穴<TAB>说明”"));
            header = true;
            continue;
        }
        if (columns.size() != 3 || columns[0].isEmpty())
            fail(file, i + 1, QStringLiteral("应有三列：名目、组内各穴、说明"));
        if (s.byName_.contains(columns[0])) fail(file, i + 1, QStringLiteral("“%1”出现两次").arg(columns[0]));
        Site site{columns[0], {}, columns[2], int(i + 1)};
        if (!columns[1].isEmpty()) site.members = listOf(columns[1], file, i + 1, QStringLiteral("组内穴名"));
        s.byName_.insert(site.name, int(s.sites_.size()));
        s.sites_.push_back(std::move(site));
    }
    if (!header) throw platform::Error(QStringLiteral("%1: 没有表头").arg(file));
    return s;
}

const Site* Sites::find(const QString& name) const
{
    const auto it = byName_.constFind(name);
    return it == byName_.cend() ? nullptr : &sites_[size_t(*it)];
}

QStringList departmentOrder()
{
    return {QStringLiteral("内科"),     QStringLiteral("妇科"),   QStringLiteral("儿科"),
            QStringLiteral("皮外伤科"), QStringLiteral("五官科"), QStringLiteral("急症"),
            QStringLiteral("其他")};
}

Treatments Treatments::parse(const std::vector<Source>& sources, Sites sites,
                             const std::function<bool(const QString&)>& isPoint, bool severalDepartments)
{
    Treatments t;
    t.sites_ = std::move(sites);
    QHash<QString, QString> seen; // condition -> where
    for (const Source& source : sources) {
        const QString& file = source.file;
        const QStringList lines = source.text.split(u'\n');
        QString department;
        Condition* current = nullptr;
        qsizetype currentLine = 0;
        auto finish = [&] {
            if (!current) return;
            const auto lacks = [&](const QString& what) {
                fail(file, currentLine, QStringLiteral("病证“%1”缺少%2").arg(current->name, what));
            };
            if (current->main.empty()) lacks(QStringLiteral("主穴"));
            if (current->method.isEmpty()) lacks(QStringLiteral("操作"));
            if (current->rationale.isEmpty()) lacks(QStringLiteral("方义"));
            current = nullptr;
        };
        auto points = [&](const QString& text, qsizetype line) {
            const QStringList names = listOf(text, file, line, QStringLiteral("穴名"));
            for (const QString& n : names)
                if (!t.sites_.find(n) && isPoint && !isPoint(n))
                    fail(file, line, QStringLiteral("没有这个穴位或部位：“%1”").arg(n));
            return names;
        };
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const qsizetype n = i + 1;
            const QString& line = lines[i];
            if (line.isEmpty() || line.startsWith(u'#')) continue;
            if (hasControl(line)) fail(file, n, QStringLiteral("行中有控制字符"));
            const QStringList c = line.split(u'\t');
            for (const QString& column : c)
                if (column.trimmed() != column) fail(file, n, QStringLiteral("“%1”前后有空白").arg(column));
            const QString& key = c[0];
            if (key == QStringLiteral("科别")) {
                if (!department.isEmpty() && !severalDepartments)
                    fail(file, n, QStringLiteral("一个文件只有一个科别"));
                if (c.size() != 2 || c[1].isEmpty())
                    fail(file, n, QStringLiteral("科别行应为“科别<TAB>名称”"));
                finish();
                department = c[1];
                continue;
            }
            if (department.isEmpty()) fail(file, n, QStringLiteral("文件的第一项应是科别"));
            if (key == QStringLiteral("病证")) {
                finish();
                if (c.size() != 2 || c[1].isEmpty())
                    fail(file, n, QStringLiteral("病证行应为“病证<TAB>名称”"));
                if (seen.contains(c[1]))
                    fail(file, n, QStringLiteral("病证“%1”重复（已见于 %2）").arg(c[1], seen[c[1]]));
                seen.insert(c[1], QStringLiteral("%1:%2").arg(file).arg(n));
                t.conditions_.push_back(Condition{c[1], department, {}, {}, {}, {}, {}, {}, file, int(n)});
                current = &t.conditions_.back();
                currentLine = n;
                continue;
            }
            if (!current) fail(file, n, QStringLiteral("第一个病证行之前有“%1”").arg(key));
            if (key == QStringLiteral("别名")) {
                if (c.size() != 2 || c[1].isEmpty())
                    fail(file, n, QStringLiteral("别名行应为“别名<TAB>词、词”"));
                current->aliases += listOf(c[1], file, n, QStringLiteral("别名"));
            } else if (key == QStringLiteral("主穴")) {
                if (c.size() == 2)
                    current->main.push_back({{}, {}, points(c[1], n), int(n)});
                else if (c.size() == 3 && !c[1].isEmpty())
                    current->main.push_back({{}, c[1], points(c[2], n), int(n)});
                else
                    fail(file, n, QStringLiteral("主穴行应为“主穴<TAB>穴、穴”或“主穴<TAB>分型<TAB>穴、穴”"));
            } else if (key == QStringLiteral("配穴")) {
                static const QStringList kinds{QStringLiteral("证型"), QStringLiteral("症状"),
                                               QStringLiteral("部位")};
                if (c.size() != 4 || c[2].isEmpty())
                    fail(file, n, QStringLiteral("配穴行应为“配穴<TAB>类别<TAB>名目<TAB>穴、穴”"));
                if (!kinds.contains(c[1]))
                    fail(file, n, QStringLiteral("配穴的类别“%1”应是证型、症状或部位").arg(c[1]));
                current->added.push_back({c[1], c[2], points(c[3], n), int(n)});
            } else if (key == QStringLiteral("操作") || key == QStringLiteral("方义") ||
                       key == QStringLiteral("备注")) {
                if (c.size() != 2 || c[1].isEmpty())
                    fail(file, n, QStringLiteral("%1行应为“%1<TAB>文字”").arg(key));
                QString& text = key == QStringLiteral("操作")   ? current->method
                                : key == QStringLiteral("方义") ? current->rationale
                                                                : current->note;
                if (!text.isEmpty())
                    fail(file, n, QStringLiteral("病证“%1”有两行%2").arg(current->name, key));
                text = c[1];
            } else {
                fail(file, n, QStringLiteral("不认识的项“%1”").arg(key));
            }
        }
        finish();
        if (department.isEmpty() && !severalDepartments) fail(file, 1, QStringLiteral("文件中没有科别"));
    }
    // Departments in their order; conditions keep theirs within each.
    const QStringList order = departmentOrder();
    auto rank = [&](const Condition& c) {
        const qsizetype at = order.indexOf(c.department);
        return at < 0 ? order.size() : at;
    };
    std::stable_sort(t.conditions_.begin(), t.conditions_.end(),
                     [&](const Condition& a, const Condition& b) { return rank(a) < rank(b); });
    for (size_t i = 0; i < t.conditions_.size(); ++i)
        t.byWord_[t.conditions_[i].name].push_back(int(i));
    for (size_t i = 0; i < t.conditions_.size(); ++i)
        for (const QString& alias : t.conditions_[i].aliases) {
            std::vector<int>& list = t.byWord_[wordKey(alias)];
            if (std::find(list.begin(), list.end(), int(i)) == list.end()) list.push_back(int(i));
        }
    return t;
}

Treatments Treatments::fromDataDirectory()
{
    const QDir dir(platform::dataDirectory());
    auto read = [&](const QString& name, const QString& what) {
        return QString::fromUtf8(platform::readDataFile(dir.filePath(name), platform::kTextCap, what));
    };
    Sites sites = Sites::parse(read(kSitesFile, QStringLiteral("部位和穴组表")), kSitesFile);
    return parse({{kConditionsFile, read(kConditionsFile, QStringLiteral("病证配穴资料"))}}, std::move(sites),
                 {}, true);
}

QStringList Treatments::departments() const
{
    QStringList out;
    for (const Condition& c : conditions_)
        if (!out.contains(c.department)) out << c.department;
    return out;
}

std::vector<const Condition*> Treatments::findAll(const QString& word) const
{
    std::vector<const Condition*> out;
    const auto it = byWord_.constFind(wordKey(word));
    if (it != byWord_.cend())
        for (int i : *it)
            out.push_back(&conditions_[size_t(i)]);
    return out;
}

const Condition* Treatments::find(const QString& word) const
{
    const auto it = byWord_.constFind(wordKey(word));
    return it == byWord_.cend() ? nullptr : &conditions_[size_t(it->front())];
}

QStringList Treatments::words() const
{
    return byWord_.keys();
}

QStringList Treatments::pointsOf(const QString& written, const records::PointIndex& index) const
{
    if (index.find(written)) return {written};
    if (const auto it = index.standardNames().constFind(written); it != index.standardNames().cend())
        return {*it};
    QStringList out;
    if (const Site* s = sites_.find(written))
        for (const QString& m : s->members)
            out += pointsOf(m, index);
    return out;
}

QStringList Treatments::mainPoints(const Condition& c, const records::PointIndex& index,
                                   const Preference& preferred) const
{
    const auto asked = [&](const PointLine& line) { return preferred && preferred(line) == 0; };
    const bool chosen = std::any_of(c.main.begin(), c.main.end(), asked);
    QStringList out;
    for (const PointLine& line : c.main)
        if (!chosen || asked(line))
            for (const QString& written : line.points)
                for (const QString& p : pointsOf(written, index))
                    if (!out.contains(p)) out << p;
    return out;
}

QStringList Treatments::addedPoints(const Condition& c, const records::PointIndex& index,
                                    const Preference& preferred) const
{
    const QStringList main = mainPoints(c, index, preferred);
    std::vector<std::pair<int, const PointLine*>> lines;
    for (const PointLine& line : c.added)
        lines.emplace_back(preferred ? preferred(line) : 1, &line);
    if (preferred)
        for (const PointLine& line : c.main)
            if (preferred(line) != 0) lines.emplace_back(preferred(line), &line);
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList out;
    for (const auto& [nearness, line] : lines)
        for (const QString& written : line->points)
            for (const QString& p : pointsOf(written, index))
                if (!main.contains(p) && !out.contains(p)) out << p;
    return out;
}

} // namespace conditions
