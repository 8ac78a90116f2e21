#pragma once

#include <QHash>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>

#include "platform/script.h"

#include <functional>
#include <string_view>

namespace app {

// The shared menu of the views and the ways between windows. It knows every
// window of the set by name, builds each view's menu bar from one table, and
// carries out every menu choice and every jump from a point to another view in
// one place: views never call one another.
class Navigator {
public:
    void add(QWidget* window);
    // The window by name; a window created on first use is created now.
    QWidget* find(QStringView name) const;
    // Whether the window exists already (without creating it).
    QWidget* existing(QStringView name) const;
    // Windows made on first use: `create` makes the window `name` (and keeps it).
    void setFactory(std::function<QWidget*(QStringView name)> create) { create_ = std::move(create); }

    // Brings a window of the set to the front with the show operation. A window
    // not in the set (a view not built) is ignored.
    void show(QStringView name) const;

    // Builds `view`'s menu bar. On the atlas view the item "图谱查询" opens the
    // submenu that `figureMenu` fills instead of showing the view.
    void attachMenu(QMainWindow* view, const std::function<void(QMenu*)>& figureMenu = {});

    // Closing the main window ends the program.
    void setMainWindow(QWidget* window) { main_ = window; }

    enum class Action { Show, HelpIndex, Rest };
    // What a menu item does, chosen on `view`.
    void dispatch(const QWidget* view, Action action, std::string_view target) const;

    // A point shown elsewhere, exactly as the user would bring it up there: the
    // atlas searches its name, the point's meridian page clicks it, the name
    // query view looks it up.
    void showInAtlas(const QString& name) const;
    void showInPage(const QString& name) const;
    void showInNameQuery(const QString& name) const;
    // The atlas on figure n with these points marked, which are `what` ("八会穴").
    void showOnFigure(int figure, const QStringList& names, const QString& what = {}) const;
    // The wall charts, when they are open, on figure n with these points marked,
    // which are `what`; they are not opened for it, nor brought to the front.
    void showOnChart(int figure, const QStringList& names, const QString& what) const;
    // The window 病证配穴 with this condition shown.
    void showTreatment(const QString& condition) const;
    // The points the search window lists now (none when it was never opened).
    QStringList searchResults() const;
    // The three jumps for `name` as menu items (nothing for a name that is no
    // point).
    void addJumps(QMenu* menu, const QString& name) const;

    // 简体 or 繁體 for everything shown, chosen from the help menu, for the
    // session.
    void chooseScript(platform::Script s) const;

private:
    void addScriptMenu(QMenu* help) const;
    QHash<QString, QWidget*> windows_;
    QPointer<QWidget> main_;
    std::function<QWidget*(QStringView)> create_;
};

} // namespace app
