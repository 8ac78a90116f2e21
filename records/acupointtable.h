#pragma once

#include "platform/table.h"
#include "platform/text.h"
#include "records/columns.h"

#include <array>
#include <optional>

namespace records {

using platform::toQString;

// One row of the acupoint table as the views read it: each column's text, read
// from the handle's current row when asked for, so a missing column fails at the
// read that needs it.
class AcupointTable;
class AcupointRecord {
public:
    explicit AcupointRecord(AcupointTable& table) : table_(table) {}
    QString text(Column column) const;

private:
    AcupointTable& table_;
};

// A view's own handle on the acupoint table (alias PTS, xwsjk.DB, index 穴名):
// a table with no rows, two rows of one name, or a text with a control
// character in it is refused when it opens.
class AcupointTable {
public:
    AcupointTable();
    // Its fields point into its handle: not copied.
    AcupointTable(const AcupointTable&) = delete;
    AcupointTable& operator=(const AcupointTable&) = delete;

    // Exact lookup by name, as typed: SetKey, the key into 穴名, GotoKey. Found:
    // that row becomes current. Not found: the current row stays.
    bool lookup(const QString& name);
    AcupointRecord record() { return AcupointRecord(*this); }
    platform::Table& table() { return table_; }
    // A column of the current row, its field found once (a lookup reads six).
    QString text(Column column);

private:
    platform::Table table_;
    std::array<std::optional<platform::Field>, kColumnNames.size()> fields_;
};

} // namespace records
