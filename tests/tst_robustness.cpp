#include "app/windowset.h"
#include "atlas/atlasview.h"
#include "course/catalogue.h"
#include "course/courseview.h"
#include "platform/datadir.h"
#include "platform/errorreport.h"
#include "platform/help.h"
#include "platform/text.h"
#include "testsupport.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QTest>

// Every data file the program reads, missing, empty, cut short or garbage: a
// table stops start-up with a clear message; anything else gives the error
// report and leaves the view as it was. Never a crash, a hang or a second box.
class TestRobustness : public QObject {
    Q_OBJECT

    QTemporaryDir data_;

    enum Damage { Missing, Empty, Truncated, Garbage };

    QString path(const QString& file) const { return data_.filePath(file); }

    // Damages `file`; returns its original content for restore().
    QByteArray damage(const QString& file, Damage how)
    {
        QFile f(path(file));
        f.open(QIODevice::ReadOnly);
        const QByteArray original = f.readAll();
        f.close();
        QByteArray bytes;
        switch (how) {
        case Missing:
            QFile::remove(path(file));
            return original;
        case Empty:
            break;
        case Truncated:
            bytes = original.left(original.size() / 2);
            if (file.endsWith(QLatin1String(".txt"))) {
                // Cut inside a character: keep the first byte of the first two-byte
                // character past the middle.
                qsizetype i = 0;
                while (i < original.size() && (i < original.size() / 2 || uchar(original[i]) < 0x81))
                    i += uchar(original[i]) < 0x80 ? 1 : 2;
                bytes = original.left(i + 1);
            }
            break;
        case Garbage:
            bytes.resize(original.size());
            for (auto& b : bytes)
                b = char(QRandomGenerator::global()->bounded(256));
            break;
        }
        QFile out(path(file));
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
        return original;
    }
    void restore(const QString& file, const QByteArray& original)
    {
        QFile out(path(file));
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(original);
    }
    static void addRows(const QStringList& files)
    {
        const char* names[] = {"missing", "empty", "truncated", "garbage"};
        for (const QString& f : files)
            for (int how = Missing; how <= Garbage; ++how)
                QTest::newRow(qPrintable(f + u' ' + QLatin1String(names[how]))) << f << how;
    }
    static void oneBoxNaming(const testsupport::ModalAnswerer& answerer, const QString& file)
    {
        QCOMPARE(answerer.seen.size(), size_t(1));
        QVERIFY2(answerer.seen[0].text.contains(file), qPrintable(answerer.seen[0].text));
        QCOMPARE(answerer.seen[0].openModals, 1);
    }

private slots:
    void initTestCase()
    {
        QDirIterator it(QStringLiteral(MZ_DATA_DIR), QDir::Files);
        while (it.hasNext()) {
            it.next();
            QVERIFY(QFile::copy(it.filePath(), data_.filePath(it.fileName())));
        }
        platform::setDataDirectory(data_.path());
        QVERIFY(QDir::setCurrent(data_.path()));
    }

