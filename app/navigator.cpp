#include "navigator.h"

#include "app/printout.h"
#include "atlas/atlasview.h"
#include "charts/chartview.h"
#include "conditions/conditionview.h"
#include "meridians/catalogue.h"
#include "meridians/pageview.h"
#include "platform/errorreport.h"
#include "platform/help.h"
#include "platform/shown.h"
#include "platform/text.h"
#include "records/nameview.h"
#include "records/pointindex.h"
#include "search/searchview.h"

#include <QActionGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenuBar>
#include <QShortcut>

namespace app {

namespace {

// The point fields of a view that has them.
records::DetailPanel* panelOf(QWidget* view)
{
    if (auto* v = qobject_cast<records::TForm2*>(view)) return &v->panel();
    if (auto* v = qobject_cast<meridians::MeridianPageView*>(view)) return &v->panel();
    if (auto* v = qobject_cast<atlas::TForm18*>(view)) return &v->panel();
    return nullptr;
}

bool hasPanel(QWidget* view)
{
    return qobject_cast<records::TForm2*>(view) || qobject_cast<meridians::MeridianPageView*>(view) ||
           qobject_cast<atlas::TForm18*>(view);
}

// Item names differ between views: N and a number per item (e.g. N29 for "休息").
struct MenuNumbers {
    int nameQuery, meridians, firstPage, atlas, course, help, index, about, rest;
};

constexpr MenuNumbers kStandardNumbers{1, 2, 3, 18, 19, 28, 20, 21, 29};

constexpr std::pair<std::string_view, MenuNumbers> kNumberExceptions[] = {
    {"TForm2", {2, 1, 6, 3, 21, 4, 22, 23, 5}},
    {"TForm7", {1, 2, 3, 18, 19, 20, 21, 22, 29}},
    {"TForm18", {1, 2, 3, 18, 46, 28, 47, 48, 29}},
};

MenuNumbers numbersOf(const QString& view)
{
    for (const auto& [name, numbers] : kNumberExceptions)
        if (view == platform::toQString(name)) return numbers;
    return kStandardNumbers;
}

QString itemName(int number)
{
    return u'N' + QString::number(number);
}

} // namespace

void Navigator::add(QWidget* window)
{
    windows_.insert(window->objectName(), window);
}

QWidget* Navigator::existing(QStringView name) const
{
    return windows_.value(name.toString());
}

QWidget* Navigator::find(QStringView name) const
{
    if (QWidget* w = existing(name)) return w;
    return create_ ? create_(name) : nullptr;
}

void Navigator::show(QStringView name) const
{
    if (QWidget* w = find(name)) platform::showWindow(w);
}

void Navigator::dispatch(const QWidget* view, Action action, std::string_view target) const
{
    switch (action) {
    case Action::Show: {
        const QString name = platform::toQString(target);
        if (name != view->objectName()) // a view's own item does nothing
            show(name);
        break;
    }
    case Action::HelpIndex:
        platform::help::setFile(QStringLiteral("qmhelp.hlp"));
        platform::help::command(platform::help::Contents, 0);
        break;
    case Action::Rest:
        if (main_) main_->close();
        break;
    }
}

void Navigator::attachMenu(QMainWindow* view, const std::function<void(QMenu*)>& figureMenu)
{
    const MenuNumbers n = numbersOf(view->objectName());
    QMenuBar* bar = view->menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    bar->setNativeMenuBar(false);

    auto item = [&](QWidget* parent, int number, std::u16string_view caption, Action action,
                    std::string_view target) {
        auto* a = new QAction(parent);
        platform::setShownText(a, platform::toQString(caption));
        a->setObjectName(itemName(number));
        QObject::connect(a, &QAction::triggered, view, [this, view, action, target] {
            platform::guarded([&] { dispatch(view, action, target); });
        });
        parent->addAction(a);
        return a;
    };
    auto submenu = [&](int number, std::u16string_view caption) {
        auto* m = new QMenu(bar);
        platform::setShownText(m->menuAction(), platform::toQString(caption));
        m->setObjectName(itemName(number));
        m->menuAction()->setObjectName(itemName(number));
        bar->addMenu(m);
        return m;
    };

    item(bar, n.nameQuery, u"穴名查询", Action::Show, "TForm2");
    // The search view's item stands right after it; it is no item of the
    // forms' numbering, so it is named for what it does.
    item(bar, 0, u"穴位检索", Action::Show, "SearchView")->setObjectName(QStringLiteral("SearchItem"));
    item(bar, 0, u"病证配穴", Action::Show, "ConditionView")->setObjectName(QStringLiteral("ConditionItem"));
    QMenu* pages = submenu(n.meridians, u"经络查询");
    for (size_t i = 0; i < meridians::kMeridianCatalogue.size(); ++i) {
        const auto& page = meridians::kMeridianCatalogue[i];
        item(pages, n.firstPage + int(i), page.title, Action::Show, page.view);
    }
    if (figureMenu)
        figureMenu(submenu(n.atlas, u"图谱查询"));
    else
        item(bar, n.atlas, u"图谱查询", Action::Show, "TForm18");
    // The wall charts stand right after the atlas; like the search's, their
    // item is named for what it does.
    item(bar, 0, u"经穴挂图", Action::Show, "ChartView")->setObjectName(QStringLiteral("ChartItem"));
    item(bar, n.course, u"经络走向", Action::Show, "TForm19");
    item(bar, 0, u"点穴练习", Action::Show, "PracticeView")->setObjectName(QStringLiteral("PracticeItem"));
    // Views with a point, a figure or results to take away print them.
    if (prints(view)) {
        QMenu* print = submenu(0, u"打印");
        print->setObjectName(QStringLiteral("PrintMenu"));
        print->menuAction()->setObjectName(QStringLiteral("PrintMenu"));
        auto action = [&](const char* name, const char* caption, void (*run)(QWidget*)) {
            auto* a = new QAction(print);
            platform::setShownText(a, QString::fromUtf8(caption));
            a->setObjectName(QLatin1String(name));
            if (run)
                QObject::connect(a, &QAction::triggered, view,
                                 [view, run] { platform::guarded([&] { run(view); }); });
            print->addAction(a);
            return a;
        };
        action("PrintItem", "打印…", printView)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
        action("PdfItem", "导出 PDF…", exportPdf);
        // Cards with each point's figure and mark, or texts only, for this view.
        if (exporting::choosesFigures(view)) {
            auto* figures = new QAction(print);
            platform::setShownText(figures, QStringLiteral("附人体图"));
            figures->setObjectName(QStringLiteral("FiguresItem"));
            figures->setCheckable(true);
            figures->setChecked(true);
            print->addAction(figures);
        }
        // The fields take no focus: their card is copied from here, and the
        // focus stays where it is.
        // The panel is asked for when used: a meridian page makes its contents
        // when first shown, not when its menu is made.
        if (hasPanel(view)) {
            print->addSeparator();
            QAction* copy = action("CopyCardItem", "复制穴位资料", nullptr);
            QObject::connect(copy, &QAction::triggered, view, [view] {
                if (const QString card = panelOf(view)->card(); !card.isEmpty())
                    QGuiApplication::clipboard()->setText(card);
            });
            QObject::connect(print, &QMenu::aboutToShow, copy,
                             [copy, view] { copy->setEnabled(!panelOf(view)->shownPoint().isEmpty()); });
        }
    }
    QMenu* help = submenu(n.help, u"帮助");
    item(help, n.index, u"索引", Action::HelpIndex, {});
    item(help, n.about, u"关于...", Action::Show, "TAboutBox");
    addScriptMenu(help);
    item(bar, n.rest, u"休息", Action::Rest, {});

    // F10 opens the view's first menu; the arrow keys go on from there.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), view);
    f10->setObjectName(QStringLiteral("MenuKey"));
    f10->setContext(Qt::WindowShortcut);
    QObject::connect(f10, &QShortcut::activated, bar, [bar] {
        for (QAction* a : bar->actions())
            if (a->menu() && a->isVisible()) {
                bar->setActiveAction(a);
                return;
            }
    });
}

void Navigator::addScriptMenu(QMenu* help) const
{
    // 简体 or 繁體 for everything shown; the captions name the scripts in their
    // own characters and do not follow the choice.
    QMenu* menu = help->addMenu(QString());
    platform::setShownText(menu->menuAction(), QStringLiteral("简繁"));
    menu->setObjectName(QStringLiteral("ScriptMenu"));
    menu->menuAction()->setObjectName(QStringLiteral("ScriptMenu"));
    auto* group = new QActionGroup(menu);
    const std::pair<platform::Script, const char16_t*> choices[] = {
        {platform::Script::Simplified, u"简体"},
        {platform::Script::Taiwan, u"繁體（臺灣）"},
        {platform::Script::HongKong, u"繁體（香港）"},
    };
    const char* names[] = {"ScriptSimplified", "ScriptTaiwan", "ScriptHongKong"};
    for (size_t i = 0; i < std::size(choices); ++i) {
        const platform::Script s = choices[i].first;
        QAction* a = menu->addAction(QString::fromUtf16(choices[i].second));
        a->setObjectName(QLatin1String(names[i]));
        a->setCheckable(true);
        a->setChecked(platform::script() == s);
        group->addAction(a);
        QObject::connect(a, &QAction::triggered, menu,
                         [this, s] { platform::guarded([&] { chooseScript(s); }); });
        QObject::connect(&platform::scriptNotifier(), &platform::ScriptNotifier::changed, a,
                         [a, s] { a->setChecked(platform::script() == s); });
    }
}

void Navigator::chooseScript(platform::Script s) const
{
    // For this session: the program keeps no settings, so the next start takes
    // the script from its command line or the desktop's language again.
    platform::showIn(s);
}

void Navigator::showInAtlas(const QString& name) const
{
    auto* atlas = qobject_cast<atlas::TForm18*>(find(u"TForm18"));
    if (!atlas) return;
    platform::showWindow(atlas);
    atlas->Edit1->setText(platform::shown(name));
    atlas->Edit1KeyPress(QChar(13));
}

void Navigator::showInPage(const QString& name) const
{
    for (const meridians::MeridianPage& page : meridians::kMeridianCatalogue)
        for (std::u16string_view n : page.names)
            if (platform::toQString(n) == name) {
                auto* view = qobject_cast<meridians::MeridianPageView*>(find(platform::toQString(page.view)));
                if (!view) return;
                platform::showWindow(view);
                for (QLabel* label : view->nameLabels())
                    if (platform::sourceText(label) == name) view->PointNameClick(label);
                return;
            }
}

void Navigator::showInNameQuery(const QString& name) const
{
    auto* view = qobject_cast<records::TForm2*>(find(u"TForm2"));
    if (!view) return;
    platform::showWindow(view);
    view->Edit6->setText(platform::shown(name));
    view->Edit6KeyPress(QChar(13));
}

void Navigator::showOnFigure(int figure, const QStringList& names, const QString& what) const
{
    auto* atlas = qobject_cast<atlas::TForm18*>(find(u"TForm18"));
    if (!atlas) return;
    platform::showWindow(atlas);
    atlas->ShowPointsOnFigure(figure, names, what);
}

void Navigator::showOnChart(int figure, const QStringList& names, const QString& what) const
{
    auto* chart = qobject_cast<charts::ChartView*>(existing(u"ChartView"));
    if (!chart || !chart->isVisible()) return;
    chart->markPoints(figure, names, what);
}

void Navigator::showTreatment(const QString& condition) const
{
    auto* view = qobject_cast<conditions::ConditionView*>(find(u"ConditionView"));
    if (!view) return;
    platform::showWindow(view);
    view->showCondition(condition);
}

QStringList Navigator::searchResults() const
{
    QStringList names;
    if (const auto* view = qobject_cast<const search::SearchView*>(existing(u"SearchView")))
        for (const search::Hit& hit : view->currentResult().hits)
            names << hit.point->name();
    return names;
}

void Navigator::addJumps(QMenu* menu, const QString& typed) const
{
    const auto index = records::PointIndex::shared();
    if (!index) return;
    // A name in any script or variant (後谿, 裡內庭), or the code or full pinyin
    // of one point.
    QString name = typed;
    if (!index->find(name)) {
        const records::PointIndex::Point* p = index->findFolded(typed);
        if (!p) p = index->byCodeOrPinyin(typed);
        if (!p) return;
        name = p->name();
    }
    menu->addSeparator();
    auto jump = [&](const QString& text, const char* objectName,
                    void (Navigator::*to)(const QString&) const) {
        QAction* a = menu->addAction(platform::shown(text).arg(platform::shown(name)));
        a->setObjectName(QLatin1String(objectName));
        QObject::connect(a, &QAction::triggered, menu,
                         [this, to, name] { platform::guarded([&] { (this->*to)(name); }); });
    };
    jump(QStringLiteral("在图谱中显示“%1”"), "JumpToAtlas", &Navigator::showInAtlas);
    jump(QStringLiteral("在经络页中显示“%1”"), "JumpToPage", &Navigator::showInPage);
    jump(QStringLiteral("在穴名查询中显示“%1”"), "JumpToNameQuery", &Navigator::showInNameQuery);
}

} // namespace app
