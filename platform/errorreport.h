#pragma once

#include "error.h"

#include <QObject>
#include <QString>

#include <exception>
#include <utility>

namespace platform {

// The application title: the caption of every error box. Kept apart from the
// toolkit's display name, which the window system would append to every
// window's caption.
void setApplicationTitle(const QString& title);
QString applicationTitle();

// The text the error box shows: the error's text with a full stop added unless
// it already ends in one (or in a question or exclamation mark); after Chinese
// text the full stop is "。".
QString reportText(const QString& message);

// The default error report: a modal box with an error icon, titled with the
// application title. While a box is open, further reports do not open boxes of
// their own: a repeat of a text already shown or waiting is dropped, a new text
// waits and is shown once the open box is closed.
void reportError(const QString& message);

// Every event handler of the program runs inside this guard: an error ends the
// handler where it arose, keeps what it had done, and goes to the report.
template <typename F> void guarded(F&& handler) noexcept
{
    try {
        std::forward<F>(handler)();
    } catch (const std::exception& e) {
        reportError(messageOf(e));
    } catch (...) {
        reportError(QStringLiteral("未知错误"));
    }
}

// Connects a signal to a handler that runs guarded.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection onEvent(Sender* sender, Signal signal, QObject* context, Handler handler)
{
    return QObject::connect(sender, signal, context, [handler = std::move(handler)](auto&&... args) {
        guarded([&] { handler(std::forward<decltype(args)>(args)...); });
    });
}

} // namespace platform
