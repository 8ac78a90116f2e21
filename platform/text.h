#pragma once

#include <QString>

#include <string_view>

namespace platform {

// The program's constant tables hold their texts as string views: Chinese as
// UTF-16, names of windows, menu items and files as ASCII.
inline QString toQString(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

inline QString toQString(std::string_view s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

} // namespace platform
