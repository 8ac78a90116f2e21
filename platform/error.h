#pragma once

#include <QString>

#include <stdexcept>

namespace platform {

// An error raised by a handler or by the platform itself. It carries its text as
// Unicode so Chinese messages reach the error report unchanged.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message);
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

// Raised when a text is not a decimal integer (see strToInt).
class ConversionError : public Error {
public:
    using Error::Error;
};

// The text of any exception, for the error report.
QString messageOf(const std::exception& e);

} // namespace platform
