#pragma once

#include "records/acupointtable.h"

#include "platform/valuelabel.h"

#include <QLabel>

#include <vector>

namespace records {

// The read-only value fields with which a view shows one point, top to bottom,
// each bound to one column.
class DetailPanel {
public:
    struct Row {
        Column column;
        platform::ValueLabel* value;
    };

    // `rows` top to bottom; `fillOrder` the columns in the order fill() reads
    // them (the views differ), by default top to bottom. Each field's context
    // menu offers "复制全部": the card of the point shown.
    explicit DetailPanel(std::vector<Row> rows, std::vector<Column> fillOrder = {});
    DetailPanel(const DetailPanel&) = delete;
    DetailPanel& operator=(const DetailPanel&) = delete;

    // Each field takes its column's text from the current row, read and shown one
    // by one: a column that cannot be read stops the fill there. Once all are
    // shown, the row's name is kept as the point shown.
    void fill(const AcupointRecord& record);
    void clear();
    // The top field shows `text`, every other field becomes empty.
    void message(const QString& text);
    // The fields show `lines` from the top, the others become empty; no point
    // is shown.
    void message(const QStringList& lines);

    // The point whose fields are shown; empty after clear() and message(). The
    // fields' tooltips name it.
    const QString& shownPoint() const { return shown_; }
    // Name, pinyin, code and all six fields of the point shown, as plain text;
    // empty when no point is shown.
    QString card() const;

    platform::ValueLabel* field(Column column) const;
    const std::vector<Row>& rows() const { return rows_; }

private:
    void setShown(const QString& name);
    std::vector<Row> rows_;
    std::vector<Column> fillOrder_;
    QString shown_;
};

} // namespace records
