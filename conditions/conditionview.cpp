#include "conditionview.h"

#include "atlas/figures.h"
#include "platform/error.h"
#include "platform/errorreport.h"
#include "platform/form.h"
#include "platform/script.h"
#include "platform/shown.h"
#include "platform/text.h"
#include "platform/theme.h"
#include "records/pointindex.h"

#include <QBoxLayout>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace conditions {

namespace {

using platform::shown;

QString escaped(const QString& s)
{
    return s.toHtmlEscaped();
}

bool isLatin(const QString& s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x2E80; });
}

QString figureCaption(int n)
{
    return shown(QStringLiteral("图%1 %2"))
        .arg(n)
        .arg(shown(platform::toQString(atlas::kAtlasFigureTable[size_t(n - 1)].caption)));
}

const QString kFilterHint = QStringLiteral("筛选：病证名、别名、拼音或英文名，如“头痛”“失眠”“tt”“insomnia”");

} // namespace

std::map<int, QStringList> figuresOf(const QStringList& points)
{
    std::map<int, QStringList> out;
    const auto index = records::PointIndex::shared();
    if (!index) return out;
    for (const QString& name : points) {
        const records::PointIndex::Point* p = index->find(name);
        if (!p) continue;
        const int own = p->figure();
        if (own >= 1 && own <= int(atlas::kAtlasFigureTable.size())) out[own] << name;
        for (const atlas::FixedMark& m : atlas::kFixedMarkTable)
            if (platform::toQString(m.name) == name && !out[m.figure].contains(name)) out[m.figure] << name;
    }
    return out;
}

ConditionView::ConditionView(Actions actions) : actions_(std::move(actions))
{
    setObjectName(QStringLiteral("ConditionView"));
    // Not one of the reference's own windows: the desktop's colours.
    platform::followDesktop(this);
    platform::setShownTitle(this, QStringLiteral("病证配穴"));
    auto* central = new QWidget;
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    auto* split = new QSplitter(Qt::Horizontal);

    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* filterLabel = new QLabel;
    platform::setShownText(filterLabel, QStringLiteral("病证(&F)："));
    filter_ = new QLineEdit;
    filter_->setObjectName(QStringLiteral("ConditionFilter"));
    filter_->setPlaceholderText(shown(kFilterHint));
    filter_->setClearButtonEnabled(true);
    filterLabel->setBuddy(filter_);
    leftLayout->addWidget(filterLabel);
    leftLayout->addWidget(filter_);
    list_ = new QTreeWidget;
    list_->setObjectName(QStringLiteral("ConditionList"));
    list_->setHeaderHidden(true);
    list_->setColumnCount(1);
    leftLayout->addWidget(list_, 1);
    split->addWidget(left);

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    detail_ = new QTextBrowser;
    detail_->setObjectName(QStringLiteral("ConditionDetail"));
    detail_->setOpenLinks(false);
    detail_->setFont(platform::mixedFont(detail_->font()));
    rightLayout->addWidget(detail_, 1);
    auto* buttons = new QHBoxLayout;
    mark_ = new QToolButton;
    mark_->setObjectName(QStringLiteral("MarkOnFigure"));
    mark_->setText(shown(QStringLiteral("在图上标出")));
    mark_->setToolTip(
        shown(QStringLiteral("在含穴最多的人体图上标出本病证的全部穴位；箭头列出其他含穴的图")));
    mark_->setPopupMode(QToolButton::MenuButtonPopup);
    markMenu_ = new QMenu(mark_);
    markMenu_->setObjectName(QStringLiteral("MarkFigures"));
    mark_->setMenu(markMenu_);
    print_ = new QPushButton(shown(QStringLiteral("打印…")));
    print_->setObjectName(QStringLiteral("PrintTreatment"));
    pdf_ = new QPushButton(shown(QStringLiteral("导出 PDF…")));
    pdf_->setObjectName(QStringLiteral("ExportTreatment"));
    buttons->addWidget(mark_);
    buttons->addStretch(1);
    buttons->addWidget(print_);
    buttons->addWidget(pdf_);
    rightLayout->addLayout(buttons);
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);

    connect(filter_, &QLineEdit::textChanged, this,
            [this](const QString& text) { platform::guarded([&] { applyFilter(text); }); });
    // Enter in the filter shows the first condition left.
    connect(filter_, &QLineEdit::returnPressed, this, [this] {
        for (int d = 0; d < list_->topLevelItemCount(); ++d)
            for (int c = 0; c < list_->topLevelItem(d)->childCount(); ++c)
                if (QTreeWidgetItem* item = list_->topLevelItem(d)->child(c); !item->isHidden()) {
                    list_->setCurrentItem(item);
                    list_->setFocus();
                    return;
                }
    });
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        platform::guarded([&] {
            if (!item || !treatments_) return;
            const QString name = item->data(0, Qt::UserRole).toString();
            if (name.isEmpty()) return; // a department
            shown_ = treatments_->find(name);
            showDetail();
        });
    });
    connect(detail_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        platform::guarded([&] {
            const QString link = url.toString();
            if (!link.startsWith(QStringLiteral("point:"))) return;
            QMenu* menu = createPointMenu(link.mid(6));
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(QCursor::pos());
        });
    });
    connect(mark_, &QToolButton::clicked, this, [this] { platform::guarded([&] { markOnFigure(0); }); });
    connect(print_, &QPushButton::clicked, this, [this] {
        if (actions_.print) platform::guarded([&] { actions_.print(this); });
    });
    connect(pdf_, &QPushButton::clicked, this, [this] {
        if (actions_.pdf) platform::guarded([&] { actions_.pdf(this); });
    });
    // In the other script the list and the treatment are shown again.
    connect(&platform::scriptNotifier(), &platform::ScriptNotifier::changed, this, [this] {
        platform::guarded([&] {
            filter_->setPlaceholderText(shown(kFilterHint));
            mark_->setText(shown(QStringLiteral("在图上标出")));
            print_->setText(shown(QStringLiteral("打印…")));
            pdf_->setText(shown(QStringLiteral("导出 PDF…")));
            const Condition* was = shown_;
            fillList();
            applyFilter(filter_->text());
            if (was) showCondition(was->name);
        });
    });

    filter_->installEventFilter(this);
    setTabOrder(filter_, list_);
    setTabOrder(list_, detail_);
    setTabOrder(detail_, mark_);
    setTabOrder(mark_, print_);
    setTabOrder(print_, pdf_);
    resize(960, 660);
    if (load()) fillList();
    showDetail();
}

