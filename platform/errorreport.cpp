#include "errorreport.h"

#include "script.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QStringList>

#include <algorithm>

namespace platform {

namespace {

QString& title()
{
    static QString t;
    return t;
}

} // namespace

void setApplicationTitle(const QString& t)
{
    title() = t;
}

QString applicationTitle()
{
    return title().isEmpty() ? QGuiApplication::applicationDisplayName() : title();
}

QString reportText(const QString& message)
{
    if (message.isEmpty()) return QStringLiteral(".");
    if (QStringView(u".。！？!?").contains(message.back())) return message;
    // A line in Chinese ends in the Chinese full stop, also after a closing
    // quote or a file name; a line in English in ".".
    const QStringView lastLine = QStringView(message).mid(message.lastIndexOf(u'\n') + 1);
    const bool chinese =
        std::any_of(lastLine.begin(), lastLine.end(), [](QChar c) { return c.unicode() >= 0x2E80; });
    return message + (chinese ? u'。' : u'.');
}

void reportError(const QString& message)
{
    static bool showing = false;
    static QString shown;
    static QStringList waiting;

    const QString text = reportText(message);
    if (showing) {
        if (text != shown && !waiting.contains(text)) waiting << text;
        return;
    }
    showing = true;
    shown = text;
    for (;;) {
        QMessageBox box(QMessageBox::Critical, platform::shown(applicationTitle()), platform::shown(shown),
                        QMessageBox::Ok);
        box.setObjectName(QStringLiteral("ErrorReport"));
        box.setTextFormat(Qt::PlainText);
        box.exec();
        if (waiting.isEmpty()) break;
        shown = waiting.takeFirst();
    }
    showing = false;
    shown.clear();
}

} // namespace platform
