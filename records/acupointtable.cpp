#include "acupointtable.h"

namespace records {

QString AcupointRecord::text(Column column) const
{
    return table_.fieldByName(toQString(columnName(column))).asString();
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