bool ConditionView::eventFilter(QObject* watched, QEvent* event)
{
    // From the filter, Down goes into the list.
    if (watched == filter_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
        list_->setFocus();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool ConditionView::load()
{
    try {
        treatments_ = std::make_shared<const Treatments>(Treatments::fromDataDirectory());
    } catch (const platform::Error& e) {
        unavailable_ = e.message();
        return false;
    }
    try {
        readings_ = search::Readings::fromDataDirectory();
    } catch (const platform::Error&) {
        // The filter then goes by the characters and the English names only.
    }
    return true;
}

void ConditionView::fillList()
{
    list_->clear();
    if (!treatments_) return;
    for (const QString& department : treatments_->departments()) {
        auto* top = new QTreeWidgetItem(list_);
        int count = 0;
        for (const Condition& c : treatments_->conditions()) {
            if (c.department != department) continue;
            auto* item = new QTreeWidgetItem(top, {shown(c.name)});
            item->setData(0, Qt::UserRole, c.name);
            // What the filter compares: the names, the pinyin of the name and
            // of its other Chinese names, and the name's initials.
            QStringList keys{c.name};
            for (const QString& a : c.aliases)
                keys << (isLatin(a) ? a.toLower() : a);
            for (const QString& reading : readings_.wordReadings(c.name, 4))
                keys << reading;
            for (const QString& a : c.aliases)
                if (!isLatin(a))
                    for (const QString& reading : readings_.wordReadings(a, 4))
                        keys << reading;
            QString initials;
            for (QChar ch : c.name)
                initials += readings_.of(ch).value(0).left(1);
            keys << initials;
            item->setData(0, Qt::UserRole + 1, keys);
            ++count;
        }
        top->setText(0, shown(QStringLiteral("%1（%2）")).arg(shown(department)).arg(count));
        top->setFlags(Qt::ItemIsEnabled);
    }
    list_->expandAll();
}

void ConditionView::applyFilter(const QString& text)
{
    const QString typed = text.trimmed();
    // Names in any script match: both sides compared folded.
    QStringList wanted{platform::folded(typed)};
    if (isLatin(typed)) wanted = {typed.toLower(), records::PointIndex::normalised(typed)};
    for (int d = 0; d < list_->topLevelItemCount(); ++d) {
        QTreeWidgetItem* top = list_->topLevelItem(d);
        int visible = 0;
        for (int c = 0; c < top->childCount(); ++c) {
            QTreeWidgetItem* item = top->child(c);
            const QStringList keys = item->data(0, Qt::UserRole + 1).toStringList();
            const bool match =
                typed.isEmpty() || std::any_of(keys.begin(), keys.end(), [&](const QString& k) {
                    return std::any_of(wanted.begin(), wanted.end(), [&](const QString& w) {
                        return !w.isEmpty() && (isLatin(w) ? k.startsWith(w) || k.contains(w)
                                                           : platform::folded(k).contains(w));
                    });
                });
            item->setHidden(!match);
            visible += match;
        }
        top->setHidden(visible == 0);
    }
}

bool ConditionView::showCondition(const QString& name)
{
    if (!treatments_) return false;
    const Condition* c = treatments_->find(name);
    if (!c) return false;
    for (int d = 0; d < list_->topLevelItemCount(); ++d)
        for (int i = 0; i < list_->topLevelItem(d)->childCount(); ++i) {
            QTreeWidgetItem* item = list_->topLevelItem(d)->child(i);
            if (item->data(0, Qt::UserRole).toString() == c->name) {
                item->setHidden(false);
                list_->topLevelItem(d)->setHidden(false);
                list_->setCurrentItem(item);
                list_->scrollToItem(item);
            }
        }
    shown_ = c;
    showDetail();
    return true;
}

QStringList ConditionView::shownPoints() const
{
    const auto index = records::PointIndex::shared();
    if (!shown_ || !index || !treatments_) return {};
    return treatments_->mainPoints(*shown_, *index) + treatments_->addedPoints(*shown_, *index);
}

std::vector<std::pair<int, QStringList>> ConditionView::figures() const
{
    const auto index = records::PointIndex::shared();
    if (!shown_ || !index) return {};
    const QStringList main = treatments_->mainPoints(*shown_, *index);
    std::vector<std::pair<int, QStringList>> out;
    for (const auto& [n, names] : figuresOf(shownPoints()))
        out.emplace_back(n, names);
    auto mainOn = [&](const QStringList& names) {
        return std::count_if(names.begin(), names.end(), [&](const QString& p) { return main.contains(p); });
    };
    std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) {
        return std::pair(mainOn(a.second), a.second.size()) > std::pair(mainOn(b.second), b.second.size());
    });
    return out;
}

