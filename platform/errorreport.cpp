#include "errorreport.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QStringList>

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
    if (message.endsWith(u'.') || message.endsWith(u'。')) return message;
    return message + u'.';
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
        QMessageBox box(QMessageBox::Critical, applicationTitle(), shown, QMessageBox::Ok);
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
