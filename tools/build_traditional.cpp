// Builds the program's tables of traditional forms (Taiwan and Hong Kong), so
// that showing 繁體 costs lookups, not a converter that takes a third of a
// second to open:
//   build-traditional OUTPUT.tsv phrases.tsv variants.tsv --points SOURCE.tsv...
//                     --texts FILE... --code FILE.cpp/.h... [--words FILE.tsv/.svg...]
// Three files come out: OUTPUT holds what the windows show from the start (the
// program's strings and the names) and how typed characters fold for matching;
// OUTPUT with "-texts" before its extension holds the points' fields, the
// course texts, the help and the words of the treatments and the search's
// lists (each TAB-separated field of a --words file and each word of it
// between "、", the landmarks named in a figure's SVG), read when the first of
// them is shown; OUTPUT with "-phrases" holds the
// conversion itself for texts made at run time from words no table holds
// whole: the reviewed phrases, every phrase of OpenCC's segmentation
// dictionary made of the texts' characters, and those characters, each with
// its converted forms.
// Point names take their reviewed forms from the point sources. Every other
// text goes through OpenCC (s2tw for Taiwan, s2hk for Hong Kong), the reviewed
// phrases of phrases.tsv taking precedence where they occur.
// Folding: the simplified, Taiwan and Hong Kong forms of a character, OpenCC's
// other traditional forms of it and the variants of variants.tsv are one
// character for matching, so that a name or word typed or copied in any of
// them finds what it names.
#include "acupointsources.h"
#include "meridians/catalogue.h"
#include "platform/limits.h"
#include "platform/text.h"
#include "records/columns.h"

#include <QCoreApplication>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <opencc/Config.hpp>
#include <opencc/Conversion.hpp>
#include <opencc/ConversionChain.hpp>
#include <opencc/Converter.hpp>
#include <opencc/Dict.hpp>
#include <opencc/DictEntry.hpp>
#include <opencc/Lexicon.hpp>
#include <opencc/MaxMatchSegmentation.hpp>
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

// OpenCC's dictionaries behind s2tw: the phrases its segmentation knows, and
// every traditional form it offers for a character (发: 發, 髮).
struct Dictionaries {
    std::vector<QString> phrases;
    QHash<QString, QStringList> forms;
};

Dictionaries dictionaries(const QSet<QString>& characters)
{
    Dictionaries out;
    try {
        opencc::Config config;
        const opencc::ConverterPtr converter = config.NewFromFile("s2tw.json");
        const auto segmentation =
            std::dynamic_pointer_cast<opencc::MaxMatchSegmentation>(converter->GetSegmentation());
        if (!segmentation)
            throw tools::SourceError(QStringLiteral("s2tw.json: no maximum-match segmentation"));
        for (const auto& entry : *segmentation->GetDict()->GetLexicon())
            out.phrases.push_back(QString::fromStdString(entry->Key()));
        const opencc::DictPtr dict = converter->GetConversionChain()->GetConversions().front()->GetDict();
        for (const QString& c : characters) {
            const auto found = dict->Match(c.toStdString());
            if (found.IsNull()) continue;
            for (const std::string& v : found.Get()->Values())
                out.forms[c] << QString::fromStdString(v);
        }
    } catch (const opencc::Exception& e) {
        throw tools::SourceError(QStringLiteral("OpenCC: %1").arg(QString::fromUtf8(e.what())));
    }
    return out;
}

// The characters of a text, a surrogate pair as one.
QStringList charactersOf(const QString& s)
{
    QStringList out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const qsizetype n = s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
        out << s.mid(i, n);
        i += n - 1;
    }
    return out;
}

