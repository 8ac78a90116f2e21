#include "platform/datadir.h"
#include "records/nameview.h"
#include "testsupport.h"

#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QTest>

#include <sqlite3.h>

#include <memory>

using records::TForm2;

class TestNameQuery : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<TForm2> view_;

    QString value(const char* label) const { return view_->findChild<QLabel*>(QLatin1String(label))->text(); }
    QStringList panel() const
    {
        return {value("Label10"), value("Label11"), value("Label12"),
                value("Label13"), value("Label14"), value("Label15")};
    }
    void enter(const QString& typed)
    {
        view_->Edit6->clear();
        testsupport::commitText(view_->Edit6, typed);
        QTest::keyClick(view_->Edit6, Qt::Key_Return);
    }
    static QStringList zhongfu()
    {
        return {
            QStringLiteral("手太阴肺经"),       QStringLiteral("在胸部，横平第1肋间隙，前正中线旁开6寸。"),
            QStringLiteral("咳嗽、气喘。"),     QStringLiteral("向外斜刺0.5～0.8寸。"),
            QStringLiteral("募穴（肺之募穴）"), QStringLiteral("别名：膺中俞。")};
    }

private slots:
    void initTestCase()
    {
        const QStringList z = zhongfu();
        testsupport::writeTable(
            dir_.path(),
            {
                testsupport::row(QStringLiteral("中府"), z[0], z[1], z[2], z[3], z[4], z[5]),
                testsupport::row(QStringLiteral("云门"), QStringLiteral("手太阴肺经"),
                                 QStringLiteral("在锁骨下窝。"), QString(), QString(), QString(), QString()),
                testsupport::row(QStringLiteral("长文"), QString(), QString(300, u'长')),
            });
        platform::setDataDirectory(dir_.path());
    }
    void init()
    {
        view_ = std::make_unique<TForm2>();
        view_->show();
        QVERIFY(QTest::qWaitForWindowActive(view_.get()));
    }
    void cleanup() { view_.reset(); }

    void layoutMatchesTheForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("Edit6") << "Edit6" << QRect(379, 104, 98, 24);
        QTest::newRow("Label10") << "Label10" << QRect(86, 277, 699, 20);
        QTest::newRow("Label15") << "Label15" << QRect(86, 472, 699, 20);
        QTest::newRow("Bevel1") << "Bevel1" << QRect(80, 270, 713, 33);
        QTest::newRow("Bevel6") << "Bevel6" << QRect(80, 465, 713, 34);
    }
    void layoutMatchesTheForm()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QCOMPARE(view_->findChild<QWidget*>(name)->geometry(), geometry);
        QCOMPARE(view_->findChild<QLabel*>(QStringLiteral("Label5"))->text(), QStringLiteral("特定穴"));
        QCOMPARE(view_->findChild<QLabel*>(QStringLiteral("label1"))->pos(), QPoint(306, 104));
        QCOMPARE(QApplication::focusWidget(), view_->Edit6);
    }

    void enterShowsTheSixFields()
    {
        enter(QStringLiteral("中府"));
        QCOMPARE(panel(), zhongfu());
        QCOMPARE(view_->Edit6->text(), QStringLiteral("中府"));
        QCOMPARE(QApplication::focusWidget(), view_->Edit6);
    }

    // A click, a double click or a drag on a field leaves the keyboard in the
    // name box: what is typed next is looked up.
    void theFieldsLeaveTheKeyboardToTheNameBox_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("gesture"); // 0 click, 1 double click, 2 drag
        QTest::newRow("click on 定位") << "Label11" << 0;
        QTest::newRow("double click on 主治") << "Label12" << 1;
        QTest::newRow("drag over 附注") << "Label15" << 2;
    }
    void theFieldsLeaveTheKeyboardToTheNameBox()
    {
        QFETCH(QString, field);
        QFETCH(int, gesture);
        enter(QStringLiteral("云门"));
        auto* value = view_->findChild<platform::ValueLabel*>(field);
        if (gesture == 0) QTest::mouseClick(value, Qt::LeftButton, {}, QPoint(20, 8));
        if (gesture == 1) QTest::mouseDClick(value, Qt::LeftButton, {}, QPoint(20, 8));
        if (gesture == 2) {
            QTest::mousePress(value, Qt::LeftButton, {}, QPoint(2, 8));
            QMouseEvent move(QEvent::MouseMove, QPointF(300, 8), value->mapToGlobal(QPointF(300, 8)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(value, &move);
            QTest::mouseRelease(value, Qt::LeftButton, {}, QPoint(300, 8));
        }
        // Typed as a user types, to whatever has the keyboard.
        QWidget* keyboard = nullptr;
        QTest::keyClick(keyboard, Qt::Key_A, Qt::ControlModifier);
        QTest::sendKeyEvent(QTest::Click, keyboard, Qt::Key_unknown, QStringLiteral("中府"), Qt::NoModifier);
        QTest::keyClick(keyboard, Qt::Key_Return);
        QCOMPARE(view_->Edit6->text(), QStringLiteral("中府"));
        QCOMPARE(panel(), zhongfu());
    }

    void otherKeysLeaveThePanel()
    {
        enter(QStringLiteral("中府"));
        QTest::keyClicks(view_->Edit6, QStringLiteral("abc"));
        QTest::keyClick(view_->Edit6, Qt::Key_Backspace);
        QTest::keyClick(view_->Edit6, Qt::Key_Tab);
        QCOMPARE(panel(), zhongfu());
        QCOMPARE(view_->Edit6->text(), QStringLiteral("中府ab"));
    }

    void unknownNamesShowTheMessage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("10000 characters") << QString(10000, u'穴');
        QTest::newRow("sql injection") << "' OR 1=1 --";
        QTest::newRow("percent") << "%";
        QTest::newRow("underscore") << "_";
        QTest::newRow("double quote") << "\"";
        QTest::newRow("control characters") << "中\x01府\x7f";
        QTest::newRow("leading blank") << " 中府";
        QTest::newRow("trailing blank") << "中府 ";
        QTest::newRow("prefix") << "中";
        QTest::newRow("not a point") << "不存在";
    }
    void unknownNamesShowTheMessage()
    {
        QFETCH(QString, typed);
        enter(QStringLiteral("中府")); // so the clearing shows
        enter(typed);
        QCOMPARE(panel(), (QStringList{TForm2::kNotFound, {}, {}, {}, {}, {}}));
        QCOMPARE(view_->Edit6->text(), typed);
        enter(QStringLiteral("中府"));
        QCOMPARE(panel(), zhongfu());
    }

    void emptyColumnsShowEmptyFieldsAndLongTextIsCut()
    {
        enter(QStringLiteral("云门"));
        QCOMPARE(panel(),
                 (QStringList{QStringLiteral("手太阴肺经"), QStringLiteral("在锁骨下窝。"), {}, {}, {}, {}}));
        enter(QStringLiteral("长文"));
        QLabel* location = view_->findChild<QLabel*>(QStringLiteral("Label11"));
        QCOMPARE(location->text().size(), 300);
        QCOMPARE(location->geometry(), QRect(86, 316, 699, 20));
        QVERIFY(!location->wordWrap());
        QCOMPARE(value("Label10"), QString()); // an empty 归经 shows as empty
        // Cut with a sign, and whole in the tooltip.
        auto* cut = qobject_cast<platform::ValueLabel*>(location);
        QVERIFY(cut && cut->isElided());
        QVERIFY(cut->shownLines().front().endsWith(QChar(0x2026)));
        QVERIFY(cut->fullTextToolTip().contains(QString(300, u'长')));
    }

    // "复制全部" on any value copies the card of the point shown; after a
    // not-found message there is nothing to copy.
    void copyAllCopiesTheWholeCard()
    {
        enter(QStringLiteral("中府"));
        auto* value = view_->findChild<platform::ValueLabel*>(QStringLiteral("Label13"));
        std::unique_ptr<QMenu> menu(value->createContextMenu());
        QGuiApplication::clipboard()->clear();
        menu->findChild<QAction*>(QStringLiteral("CopyAll"))->trigger();
        const QStringList z = zhongfu();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("中府\n归经：%1\n定位：%2\n主治：%3\n操作：%4\n特定穴：%5\n附注：%6\n")
                     .arg(z[0], z[1], z[2], z[3], z[4], z[5]));
        enter(QStringLiteral("不存在"));
        menu.reset(value->createContextMenu());
        QVERIFY(!menu->findChild<QAction*>(QStringLiteral("CopyAll"))->isEnabled());
    }
};

