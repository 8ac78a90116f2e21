#include "mainwindow.h"

#include "platform/errorreport.h"
#include "platform/picture.h"
#include "platform/shown.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

// The resource lives in a static library: register it explicitly.
static void initEmblemResource()
{
    Q_INIT_RESOURCE(emblem);
}

namespace app {

QPixmap emblem()
{
    static const bool registered = (initEmblemResource(), true);
    Q_UNUSED(registered);
    // At one device pixel per pixel from the bitmap, several times quicker to
    // read; denser screens take the PNG, whose detailed sources Qt picks by name.
    if (qApp->devicePixelRatio() <= 1.0) {
        static const QImage one = platform::readBuiltInPicture(QStringLiteral(":/emblem/taiji.bmp"));
        return QPixmap::fromImage(one);
    }
    return QPixmap(QStringLiteral(":/emblem/taiji.png"));
}

TForm1::TForm1(std::function<void()> showNameQuery)
    : platform::Form(QStringLiteral("TForm1")), showNameQuery_(std::move(showNameQuery))
{
    setWindowFlag(Qt::FramelessWindowHint);
    // Never displayed, but the name under which task bars list the program.
    platform::setShownTitle(this, QStringLiteral("明针图录"));
    const QColor teal(0, 128, 128);

    Image1 = label(QStringLiteral("Image1"), QString(), 303, 141, QFont());
    Image1->setPixmap(emblem());
    Image1->adjustSize();
    Image1->installEventFilter(this);

    label(QStringLiteral("Label1"), QStringLiteral("明针图录绿色版"), 280, 417,
          platform::pixelFont(platform::kTitleFace, 48, true), Qt::red);
    label(QStringLiteral("Label6"),
          QStringLiteral("（开发组提示：本程序按800*600屏幕分辨率设计，建议使用此分辨率）"), 40, 54,
          platform::pixelFont(platform::kCaptionFace, 19), teal);
    bevel(QStringLiteral("Bevel1"), QRect(86, 499, 624, 33));
    label(QStringLiteral("Label3"), QStringLiteral("谨向本程序作者明针图录开发组致谢"), 136, 505,
          platform::pixelFont(platform::kCaptionFace, 19), teal);
    label(QStringLiteral("Label2"), QStringLiteral("整理：开发组"), 585, 505,
          platform::pixelFont(platform::kCaptionFace, 19), teal);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        Image1->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
        platform::guarded([this] { Image1Click(); });
    return platform::Form::eventFilter(watched, event);
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    // The keyboard's click on the emblem.
    if (!event->isAutoRepeat() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                                   event->key() == Qt::Key_Space)) {
        platform::guarded([this] { Image1Click(); });
        return;
    }
    platform::Form::keyPressEvent(event);
}

void TForm1::Image1Click()
{
    showNameQuery_();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    platform::Form::closeEvent(event);
    QCoreApplication::quit();
}

} // namespace app
