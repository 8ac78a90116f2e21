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
    shown_.clear();
    for (Column c : fillOrder_)
        platform::setShownText(field(c), record.text(c));
    shown_ = record.text(Column::Name);
}

void DetailPanel::clear()
{
    shown_.clear();
    for (const Row& r : rows_)
        platform::setShownText(r.value, QString());
}

void DetailPanel::message(const QString& text)
{
    shown_.clear();
    platform::setShownText(rows_.front().value, text);
    for (size_t i = 1; i < rows_.size(); ++i)
        platform::setShownText(rows_[i].value, QString());
}

} // namespace records
