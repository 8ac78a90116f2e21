#include "gbk.h"

#include "error.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace platform {

QByteArray gbkSortKey(QStringView text)
{
    // The encoder is stateless for GB18030; one per thread saves reopening the converter.
    thread_local QStringEncoder encoder("GB18030");
    if (!encoder.isValid()) throw Error(QStringLiteral("本机的 Qt 不支持 GB18030 编码"));
    return encoder.encode(text);
}

int compareGbk(QStringView a, QStringView b)
{
    const QByteArray ka = gbkSortKey(a);
    const QByteArray kb = gbkSortKey(b);
    const int c = std::memcmp(ka.constData(), kb.constData(), size_t(std::min(ka.size(), kb.size())));
    if (c != 0) return c < 0 ? -1 : 1;
    return ka.size() == kb.size() ? 0 : (ka.size() < kb.size() ? -1 : 1);
}

qsizetype firstNonGbk(QStringView text)
{
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    if (!encoder.isValid() || !decoder.isValid()) throw Error(QStringLiteral("本机的 Qt 不支持 GBK 编码"));
    {
        // The usual case, all of it at once.
        const QByteArray bytes = encoder.encode(text);
        if (!encoder.hasError() && QString(decoder.decode(bytes)) == text && !decoder.hasError()) return -1;
    }
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView c = text.mid(i, n);
        if (c.front().unicode() >= 0x80) {
            // ICU substitutes what it cannot encode; a round trip shows it. Fresh
            // converters: an error stays with the one that saw it.
            QStringEncoder oneEncoder("GBK", QStringConverter::Flag::Stateless);
            QStringDecoder oneDecoder("GBK", QStringConverter::Flag::Stateless);
            const QByteArray bytes = oneEncoder.encode(c);
            if (oneEncoder.hasError() || QString(oneDecoder.decode(bytes)) != c || oneDecoder.hasError())
                return i;
        }
        i += n;
    }
    return -1;
}

namespace {

int collateGbk(void*, int lenA, const void* a, int lenB, const void* b)
{
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    // ASCII is its own GBK encoding: sequence numbers and the like need no conversion.
    const bool ascii = std::all_of(pa, pa + lenA, [](unsigned char c) { return c < 0x80; }) &&
                       std::all_of(pb, pb + lenB, [](unsigned char c) { return c < 0x80; });
    if (ascii) {
        const int c = std::memcmp(pa, pb, size_t(std::min(lenA, lenB)));
        if (c != 0) return c;
        return lenA - lenB;
    }
    try {
        return compareGbk(QString::fromUtf8(reinterpret_cast<const char*>(pa), lenA),
                          QString::fromUtf8(reinterpret_cast<const char*>(pb), lenB));
    } catch (...) {
        // Nothing may unwind through SQLite; without a converter, byte order still sorts.
        const int c = std::memcmp(pa, pb, size_t(std::min(lenA, lenB)));
        return c != 0 ? c : lenA - lenB;
    }
}

} // namespace

int registerGbkCollation(sqlite3* db)
{
    return sqlite3_create_collation(db, "GBK", SQLITE_UTF8, nullptr, collateGbk);
}

} // namespace platform
