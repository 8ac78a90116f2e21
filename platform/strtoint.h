#pragma once

#include <QString>

namespace platform {

// Converts decimal text to a signed 32-bit integer: leading blanks, an optional
// sign, then decimal digits and nothing else. Anything else, the empty text and
// values outside the 32-bit range raise ConversionError with the text
// "'<text>' is not a valid integer value".
int strToInt(const QString& text);

} // namespace platform
