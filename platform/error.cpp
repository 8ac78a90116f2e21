#include "error.h"

#include <new>

namespace platform {

Error::Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

QString messageOf(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Error*>(&e)) return own->message();
    if (dynamic_cast<const std::bad_alloc*>(&e)) return QStringLiteral("内存不足，这一步没有做完。");
    return QString::fromLocal8Bit(e.what());
}

} // namespace platform
