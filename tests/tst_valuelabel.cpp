#include "platform/form.h"
#include "platform/valuelabel.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolTip>

using platform::ValueLabel;

// A value field shows whole lines only, ends a text that does not fit in "…",
// shows the whole text on demand and lets it be selected and copied.
class TestValueLabel : public QObject {
    Q_OBJECT

    static QString longText() { return QString(40, u'长') + QStringLiteral("，") + QString(200, u'文'); }

    static std::unique_ptr<ValueLabel> field(ValueLabel::Lines lines, QSize size, const QString& text)
    {
        platform::installFontSubstitutions();
        auto v = std::make_unique<ValueLabel>(lines);
        v->setFont(platform::pixelFont(platform::kTextFace, 13));
        v->setFixedSize(size);
        v->setText(text);
        return v;
    }

private slots:
    // Every shown line's ink lies inside the box, whatever its height; lines
    // beyond the box are not shown at all, and the last one shown ends in "…".
    void linesAreNeverCutThroughTheMiddle_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("shown");
        using L = ValueLabel::Lines;
        QTest::newRow("one line, 20 high") << int(L::One) << QSize(699, 20) << 1;
        QTest::newRow("one line, 26 high") << int(L::One) << QSize(705, 26) << 1;
        QTest::newRow("wrapped, 26 high") << int(L::Wrapped) << QSize(318, 26) << 1;
        QTest::newRow("wrapped, 27 high") << int(L::Wrapped) << QSize(318, 27) << 1;
        QTest::newRow("wrapped, 39 high") << int(L::Wrapped) << QSize(318, 39) << 2;
        QTest::newRow("wrapped, 40 high") << int(L::Wrapped) << QSize(318, 40) << 2;
        QTest::newRow("wrapped, 60 high") << int(L::Wrapped) << QSize(318, 60) << 4;
    }
    void linesAreNeverCutThroughTheMiddle()
    {
        QFETCH(int, lines);
        QFETCH(QSize, size);
        QFETCH(int, shown);
        auto v = field(ValueLabel::Lines(lines), size, longText());
        QVERIFY(v->isElided());
        QCOMPARE(v->text(), longText()); // the field keeps the whole text
        const QStringList shownLines = v->shownLines();
        QCOMPARE(shownLines.size(), shown);
        QVERIFY(shownLines.back().endsWith(QChar(0x2026)));
        const QFontMetrics fm(v->font());
        const QList<int> baselines = v->baselines();
        for (int i = 0; i < shownLines.size(); ++i) {
            const QRect ink = fm.tightBoundingRect(shownLines[i]).translated(0, baselines[i]);
            QVERIFY2(
                ink.top() >= 0 && ink.bottom() < size.height(),
                qPrintable(QStringLiteral("line %1 ink %2..%3").arg(i).arg(ink.top()).arg(ink.bottom())));
            QVERIFY2(ink.right() < size.width(), qPrintable(shownLines[i]));
            if (i > 0) // no two lines' ink overlaps
                QVERIFY(fm.tightBoundingRect(shownLines[i - 1]).translated(0, baselines[i - 1]).bottom() <
                        ink.top());
        }
        // What is shown is the text's beginning.
        QVERIFY(longText().startsWith(shownLines.join(QString()).chopped(1)));
    }

    void aTextThatFitsIsShownAsItIs()
    {
        auto v = field(ValueLabel::Lines::Wrapped, QSize(318, 40), QStringLiteral("足阳明胃经"));
        QVERIFY(!v->isElided());
        QCOMPARE(v->shownLines(), QStringList{QStringLiteral("足阳明胃经")});
        QCOMPARE(v->fullTextToolTip(), QString());
    }

    // Hovering a shortened value, or giving it the focus, shows the whole text.
    void theWholeTextIsOneStepAway()
    {
        QWidget window;
        auto* box = new QLineEdit(&window);
        ValueLabel* v = field(ValueLabel::Lines::One, QSize(300, 20), longText()).release();
        v->setParent(&window);
        v->move(0, 30);
        window.show();
        box->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), v->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(v, &hover);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY(QToolTip::text().contains(longText()));
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        v->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY(QToolTip::text().contains(longText()));
    }

    // A field never takes the focus and cannot be selected: a drag and Ctrl+C
    // copy nothing. Its context menu copies its text ("复制"), and "复制全部"
    // what its source gives.
    void selectAndCopy()
    {
        auto v = field(ValueLabel::Lines::One, QSize(699, 20), QStringLiteral("头痛、目赤肿痛、齿痛"));
        v->show();
        QVERIFY(QTest::qWaitForWindowExposed(v.get()));
        const QFontMetrics fm(v->font());
        const int x0 = 1, x1 = fm.horizontalAdvance(QStringLiteral("头痛、目赤肿痛")) - 1;
        QTest::mousePress(v.get(), Qt::LeftButton, {}, QPoint(x0, 8));
        QTest::mouseMove(v.get(), QPoint(x1, 8));
        QMouseEvent move(QEvent::MouseMove, QPointF(x1, 8), v->mapToGlobal(QPointF(x1, 8)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v.get(), &move);
        QTest::mouseRelease(v.get(), Qt::LeftButton, {}, QPoint(x1, 8));
        QVERIFY(!v->hasFocus());
        QCOMPARE(v->focusPolicy(), Qt::NoFocus);
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(v.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());

        v->setCopyAllSource([] { return QStringLiteral("合谷 hégǔ LI4\n"); });
        std::unique_ptr<QMenu> menu(v->createContextMenu());
        auto* copy = menu->findChild<QAction*>(QStringLiteral("CopyText"));
        QVERIFY(copy && copy->isEnabled() && copy->text() == QStringLiteral("复制"));
        copy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("头痛、目赤肿痛、齿痛"));
        auto* all = menu->findChild<QAction*>(QStringLiteral("CopyAll"));
        QVERIFY(all && all->isEnabled() && all->text() == QStringLiteral("复制全部"));
        all->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("合谷 hégǔ LI4\n"));

        // An empty field has nothing to copy; without a source there is nothing to copy whole.
        v->setText(QString());
        v->setCopyAllSource({});
        menu.reset(v->createContextMenu());
        QVERIFY(!menu->findChild<QAction*>(QStringLiteral("CopyText"))->isEnabled());
        QVERIFY(!menu->findChild<QAction*>(QStringLiteral("CopyAll"))->isEnabled());
    }

    // "复制" on a shortened text copies the whole text, not what shows; a
    // double click or a drag into the "…" selects nothing.
    void selectionThroughTheEllipsisTakesTheRest()
    {
        auto v = field(ValueLabel::Lines::One, QSize(200, 20), longText());
        v->show();
        QVERIFY(QTest::qWaitForWindowExposed(v.get()));
        const QImage before = v->grab().toImage();
        QTest::mouseDClick(v.get(), Qt::LeftButton, {}, QPoint(10, 8));
        QTest::mousePress(v.get(), Qt::LeftButton, {}, QPoint(1, 8));
        QMouseEvent move(QEvent::MouseMove, QPointF(199, 8), v->mapToGlobal(QPointF(199, 8)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v.get(), &move);
        QTest::mouseRelease(v.get(), Qt::LeftButton, {}, QPoint(199, 8));
        QCOMPARE(v->grab().toImage(), before); // nothing highlighted
        std::unique_ptr<QMenu> menu(v->createContextMenu());
        menu->findChild<QAction*>(QStringLiteral("CopyText"))->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), longText());
    }
};

QTEST_MAIN(TestValueLabel)
#include "tst_valuelabel.moc"
