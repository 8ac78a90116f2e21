#include "lists.h"

#include "platform/datadir.h"
#include "platform/datafile.h"
#include "platform/error.h"

#include <QDir>

#include <algorithm>
#include <functional>

namespace search {

namespace {

[[noreturn]] void fail(const QString& file, qsizetype line, const QString& why)
{
    throw platform::Error(QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(why));
}

// The lines of a table after its header, each split at TABs, with their
// numbers; raises when the header is not `header`.
std::vector<std::pair<qsizetype, QStringList>> rowsOf(const QString& text, const QString& file,
                                                      const QStringList& header)
{
    std::vector<std::pair<qsizetype, QStringList>> rows;
    bool seenHeader = false;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        QStringList columns = line.split(u'\t');
        if (!seenHeader) {
            if (columns != header) fail(file, i + 1, QStringLiteral("表头应为“%1”").arg(header.join(u'\t')));
            seenHeader = true;
            continue;
        }
        if (columns.size() != header.size())
            fail(file, i + 1, QStringLiteral("应有 %1 列：%2").arg(header.size()).arg(header.join(u'、')));
        for (const QString& c : columns)
            if (c.trimmed() != c) fail(file, i + 1, QStringLiteral("“%1”前后有空白").arg(c));
        rows.emplace_back(i + 1, std::move(columns));
    }
    if (!seenHeader) throw platform::Error(QStringLiteral("%1: 没有表头").arg(file));
    return rows;
}

QStringList listOf(const QString& text, const QString& file, qsizetype line)
{
    if (text.isEmpty()) return {};
    const QStringList words = text.split(u'、');
    for (const QString& w : words) {
        if (w.isEmpty() || w.contains(u' '))
            fail(file, line, QStringLiteral("有空项或带空格的项：“%1”").arg(text));
        if (words.count(w) > 1) fail(file, line, QStringLiteral("“%1”出现两次").arg(w));
    }
    return words;
}

QString readData(const QString& name, const QString& what)
{
    return QString::fromUtf8(
        platform::readDataFile(QDir(platform::dataDirectory()).filePath(name), platform::kTextCap, what));
}

} // namespace

// --- readings ---------------------------------------------------------------

Readings Readings::parse(const QString& text, const QString& file)
{
    Readings r;
    QHash<QStringView, quint16> ids;
    r.offsets_.reserve(24000);
    qsizetype line = 0;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = text.indexOf(u'\n', at);
        if (end < 0) end = text.size();
        const QStringView l = QStringView(text).mid(at, end - at);
        at = end + 1;
        ++line;
        if (l.isEmpty() || l.front() == u'#') continue;
        if (l.size() < 3 || l[1] != u'\t') fail(file, line, QStringLiteral("应为“字<TAB>读音,读音”"));
        const auto first = quint32(r.ids_.size());
        quint8 count = 0;
        for (QStringView reading : l.mid(2).split(u',')) {
            if (reading.isEmpty() || !std::all_of(reading.begin(), reading.end(),
                                                  [](QChar c) { return c >= u'a' && c <= u'z'; }))
                fail(file, line, QStringLiteral("读音“%1”应是不带声调的小写拼音").arg(reading));
            if (count == 255) fail(file, line, QStringLiteral("读音太多"));
            auto it = ids.constFind(reading);
            if (it == ids.cend()) {
                r.syllables_ << reading.toString();
                it = ids.insert(QStringView(r.syllables_.back()), quint16(r.syllables_.size() - 1));
            }
            r.ids_.push_back(*it);
            ++count;
        }
        r.offsets_.insert(l[0].unicode(), {first, count});
    }
    return r;
}

Readings Readings::fromDataDirectory()
{
    return parse(readData(kReadingsFile, QStringLiteral("汉字读音表")), kReadingsFile);
}

QStringList Readings::of(QChar c) const
{
    QStringList out;
    const auto it = offsets_.constFind(c.unicode());
    if (it == offsets_.cend()) return out;
    for (quint32 i = it->first; i < it->first + it->second; ++i)
        out << syllables_[ids_[i]];
    return out;
}

QStringList Readings::wordReadings(QStringView word, int limit) const
{
    // Most words have one reading: that one, read straight.
    QString single;
    single.reserve(word.size() * 6);
    bool several = false;
    for (QChar c : word) {
        const auto it = offsets_.constFind(c.unicode());
        if (it == offsets_.cend()) return {};
        single += syllables_[ids_[it->first]];
        several = several || it->second > 1;
    }
    if (!several) return word.isEmpty() ? QStringList{} : QStringList{single};
    // The likeliest readings first: those that take the common reading of
    // every character, then of all but one, and so on.
    std::vector<std::pair<quint32, quint8>> choices;
    for (QChar c : word)
        choices.push_back(offsets_.value(c.unicode()));
    QStringList out;
    std::vector<quint8> pick(choices.size(), 0);
    const std::function<void(size_t, int)> enumerate = [&](size_t at, int rest) {
        if (out.size() >= limit) return;
        if (at == choices.size()) {
            if (rest != 0) return;
            QString reading;
            reading.reserve(single.size() + 8);
            for (size_t i = 0; i < choices.size(); ++i)
                reading += syllables_[ids_[choices[i].first + pick[i]]];
            out << reading;
            return;
        }
        for (int k = 0; k <= rest && k < choices[at].second; ++k) {
            pick[at] = quint8(k);
            enumerate(at + 1, rest - k);
        }
    };
    int most = 0;
    for (const auto& c : choices)
        most += c.second - 1;
    for (int deviation = 0; deviation <= most && out.size() < limit; ++deviation)
        enumerate(0, deviation);
    return out;
}

