#pragma once

#include "records/acupointtable.h"

#include <QLabel>

#include <vector>

namespace records {

// The read-only value fields with which a view shows one point, top to bottom,
// each bound to one column.
class DetailPanel {
public:
    struct Row {
        Column column;
        QLabel* value;
    };

    // `rows` top to bottom; `fillOrder` the columns in the order fill() reads
    // them (the views differ), by default top to bottom.
    explicit DetailPanel(std::vector<Row> rows, std::vector<Column> fillOrder = {});

    // Each field takes its column's text from the current row, read and shown one
    // by one: a column that cannot be read stops the fill there.
    void fill(const AcupointRecord& record);
    void clear();
    // The top field shows `text`, every other field becomes empty.
    void message(const QString& text);

    QLabel* field(Column column) const;
    const std::vector<Row>& rows() const { return rows_; }

private:
    std::vector<Row> rows_;
    std::vector<Column> fillOrder_;
};

} // namespace records
