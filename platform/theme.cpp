#include "platform/theme.h"

#include <QApplication>
#include <QEvent>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <cmath>
#include <map>

namespace platform {

namespace {

// The application's style, unchanged, but for the standard icons it makes:
// kept once made, by icon and direction.
class IconKeepingStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override
    {
        const bool rightToLeft = option
                                     ? option->direction == Qt::RightToLeft
                                     : (widget ? widget->isRightToLeft() : QGuiApplication::isRightToLeft());
        const std::pair<int, bool> key{int(icon), rightToLeft};
        auto it = icons_.find(key);
        if (it == icons_.end())
            it = icons_.emplace(key, QProxyStyle::standardIcon(icon, option, widget)).first;
        return it->second;
    }

private:
    mutable std::map<std::pair<int, bool>, QIcon> icons_;
};

double channel(double c)
{
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) + 0.0722 * channel(rgb.blue());
}

bool isLight(const QPalette& p)
{
    return luminance(p.color(QPalette::Window)) > luminance(p.color(QPalette::WindowText)) &&
           p.color(QPalette::Window).lightness() >= 128;
}

// A colour drawn over its ground with its alpha, as the eye sees it.
QColor over(const QColor& fg, const QColor& ground)
{
    const double a = fg.alphaF();
    return QColor::fromRgbF(float(fg.redF() * a + ground.redF() * (1 - a)),
                            float(fg.greenF() * a + ground.greenF() * (1 - a)),
                            float(fg.blueF() * a + ground.blueF() * (1 - a)));
}

// Qt's standard light colours, for a style that has none of its own.
QPalette standardLight()
{
    QPalette p(QColor(0, 0, 0), QColor(239, 239, 239), QColor(255, 255, 255), QColor(159, 159, 159),
               QColor(184, 184, 184), QColor(0, 0, 0), QColor(255, 255, 255), QColor(255, 255, 255),
               QColor(239, 239, 239));
    p.setColor(QPalette::Highlight, QColor(48, 140, 198));
    p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    return p;
}

// Gives its window the desktop's colours, made readable, and again whenever
// the desktop's colours change.
class DesktopFollower : public QObject {
public:
    explicit DesktopFollower(QWidget* window) : QObject(window), window_(window)
    {
        apply();
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::ApplicationPaletteChange) apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply() { window_->setPalette(readablePalette(QGuiApplication::palette())); }
    QWidget* window_;
};

} // namespace

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& wanted, const QColor& ground)
{
    const QColor seen = over(wanted, ground);
    if (contrast(seen, ground) >= kReadable) return seen;
    // Towards black on a light ground, towards white on a dark one, in small
    // steps: the nearest colour that reads.
    const QColor target = luminance(ground) > 0.18 ? QColor(0, 0, 0) : QColor(255, 255, 255);
    for (int step = 1; step <= 20; ++step) {
        const double t = step / 20.0;
        const QColor c = QColor::fromRgbF(float(seen.redF() + (target.redF() - seen.redF()) * t),
                                          float(seen.greenF() + (target.greenF() - seen.greenF()) * t),
                                          float(seen.blueF() + (target.blueF() - seen.blueF()) * t));
        if (contrast(c, ground) >= kReadable) return c;
    }
    return target;
}

QPalette designPalette()
{
    const QPalette desktop = QGuiApplication::palette();
    if (isLight(desktop)) return desktop;
    const QPalette standard = QApplication::style() ? QApplication::style()->standardPalette() : QPalette();
    return isLight(standard) ? standard : standardLight();
}

QPalette readablePalette(const QPalette& desktop)
{
    QPalette p = desktop;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        for (const auto& [text, ground] : kTextOnGround) {
            if (text == QPalette::HighlightedText) {
                // A highlight is a ground chosen for its hue: it is the one deepened
                // (or lightened) under its text.
                p.setColor(g, ground, readableOn(p.color(g, ground), p.color(g, text)));
                continue;
            }
            p.setColor(g, text, readableOn(p.color(g, text), p.color(g, ground)));
        }
    return p;
}

void followDesktop(QWidget* window)
{
    new DesktopFollower(window); // owned by the window
}

void keepStandardIcons()
{
    QStyle* current = QApplication::style();
    if (!current || dynamic_cast<IconKeepingStyle*>(current)) return;
    // The same style made anew underneath; one the factory cannot make stays.
    if (QStyle* same = QStyleFactory::create(current->name()))
        QApplication::setStyle(new IconKeepingStyle(same));
}

} // namespace platform
