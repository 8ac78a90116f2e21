// libFuzzer target: the integer conversion takes any text and either gives the
// value the digits spell or raises a conversion error.
#include "platform/error.h"
#include "platform/strtoint.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const int value = platform::strToInt(text);
        // Accepted: blanks, a sign, then digits that spell exactly this value.
        QString digits = text.trimmed();
        const bool negative = digits.startsWith(u'-');
        if (digits.startsWith(u'+') || negative) digits.remove(0, 1);
        bool ok = false;
        const qlonglong parsed = digits.toLongLong(&ok);
        if (!ok || (negative ? -parsed : parsed) != value) std::abort();
    } catch (const platform::ConversionError& e) {
        if (!e.message().endsWith(QStringLiteral(" is not a valid integer value"))) std::abort();
    }
    return 0;
}