    void aBrokenTableStopsStartUp_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("how");
        addRows({QStringLiteral("xwsjk.DB"), QStringLiteral("jlzxxj.db")});
    }
    void aBrokenTableStopsStartUp()
    {
        QFETCH(QString, file);
        QFETCH(int, how);
        const QByteArray original = damage(file, Damage(how));
        testsupport::ModalAnswerer answerer;
        QTimer watchdog; // had start-up gone on; gone with this row
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { QApplication::exit(99); });
        watchdog.start(5000);
        const int code = app::run();
        restore(file, original);
        QCOMPARE(code, 1);
        oneBoxNaming(answerer, file);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }

    void aBrokenFigureKeepsTheAtlasAsItWas_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("how");
        QStringList files;
        for (const atlas::AtlasFigure& f : atlas::kAtlasFigureTable)
            files << platform::toQString(f.file);
        addRows(files);
    }
    void aBrokenFigureKeepsTheAtlasAsItWas()
    {
        QFETCH(QString, file);
        QFETCH(int, how);
        const QByteArray original = damage(file, Damage(how));
        testsupport::ModalAnswerer answerer;
        {
            atlas::TForm18 view;
            if (file == QStringLiteral("qm00011.bmp")) {
                // Figure 1 fails at creation: the built-in picture stays, no figure.
                QCOMPARE(view.CurrentFigure, 0);
                QCOMPARE(view.Image1->image(), atlas::builtInFigure().convertToFormat(QImage::Format_RGB32));
            } else {
                const QImage before = view.Image1->image();
                int n = 0;
                for (const atlas::AtlasFigure& f : atlas::kAtlasFigureTable)
                    if (platform::toQString(f.file) == file) n = f.number;
                platform::guarded([&] { view.FigureItemClick(n); });
                QCOMPARE(view.CurrentFigure, 1);
                QCOMPARE(view.Image1->image(), before);
            }
        }
        restore(file, original);
        oneBoxNaming(answerer, file);
    }

    void aBrokenCourseFileKeepsTheRest_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("how");
        QStringList files;
        for (const course::CourseEntry& e : course::kCourseCatalogue)
            files << platform::toQString(e.picture) << platform::toQString(e.text);
        addRows(files);
    }
    void aBrokenCourseFileKeepsTheRest()
    {
        QFETCH(QString, file);
        QFETCH(int, how);
        const QByteArray original = damage(file, Damage(how));
        testsupport::ModalAnswerer answerer;
        {
            course::TForm19 view;
            const QImage picture = view.Image1->image();
            int index = 0;
            for (size_t i = 0; i < course::kCourseCatalogue.size(); ++i) {
                const course::CourseEntry& e = course::kCourseCatalogue[i];
                if (platform::toQString(e.picture) == file || platform::toQString(e.text) == file)
                    index = int(i);
            }
            view.ComboBox1->setCurrentIndex(index);
            platform::guarded([&] { view.ComboBox1Click(); });
            const auto& entry = course::kCourseCatalogue[size_t(index)];
            if (how == Empty && file.endsWith(QLatin1String(".txt"))) {
                // An empty text is a text: the choice goes through with nothing to read.
                QVERIFY(answerer.seen.empty());
                QCOMPARE(view.Memo1->toPlainText(), QString());
                QVERIFY(view.Timer1->isActive());
                restore(file, original);
                return;
            }
            // The steps before the failing one are done, none after it.
            QCOMPARE(view.Label3->text(), platform::toQString(entry.direction));
            if (file.endsWith(QLatin1String(".txt")))
                QCOMPARE(view.Memo1->toPlainText(), QStringLiteral("\n\n"));
            else
                QVERIFY(view.Memo1->toPlainText().size() > 100);
            QCOMPARE(view.Image1->image(), picture);
            QVERIFY(!view.Timer1->isActive());
        }
        restore(file, original);
        oneBoxNaming(answerer, file);
    }

    void aBrokenHelpFileIsTheViewersBusiness_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("how");
        addRows({QStringLiteral("qmhelp.hlp")});
    }
    void aBrokenHelpFileIsTheViewersBusiness()
    {
        QFETCH(QString, file);
        QFETCH(int, how);
        const QByteArray original = damage(file, Damage(how));
        testsupport::ModalAnswerer answerer;
        platform::help::setFile(file);
        platform::help::command(platform::help::Contents);
        QVERIFY(platform::help::viewer() && platform::help::viewer()->isVisible());
        if (how != Truncated)
            QVERIFY(platform::help::viewer()->toPlainText().contains(QStringLiteral("无法读取帮助文件")));
        platform::help::command(platform::help::Quit);
        restore(file, original);
        QVERIFY(answerer.seen.empty());
    }
};

QTEST_MAIN(TestRobustness)
#include "tst_robustness.moc"
