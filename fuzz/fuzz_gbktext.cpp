// libFuzzer target: decoding a course text takes any bytes and gives text or a
// clear error, never private-use characters.
#include "platform/error.h"
#include "platform/textfile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const QString text = platform::decodeGbk(
            QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), QStringLiteral("fuzz.txt"));
        for (QChar c : text)
            if (c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF) std::abort();
    } catch (const platform::Error&) {
    }
    return 0;
}
