#include "charts/chartexport.h"
#include "charts/chartpainter.h"
#include "charts/labellayout.h"
#include "meridians/catalogue.h"
#include "platform/datadir.h"

#include <QTest>

#include <set>

// The wall charts without their window: the names on every figure, the mirrored
// dots, the channels.
class TestCharts : public QObject {
    Q_OBJECT

    std::shared_ptr<const records::PointIndex> index_;
    std::unique_ptr<charts::ChartSources> sources_;

    charts::Scene sceneOf(int figure, QSize room, charts::LabelMode labels)
    {
        charts::SceneOptions o;
        o.viewport = QSizeF(room);
        o.labels = labels;
        o.font = charts::labelFont(13);
        return charts::buildScene(sources_->panels({figure}), charts::Focus{}, o);
    }

    // Whether the segment runs through the inside of the box (half a pixel in
    // from its edges: a leader may graze a name).
    static bool passesThrough(const QLineF& s, const QRectF& box)
    {
        const QRectF r = box.adjusted(0.5, 0.5, -0.5, -0.5);
        if (r.isEmpty()) return false;
        if (r.contains(s.p1()) || r.contains(s.p2())) return true;
        const QLineF edges[] = {{r.topLeft(), r.topRight()},
                                {r.topRight(), r.bottomRight()},
                                {r.bottomRight(), r.bottomLeft()},
                                {r.bottomLeft(), r.topLeft()}};
        for (const QLineF& e : edges)
            if (s.intersects(e, nullptr) == QLineF::BoundedIntersection) return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        index_ = records::PointIndex::shared();
        QVERIFY(index_);
        sources_ = std::make_unique<charts::ChartSources>(index_, platform::dataDirectory());
    }

    // Every figure at two sizes: the room of the window on a 1920 x 1080 screen
    // with names, and a small one with names and codes.
    void namesOnEveryFigure_data()
    {
        QTest::addColumn<int>("figure");
        QTest::addColumn<QSize>("room");
        QTest::addColumn<int>("labels");
        for (int n = 1; n <= 25; ++n) {
            QTest::addRow("figure %d, 1400x960, names", n)
                << n << QSize(1400, 960) << int(charts::LabelMode::Name);
            QTest::addRow("figure %d, 800x600, names and codes", n)
                << n << QSize(800, 600) << int(charts::LabelMode::NameAndCode);
        }
    }
    void namesOnEveryFigure()
    {
        QFETCH(int, figure);
        QFETCH(QSize, room);
        QFETCH(int, labels);
        const charts::Scene s = sceneOf(figure, room, charts::LabelMode(labels));
        QVERIFY(!s.dots.empty());

        // No two names touch.
        for (size_t a = 0; a < s.labels.size(); ++a)
            for (size_t b = a + 1; b < s.labels.size(); ++b)
                QVERIFY2(!s.labels[a].rect.intersects(s.labels[b].rect),
                         qPrintable(s.labels[a].text + QStringLiteral(" / ") + s.labels[b].text));
        // No name, and no number of a ruler, covers a dot or another name.
        std::vector<std::pair<QRectF, QString>> boxes;
        for (const charts::Scene::Label& l : s.labels)
            boxes.emplace_back(l.rect, l.text);
        for (const charts::Scene::Ruler& r : s.rulers)
            for (const auto& n : r.numbers) {
                for (const charts::Scene::Label& l : s.labels)
                    QVERIFY2(!n.first.intersects(l.rect),
                             qPrintable(n.second + QStringLiteral(" / ") + l.text));
                boxes.push_back(n);
            }
        for (const auto& [box, text] : boxes)
            for (const charts::Scene::SceneDot& d : s.dots) {
                const double r = s.dotRadius;
                QVERIFY2(!box.intersects(QRectF(d.pos.x() - r, d.pos.y() - r, 2 * r, 2 * r)),
                         qPrintable(text + QStringLiteral(" covers ") + d.name));
            }
        // Every point of the figure is named, by a name that leads to one of its
        // dots.
        std::set<QString> named;
        for (const charts::Scene::Label& l : s.labels) {
            if (l.kind != charts::Scene::LabelKind::Point) continue;
            const charts::Scene::SceneDot& d = s.dots[size_t(l.owner)];
            QVERIFY(l.text.startsWith(d.name));
            QVERIFY(l.rect.contains(l.leader ? l.leader->p2() : l.rect.center()));
            if (l.leader) QVERIFY(QLineF(l.leader->p1(), d.pos).length() <= s.dotRadius + 1);
            named.insert(d.name);
        }
        for (const charts::Scene::SceneDot& d : s.dots)
            QVERIFY2(named.count(d.name), qPrintable(d.name + QStringLiteral(" has no name on the figure")));
        // A name in the margin stands on its dot's side of the midline.
        const auto& midline = sources_->geometry(figure).midline;
        const charts::Scene::Panel& panel = s.panels.front();
        const double split = midline ? panel.toScene({*midline, 0}).x() : panel.rect.center().x();
        for (const charts::Scene::Label& l : s.labels) {
            const QPointF dot = s.dots[size_t(l.owner)].pos;
            if (l.kind != charts::Scene::LabelKind::Point || panel.rect.intersects(l.rect) ||
                std::abs(dot.x() - split) < s.dotRadius)
                continue;
            QVERIFY2((l.rect.center().x() < split) == (dot.x() < split), qPrintable(l.text));
        }
        // No two leaders cross, and no leader runs through a name but its own.
        for (size_t a = 0; a < s.labels.size(); ++a) {
            if (!s.labels[a].leader) continue;
            const QLineF& la = *s.labels[a].leader;
            for (size_t b = 0; b < s.labels.size(); ++b) {
                if (b == a) continue;
                QVERIFY2(!passesThrough(la, s.labels[b].rect),
                         qPrintable(s.labels[a].text + QStringLiteral("'s leader runs through ") +
                                    s.labels[b].text));
                QPointF at;
                if (b > a && s.labels[b].leader)
                    QVERIFY2(la.intersects(*s.labels[b].leader, &at) != QLineF::BoundedIntersection,
                             qPrintable(s.labels[a].text + QStringLiteral("'s leader crosses ") +
                                        s.labels[b].text + QStringLiteral("'s")));
            }
        }
    }

