#pragma once

#include <QString>

namespace platform {

// Reads a text file in code page 936 (GBK) whole, as a text box loads its lines.
// Raises Error when the file cannot be opened or is not valid GBK text.
QString readGbkText(const QString& file);

// Decodes GBK bytes, or raises Error naming `file` when they are not valid GBK.
QString decodeGbk(const QByteArray& bytes, const QString& file);

} // namespace platform
