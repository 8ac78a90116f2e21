#include "aboutbox.h"

#include "mainwindow.h"
#include "platform/errorreport.h"
#include "platform/form.h"
#include "platform/theme.h"

#include <QKeyEvent>
#include <QScreen>

namespace app {

TAboutBox::TAboutBox()
{
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(343, 248);
    setFont(platform::pixelFont(platform::kTextFace, 11));
    // Its teal texts were chosen for a light box: it stays light on a dark desktop.
    setPalette(platform::designPalette());
    const QColor teal(0, 128, 128);

    // Lowered outer and raised inner bevel.
    QFrame* panel = platform::addBevel(this, QStringLiteral("Panel1"), QRect(16, 8, 321, 193), false);
    platform::addBevel(panel, QStringLiteral("Panel1Inner"), QRect(1, 1, 319, 191), true);

    ProgramIcon = platform::addLabel(panel, QStringLiteral("ProgramIcon"), QString(), 29, 37, QFont(),
                                     QColor(), QSize(65, 64));
    // The emblem is drawn when the box is shown, for the screen it is on.
    platform::addLabel(panel, QStringLiteral("ProductName"), QStringLiteral("明针图录绿色版"), 133, 31,
                       platform::pixelFont(platform::kCaptionFace, 20), teal);
    platform::addLabel(panel, QStringLiteral("Version"), QStringLiteral("版本：1.00"), 133, 69,
                       platform::pixelFont(platform::kCaptionFace, 19), teal);
    platform::addLabel(panel, QStringLiteral("Comments"), QStringLiteral("开发组整理"), 132, 101,
                       platform::pixelFont(platform::kCaptionFace, 19), teal);
    platform::addLabel(panel, QStringLiteral("Label1"), QStringLiteral("联系：mingzhen@example.org"), 51, 140,
                       platform::pixelFont(platform::kTextFace, 16), teal);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(151, 212, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { OKButtonClick(); }); });
}

void TAboutBox::drawIcon()
{
    // Scaled to the box from the emblem's most detailed source, for the
    // screen's own pixels: sharp at any density.
    emblem(); // registers the built-in pictures
    const qreal ratio = ProgramIcon->devicePixelRatioF();
    if (ratio == drawnAt_) return;
    drawnAt_ = ratio;
    const QImage source(QStringLiteral(":/emblem/taiji@3x.png"));
    const QSize size = ProgramIcon->size();
    QPixmap icon =
        QPixmap::fromImage(source.scaled(QSize(qRound(size.width() * ratio), qRound(size.height() * ratio)),
                                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    icon.setDevicePixelRatio(ratio);
    ProgramIcon->setPixmap(icon);
}

void TAboutBox::OKButtonClick()
{
    close();
}

void TAboutBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) return; // the box has no cancel button: Escape does nothing
    QDialog::keyPressEvent(event);
}

void TAboutBox::showEvent(QShowEvent* event)
{
    // Centred the first time; later it comes back where the user left it.
    if (!placed_) {
        placed_ = true;
        if (QScreen* s = screen()) move(s->geometry().center() - rect().center());
    }
    drawIcon(); // the screen may be another now
    QDialog::showEvent(event);
}

} // namespace app