    // A meridian's chart sets its figures side by side: every name stays by its
    // own figure, and no leader runs across another.
    void namesStayByTheirFigure_data()
    {
        QTest::addColumn<int>("page");
        for (int p = 0; p < int(meridians::kMeridianCatalogue.size()); ++p)
            QTest::newRow(std::string(meridians::kMeridianCatalogue[size_t(p)].view).c_str()) << p;
    }
    void namesStayByTheirFigure()
    {
        QFETCH(int, page);
        const charts::ChartRequest request = charts::meridianChart(page, *index_, charts::LabelMode::Name);
        charts::SceneOptions o;
        o.viewport = QSizeF(1400, 960);
        o.labels = request.labels;
        o.font = charts::labelFont(13);
        const charts::Scene s = charts::buildScene(sources_->panels(request.figures), request.focus, o);
        QVERIFY(!s.labels.empty());
        for (const charts::Scene::Label& l : s.labels) {
            if (!l.leader) continue;
            for (const charts::Scene::Panel& p : s.panels) {
                if (p.rect.contains(l.anchor)) continue;
                QVERIFY2(!passesThrough(*l.leader, p.rect) && !p.rect.intersects(l.rect),
                         qPrintable(l.text + QStringLiteral(" is named across 图%1").arg(p.figure)));
            }
        }
    }

    // Figures of both halves of the body: the bilateral points on both sides,
    // inside the outline, and a mirrored dot answers for its point.
    // Figures that show both halves of the body say so.
    void bothHalves_data()
    {
        QTest::addColumn<int>("figure");
        QTest::newRow("胸腹部") << 2;
        QTest::newRow("腰背臀部") << 3;
    }
    void bothHalves()
    {
        QFETCH(int, figure);
        QVERIFY(sources_->geometry(figure).midline);
        const auto& dots = sources_->content(figure).dots;
        QVERIFY(std::any_of(dots.begin(), dots.end(), [](const charts::Dot& d) { return d.mirrored(); }));
    }

