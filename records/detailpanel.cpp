#include "detailpanel.h"

#include "platform/shown.h"
#include "platform/text.h"
#include "records/pointindex.h"

#include <algorithm>

namespace records {

DetailPanel::DetailPanel(std::vector<Row> rows, std::vector<Column> fillOrder)
    : rows_(std::move(rows)), fillOrder_(std::move(fillOrder))
{
    if (fillOrder_.empty())
        for (const Row& r : rows_)
            fillOrder_.push_back(r.column);
    for (const Row& r : rows_) {
        r.value->setCopyAllSource([this] { return card(); });
        r.value->setCaption(platform::toQString(columnName(r.column)));
    }
}

QString DetailPanel::card() const
{
    if (shown_.isEmpty()) return {};
    if (const auto index = PointIndex::shared())
        if (const PointIndex::Point* p = index->find(shown_)) return PointIndex::card(*p, platform::shown);
    // A table without pinyin or codes: the name and the fields as shown.
    QString out = platform::shown(shown_) + u'\n';
    for (const Row& r : rows_)
        out += platform::shown(toQString(columnName(r.column))) + u'：' + r.value->text() + u'\n';
    return out;
}

platform::ValueLabel* DetailPanel::field(Column column) const
{
    const auto it =
        std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.column == column; });
    return it == rows_.end() ? nullptr : it->value;
}

void DetailPanel::fill(const AcupointRecord& record)
{
    setShown({});
    for (Column c : fillOrder_)
        platform::setShownText(field(c), record.text(c));
    setShown(record.text(Column::Name));
}

void DetailPanel::clear()
{
    message(QStringList());
}

void DetailPanel::message(const QString& text)
{
    message(QStringList{text});
}

void DetailPanel::message(const QStringList& lines)
{
    setShown({});
    for (size_t i = 0; i < rows_.size(); ++i)
        platform::setShownText(rows_[i].value, qsizetype(i) < lines.size() ? lines[qsizetype(i)] : QString());
}

void DetailPanel::setShown(const QString& name)
{
    shown_ = name;
    // "足三里 zúsānlǐ ST36" where the index knows the point.
    QString subject = name;
    if (!name.isEmpty())
        if (const auto index = PointIndex::shared())
            if (const PointIndex::Point* p = index->find(name)) {
                QStringList parts{name, PointIndex::joinedPinyin(p->pinyin()), p->code()};
                parts.removeAll(QString());
                subject = parts.join(u' ');
            }
    for (const Row& r : rows_)
        r.value->setSubject(subject);
}

} // namespace records
