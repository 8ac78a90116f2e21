#pragma once

#include <QString>

namespace platform {

// Converts decimal text to a signed 32-bit integer: leading blanks, an optional
// sign, then decimal digits and nothing else. Anything else, the empty text and
// values outside the 32-bit range raise ConversionError with the text
// "'<text>' is not a valid integer value".
int strToInt(const QString& text);

// The same, for a value read from a table: the error keeps that text as its
// first line and says on a second where the value was read, e.g.
// "数据表 xwsjk.DB 中“合谷”的字段“横座标”不是整数。".
int strToInt(const QString& text, const QString& table, const QString& row, const QString& field);

} // namespace platform