// A table that lacks a column the view reads: the handler stops at that column
// with the error report; what it filled before stays.
class TestNameQueryMissingColumn : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
private slots:
    void missingColumnIsReportedAndEarlierFieldsStay()
    {
        const QString path = dir_.filePath(QStringLiteral("xwsjk.DB"));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        QCOMPARE(
            sqlite3_exec(
                db,
                "CREATE TABLE xwsjk (穴名 TEXT, 归经 TEXT, 定位 TEXT, 操作 TEXT, 特定穴 TEXT, 附注 TEXT);"
                "INSERT INTO xwsjk VALUES ('中府', '手太阴肺经', '在胸部。', '斜刺。', '募穴', '');",
                nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
        platform::setDataDirectory(dir_.path());

        TForm2 view;
        view.show();
        testsupport::ModalAnswerer answerer;
        testsupport::commitText(view.Edit6, QStringLiteral("中府"));
        QTest::keyClick(view.Edit6, Qt::Key_Return);
        QCOMPARE(answerer.seen.size(), size_t(1));
        QVERIFY2(answerer.seen[0].text.contains(QStringLiteral("“主治”")), qPrintable(answerer.seen[0].text));
        // 定位 is read first, then 归经; 主治 stops the fill.
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("Label11"))->text(), QStringLiteral("在胸部。"));
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("Label10"))->text(), QStringLiteral("手太阴肺经"));
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("Label13"))->text(), QString());
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("Label14"))->text(), QString());
        QVERIFY(view.isVisible());
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TestNameQuery a;
    TestNameQueryMissingColumn b;
    return QTest::qExec(&a, argc, argv) | QTest::qExec(&b, argc, argv);
}
#include "tst_namequery.moc"
