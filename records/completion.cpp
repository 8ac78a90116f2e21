#include "completion.h"

#include "platform/errorreport.h"
#include "platform/form.h"
#include "records/acupointtable.h"

#include <QAbstractItemView>
#include <QKeyEvent>

#include <algorithm>

namespace records {

namespace {

// Channels in their standard order, for sorting candidates by code.
constexpr std::string_view kCodeOrder[] = {"LU",    "LI",    "ST",   "SP",    "HT",   "SI", "BL",
                                           "KI",    "PC",    "TE",   "GB",    "LR",   "GV", "CV",
                                           "EX-HN", "EX-CA", "EX-B", "EX-UE", "EX-LE"};

int codeOrder(const QString& code)
{
    if (code.isEmpty()) return 100000;
    qsizetype digits = code.size();
    while (digits > 0 && code[digits - 1].isDigit())
        --digits;
    const QString prefix = code.left(digits);
    for (size_t i = 0; i < std::size(kCodeOrder); ++i)
        if (prefix == platform::toQString(kCodeOrder[i])) return int(i) * 1000 + code.mid(digits).toInt();
    return 90000;
}

QString normalised(const QString& typed)
{
    QString out;
    for (QChar c : typed)
        if (!c.isSpace() && c != u'-') out += c.toLower();
    return out;
}

} // namespace

QString PointIndex::toneless(const QString& pinyin)
{
    QString out;
    for (QChar c : pinyin.normalized(QString::NormalizationForm_D)) {
        if (c.category() == QChar::Mark_NonSpacing || c.isSpace()) continue;
        out += c.toLower();
    }
    return out;
}

PointIndex::PointIndex(std::vector<Point> points) : points_(std::move(points))
{
    for (Point& p : points_) {
        p.toneless = toneless(p.pinyin);
        p.initials.clear();
        for (const QString& syllable : p.pinyin.split(u' ', Qt::SkipEmptyParts))
            p.initials += toneless(syllable).left(1);
        p.codeKey = normalised(p.code);
        p.order = codeOrder(p.code);
    }
    std::stable_sort(points_.begin(), points_.end(),
                     [](const Point& a, const Point& b) { return a.order < b.order; });
}

PointIndex PointIndex::fromTable()
{
    AcupointTable table;
    platform::Table& t = table.table();
    platform::Field name = t.fieldByName(toQString(columnName(Column::Name)));
    platform::Field pinyin = t.fieldByName(toQString(columnName(Column::Pinyin)));
    platform::Field code = t.fieldByName(toQString(columnName(Column::Code)));
    std::vector<Point> points;
    t.first();
    for (int i = 0; i < t.recordCount(); ++i, t.next())
        points.push_back({name.asString(), pinyin.asString(), code.asString(), {}, {}, {}, 0});
    return PointIndex(std::move(points));
}

std::vector<const PointIndex::Point*> PointIndex::candidates(const QString& typed, size_t limit) const
{
    const QString key = normalised(typed);
    std::vector<const Point*> tiers[3];
    if (key.isEmpty()) return {};
    for (const Point& p : points_) {
        const QString* keys[] = {&p.name, &p.toneless, &p.initials, &p.codeKey};
        int tier = 3;
        for (const QString* k : keys) {
            if (k->isEmpty()) continue;
            if (*k == key)
                tier = 0;
            else if (tier > 1 && k->startsWith(key))
                tier = 1;
            else if (tier > 2 && k != &p.initials && k != &p.codeKey && k->contains(key))
                tier = 2;
        }
        if (tier < 3) tiers[tier].push_back(&p);
    }
    std::vector<const Point*> out;
    for (const auto& tier : tiers)
        for (const Point* p : tier)
            if (out.size() < limit) out.push_back(p);
    return out;
}

PointCompletion::PointCompletion(QLineEdit* box, std::function<void()> enter)
    : QObject(box), box_(box), enter_(std::move(enter)), completer_(new QCompleter(&model_, this))
{
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer_->setCompletionRole(Qt::UserRole); // choosing puts the Chinese name into the box
    completer_->setMaxVisibleItems(int(kMaxCandidates));
    completer_->setWidget(box);
    completer_->popup()->setObjectName(QStringLiteral("PointCandidates"));
    // After the completer's own filter, so this one sees a key first.
    completer_->popup()->installEventFilter(this);
    connect(completer_, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) { box_->setText(index.data(Qt::UserRole).toString()); });
    connect(box, &QLineEdit::textEdited, this,
            [this](const QString& text) { platform::guarded([&] { update(text); }); });
}

void PointCompletion::update(const QString& typed)
{
    model_.clear();
    if (unavailable_) return;
    if (!index_) {
        try {
            index_ = PointIndex::fromTable();
        } catch (const platform::Error&) {
            // A table without pinyin or codes: the box works as before, without a list.
            unavailable_ = true;
            return;
        }
    }
    for (const PointIndex::Point* p : index_->candidates(typed, kMaxCandidates)) {
        auto* item = new QStandardItem(
            QStringLiteral("%1  %2  %3").arg(p->name, QString(p->pinyin).remove(u' '), p->code).trimmed());
        item->setData(p->name, Qt::UserRole);
        item->setEditable(false);
        model_.appendRow(item);
    }
    if (model_.rowCount() == 0) {
        completer_->popup()->hide();
        return;
    }
    completer_->complete(box_->rect());
    completer_->popup()->setCurrentIndex({}); // nothing chosen until the user chooses
}

bool PointCompletion::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == completer_->popup() && event->type() == QEvent::KeyPress) {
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