void ConditionView::markOnFigure(int n)
{
    const auto all = figures();
    if (all.empty() || !actions_.figure) return;
    for (const auto& [figure, names] : all)
        if (n == 0 || figure == n) return actions_.figure(figure, names, shown_->name);
}

QMenu* ConditionView::createPointMenu(const QString& point)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PointMenu"));
    if (actions_.jumpMenu) actions_.jumpMenu(menu, point);
    return menu;
}

QString ConditionView::pointLinks(const PointLine& line) const
{
    const auto index = records::PointIndex::shared();
    QStringList out;
    for (const QString& written : line.points) {
        const QStringList points = index ? treatments_->pointsOf(written, *index) : QStringList{};
        const Site* site = treatments_->sites().find(written);
        if (points.size() == 1 && !site) {
            // A standard name shows the table's name beside it: 水沟（人中）.
            const QString text = points.front() == written
                                     ? shown(written)
                                     : QStringLiteral("%1（%2）").arg(shown(written), shown(points.front()));
            out << QStringLiteral("<a href='point:%1'>%2</a>").arg(escaped(points.front()), escaped(text));
        } else if (!points.isEmpty()) {
            QStringList members;
            for (const QString& p : points)
                members << QStringLiteral("<a href='point:%1'>%2</a>").arg(escaped(p), escaped(shown(p)));
            out << escaped(shown(written)) + QStringLiteral("（") + members.join(QStringLiteral("、")) +
                       QStringLiteral("）");
        } else {
            // A site with no point of the table: its description in a tip.
            out << QStringLiteral("<span title='%1'>%2</span>")
                       .arg(escaped(shown(site ? site->description : QString())), escaped(shown(written)));
        }
    }
    return out.join(QStringLiteral("、"));
}