// --- categories -------------------------------------------------------------

Categories Categories::parse(const QString& text, const QString& file)
{
    Categories c;
    const QStringList header{QStringLiteral("类别"), QStringLiteral("别称"), QStringLiteral("来源"),
                             QStringLiteral("成员")};
    for (const auto& [line, columns] : rowsOf(text, file, header)) {
        if (columns[0].isEmpty()) fail(file, line, QStringLiteral("类别名为空"));
        Category category{columns[0], listOf(columns[1], file, line), false, listOf(columns[3], file, line),
                          int(line)};
        if (columns[2] == QStringLiteral("特定穴"))
            category.fromColumn = true;
        else if (columns[2] != QStringLiteral("穴名"))
            fail(file, line, QStringLiteral("来源“%1”应是穴名或特定穴").arg(columns[2]));
        if (category.members.isEmpty()) fail(file, line, QStringLiteral("“%1”没有成员").arg(columns[0]));
        for (const QString& word : QStringList{category.name} + category.aliases) {
            if (c.byWord_.contains(word)) fail(file, line, QStringLiteral("“%1”已用于另一类别").arg(word));
            c.byWord_.insert(word, int(c.categories_.size()));
        }
        c.categories_.push_back(std::move(category));
    }
    return c;
}

Categories Categories::fromDataDirectory()
{
    return parse(readData(kCategoriesFile, QStringLiteral("穴位类别表")), kCategoriesFile);
}

int Categories::find(const QString& word) const
{
    return byWord_.value(word, -1);
}

QStringList categoryEntries(const QString& column)
{
    QStringList out;
    for (const QString& part : column.split(u'；', Qt::SkipEmptyParts)) {
        const qsizetype open = part.indexOf(u'（');
        const QString entry = (open < 0 ? part : part.left(open)).trimmed();
        if (!entry.isEmpty()) out << entry;
    }
    return out;
}

// --- regions ----------------------------------------------------------------

Regions Regions::parse(const QString& text, const QString& file)
{
    Regions r;
    const QStringList header{QStringLiteral("部位"), QStringLiteral("称呼"), QStringLiteral("局部"),
                             QStringLiteral("远端")};
    for (const auto& [line, columns] : rowsOf(text, file, header)) {
        Region region{columns[0], listOf(columns[1], file, line), listOf(columns[2], file, line),
                      listOf(columns[3], file, line), int(line)};
        if (region.name.isEmpty() || region.words.isEmpty())
            fail(file, line, QStringLiteral("部位名和称呼都不能为空"));
        if (region.local.isEmpty()) fail(file, line, QStringLiteral("“%1”没有局部穴").arg(region.name));
        for (const QString& w : region.words) {
            if (r.byWord_.contains(w))
                fail(file, line,
                     QStringLiteral("“%1”已是“%2”的称呼").arg(w, r.regions_[size_t(r.byWord_[w])].name));
            r.byWord_.insert(w, int(r.regions_.size()));
        }
        r.regions_.push_back(std::move(region));
    }
    return r;
}

Regions Regions::fromDataDirectory()
{
    return parse(readData(kRegionsFile, QStringLiteral("部位取穴表")), kRegionsFile);
}

const QStringList& Regions::complaintWords()
{
    // Longest first, so that 酸痛 is taken before 痛.
    static const QStringList words = [] {
        QStringList w{
            QStringLiteral("痛"),   QStringLiteral("疼"),   QStringLiteral("疼痛"), QStringLiteral("酸痛"),
            QStringLiteral("酸疼"), QStringLiteral("胀痛"), QStringLiteral("肿痛"), QStringLiteral("冷痛"),
            QStringLiteral("刺痛"), QStringLiteral("酸"),   QStringLiteral("酸胀"), QStringLiteral("胀"),
            QStringLiteral("麻"),   QStringLiteral("麻木"), QStringLiteral("发麻"), QStringLiteral("僵"),
            QStringLiteral("僵硬"), QStringLiteral("发僵"), QStringLiteral("肿"),   QStringLiteral("扭伤"),
            QStringLiteral("劳损"), QStringLiteral("无力"), QStringLiteral("不适"), QStringLiteral("不舒服")};
        std::stable_sort(w.begin(), w.end(),
                         [](const QString& a, const QString& b) { return a.size() > b.size(); });
        return w;
    }();
    return words;
}

int Regions::find(const QString& word) const
{
    if (const auto it = byWord_.constFind(word); it != byWord_.cend()) return *it;
    for (const QString& tail : complaintWords())
        if (word.size() > tail.size() && word.endsWith(tail))
            if (const auto it = byWord_.constFind(word.chopped(tail.size())); it != byWord_.cend())
                return *it;
    return -1;
}

// --- all of them ------------------------------------------------------------

Lists Lists::fromDataDirectory(QStringList* problems)
{
    Lists lists;
    auto attempt = [&](auto&& read) {
        try {
            read();
        } catch (const platform::Error& e) {
            if (problems) *problems << e.message();
        }
    };
    attempt([&] {
        lists.treatments =
            std::make_shared<const conditions::Treatments>(conditions::Treatments::fromDataDirectory());
    });
    attempt([&] { lists.categories = Categories::fromDataDirectory(); });
    attempt([&] { lists.regions = Regions::fromDataDirectory(); });
    attempt([&] { lists.readings = Readings::fromDataDirectory(); });
    return lists;
}

} // namespace search