// Characters one for matching: a union-find over them.
class Classes {
public:
    void join(const QString& a, const QString& b)
    {
        const QString ra = root(a), rb = root(b);
        if (ra != rb) parent_[ra] = rb;
    }
    QString root(const QString& c)
    {
        QString r = c;
        while (parent_.contains(r) && parent_[r] != r)
            r = parent_[r];
        parent_[c] = r;
        return r;
    }
    QStringList members() const { return parent_.keys(); }

private:
    QHash<QString, QString> parent_;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const qsizetype points = args.indexOf(QStringLiteral("--points"));
    const qsizetype texts = args.indexOf(QStringLiteral("--texts"));
    const qsizetype code = args.indexOf(QStringLiteral("--code"));
    qsizetype words = args.indexOf(QStringLiteral("--words"));
    if (words < 0) words = args.size();
    if (args.size() < 3 || points != 3 || texts < points || code < texts || words < code) {
        std::fprintf(stderr,
                     "usage: build-traditional OUTPUT.tsv phrases.tsv variants.tsv --points SOURCE.tsv... "
                     "--texts FILE... --code FILE... [--words FILE...]\n");
        return 2;
    }
    try {
        const Converter taiwan("s2tw.json"), hongKong("s2hk.json");
        const Converter toSimplified("t2s.json");

        // The reviewed phrases, longest first at each place.
        QHash<QChar, QList<std::pair<QString, Forms>>> phrases;
        QMap<QString, Forms> reviewed;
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
                const Forms forms{f[1], f.size() > 2 && !f[2].isEmpty() ? f[2] : f[1]};
                phrases[f[0].front()].append({f[0], forms});
                reviewed.insert(f[0], forms);
            }
            for (auto& list : phrases)
                std::sort(list.begin(), list.end(),
                          [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
        }
        // The variants matching takes as one character, one group a line.
        QList<QStringList> variants;
        {
            int lineNo = 0;
            const QString text = tools::readUtf8File(args[2]); // the lines are views into it
            for (const QStringView view : platform::sourceLines(text, args[2])) {
                ++lineNo;
                if (view.isEmpty() || view.startsWith(u'#')) continue;
                const QStringList group = view.toString().split(u'\t');
                for (const QString& c : group)
                    if (charactersOf(c).size() != 1 || !isChinese(c[0]))
                        throw tools::SourceError(QStringLiteral("%1:%2: “%3” is not one Chinese character")
                                                     .arg(args[2])
                                                     .arg(lineNo)
                                                     .arg(c));
                if (group.size() < 2)
                    throw tools::SourceError(
                        QStringLiteral("%1:%2: a group of one character").arg(args[2]).arg(lineNo));
                variants << group;
            }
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
        for (const QString& file : args.mid(code + 1, words - code - 1))
            for (const QString& s : literals(tools::readUtf8File(file)))
                add(strings, s);
        static const QRegularExpression landmark(QStringLiteral("data-name=\"([^\"]*)\""));
        for (const QString& file : args.mid(words + 1)) {
            const QString text = tools::readUtf8File(file);
            if (file.endsWith(QStringLiteral(".svg"))) {
                for (const auto& m : landmark.globalMatch(text))
                    add(dataTexts, m.captured(1).trimmed());
                continue;
            }
            for (const QString& line : text.split(u'\n'))
                if (!line.startsWith(u'#'))
                    for (const QString& field : line.split(u'\t')) {
                        add(dataTexts, field);
                        for (const QString& word : field.split(u'、'))
                            add(dataTexts, word);
                    }
        }
        // A name, wherever it stands alone, in its reviewed form.
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            strings.insert(it.key(), it.value());

        // The characters the texts are made of, and OpenCC's phrases made of them.
        QSet<QString> characters;
        for (const QMap<QString, Forms>* m : {&strings, &dataTexts})
            for (auto it = m->cbegin(); it != m->cend(); ++it)
                for (const QString& c : charactersOf(it.key()))
                    if (isChinese(c[0])) characters.insert(c);
        const Dictionaries opencc = dictionaries(characters);
        QMap<QString, Forms> conversion; // phrase or character -> its forms
        for (const QString& phrase : opencc.phrases) {
            const QStringList parts = charactersOf(phrase);
            if (std::all_of(parts.begin(), parts.end(),
                            [&](const QString& c) { return characters.contains(c); }))
                conversion.insert(phrase, {taiwan(phrase), hongKong(phrase)});
        }
        for (const QString& c : characters) {
            const Forms f{taiwan(c), hongKong(c)};
            if (f.taiwan != c || f.hongKong != c) conversion.insert(c, f);
        }

        // Folding: every form of a character one with it; a class is written
        // as the form the simplified texts hold (the least, if they hold two).
        Classes classes;
        auto joinForms = [&](const QString& a, const QString& b) {
            if (charactersOf(a).size() == 1 && charactersOf(b).size() == 1 && a != b) classes.join(a, b);
        };
        for (const QString& c : characters) {
            classes.join(c, c);
            QStringList forms = opencc.forms.value(c) << taiwan(c) << hongKong(c);
            for (const QString& f : QStringList(forms))
                forms << taiwan(f) << hongKong(f);
            for (const QString& f : forms) {
                joinForms(c, f);
                joinForms(f, toSimplified(f));
            }
        }
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            for (const QString& form : {it.value().taiwan, it.value().hongKong}) {
                const QStringList a = charactersOf(it.key()), b = charactersOf(form);
                if (a.size() == b.size())
                    for (qsizetype i = 0; i < a.size(); ++i)
                        joinForms(a[i], b[i]);
            }
        for (const QStringList& group : variants)
            for (const QString& c : group)
                joinForms(group.front(), c);
        QHash<QString, QString> formOf; // class -> its form in the texts
        for (const QString& c : classes.members()) {
            QString& w = formOf[classes.root(c)];
            const bool held = characters.contains(c), wHeld = characters.contains(w);
            if (w.isEmpty() || (held && !wHeld) || (held == wHeld && c < w)) w = c;
        }
        QMap<QString, QString> folds;
        for (const QString& c : classes.members())
            // One UTF-16 unit each: a folded text keeps the places of its characters.
            if (const QString w = formOf.value(classes.root(c)); w != c && w.size() == 1 && c.size() == 1)
                folds.insert(c, w);

        QString out =
            QStringLiteral("# 简繁对照表：由构建从程序中的文字和穴名生成，请勿手改。\n"
                           "# s 整段文字（简体、臺灣、香港）  f 输入匹配时视为同一字（字、归并成的字）。\n");
        QString outTexts = QStringLiteral("# 简繁对照表（穴位各栏、经络走向、帮助、病证配穴、检索用词）："
                                          "由构建生成，请勿手改。\n"
                                          "# 字段：类别（s）、简体、臺灣、香港。\n");
        QString outPhrases =
            QStringLiteral("# 运行时拼成的文字按词转换所用的词表：由构建从 phrases.tsv 和 OpenCC "
                           "生成，请勿手改。\n"
                           "# o 审定词语（优先）  p OpenCC 的词和单字；字段：类别、简体、臺灣、香港。\n");
        auto line = [&](QString& to, QChar kind, const QString& a, const QString& b, const QString& c) {
            QString written = kind + u'\t' + escaped(a) + u'\t' + escaped(b);
            if (!c.isNull()) written += u'\t' + escaped(c);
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
        // Every text, also one that stays as it is (足三里): it is then shown
        // as the table holds it, never converted anew.
        for (auto it = strings.cbegin(); it != strings.cend(); ++it)
            line(out, u's', it.key(), it.value().taiwan, it.value().hongKong);
        for (auto it = folds.cbegin(); it != folds.cend(); ++it)
            line(out, u'f', it.key(), it.value(), QString());
        for (auto it = dataTexts.cbegin(); it != dataTexts.cend(); ++it)
            line(outTexts, u's', it.key(), it.value().taiwan, it.value().hongKong);
        for (auto it = reviewed.cbegin(); it != reviewed.cend(); ++it)
            line(outPhrases, u'o', it.key(), it.value().taiwan, it.value().hongKong);
        for (auto it = conversion.cbegin(); it != conversion.cend(); ++it)
            line(outPhrases, u'p', it.key(), it.value().taiwan, it.value().hongKong);

        auto beside = [&](const QString& suffix) {
            QString file = args[0];
            return file.insert(file.lastIndexOf(u'.'), suffix);
        };
        for (const auto& [path, content] :
             {std::pair{args[0], out}, std::pair{beside(QStringLiteral("-texts")), outTexts},
              std::pair{beside(QStringLiteral("-phrases")), outPhrases}})
            tools::writeUtf8File(path, content);
        std::printf("%s: %lld strings, %lld folds; %lld texts; %lld phrases and characters\n",
                    qPrintable(args[0]), static_cast<long long>(strings.size()),
                    static_cast<long long>(folds.size()), static_cast<long long>(dataTexts.size()),
                    static_cast<long long>(conversion.size()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "build-traditional: %s\n", e.what());
        return 1;
    }
    return 0;
}
