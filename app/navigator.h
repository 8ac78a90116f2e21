#pragma once

#include "platform/form.h"

#include <QHash>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <string_view>

namespace app {

// The shared menu of the views and the ways between windows. It knows every
// window of the set by name, builds each view's menu bar from one table, and
// carries out every menu choice in one place.
class Navigator {
public:
    void add(QWidget* window);
    QWidget* find(QStringView name) const;

    // Brings a window of the set to the front with the show operation. A window
    // not in the set (a view not built) is ignored.
    void show(QStringView name) const;

    // Builds `view`'s menu bar. On the atlas view the item "图谱查询" opens the
    // submenu that `figureMenu` fills instead of showing the view.
    void attachMenu(platform::Form* view, const std::function<void(QMenu*)>& figureMenu = {});

    // Closing the main window ends the program.
    void setMainWindow(QWidget* window) { main_ = window; }

    enum class Action { Show, HelpIndex, Rest };
    // What a menu item does, chosen on `view`.
    void dispatch(const QWidget* view, Action action, std::string_view target) const;

private:
    QHash<QString, QWidget*> windows_;
    QPointer<QWidget> main_;
};

} // namespace app
