// Builds the program's table of traditional forms (Taiwan and Hong Kong) for
// every text it shows, so that showing 繁體 costs a table lookup, not a
// converter that takes a third of a second to open:
//   build-traditional OUTPUT.tsv phrases.tsv --points SOURCE.tsv... --texts FILE...
//                     --code FILE.cpp/.h... [--fields FILE.tsv...]
// OUTPUT holds what the windows show from the start (the program's strings,
// the names, every character and the ways back); OUTPUT with "-texts" before
// its extension holds the points' fields, the course texts and the help, read
// when the first of them is shown. Each TAB-separated field of a --fields file
// (the treatments) is a text of its own.
// Point names take their reviewed forms from the point sources. Every other
// text (the points' fields, the course texts, the help, the strings in the
// program's code) goes through OpenCC (s2tw for Taiwan, s2hk for Hong Kong),
// the reviewed phrases of phrases.tsv taking precedence where they occur.
// Each character gets its forms too, for texts made at run time, and the
// reverse forms let a name or word typed in traditional characters be found.
#include "acupointsources.h"
#include "meridians/catalogue.h"
#include "platform/limits.h"
#include "platform/text.h"
#include "records/columns.h"

#include <QCoreApplication>
#include <QHash>
#include <QMap>
#include <QSaveFile>

#include <opencc/opencc.h>

#include <cstdio>
#include <memory>

