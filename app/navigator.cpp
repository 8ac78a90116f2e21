#include "navigator.h"
#include "platform/text.h"

#include "meridians/catalogue.h"
#include "platform/errorreport.h"
#include "platform/help.h"

#include <QMenuBar>

namespace app {

namespace {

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
    return QStringLiteral("N%1").arg(number);
}

} // namespace

void Navigator::add(QWidget* window)
{
    windows_.insert(window->objectName(), window);
}

QWidget* Navigator::find(QStringView name) const
{
    return windows_.value(name.toString());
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

void Navigator::attachMenu(platform::Form* view, const std::function<void(QMenu*)>& figureMenu)
{
    const MenuNumbers n = numbersOf(view->objectName());
    QMenuBar* bar = view->menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    bar->setNativeMenuBar(false);

    auto item = [&](QWidget* parent, int number, std::u16string_view caption, Action action,
                    std::string_view target) {
        auto* a = new QAction(platform::toQString(caption), parent);
        a->setObjectName(itemName(number));
        QObject::connect(a, &QAction::triggered, view, [this, view, action, target] {
            platform::guarded([&] { dispatch(view, action, target); });
        });
        parent->addAction(a);
        return a;
    };
    auto submenu = [&](int number, std::u16string_view caption) {
        auto* m = new QMenu(platform::toQString(caption), bar);
        m->setObjectName(itemName(number));
        m->menuAction()->setObjectName(itemName(number));
        bar->addMenu(m);
        return m;
    };

    item(bar, n.nameQuery, u"穴名查询", Action::Show, "TForm2");
    QMenu* pages = submenu(n.meridians, u"经络查询");
    for (size_t i = 0; i < meridians::kMeridianCatalogue.size(); ++i) {
        const auto& page = meridians::kMeridianCatalogue[i];
        item(pages, n.firstPage + int(i), page.title, Action::Show, page.view);
    }
    if (figureMenu)
        figureMenu(submenu(n.atlas, u"图谱查询"));
    else
        item(bar, n.atlas, u"图谱查询", Action::Show, "TForm18");
    item(bar, n.course, u"经络走向", Action::Show, "TForm19");
    QMenu* help = submenu(n.help, u"帮助");
    item(help, n.index, u"索引", Action::HelpIndex, {});
    item(help, n.about, u"关于...", Action::Show, "TAboutBox");
    item(bar, n.rest, u"休息", Action::Rest, {});
}

} // namespace app
