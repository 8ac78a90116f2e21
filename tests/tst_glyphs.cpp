#include "app/windowset.h"
#include "course/catalogue.h"
#include "platform/datadir.h"
#include "platform/form.h"
#include "platform/script.h"
#include "platform/shown.h"
#include "platform/text.h"
#include "platform/textfile.h"
#include "records/completion.h"
#include "records/nameview.h"
#include "records/pointindex.h"

#include <QAbstractItemView>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QLabel>
#include <QMenu>
#include <QPainterPath>
#include <QRawFont>
#include <QTest>
#include <QTextDocument>
#include <QTextLayout>

#include <map>
#include <set>

// Every character the program shows has a glyph in the faces it ships with: a
// character without one would show as a blank.
class TestGlyphs : public QObject {
    Q_OBJECT

    // Characters without a glyph, with where the first one was seen.
    std::map<char32_t, QString> missing_;
    std::set<std::pair<QString, char32_t>> checked_;

    // Lays each character out in `font` as the program draws it, font fallback
    // included. A glyph index 0 is the blank of a missing glyph; a glyph without
    // an outline draws a blank too (UKai maps 㖞 to an empty one).
    void check(const QString& where, const QString& text, const QFont& font)
    {
        const QString key = font.key();
        for (char32_t c : text.toUcs4()) {
            if (c < 0x20 || QChar::isSpace(c) || !checked_.insert({key, c}).second) continue;
            QTextLayout layout(QString::fromUcs4(&c, 1), font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            bool drawn = false;
            for (const QGlyphRun& run : layout.glyphRuns())
                for (quint32 glyph : run.glyphIndexes())
                    drawn = drawn || (glyph != 0 && !run.rawFont().pathForGlyph(glyph).isEmpty());
            if (!drawn && !missing_.count(c)) missing_[c] = where;
        }
    }
    static QFont valueFont() { return platform::pixelFont(platform::kTextFace, 13); }

private slots:
    void initTestCase()
    {
        platform::installFontSubstitutions();
        // The faces the layouts name stand for the fonts the program ships with.
        // (fontconfig names them in the desktop's language)
        QVERIFY(QStringList({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("文泉驿微米黑")})
                    .contains(QFontInfo(valueFont()).family()));
        QVERIFY(QFontInfo(platform::pixelFont(platform::kCaptionFace, 21))
                    .family()
                    .contains(QStringLiteral("UKai")));
        platform::setDataDirectory(QStringLiteral(MZ_DATA_DIR));
        QVERIFY(QDir::setCurrent(QStringLiteral(MZ_DATA_DIR)));
    }

    // The check itself finds a character that no face has.
    void aMissingGlyphIsFound()
    {
        check(QStringLiteral("probe"), QStringLiteral("口眼㖞斜"), valueFont());
        QCOMPARE(missing_.size(), size_t(1));
        QCOMPARE(missing_.begin()->first, char32_t(0x359E));
        missing_.clear();
        checked_.clear();
    }

    void everyShownCharacterHasAGlyph()
    {
        // The six fields, names, pinyin and codes of every point.
        // The six fields in the value face; names, pinyin and codes also as the
        // completion lists show them.
        records::TForm2 nameView;
        const QFont listFont = nameView.findChild<records::PointCompletion*>()->completer()->popup()->font();
        const records::PointIndex index = records::PointIndex::fromTable();
        QCOMPARE(index.points().size(), size_t(406));
        for (const auto& p : index.points()) {
            for (const QString& column : p.columns)
                if (&column != &p.pinyin()) {
                    check(p.name(), column, valueFont());
                    // and as 繁體 shows them
                    for (platform::Script s : {platform::Script::Taiwan, platform::Script::HongKong})
                        check(p.name(), platform::shown(column, s), valueFont());
                }
            check(p.name(), p.name() + p.pinyin() + p.code(), listFont);
        }
        // The course texts, as the program reads them.
        for (const course::CourseEntry& e : course::kCourseCatalogue) {
            const QString file = platform::toQString(e.text);
            const QString text = platform::readGbkText(file);
            check(file, text, valueFont());
            for (platform::Script s : {platform::Script::Taiwan, platform::Script::HongKong})
                check(file, platform::shown(text, s), valueFont());
        }
        // The help.
        QFile help(QStringLiteral("qmhelp.hlp"));
        QVERIFY(help.open(QIODevice::ReadOnly));
        QTextDocument document;
        document.setHtml(QString::fromUtf8(help.readAll()));
        check(QStringLiteral("qmhelp.hlp"), document.toPlainText(), QApplication::font());
        // Every caption, label, menu item and list entry of every window.
        app::WindowSet windows;
        windows.create();
        // Made on first use.
        for (QStringView later : {u"SearchView", u"ConditionView", u"ChartView"})
            QVERIFY(windows.find(later));
        // Views make their labels when first shown: show every one.
        for (const QString& name : windows.names())
            windows.find(name)->show();
        // In each script.
        for (platform::Script s :
             {platform::Script::Simplified, platform::Script::Taiwan, platform::Script::HongKong}) {
            platform::showIn(s);
            for (QWidget* top : QApplication::topLevelWidgets()) {
                const QString where = top->objectName();
                check(where, top->windowTitle(), QApplication::font());
                for (auto* l : top->findChildren<QLabel*>())
                    check(where, l->text(), l->font());
                for (auto* m : top->findChildren<QMenu*>()) {
                    check(where, m->title(), m->font());
                    for (QAction* a : m->actions())
                        check(where, a->text(), m->font());
                }
                for (auto* b : top->findChildren<QAbstractButton*>())
                    check(where, b->text(), b->font());
                for (auto* c : top->findChildren<QComboBox*>())
                    for (int i = 0; i < c->count(); ++i)
                        check(where, c->itemText(i), c->font());
            }
        }
        platform::showIn(platform::Script::Simplified);
        QStringList report;
        for (const auto& [c, where] : missing_)
            report << QStringLiteral("U+%1 %2 in %3")
                          .arg(uint(c), 4, 16, QLatin1Char('0'))
                          .arg(QString::fromUcs4(&c, 1), where);
        QVERIFY2(report.isEmpty(), qPrintable(report.join(QStringLiteral("; "))));
    }
};

int main(int argc, char* argv[])
{
    // Fonts as a Chinese desktop chooses them: there the application font is a
    // Chinese face too.
    qputenv("FC_LANG", "zh-cn");
    QApplication app(argc, argv);
    TestGlyphs test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_glyphs.moc"
