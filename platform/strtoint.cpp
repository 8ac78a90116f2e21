#include "strtoint.h"

#include "error.h"

#include <cstdint>
#include <limits>

namespace platform {

namespace {

[[noreturn]] void notAnInteger(const QString& text)
{
    throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

} // namespace

int strToInt(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == n) notAnInteger(text);

    // One past INT_MAX is the magnitude of INT_MIN; anything larger overflows either way.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<int>::max()} + 1;
    std::int64_t value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') notAnInteger(text);
        value = value * 10 + (c - u'0');
        if (value > limit) notAnInteger(text);
    }
    if (!negative && value == limit) notAnInteger(text);
    return static_cast<int>(negative ? -value : value);
}

int strToInt(const QString& text, const QString& table, const QString& row, const QString& field)
{
    try {
        return strToInt(text);
    } catch (const ConversionError& e) {
        throw ConversionError(
            QStringLiteral("%1.\n数据表 %2 中%3的字段“%4”不是整数。").arg(e.message(), table, row, field));
    }
}

} // namespace platform