namespace {

struct Forms {
    QString taiwan, hongKong;
};

class Converter {
public:
    explicit Converter(const char* config) : od_(opencc_open(config))
    {
        if (od_ == reinterpret_cast<opencc_t>(-1))
            throw tools::SourceError(QStringLiteral("OpenCC cannot open %1: %2")
                                         .arg(QLatin1String(config), QString::fromUtf8(opencc_error())));
    }
    ~Converter() { opencc_close(od_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    QString operator()(const QString& text) const
    {
        if (text.isEmpty()) return text;
        const QByteArray in = text.toUtf8();
        char* out = opencc_convert_utf8(od_, in.constData(), size_t(in.size()));
        if (!out)
            throw tools::SourceError(QStringLiteral("OpenCC: %1").arg(QString::fromUtf8(opencc_error())));
        const QString result = QString::fromUtf8(out);
        opencc_convert_utf8_free(out);
        return result;
    }

private:
    opencc_t od_;
};

bool isChinese(QChar c)
{
    return c.unicode() >= 0x2E80;
}

bool hasChinese(const QString& s)
{
    return std::any_of(s.begin(), s.end(), isChinese);
}

QString escaped(QString s)
{
    s.replace(u'\\', QStringLiteral("\\\\"));
    s.replace(u'\n', QStringLiteral("\\n"));
    s.replace(u'\t', QStringLiteral("\\t"));
    s.replace(u'\r', QStringLiteral("\\r"));
    return s;
}

// The string literals of a C++ file that hold Chinese, adjacent literals
// joined as the compiler joins them; comments skipped.
QStringList literals(const QString& code)
{
    QStringList out;
    QString current;
    bool open = false; // a literal seen, more may follow
    auto flush = [&] {
        if (open && hasChinese(current)) out << current;
        current.clear();
        open = false;
    };
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'/' && i + 1 < code.size() && code[i + 1] == u'/') {
            while (i < code.size() && code[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < code.size() && code[i + 1] == u'*') {
            i = code.indexOf(QStringLiteral("*/"), i + 2);
            if (i < 0) break;
            ++i;
            continue;
        }
        if (c == u'\'') { // a character literal: skip it whole
            for (++i; i < code.size() && code[i] != u'\''; ++i)
                if (code[i] == u'\\') ++i;
            continue;
        }
        if (c == u'"') {
            for (++i; i < code.size() && code[i] != u'"'; ++i) {
                if (code[i] == u'\\' && i + 1 < code.size()) {
                    const QChar e = code[++i];
                    current += e == u'n' ? QChar(u'\n') : e == u't' ? QChar(u'\t') : e;
                } else {
                    current += code[i];
                }
            }
            open = true;
            continue;
        }
        if (c.isSpace()) continue;
        // A prefix (u, u8, L) of the next literal keeps the run going.
        if ((c == u'u' || c == u'L' || c == u'8') && i + 1 < code.size() &&
            (code[i + 1] == u'"' || code[i + 1] == u'8'))
            continue;
        flush();
    }
    flush();
    return out;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const qsizetype points = args.indexOf(QStringLiteral("--points"));
    const qsizetype texts = args.indexOf(QStringLiteral("--texts"));
    const qsizetype code = args.indexOf(QStringLiteral("--code"));
    qsizetype fields = args.indexOf(QStringLiteral("--fields"));
    if (args.size() < 2 || points != 2 || texts < points || code < texts || (fields >= 0 && fields < code)) {
        std::fprintf(stderr, "usage: build-traditional OUTPUT.tsv phrases.tsv --points SOURCE.tsv... "
                             "--texts FILE... --code FILE... [--fields FILE...]\n");
        return 2;
    }
    if (fields < 0) fields = args.size();
    try {
        const Converter taiwan("s2tw.json"), hongKong("s2hk.json");
        const Converter toSimplified("t2s.json");

        // The reviewed phrases, longest first at each place.
        QHash<QChar, QList<std::pair<QString, Forms>>> phrases;
        {
            const QString text = tools::readUtf8File(args[1]);
            bool header = false;
            int lineNo = 0;
            for (const QStringView view : platform::sourceLines(text, args[1])) {
                const QString line = view.toString();
                ++lineNo;
                if (line.isEmpty() || line.startsWith(u'#')) continue;
                const QStringList f = line.split(u'\t');
                if (!header) {
                    header = true;
                    continue;
                }
                if (f.size() < 2 || f.size() > 3 || f[0].isEmpty() || f[1].isEmpty())
                    throw tools::SourceError(
                        QStringLiteral("%1:%2: two or three columns").arg(args[1]).arg(lineNo));
                phrases[f[0].front()].append({f[0], {f[1], f.size() > 2 && !f[2].isEmpty() ? f[2] : f[1]}});
            }
            for (auto& list : phrases)
                std::sort(list.begin(), list.end(),
                          [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
        }
        auto convert = [&](const QString& text) {
            Forms out;
            QString plain;
            auto flush = [&] {
                out.taiwan += taiwan(plain);
                out.hongKong += hongKong(plain);
                plain.clear();
            };
            for (qsizetype i = 0; i < text.size();) {
                const auto it = phrases.constFind(text[i]);
                const std::pair<QString, Forms>* hit = nullptr;
                if (it != phrases.cend())
                    for (const auto& p : *it)
                        if (QStringView(text).mid(i).startsWith(p.first)) {
                            hit = &p;
                            break;
                        }
                if (!hit) {
                    plain += text[i++];
                    continue;
                }
                flush();
                out.taiwan += hit->second.taiwan;
                out.hongKong += hit->second.hongKong;
                i += hit->first.size();
            }
            flush();
            return out;
        };

        QMap<QString, Forms> strings, dataTexts; // sorted: the files read well
        auto add = [&](QMap<QString, Forms>& into, const QString& s) {
            if (hasChinese(s) && !into.contains(s)) into.insert(s, convert(s));
        };
        QMap<QString, Forms> names;
        // A page that shows a point from its creation shows its texts at start-up:
        // those go with the start-up table.
        QStringList startPoints;
        for (const meridians::MeridianPage& page : meridians::kMeridianCatalogue)
            if (!page.startPoint.empty()) startPoints << platform::toQString(page.startPoint);
        for (const tools::PointRow& row :
             tools::readAcupointSources(args.mid(points + 1, texts - points - 1))) {
            using records::Column;
            for (Column c : {Column::Meridian, Column::Location, Column::Indications, Column::Technique,
                             Column::Category, Column::Notes})
                add(startPoints.contains(row.fields[0]) ? strings : dataTexts, row.fields[int(c)]);
            const QString& tw = row.fields[int(Column::Traditional)];
            const QString& hk = row.fields[int(Column::HongKong)];
            if (tw.isEmpty())
                throw tools::SourceError(QStringLiteral("%1:%2: %3 has no traditional form")
                                             .arg(row.file)
                                             .arg(row.line)
                                             .arg(row.fields[0]));
            names.insert(row.fields[0], {tw, hk.isEmpty() ? tw : hk});
        }
        for (const QString& file : args.mid(texts + 1, code - texts - 1))
            add(dataTexts, tools::readUtf8File(file));
        for (const QString& file : args.mid(code + 1, fields - code - 1))
            for (const QString& s : literals(tools::readUtf8File(file)))
                add(strings, s);
        for (const QString& file : args.mid(fields + 1))
            for (const QString& line : tools::readUtf8File(file).split(u'\n'))
                if (!line.startsWith(u'#'))
                    for (const QString& field : line.split(u'\t'))
                        add(dataTexts, field);
        // A name, wherever it stands alone, in its reviewed form.
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            strings.insert(it.key(), it.value());

        // Every character's own forms, and the way back for what is typed.
        QMap<QChar, Forms> characters;
        QMap<QString, QString> back;
        for (const QMap<QString, Forms>* m : {&strings, &dataTexts})
            for (auto it = m->cbegin(); it != m->cend(); ++it)
                for (QChar c : it.key())
                    if (isChinese(c) && !c.isSurrogate() && !characters.contains(c))
                        characters.insert(c, {taiwan(QString(c)), hongKong(QString(c))});
        for (auto it = characters.cbegin(); it != characters.cend(); ++it)
            for (const QString& t : {it.value().taiwan, it.value().hongKong})
                if (t.size() == 1 && t != QString(it.key()) && !back.contains(t))
                    back.insert(t, QString(it.key()));
        // OpenCC's own way back, for traditional characters the forms above
        // do not reach (variants such as 裏 and 裡 both lead to 里).
        for (auto it = characters.cbegin(); it != characters.cend(); ++it)
            for (const QString& t : {it.value().taiwan, it.value().hongKong}) {
                const QString s = toSimplified(t);
                if (t.size() == 1 && s.size() == 1 && s != t && !back.contains(t)) back.insert(t, s);
            }
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            back.insert(it.value().taiwan, it.key());
            back.insert(it.value().hongKong, it.key());
        }

        QString out = QStringLiteral("# 简繁对照表：由构建从程序中的文字和穴名生成，请勿手改。\n"
                                     "# s 整段文字  c 单字（程序运行时拼成的文字）  r "
                                     "繁体到简体（输入）；字段：类别、简体、臺灣、香港。\n");
        QString outTexts = QStringLiteral("# 简繁对照表（穴位各栏、经络走向、帮助）：由构建生成，请勿手改。\n"
                                          "# 字段：类别（s）、简体、臺灣、香港。\n");
        auto line = [&](QString& to, QChar kind, const QString& a, const QString& b, const QString& c) {
            const QString written = kind + u'\t' + escaped(a) + u'\t' + escaped(b) + u'\t' + escaped(c);
            // No longer than the program reads.
            if (written.size() > platform::kTextLineCap)
                throw tools::SourceError(
                    QStringLiteral("the text beginning “%1” takes %2 characters in the table, "
                                   "more than the %3 a line may hold")
                        .arg(a.left(20))
                        .arg(written.size())
                        .arg(platform::kTextLineCap));
            to += written + u'\n';
        };
        // Every text, also one that stays as it is (足三里): else the program
        // would convert it character by character (足三裡).
        for (auto it = strings.cbegin(); it != strings.cend(); ++it)
            line(out, u's', it.key(), it.value().taiwan, it.value().hongKong);
        for (auto it = dataTexts.cbegin(); it != dataTexts.cend(); ++it)
            line(outTexts, u's', it.key(), it.value().taiwan, it.value().hongKong);
        for (auto it = characters.cbegin(); it != characters.cend(); ++it)
            if (it.value().taiwan != QString(it.key()) || it.value().hongKong != QString(it.key()))
                line(out, u'c', QString(it.key()), it.value().taiwan, it.value().hongKong);
        for (auto it = back.cbegin(); it != back.cend(); ++it)
            line(out, u'r', it.value(), it.key(), it.key());

        QString textsFile = args[0];
        textsFile.insert(textsFile.lastIndexOf(u'.'), QStringLiteral("-texts"));
        for (const auto& [path, content] : {std::pair{args[0], out}, std::pair{textsFile, outTexts}}) {
            QSaveFile file(path);
            const QByteArray bytes = content.toUtf8();
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
                throw tools::SourceError(QStringLiteral("%1: cannot write").arg(path));
        }
        std::printf("%s: %lld strings, %lld characters, %lld ways back; %lld texts\n", qPrintable(args[0]),
                    static_cast<long long>(strings.size()), static_cast<long long>(characters.size()),
                    static_cast<long long>(back.size()), static_cast<long long>(dataTexts.size()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "build-traditional: %s\n", e.what());
        return 1;
    }
    return 0;
}
