#include "script.h"

#include "datadir.h"
#include "datafile.h"
#include "error.h"
#include "limits.h"
#include "manifest.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

struct Forms {
    QString taiwan, hongKong;
};

// A table of traditional forms as the build wrote it, read once: whole texts
// (s), the reviewed phrases (o), OpenCC's phrases and characters (p), and how
// characters fold for matching (f).
struct Table {
    QHash<QString, Forms> texts;
    QHash<QChar, QList<std::pair<QString, Forms>>> reviewed, phrases; // by first character, longest first
    QHash<char16_t, char16_t> folds;
};

Script& current()
{
    static Script s = Script::Simplified;
    return s;
}

QString unescaped(QStringView s)
{
    if (!s.contains(u'\\')) return s.toString();
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != u'\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const QChar e = s[++i];
        out += e == u'n' ? QChar(u'\n') : e == u't' ? QChar(u'\t') : e == u'r' ? QChar(u'\r') : e;
    }
    return out;
}

std::unique_ptr<Table> read(const QString& name)
{
    const QString path = QDir(dataDirectory()).filePath(name);
    const QString what = QStringLiteral("繁体对照表");
    const QByteArray bytes = readDataFile(path, kFormsCap, what);
    verifyDataFile(path, what, &bytes);
    const QString text = QString::fromUtf8(bytes);
    QList<QStringView> lines;
    try {
        lines = sourceLines(text, name, kTextLineCap);
    } catch (const LineError& e) {
        throw dataFileError(what, path, QStringLiteral("第 %1 行：%2").arg(e.line()).arg(e.why()));
    }
    auto made = std::make_unique<Table>();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines[i];
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QList<QStringView> f = line.split(u'\t');
        const QChar kind = f[0].size() == 1 ? f[0].front() : QChar();
        const bool forms = (kind == u's' || kind == u'o' || kind == u'p') && f.size() == 4 && !f[1].isEmpty();
        const bool fold = kind == u'f' && f.size() == 3 && f[1].size() == 1 && f[2].size() == 1;
        if (!forms && !fold) throw dataFileError(what, path, QStringLiteral("第 %1 行的格式不对").arg(i + 1));
        if (fold) {
            made->folds.insert(f[1].front().unicode(), f[2].front().unicode());
            continue;
        }
        const QString key = unescaped(f[1]);
        Forms value{unescaped(f[2]), unescaped(f[3])};
        if (kind == u's')
            made->texts.insert(key, std::move(value));
        else
            (kind == u'o' ? made->reviewed : made->phrases)[key.front()].append({key, std::move(value)});
    }
    for (auto* byFirst : {&made->reviewed, &made->phrases})
        for (auto& list : *byFirst)
            std::stable_sort(list.begin(), list.end(),
                             [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    return made;
}

// The tables, each read on first use: what the windows show from the start;
// the data's texts, when the first of them is shown; the phrases, when a text
// is first converted. The last two are empty when they cannot be read.
const Table& table()
{
    static std::unique_ptr<Table> t;
    if (!t) t = read(QStringLiteral("traditional.tsv"));
    return *t;
}

const Table& optional(std::unique_ptr<Table>& t, const QString& name)
{
    if (!t) {
        try {
            t = read(name);
        } catch (const Error&) {
            t = std::make_unique<Table>();
        }
    }
    return *t;
}

const Table& texts()
{
    static std::unique_ptr<Table> t;
    return optional(t, QStringLiteral("traditional-texts.tsv"));
}

const Table& phrases()
{
    static std::unique_ptr<Table> t;
    return optional(t, QStringLiteral("traditional-phrases.tsv"));
}

const QString& pick(const Forms& f, Script s)
{
    return s == Script::Taiwan ? f.taiwan : f.hongKong;
}

// The longest phrase of `byFirst` that `text` holds at `at`.
const std::pair<QString, Forms>* phraseAt(const QHash<QChar, QList<std::pair<QString, Forms>>>& byFirst,
                                          QStringView text, qsizetype at)
{
    const auto it = byFirst.constFind(text[at]);
    if (it == byFirst.cend()) return nullptr;
    const QStringView rest = text.mid(at);
    for (const auto& p : *it)
        if (rest.startsWith(p.first)) return &p;
    return nullptr;
}

bool hasChinese(QStringView s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x2E80; });
}

} // namespace

