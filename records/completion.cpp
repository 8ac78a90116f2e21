#include "completion.h"

#include "platform/errorreport.h"
#include "platform/form.h"
#include "platform/script.h"
#include "records/pointindex.h"

#include <QAbstractItemView>
#include <QKeyEvent>

#include <algorithm>

namespace records {

PointCompletion::PointCompletion(QLineEdit* box, std::function<void()> enter)
    : QObject(box), box_(box), enter_(std::move(enter))
{
    connect(box, &QLineEdit::textEdited, this,
            [this](const QString& text) { platform::guarded([&] { update(text); }); });
}

QCompleter* PointCompletion::completer()
{
    // Made on first use: a box that is never typed in costs no list.
    if (completer_) return completer_;
    completer_ = new QCompleter(&model_, this);
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer_->setCompletionRole(Qt::UserRole); // choosing puts the Chinese name into the box
    completer_->setMaxVisibleItems(int(kMaxCandidates));
    completer_->setWidget(box_);
    completer_->popup()->setObjectName(QStringLiteral("PointCandidates"));
    completer_->popup()->setFont(platform::mixedFont(platform::pixelFont(platform::kTextFace, 13)));
    // After the completer's own filter, so this one sees a key first.
    completer_->popup()->installEventFilter(this);
    connect(completer_, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) { choose(index); });
    return completer_;
}

void PointCompletion::choose(const QModelIndex& index)
{
    box_->setText(platform::shown(index.data(Qt::UserRole).toString()));
    // A choice is the user's Enter: the point shows at once.
    enter_();
}

void PointCompletion::update(const QString& typed)
{
    model_.clear();
    // A table without pinyin or codes: the box works as before, without a list.
    const auto index = PointIndex::shared();
    if (!index) return;
    // A name typed in traditional characters finds its points as its simplified
    // form does; the list shows the names in the script on screen.
    for (const PointIndex::Point* p : index->candidates(platform::simplifiedOf(typed), kMaxCandidates)) {
        auto* item = new QStandardItem(
            QStringLiteral("%1  %2  %3")
                .arg(platform::shown(p->name()), PointIndex::joinedPinyin(p->pinyin()), p->code())
                .trimmed());
        item->setData(p->name(), Qt::UserRole);
        item->setEditable(false);
        model_.appendRow(item);
    }
    QAbstractItemView* list = completer()->popup();
    if (model_.rowCount() == 0) {
        list->hide();
        return;
    }
    // As wide as the longest entry, so pinyin and codes show whole.
    int widest = 0;
    for (int r = 0; r < model_.rowCount(); ++r)
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(model_.item(r)->text()));
    const int frame = 2 * list->frameWidth() + 16; // item margins and room for the scroll bar
    completer_->complete(QRect(0, 0, std::max(box_->width(), widest + frame), box_->height()));
    list->setCurrentIndex({}); // nothing chosen until the user chooses
}

bool PointCompletion::eventFilter(QObject* watched, QEvent* event)
{
    if (completer_ && watched == completer_->popup() && event->type() == QEvent::KeyPress) {
        const bool enter = platform::keyChar(static_cast<QKeyEvent*>(event)) == QChar(13);
        if (enter && !completer_->popup()->currentIndex().isValid()) {
            // Not chosen: the list closes and the Enter is the box's, as without it.
            completer_->popup()->hide();
            enter_();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace records