    void mirroredDots_data()
    {
        QTest::addColumn<int>("figure");
        for (int n = 1; n <= 25; ++n)
            QTest::addRow("figure %d", n) << n;
    }
    void mirroredDots()
    {
        QFETCH(int, figure);
        const charts::FigureGeometry& g = sources_->geometry(figure);
        const charts::FigureContent& c = sources_->content(figure);
        int mirrored = 0;
        for (const charts::Dot& d : c.dots) {
            if (!d.mirrored()) continue;
            ++mirrored;
            QVERIFY2(g.body.contains(d.centre), qPrintable(d.name));
            const charts::Dot& original = c.dots[size_t(d.original)];
            QCOMPARE(d.name, original.name);
            QCOMPARE(d.centre.y(), original.centre.y());
            QCOMPARE(d.centre.x() - *g.midline, *g.midline - original.centre.x());
        }
        // Both halves shown: every point off the midline, but of the two midline
        // vessels, has a mirror (or the figure places a point there itself).
        if (g.midline)
            for (size_t i = 0; i < c.dots.size(); ++i) {
                const charts::Dot& d = c.dots[i];
                if (d.mirrored() || d.place.page == 12 || d.place.page == 13 ||
                    std::abs(d.centre.x() - *g.midline) <= charts::kHitReach)
                    continue;
                const QPointF mirror(2 * *g.midline - d.centre.x(), d.centre.y());
                const bool sides = std::any_of(c.dots.begin(), c.dots.end(), [&](const charts::Dot& o) {
                    const bool across = (o.centre.x() - *g.midline) * (d.centre.x() - *g.midline) < 0;
                    const bool there = std::abs(o.centre.x() - mirror.x()) <= 2 * charts::kHitReach &&
                                       std::abs(o.centre.y() - mirror.y()) <= 2 * charts::kHitReach;
                    return across && (o.name == d.name || there);
                });
                QVERIFY2(sides, qPrintable(d.name + QStringLiteral(" is on one side only")));
            }
        else
            QCOMPARE(mirrored, 0);
        // A click on a mirrored dot chooses its point, at the window's size.
        const charts::Scene s = sceneOf(figure, QSize(1400, 960), charts::LabelMode::Name);
        for (const charts::Scene::SceneDot& d : s.dots) {
            if (!c.dots[size_t(d.dot)].mirrored()) continue;
            const int hit = s.dotAt(d.pos);
            QVERIFY(hit >= 0);
            QCOMPARE(s.dots[size_t(hit)].name, d.name);
        }
    }

    // The channels join a meridian's points in the order of its course, and
    // stop where the course leaves the figure.
    void channelsFollowTheCourse_data()
    {
        QTest::addColumn<int>("figure");
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("runs");
        QTest::newRow("肺经 on 上肢内侧部")
            << 5 << 0 << QStringList{QStringLiteral("天府 侠白 尺泽 孔最 列缺 经渠 太渊 鱼际 少商")};
        QTest::newRow("任脉 on 胸腹部")
            << 2 << 13
            << QStringList{QStringLiteral(
                   "曲骨 中极 关元 石门 气海 阴交 神阙 水分 下脘 建里 中脘 上脘 巨阙 鸠尾 中庭 "
                   "膻中 玉堂 紫宫 华盖 璇玑 天突")};
        // 承扶 … 委中 are on the leg: the outer line begins afresh at 附分.
        QTest::newRow("膀胱经 on 腰背臀部")
            << 3 << 6
            << QStringList{
                   QStringLiteral(
                       "大杼 风门 肺俞 厥阴俞 心俞 督俞 膈俞 肝俞 胆俞 脾俞 胃俞 三焦俞 肾俞 气海俞 "
                       "大肠俞 关元俞 小肠俞 膀胱俞 中膂俞 白环俞 上髎 次髎 中髎 下髎 会阳"),
                   QStringLiteral("附分 魄户 膏肓 神堂 譩譆 膈关 魂门 阳纲 意舍 胃仓 肓门 志室 胞肓 秩边")};
    }
    void channelsFollowTheCourse()
    {
        QFETCH(int, figure);
        QFETCH(int, page);
        QFETCH(QStringList, runs);
        const charts::FigureContent& c = sources_->content(figure);
        QStringList originals, mirrors;
        for (const charts::ChannelRun& run : c.channels) {
            if (run.page != page) continue;
            QStringList names;
            for (int i : run.dots)
                names << c.dots[size_t(i)].name;
            (c.dots[size_t(run.dots.front())].mirrored() ? mirrors : originals) << names.join(u' ');
        }
        QCOMPARE(originals, runs);
        if (!mirrors.isEmpty()) QCOMPARE(mirrors, runs);
    }