Script script()
{
    return current();
}

namespace {

// Qt's own texts (the buttons and labels of file, print and message dialogs)
// in the script in use, once the program asks for them.
struct ToolkitTexts {
    bool followed = false;
    std::unique_ptr<QTranslator> translator;
};

ToolkitTexts& toolkitTexts()
{
    static ToolkitTexts t;
    return t;
}

void loadToolkitTexts(Script s)
{
    ToolkitTexts& t = toolkitTexts();
    if (!t.followed) return;
    auto next = std::make_unique<QTranslator>();
    const QString name = s == Script::Simplified ? QStringLiteral("qtbase_zh_CN") : QStringLiteral("qtbase_zh_TW");
    // Without Qt's translations installed the dialogs stay as Qt made them.
    if (!next->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return;
    if (t.translator) QCoreApplication::removeTranslator(t.translator.get());
    QCoreApplication::installTranslator(next.get());
    t.translator = std::move(next);
}

} // namespace

void setScript(Script s)
{
    if (s != Script::Simplified) {
        table(); // raises before anything changes
        // The data's texts are read when the first is shown; whether they are
        // the build's own is known now, so that damage is said, not shown.
        verifyDataFile(QDir(dataDirectory()).filePath(QStringLiteral("traditional-texts.tsv")),
                       QStringLiteral("繁体对照表"));
    }
    current() = s;
    loadToolkitTexts(s);
}

void followScriptInToolkitTexts()
{
    toolkitTexts().followed = true;
    loadToolkitTexts(current());
}

Script scriptOf(const QLocale& locale)
{
    if (locale.language() != QLocale::Chinese) return Script::Simplified;
    switch (locale.territory()) {
    case QLocale::HongKong:
    case QLocale::Macau:
        return Script::HongKong;
    case QLocale::Taiwan:
        return Script::Taiwan;
    default:
        return locale.script() == QLocale::TraditionalChineseScript ? Script::Taiwan : Script::Simplified;
    }
}

QString shown(const QString& simplified, Script s)
{
    if (s == Script::Simplified || !hasChinese(simplified)) return simplified;
    if (const auto it = table().texts.constFind(simplified); it != table().texts.cend()) return pick(*it, s);
    if (const auto it = texts().texts.constFind(simplified); it != texts().texts.cend()) return pick(*it, s);
    return converted(simplified, s);
}

QString shown(const QString& simplified)
{
    return shown(simplified, current());
}

QString converted(const QString& simplified, Script s)
{
    if (s == Script::Simplified || !hasChinese(simplified)) return simplified;
    const Table& t = phrases();
    QString out;
    out.reserve(simplified.size());
    // Between the reviewed phrases, the longest of the converter's phrases at
    // each place, as the build converts a text.
    auto convert = [&](QStringView run) {
        for (qsizetype i = 0; i < run.size();) {
            if (const auto* p = phraseAt(t.phrases, run, i)) {
                out += pick(p->second, s);
                i += p->first.size();
            } else {
                out += run[i++]; // the converter keeps it
            }
        }
    };
    qsizetype plain = 0;
    for (qsizetype i = 0; i < simplified.size();) {
        const auto* p = phraseAt(t.reviewed, simplified, i);
        if (!p) {
            ++i;
            continue;
        }
        convert(QStringView(simplified).mid(plain, i - plain));
        out += pick(p->second, s);
        i += p->first.size();
        plain = i;
    }
    convert(QStringView(simplified).mid(plain));
    return out;
}

QString folded(QStringView text)
{
    QString out = text.toString();
    if (!hasChinese(text)) return out;
    const Table* t = nullptr;
    try {
        t = &table();
    } catch (const Error&) {
        return out; // without the table, matching compares texts as they are
    }
    for (QChar& c : out)
        if (const auto it = t->folds.constFind(c.unicode()); it != t->folds.cend()) c = QChar(*it);
    return out;
}

} // namespace platform
