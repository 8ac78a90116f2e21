#include "hittest.h"

#include "platform/error.h"

#include <algorithm>
#include <cstdint>

namespace atlas {

bool hits(int cx, int cy, int X, int Y)
{
    const std::int64_t dx = std::int64_t{X} - cx, dy = std::int64_t{Y} - cy;
    return -4 < dx && dx < 4 && -4 < dy && dy < 4;
}

std::optional<ScanHit> scan(std::span<const ScanRow> rows, int figure, int X, int Y)
{
    const QString current = QString::number(figure);
    auto fixedMark = [&]() -> const FixedMark* {
        for (const FixedMark& m : kFixedMarkTable)
            if (m.figure == figure && hits(m.x, m.y, X, Y)) return &m;
        return nullptr;
    };
    // Every row once, from the first in index order; the fixed marks are tested
    // in the first pass, after that row's centre is read and before it is tested.
    for (size_t pass = 0; pass < std::max<size_t>(rows.size(), 1); ++pass) {
        const ScanRow* row = pass < rows.size() ? &rows[pass] : nullptr;
        if (row && !row->error.isEmpty()) throw platform::ConversionError(row->error);
        if (pass == 0)
            if (const FixedMark* m = fixedMark()) return ScanHit{m, -1, QPoint(m->x, m->y)};
        if (row && row->figure == current && hits(row->x, row->y, X, Y))
            return ScanHit{nullptr, int(pass), QPoint(row->x, row->y)};
    }
    return std::nullopt;
}

} // namespace atlas
