#include "pageview.h"

#include "platform/errorreport.h"
#include "platform/measured.h"
#include "platform/shown.h"
#include "platform/text.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <memory>

namespace meridians {

namespace {

constexpr records::Column kDetailColumns[] = {records::Column::Location, records::Column::Indications,
                                              records::Column::Technique, records::Column::Category,
                                              records::Column::Notes};

std::vector<records::DetailPanel::Row> buildDetail(platform::Form& form, const DetailLayout& d,
                                                   int firstLabel)
{
    std::vector<records::DetailPanel::Row> rows;
    for (int r = 0; r < 5; ++r) {
        const records::Column column = kDetailColumns[r];
        form.label(QStringLiteral("Label%1").arg(firstLabel + r),
                   records::toQString(records::columnName(column)), d.captionLeft, d.captionTops[r],
                   platform::pixelFont(platform::kCaptionFace, 21), Qt::blue);
        form.bevel(QStringLiteral("Bevel%1").arg(r + 1),
                   QRect(d.bevelLeft, d.bevelTops[r], d.bevelWidth, d.bevelHeights[r]));
        platform::ValueLabel* value =
            form.value(QStringLiteral("Label%1").arg(firstLabel + 5 + r), d.valueLeft, d.valueTops[r],
                       QSize(d.valueWidth, d.valueHeights[r]),
                       platform::pixelFont(platform::kTextFace, d.valueFontPixels[r]));
        rows.push_back({column, value});
    }
    return rows;
}

// The face of the page's names as the build chose it; measured here only
// when the build's choice is missing.
QFont chosenNameFont(const MeridianPage& page)
{
    const int stretch = platform::measuredStretch(platform::toQString(page.view));
    if (stretch == 0) return nameFont(page);
    QFont font = platform::pixelFont(platform::kTextFace, page.namePixels);
    font.setStretch(stretch);
    return font;
}

} // namespace

QFont nameFont(const MeridianPage& page)
{
    // The substituted face draws its characters a pixel wider than the labels'
    // 18 px at 19 px size: narrow it just enough that every name shows whole.
    QFont font = platform::pixelFont(platform::kTextFace, page.namePixels);
    for (int stretch = 100; stretch >= 80; --stretch) {
        font.setStretch(stretch);
        const QFontMetrics fm(font);
        const bool fits = std::all_of(page.names.begin(), page.names.end(), [&](std::u16string_view n) {
            const QString name = platform::toQString(n);
            const int width = nameLabelSize(page, name).width();
            const QRect ink = fm.tightBoundingRect(name);
            return fm.horizontalAdvance(name) <= width && ink.left() >= 0 && ink.right() < width;
        });
        if (fits) break;
    }
    return font;
}

QSize nameLabelSize(const MeridianPage& page, const QString& name)
{
    // 18 px a character and 24 high at 19 px, 16 px a character and 20 high at 16 px.
    return page.namePixels == 16 ? QSize(16 * int(name.size()), 20) : QSize(18 * int(name.size()), 24);
}

MeridianPageView::MeridianPageView(const MeridianPage& page, platform::Contents contents)
    : platform::Form(platform::toQString(page.view)), page_(page)
{
    if (contents == platform::Contents::Now) makeContents();
}

void MeridianPageView::setVisible(bool visible)
{
    if (visible) makeContents();
    platform::Form::setVisible(visible);
}

void MeridianPageView::makeContents()
{
    if (panel_) return;
    const MeridianPage& page = page_;
    panel_.emplace(buildDetail(*this, *page.detail, int(page.names.size()) + 2));
    label(QStringLiteral("Label%1").arg(page.names.size() + 1), platform::toQString(page.title),
          page.titlePosition.x, page.titlePosition.y, platform::pixelFont(platform::kTitleFace, 32, true),
          Qt::blue);

    const QFont font = chosenNameFont(page);
    for (size_t i = 0; i < page.names.size(); ++i) {
        const QString name = platform::toQString(page.names[i]);
        QLabel* l = label(QStringLiteral("Label%1").arg(i + 1), name, page.columnLefts[i % 10],
                          page.rowTops[i / 10], font, QColor(), nameLabelSize(page, name));
        l->installEventFilter(this);
        names_.push_back(l);
    }
    platform::guarded([this] { FormCreate(); });
}

void MeridianPageView::FormCreate()
{
    if (!page_.startPoint.empty()) ShowPoint(platform::toQString(page_.startPoint));
}

QMenu* MeridianPageView::createNameMenu(QLabel* label) const
{
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("NameMenu"));
    addJumps(menu, platform::sourceText(label));
    return menu;
}

bool MeridianPageView::eventFilter(QObject* watched, QEvent* event)
{
    // A right-click on a name offers the ways from the point to other views; the
    // left click stays the page's own.
    if (event->type() == QEvent::ContextMenu) {
        auto* l = qobject_cast<QLabel*>(watched);
        if (l && std::find(names_.begin(), names_.end(), l) != names_.end()) {
            std::unique_ptr<QMenu> menu(createNameMenu(l));
            if (!menu->isEmpty()) menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        auto* l = qobject_cast<QLabel*>(watched);
        if (l && l->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()) &&
            std::find(names_.begin(), names_.end(), l) != names_.end())
            platform::guarded([&] { PointNameClick(l); });
    }
    return platform::Form::eventFilter(watched, event);
}

void MeridianPageView::PointNameClick(QLabel* label)
{
    // The label's name as the table holds it, whatever script shows it.
    ShowPoint(platform::sourceText(label));
}

void MeridianPageView::ShowPoint(const QString& name)
{
    makeContents();
    if (Table1.lookup(name)) panel_->fill(Table1.record());
}

} // namespace meridians
