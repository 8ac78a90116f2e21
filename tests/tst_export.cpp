#include "app/printout.h"
#include "platform/shown.h"
#include "records/nameview.h"
#include "testsupport.h"
#include "app/windowset.h"
#include "atlas/atlasview.h"
#include "conditions/conditionview.h"
#include "conditions/treatments.h"
#include "platform/datadir.h"
#include "records/pointindex.h"
#include "search/searchview.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString squeezed(QString s)
{
    return s.remove(QRegularExpression(QStringLiteral("\\s")));
}

// The text of each page of a PDF, blanks removed.
QStringList pageTexts(const QString& file, bool raw = false)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    if (!info.waitForFinished(60000)) return {};
    const QRegularExpressionMatch count =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
    QStringList pages;
    for (int n = 1; count.hasMatch() && n <= count.captured(1).toInt(); ++n) {
        QProcess p;
        QStringList args{QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"), QString::number(n),
                         QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")};
        if (raw) args.prepend(QStringLiteral("-raw"));
        p.start(QStringLiteral("pdftotext"), args);
        if (!p.waitForFinished(60000)) return {};
        pages << squeezed(QString::fromUtf8(p.readAllStandardOutput()));
    }
    return pages;
}

} // namespace

// Handouts: pages that never split a card or a field.
class TestExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        platform::setDataDirectory(QStringLiteral(MZ_DATA_DIR));
        app::prepare();
    }

    // Every card's head and its six fields stand on one page: no card, field or
    // heading is split from the rest, with figures or as texts only.
    void noCardIsSplit_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("figures");
        QTest::newRow("八会穴, texts only") << QStringLiteral("八会穴") << false;
        QTest::newRow("募穴, texts only") << QStringLiteral("募穴") << false;
        QTest::newRow("八会穴, with figures") << QStringLiteral("八会穴") << true;
    }
    void noCardIsSplit()
    {
        QFETCH(QString, query);
        QFETCH(bool, figures);
        app::WindowSet windows;
        windows.create();
        auto* search = qobject_cast<search::SearchView*>(windows.find(u"SearchView"));
        search->searchFor(query);
        const app::Printout printout = app::printoutOf(search, figures);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("handout.pdf"));
        app::writePdf(printout, file);
        const QStringList pages = pageTexts(file);
        QVERIFY2(!pages.isEmpty(), "pdftotext (poppler-utils) read nothing");
        int previous = 0;
        for (const search::Hit& hit : search->currentResult().hits) {
            const auto& p = *hit.point;
            const QString head = p.name() + records::PointIndex::joinedPinyin(p.pinyin()) + p.code();
            const auto on = std::find_if(pages.begin(), pages.end(), [&](const QString& t) { return t.contains(head); });
            QVERIFY2(on != pages.end(), qPrintable(head));
            const int page = int(on - pages.begin());
            QVERIFY(page >= previous); // in the order of the results
            previous = page;
            for (records::Column c : {records::Column::Meridian, records::Column::Location,
                                      records::Column::Indications, records::Column::Technique,
                                      records::Column::Category, records::Column::Notes})
                QVERIFY2(on->contains(squeezed(p.text(c))),
                         qPrintable(QStringLiteral("%1 on page %2: %3").arg(head).arg(page + 1).arg(p.text(c))));
        }
        // With figures each point has its page and its figure.
        if (figures) {
            QCOMPARE(pages.size(), search->currentResult().hits.size());
            QProcess images;
            images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
            QVERIFY(images.waitForFinished(60000));
            QCOMPARE(QString::fromUtf8(images.readAllStandardOutput()).count(QStringLiteral(" image ")),
                     int(pages.size()));
        }
    }

    // A treatment's handout that needs two pages breaks only between its
    // cards: the treatment (the condition's heading, 主穴, 配穴, 操作, 方义,
    // 备注) stands whole on the first page, and the cards of its 主穴 under
    // their heading, which fit on one page, stand together on one page, each
    // with its head, 定位 and 操作; no heading stays at a page's foot.
    void aLongHandoutBreaksBetweenCards_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::newRow("扭伤, seven regions") << QStringLiteral("扭伤");
    }
    void aLongHandoutBreaksBetweenCards()
    {
        QFETCH(QString, condition);
        app::WindowSet windows;
        windows.create();
        auto* view = qobject_cast<conditions::ConditionView*>(windows.find(u"ConditionView"));
        QVERIFY(view && view->showCondition(condition));
        const conditions::Condition& c = *view->shownCondition();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("handout.pdf"));
        app::writePdf(app::printoutOf(view), file);
        // In the order drawn, so that the two cards of a row do not interleave.
        const QStringList pages = pageTexts(file, true);
        QVERIFY2(pages.size() >= 2, "the handout fits on one page: no page break to test");

        // Each field with its title, whole.
        for (const auto& [title, text] : {std::pair{QStringLiteral("操作"), c.method},
                                          std::pair{QStringLiteral("方义"), c.rationale},
                                          std::pair{QStringLiteral("备注"), c.note}})
            QVERIFY2(pages[0].contains(squeezed(title + text)), qPrintable(title));
        QVERIFY(pages[0].startsWith(c.name));
        for (const auto* lines : {&c.main, &c.added})
            for (const conditions::PointLine& line : *lines)
                for (const QString& written : line.points)
                    QVERIFY2(pages[0].contains(written), qPrintable(written));

        const auto index = records::PointIndex::shared();
        const QStringList cards = conditions::Treatments::fromDataDirectory().mainPoints(c, *index);
        QVERIFY(cards.size() > 10);
        const QString heading = QStringLiteral("主穴定位与刺法");
        const auto on = std::find_if(pages.begin(), pages.end(), [&](const QString& t) { return t.contains(heading); });
        QVERIFY(on != pages.end());
        for (const QString& card : cards) {
            // The card as drawn: head, 定位 and 操作 in one run of text.
            const records::PointIndex::Point* p = index->find(card);
            const QString whole =
                squeezed(p->name() + records::PointIndex::joinedPinyin(p->pinyin()) + p->code() +
                         p->text(records::Column::Meridian) + QStringLiteral("定位：") +
                         p->text(records::Column::Location) + QStringLiteral("操作：") +
                         p->text(records::Column::Technique));
            QVERIFY2(on->contains(whole), qPrintable(QStringLiteral("%1 not whole on page %2").arg(card).arg(on - pages.begin() + 1)));
        }
    }

    // The atlas prints and names what it shows: the point looked up, then the
    // points a search marked (its panel lists them), then a figure chosen.
    void theAtlasPrintsWhatItShows()
    {
        app::WindowSet windows;
        windows.create();
        auto* atlasView = qobject_cast<atlas::TForm18*>(windows.find(u"TForm18"));
        atlasView->Edit1->setText(QStringLiteral("足三里"));
        QTest::keyClick(atlasView->Edit1, Qt::Key_Return);
        app::Printout p = app::printoutOf(atlasView);
        QCOMPARE(exporting::fileNameFor(p.title), QStringLiteral("足三里_图8.pdf"));
        QVERIFY(p.html.contains(QStringLiteral("足三里")));

        auto* search = qobject_cast<search::SearchView*>(windows.find(u"SearchView"));
        search->searchFor(QStringLiteral("八会穴"));
        const QStringList onChest = search::figuresOf(search->currentResult().hits).at(2);
        QListWidget* figures = search->figures();
        for (int i = 0; i < figures->count(); ++i)
            if (figures->item(i)->data(Qt::UserRole).toInt() == 2) emit figures->itemActivated(figures->item(i));
        QCOMPARE(atlasView->CurrentFigure, 2);
        QCOMPARE(atlasView->showing().marked, onChest);
        const auto& rows = atlasView->panel().rows();
        QVERIFY2(rows[0].value->text().contains(QStringLiteral("八会穴")), qPrintable(rows[0].value->text()));
        QCOMPARE(rows[1].value->text(), onChest.join(u'、'));
        QCOMPARE(atlasView->Edit1->text(), QString());
        p = app::printoutOf(atlasView);
        QCOMPARE(exporting::fileNameFor(p.title), QStringLiteral("八会穴_图2.pdf"));
        QCOMPARE(p.html.count(QStringLiteral("<h2>")), int(onChest.size()));
        for (const QString& name : onChest)
            QVERIFY2(p.html.contains(QStringLiteral("<h2>") + name), qPrintable(name));
        QVERIFY(!p.html.contains(QStringLiteral("足三里")));

        // Another figure: the marks and their list are gone.
        atlasView->FigureItemClick(5);
        QVERIFY(atlasView->showing().marked.isEmpty());
        QCOMPARE(rows[0].value->text(), QString());
        p = app::printoutOf(atlasView);
        QCOMPARE(exporting::fileNameFor(p.title), QStringLiteral("图5_上肢内侧部.pdf"));
        QVERIFY(!p.html.contains(QStringLiteral("<h2>")));
    }

    // The save dialog speaks Chinese, in the script on show, and starts in the
    // home folder, in ~/Documents once there is one, then where the last file
    // went.
    void theSaveDialog()
    {
        app::WindowSet windows;
        windows.create();
        auto* view = qobject_cast<records::TForm2*>(windows.find(u"TForm2"));
        view->show();
        view->Edit6->setText(QStringLiteral("合谷"));
        QTest::keyClick(view->Edit6, Qt::Key_Return);
        struct Seen {
            QString folder, buttons;
        };
        // Answers the dialog: cancelled, or the file `saveAs` chosen.
        auto exportOnce = [&](const QString& saveAs) {
            Seen seen;
            QTimer timer;
            timer.setInterval(10);
            connect(&timer, &QTimer::timeout, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog || !dialog->isVisible()) return;
                timer.stop();
                seen.folder = dialog->directory().absolutePath();
                auto* box = dialog->findChild<QDialogButtonBox*>();
                for (QAbstractButton* b : box->buttons())
                    seen.buttons += b->text();
                if (saveAs.isEmpty()) {
                    dialog->reject();
                } else {
                    dialog->selectFile(saveAs);
                    for (QAbstractButton* b : box->buttons())
                        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) b->click();
                }
            });
            timer.start();
            exporting::exportPdf(view);
            return seen;
        };
        const QString home = QDir::homePath();
        Seen seen = exportOnce({});
        QCOMPARE(seen.folder, home);
        QVERIFY2(seen.buttons.contains(QStringLiteral("保存")) && seen.buttons.contains(QStringLiteral("取消")),
                 qPrintable(seen.buttons));
        QVERIFY(QDir(home).mkdir(QStringLiteral("Documents")));
        QCOMPARE(exportOnce({}).folder, QDir(home).filePath(QStringLiteral("Documents")));
        QTemporaryDir elsewhere;
        const QString file = elsewhere.filePath(QStringLiteral("合谷.pdf"));
        exportOnce(file);
        QVERIFY(QFileInfo(file).size() > 0);
        platform::showIn(platform::Script::Taiwan);
        seen = exportOnce({});
        platform::showIn(platform::Script::Simplified);
        QCOMPARE(seen.folder, elsewhere.path());
        QVERIFY2(seen.buttons.contains(QStringLiteral("儲存")), qPrintable(seen.buttons));
    }

    // Nothing to print or export is said with an information icon, not an
    // error's.
    void nothingToExportIsNoError()
    {
        app::WindowSet windows;
        windows.create();
        QWidget* view = windows.find(u"TForm3");
        testsupport::ModalAnswerer answerer;
        for (const char* item : {"PdfItem", "PrintItem"})
            view->findChild<QAction*>(QLatin1String(item))->trigger();
        QCOMPARE(answerer.seen.size(), size_t(2));
        for (const auto& box : answerer.seen) {
            QCOMPARE(box.icon, QMessageBox::Information);
            QCOMPARE(box.title, QStringLiteral("明针图录"));
        }
    }
};

int main(int argc, char* argv[])
{
    // A home of its own, without ~/Documents at first.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toLocal8Bit());
    QApplication application(argc, argv);
    TestExport test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_export.moc"
