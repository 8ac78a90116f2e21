#include "acupointtable.h"

namespace records {

QString AcupointRecord::text(Column column) const
{
    return table_.text(column);
}

QString AcupointTable::text(Column column)
{
    std::optional<platform::Field>& field = fields_[static_cast<size_t>(column)];
    if (!field) field = table_.fieldByName(toQString(columnName(column))); // a missing column raises here
    return field->asString();
}

AcupointTable::AcupointTable()
    : table_(toQString(kAcupointAlias), toQString(kAcupointTable), toQString(columnName(Column::Name)),
             kAcupointRowCap, platform::Content::Strict)
{
}

bool AcupointTable::lookup(const QString& name)
{
    table_.setKey();
    table_.fieldByName(toQString(columnName(Column::Name))).setAsString(name);
    return table_.gotoKey();
}

} // namespace records