void ConditionView::showDetail()
{
    markMenu_->clear();
    const bool any = shown_ != nullptr;
    for (QWidget* w : std::initializer_list<QWidget*>{mark_, print_, pdf_})
        w->setEnabled(any);
    if (!treatments_) {
        detail_->setPlainText(shown(QStringLiteral("病证配穴的资料无法读取：%1")).arg(unavailable_));
        return;
    }
    if (!any) {
        detail_->setHtml(
            shown(QStringLiteral("<p>在左侧选择一个病证，或在上方输入病证名、别名、拼音或英文名筛选。</p>"
                                 "<p>右侧列出该病证的主穴、按证型和症状加减的配穴、操作和方义；"
                                 "单击穴名可到图谱、经络页或穴名查询中查看该穴。</p>")));
        return;
    }
    const Condition& c = *shown_;
    QStringList chinese, english;
    for (const QString& a : c.aliases)
        (isLatin(a) ? english : chinese) << (isLatin(a) ? a : shown(a));
    QString html = QStringLiteral("<h2>%1　<span style='font-weight:normal; font-size:medium'>%2</span></h2>")
                       .arg(escaped(shown(c.name)), escaped(shown(c.department)));
    if (!chinese.isEmpty())
        html += QStringLiteral("<p><b>%1</b>：%2</p>")
                    .arg(shown(QStringLiteral("别名")), escaped(chinese.join(QStringLiteral("、"))));
    if (!english.isEmpty())
        html += QStringLiteral("<p><b>English</b>: %1</p>").arg(escaped(english.join(QStringLiteral(", "))));
    html += QStringLiteral("<h3>%1</h3>").arg(shown(QStringLiteral("主穴")));
    for (const PointLine& line : c.main)
        html += QStringLiteral("<p>%1%2</p>")
                    .arg(line.label.isEmpty() ? QString()
                                              : QStringLiteral("<b>%1</b>：").arg(escaped(shown(line.label))),
                         pointLinks(line));
    if (!c.added.empty()) {
        html += QStringLiteral("<h3>%1</h3><table cellpadding='3'>").arg(shown(QStringLiteral("配穴")));
        QString kind;
        for (const PointLine& line : c.added) {
            html +=
                QStringLiteral("<tr><td valign='top'>%1</td><td valign='top'><b>%2</b></td><td>%3</td></tr>")
                    .arg(line.kind == kind ? QString() : escaped(shown(line.kind)),
                         escaped(shown(line.label)), pointLinks(line));
            kind = line.kind;
        }
        html += QStringLiteral("</table>");
    }
    for (const auto& [title, text] :
         {std::pair{QStringLiteral("操作"), c.method}, std::pair{QStringLiteral("方义"), c.rationale},
          std::pair{QStringLiteral("备注"), c.note}})
        if (!text.isEmpty())
            html += QStringLiteral("<h3>%1</h3><p>%2</p>").arg(shown(title), escaped(shown(text)));
    detail_->setHtml(html);

    for (const auto& [n, names] : figures()) {
        QAction* a = markMenu_->addAction(QStringLiteral("%1（%2）").arg(figureCaption(n)).arg(names.size()));
        a->setObjectName(QStringLiteral("Figure%1").arg(n));
        connect(a, &QAction::triggered, this, [this, n = n] { platform::guarded([&] { markOnFigure(n); }); });
    }
    mark_->setEnabled(!markMenu_->isEmpty());
}