    static charts::LabelRequest request(QPointF at, int band, int otherBand = -1)
    {
        charts::LabelRequest r;
        r.anchor = at;
        r.size = QSizeF(40, 16);
        r.reach = 3;
        r.band = band;
        r.otherBand = otherBand;
        return r;
    }
    static void verifyApart(const charts::LayoutProblem& p, const std::vector<charts::PlacedLabel>& placed)
    {
        QCOMPARE(placed.size(), p.labels.size());
        for (size_t a = 0; a < placed.size(); ++a) {
            for (size_t b = a + 1; b < placed.size(); ++b) {
                QVERIFY(!placed[a].rect.intersects(placed[b].rect));
                if (placed[a].leader && placed[b].leader)
                    QVERIFY(placed[a].leader->intersects(*placed[b].leader, nullptr) !=
                            QLineF::BoundedIntersection);
            }
            for (const QRectF& o : p.obstacles)
                QVERIFY(!placed[a].rect.intersects(o));
        }
    }

    // Where nothing is near, a name stands beside its dot; where every place
    // beside it is taken, it goes aside with a leader, never onto another.
    void crowdedNamesTakeLeaders()
    {
        charts::LayoutProblem p;
        p.area = QRectF(0, 0, 400, 300);
        p.bands = {{QRectF(-150, 0, 150, 300), true}, {QRectF(400, 0, 150, 300), false}};
        // A block of 5 x 5 dots 10 px apart, each name 40 x 16: no room beside
        // the nine inside.
        for (int k = 0; k < 25; ++k) {
            const QPointF at(180 + 10 * (k % 5), 100 + 10 * (k / 5));
            p.obstacles.push_back(QRectF(at - QPointF(4, 4), QSizeF(8, 8)));
            p.labels.push_back(request(at, 1, 0));
        }
        // And one alone.
        p.obstacles.push_back(QRectF(46, 246, 8, 8));
        p.labels.push_back(request(QPointF(50, 250), 0, 1));
        const auto placed = charts::layOutLabels(p);
        verifyApart(p, placed);
        QVERIFY(!placed.back().leader);
        QVERIFY(QLineF(placed.back().rect.center(), QPointF(50, 250)).length() < 40);
        const auto leaders =
            std::count_if(placed.begin(), placed.end(), [](const auto& l) { return l.leader.has_value(); });
        QVERIFY(leaders >= 9);
    }

    // Both halves drawn: a column of points crowded on the left, whose mirrors
    // stand alone on the right, is named on both halves, each name at the dot
    // it stands by and in the margin of that dot's side.
    void namesShareTheHalves()
    {
        charts::LayoutProblem p;
        p.area = QRectF(0, 0, 400, 300);
        p.bands = {{QRectF(-150, 0, 150, 300), true}, {QRectF(400, 0, 150, 300), false}};
        for (int k = 0; k < 20; ++k) {
            const QPointF at(150 + 8 * (k % 2), 40 + 11 * k), mirror(400 - at.x(), at.y());
            for (const QPointF& dot : {at, mirror})
                p.obstacles.push_back(QRectF(dot - QPointF(4, 4), QSizeF(8, 8)));
            charts::LabelRequest r = request(at, 0);
            r.mirror = mirror;
            r.mirrorBand = 1;
            p.labels.push_back(r);
        }
        const auto placed = charts::layOutLabels(p);
        verifyApart(p, placed);
        int mirrored = 0;
        for (size_t i = 0; i < placed.size(); ++i) {
            const charts::PlacedLabel& l = placed[i];
            const QPointF dot = l.atMirror ? *p.labels[i].mirror : p.labels[i].anchor;
            mirrored += l.atMirror;
            if (l.leader)
                QVERIFY(QLineF(l.leader->p1(), dot).length() <= 4);
            else
                QVERIFY(QLineF(l.rect.center(), dot).length() < 40);
            // Left of the midline on the left, right of it on the right.
            QCOMPARE(l.rect.center().x() > 200, l.atMirror);
        }
        QVERIFY(mirrored >= 5);
        QVERIFY(mirrored <= 15);
    }
};

QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
