#include "detailpanel.h"

#include <algorithm>

namespace records {

DetailPanel::DetailPanel(std::vector<Row> rows, std::vector<Column> fillOrder)
    : rows_(std::move(rows)), fillOrder_(std::move(fillOrder))
{
    if (fillOrder_.empty())
        for (const Row& r : rows_)
            fillOrder_.push_back(r.column);
}

QLabel* DetailPanel::field(Column column) const
{
    const auto it =
        std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.column == column; });
    return it == rows_.end() ? nullptr : it->value;
}

void DetailPanel::fill(const AcupointRecord& record)
{
    for (Column c : fillOrder_)
        field(c)->setText(record.text(c));
}

void DetailPanel::clear()
{
    for (const Row& r : rows_)
        r.value->clear();
}

void DetailPanel::message(const QString& text)
{
    rows_.front().value->setText(text);
    for (size_t i = 1; i < rows_.size(); ++i)
        rows_[i].value->clear();
}

} // namespace records
