#include "error.h"

namespace platform {

Error::Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

QString messageOf(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Error*>(&e)) return own->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace platform
