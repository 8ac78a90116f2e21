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

// The tables of traditional forms, each read once: what the windows show
// from the start, and the data's texts, read when the first is shown.
struct Table {
    QHash<QString, Forms> texts;
    QHash<QChar, Forms> characters;
    QHash<QString, QString> back; // traditional -> simplified
};

Script& current()
{
    static Script s = Script::Simplified;
    return s;
}

std::unique_ptr<Table>& loaded()
{
    static std::unique_ptr<Table> t;
    return t;
}

std::unique_ptr<Table>& loadedTexts()
{
    static std::unique_ptr<Table> t;
    return t;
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
        const QChar kind = f.size() == 4 && f[0].size() == 1 ? f[0].front() : QChar();
        if (kind != u's' && kind != u'c' && kind != u'r')
            throw dataFileError(what, path, QStringLiteral("第 %1 行的格式不对").arg(i + 1));
        switch (kind.unicode()) {
        case u's':
            made->texts.insert(unescaped(f[1]), {unescaped(f[2]), unescaped(f[3])});
            break;
        case u'c':
            if (f[1].size() == 1) made->characters.insert(f[1].front(), {f[2].toString(), f[3].toString()});
            break;
        default:
            made->back.insert(f[2].toString(), f[1].toString());
            break;
        }
    }
    return made;
}

const Table& table()
{
    auto& t = loaded();
    if (!t) t = read(QStringLiteral("traditional.tsv"));
    return *t;
}

// The data's texts; an empty table when they cannot be read (the texts are
// then shown character by character).
const Table& texts()
{
    auto& t = loadedTexts();
    if (!t) {
        try {
            t = read(QStringLiteral("traditional-texts.tsv"));
        } catch (const Error&) {
            t = std::make_unique<Table>();
        }
    }
    return *t;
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
    if (s == Script::Simplified) return simplified;
    if (std::none_of(simplified.begin(), simplified.end(), [](QChar c) { return c.unicode() >= 0x2E80; }))
        return simplified; // nothing Chinese: nothing to show otherwise
    const Table& t = table();
    const auto pick = [s](const Forms& f) -> const QString& {
        return s == Script::Taiwan ? f.taiwan : f.hongKong;
    };
    if (const auto it = t.texts.constFind(simplified); it != t.texts.cend()) return pick(*it);
    if (const Table& d = texts(); !d.texts.isEmpty())
        if (const auto it = d.texts.constFind(simplified); it != d.texts.cend()) return pick(*it);
    QString out;
    out.reserve(simplified.size());
    for (QChar c : simplified) {
        const auto it = c.unicode() >= 0x2E80 ? t.characters.constFind(c) : t.characters.cend();
        if (it == t.characters.cend())
            out += c;
        else
            out += pick(*it);
    }
    return out;
}

QString shown(const QString& simplified)
{
    return shown(simplified, current());
}

QString simplifiedOf(const QString& typed)
{
    bool chinese = false;
    for (QChar c : typed)
        chinese = chinese || c.unicode() >= 0x2E80;
    if (!chinese) return typed;
    const Table* found = nullptr;
    try {
        found = &table();
    } catch (const Error&) {
        return typed; // without the table, typing works as it does in 简体
    }
    const Table& t = *found;
    if (const auto it = t.back.constFind(typed); it != t.back.cend()) return *it;
    QString out;
    out.reserve(typed.size());
    for (QChar c : typed)
        out += c.unicode() >= 0x2E80 ? t.back.value(QString(c), QString(c)) : QString(c);
    return out;
}

} // namespace platform