QString ConditionView::handoutTitle() const
{
    return shown_ ? shown(shown_->name) + shown(QStringLiteral(" 针灸处方")) : QString();
}

QString ConditionView::handoutHtml() const
{
    const auto index = records::PointIndex::shared();
    if (!shown_ || !index) return {};
    const Condition& c = *shown_;
    // Plain names on paper, standard names with the table's beside them.
    auto names = [&](const PointLine& line) {
        QStringList out;
        for (const QString& written : line.points) {
            const QStringList points = treatments_->pointsOf(written, *index);
            out << (points.size() == 1 && points.front() != written && !treatments_->sites().find(written)
                        ? QStringLiteral("%1（%2）").arg(shown(written), shown(points.front()))
                        : shown(written));
        }
        return escaped(out.join(QStringLiteral("、")));
    };
    QString html = QStringLiteral("<div style='font-size:9pt'>");
    html += QStringLiteral("<h2>%1　<span style='font-weight:normal'>%2</span></h2>")
                .arg(escaped(shown(c.name)), escaped(shown(c.department)));
    QStringList main;
    for (const PointLine& line : c.main)
        main << (line.label.isEmpty() ? QString() : escaped(shown(line.label)) + QStringLiteral("：")) +
                    names(line);
    html += QStringLiteral("<p><b>%1</b>　%2</p>")
                .arg(shown(QStringLiteral("主穴")), main.join(QStringLiteral("；")));
    if (!c.added.empty()) {
        QStringList added;
        for (const PointLine& line : c.added)
            added << escaped(shown(line.label)) + QStringLiteral("：") + names(line);
        html += QStringLiteral("<p><b>%1</b>　%2</p>")
                    .arg(shown(QStringLiteral("配穴")), added.join(QStringLiteral("；")));
    }
    for (const auto& [title, text] :
         {std::pair{QStringLiteral("操作"), c.method}, std::pair{QStringLiteral("方义"), c.rationale},
          std::pair{QStringLiteral("备注"), c.note}})
        if (!text.isEmpty())
            html += QStringLiteral("<p><b>%1</b>　%2</p>").arg(shown(title), escaped(shown(text)));
    // The cards of the 主穴 named one by one (a group such as 十二井穴 stays a
    // name in the treatment), where each lies and how it is needled, two a
    // row, each row a table of its own that a page break should not cut.
    html += QStringLiteral("<h3>%1</h3>").arg(shown(QStringLiteral("主穴定位与刺法")));
    QStringList cards;
    for (const PointLine& line : c.main)
        for (const QString& written : line.points)
            if (!treatments_->sites().find(written))
                for (const QString& p : treatments_->pointsOf(written, *index))
                    if (!cards.contains(p)) cards << p;
    for (qsizetype i = 0; i < cards.size(); i += 2) {
        html +=
            QStringLiteral("<table width='100%' border='1' cellspacing='0' cellpadding='4' "
                           "style='border-style:solid; border-color:#888888; page-break-inside:avoid'><tr>");
        for (qsizetype k = i; k < i + 2; ++k) {
            const records::PointIndex::Point* p = k < cards.size() ? index->find(cards[k]) : nullptr;
            if (!p) {
                html += QStringLiteral("<td width='50%'></td>");
                continue;
            }
            using records::Column;
            html +=
                QStringLiteral("<td width='50%' valign='top'><b>%1</b>　%2　%3　%4<br><b>%5</b>：%6<br>"
                               "<b>%7</b>：%8</td>")
                    .arg(escaped(shown(p->name())), escaped(records::PointIndex::joinedPinyin(p->pinyin())),
                         escaped(p->code()), escaped(shown(p->text(Column::Meridian))),
                         shown(QStringLiteral("定位")), escaped(shown(p->text(Column::Location))),
                         shown(QStringLiteral("操作")), escaped(shown(p->text(Column::Technique))));
        }
        html += QStringLiteral("</tr></table>");
    }
    return html + QStringLiteral("</div>");
}

} // namespace conditions
