#pragma once

#include "conditions/treatments.h"
#include "search/lists.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>

class QLineEdit;
class QMenu;
class QPushButton;
class QTextBrowser;
class QToolButton;
class QTreeWidget;

namespace conditions {

// Where the window leads: the other views and printing, through the program.
struct Actions {
    // The three jumps for a point, added to `menu`.
    std::function<void(QMenu* menu, const QString& point)> jumpMenu;
    // The atlas (and the wall charts, when open) on figure n with these points
    // marked, which are the treatment of `condition`.
    std::function<void(int figure, const QStringList& points, const QString& condition)> figure;
    // The menu's 打印… and 导出 PDF… for this window.
    std::function<void(QWidget*view)> print, pdf;
};

// The figures that hold these points: each point's own figure, and every
// figure with a built-in mark of its name. Figure number -> its points there.
std::map<int, QStringList> figuresOf(const QStringList& points);

// "病证配穴": the conditions by department with a filter; a chosen condition
// shows its 主穴 and 配穴 (each point a link to the three jumps), 操作 and 方义;
// its points go onto the atlas figure, and the treatment prints as a handout.
// Created on first use.
class ConditionView : public QMainWindow {
    Q_OBJECT
public:
    explicit ConditionView(Actions actions);

    QLineEdit* filter() const { return filter_; }
    QTreeWidget* list() const { return list_; }
    QTextBrowser* detail() const { return detail_; }
    QToolButton* markButton() const { return mark_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* pdfButton() const { return pdf_; }

    // Shows the condition named (a name or another name); false when there is
    // no such condition.
    bool showCondition(const QString& name);
    // The condition shown, or nullptr.
    const Condition* shownCondition() const { return shown_; }
    // Every table point of the condition shown, 主穴 first.
    QStringList shownPoints() const;
    // The figures that hold them, most 主穴 first, with the points on each.
    std::vector<std::pair<int, QStringList>> figures() const;
    // Marks the condition's points on figure n (the best one when n is 0), as
    // the condition's.
    void markOnFigure(int n = 0);
    // The handout of the condition shown: the treatment and the cards of its
    // 主穴, as HTML for the printout; empty when nothing is shown.
    QString handoutHtml() const;
    QString handoutTitle() const;
    // The menu a point's link opens: the three jumps.
    QMenu* createPointMenu(const QString& point);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFilter(const QString& text);
    void fillList();
    void showDetail();
    QString pointLinks(const PointLine& line) const;
    bool load();

    Actions actions_;
    std::shared_ptr<const Treatments> treatments_;
    search::Readings readings_;
    QString unavailable_;
    const Condition* shown_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QTextBrowser* detail_ = nullptr;
    QToolButton* mark_ = nullptr;
    QMenu* markMenu_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* pdf_ = nullptr;
};

} // namespace conditions
