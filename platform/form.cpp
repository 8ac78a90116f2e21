#include "form.h"

#include "platform/measured.h"
#include "platform/shown.h"
#include "platform/theme.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>

#include <memory>

namespace platform {

void installFontSubstitutions()
{
    QFont::insertSubstitutions(kTitleFace,
                               {QStringLiteral("AR PL UKai CN"), QStringLiteral("AR PL UKai TW")});
    QFont::insertSubstitutions(kCaptionFace,
                               {QStringLiteral("AR PL UKai CN"), QStringLiteral("AR PL UKai TW")});
    QFont::insertSubstitutions(kTextFace,
                               {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("DejaVu Sans")});
}

QFont pixelFont(const QString& family, int pixels, bool bold)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QFont mixedFont(const QFont& base)
{
    QFont f = base;
    f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei"), kTextFace});
    return f;
}

Form::Form(const QString& name) : client_(new QWidget)
{
    setObjectName(name);
    client_->setObjectName(QStringLiteral("client"));
    setCentralWidget(client_);
    // The fixed caption colours were chosen for a light window: it stays light
    // on a dark desktop.
    QPalette p = designPalette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    setPalette(p);
    setAutoFillBackground(true);
    resize(800, 580);
}

QMenu* Form::createBoxMenu(QLineEdit* box) const
{
    QMenu* menu = box->createStandardContextMenu();
    addJumps(menu, box->text());
    return menu;
}

void Form::useBoxMenu(QLineEdit* box)
{
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box, &QLineEdit::customContextMenuRequested, this, [this, box](const QPoint& at) {
        std::unique_ptr<QMenu> menu(createBoxMenu(box));
        menu->exec(box->mapToGlobal(at));
    });
}

QLabel* addLabel(QWidget* parent, const QString& name, const QString& text, int x, int y, const QFont& font,
                 const QColor& colour, QSize fixedSize)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setFont(font);
    if (colour.isValid()) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, colour);
        l->setPalette(p);
    }
    setShownText(l, text);
    l->move(x, y);
    if (fixedSize.isValid())
        l->setFixedSize(fixedSize);
    else if (const QSize measured = measuredSize(l->font(), l->text()); measured.isValid())
        l->resize(measured);  // as the build measured it: no text is laid out at start
    else if (!text.isEmpty()) // an empty label takes the size of the picture it is given
        l->adjustSize();
    return l;
}

ValueLabel* addValue(QWidget* parent, const QString& name, int x, int y, QSize size, const QFont& font,
                     ValueLabel::Lines lines)
{
    auto* v = new ValueLabel(lines, parent);
    v->setObjectName(name);
    v->setFont(font);
    v->setGeometry(QRect(QPoint(x, y), size));
    v->setFixedSize(size);
    return v;
}

QFrame* addBevel(QWidget* parent, const QString& name, const QRect& geometry, bool raised)
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameStyle(QFrame::Panel | (raised ? QFrame::Raised : QFrame::Sunken));
    f->setLineWidth(1);
    f->setGeometry(geometry);
    return f;
}

QChar keyChar(const QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return QChar(13);
    return event->text().isEmpty() ? QChar() : event->text().front();
}

void showWindow(QWidget* window)
{
    if (qobject_cast<Form*>(window)) {
        // Without a window manager "maximised" means nothing: take the screen's
        // work area ourselves.
        if (!window->isVisible() && window->screen())
            window->setGeometry(window->screen()->availableGeometry());
        window->showMaximized();
    } else {
        // A minimised window comes back as it was before.
        if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
    }
    window->raise();
    window->activateWindow();
}

} // namespace platform
