#include "help.h"

#include "platform/datafile.h"
#include "platform/error.h"
#include "platform/form.h"
#include "platform/shown.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QStringDecoder>

#include <algorithm>

namespace platform {

HelpViewer::HelpViewer()
{
    setObjectName(QStringLiteral("HelpViewer"));
    setShownTitle(this, QStringLiteral("帮助"));
    // In the other script the page is read again.
    connect(&scriptNotifier(), &ScriptNotifier::changed, this, [this] {
        if (file_.isEmpty()) return;
        const QString again = file_;
        file_.clear();
        const bool open = isVisible();
        showTopic(again, 0);
        if (!open) hide();
    });
    setFont(mixedFont(font()));
    setOpenLinks(false);
    setOpenExternalLinks(false);
    resize(640, 520);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpViewer::follow);
}

void HelpViewer::showTopic(const QString& file, int context)
{
    if (file != file_ || document()->isEmpty()) {
        file_ = file;
        QString html;
        try {
            QStringDecoder utf8(QStringDecoder::Utf8);
            html = utf8.decode(readDataFile(file, kHelpCap, QStringLiteral("帮助文件")));
            if (utf8.hasError()) html.clear();
        } catch (const Error&) {
            // Said in the viewer itself, below.
        }
        if (html.isEmpty()) {
            setPlainText(shown(QStringLiteral("无法读取帮助文件“%1”。")).arg(file));
            file_.clear(); // try again on the next request
        } else {
            setHtml(shown(html));
        }
    }
    // Topic 0 is the contents, the top of the file.
    moveCursor(QTextCursor::Start);
    if (context != 0) scrollToAnchor(QStringLiteral("context-%1").arg(context));
    // A minimised viewer comes back, else the menu item would seem dead.
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

QVariant HelpViewer::loadResource(int type, const QUrl& name)
{
    // What is refused must still come back as a value: an empty answer would
    // have the document read the file itself, wherever it is.
    const QVariant refused =
        type == QTextDocument::ImageResource ? QVariant(QImage()) : QVariant(QByteArray());
    // Relative names only (a scheme, a host or an absolute path goes nowhere),
    // resolved in the help file's folder and required to stay inside it.
    if (!name.scheme().isEmpty() || !name.host().isEmpty() || name.path().startsWith(u'/') || file_.isEmpty())
        return refused;
    const QDir folder = QFileInfo(file_).absoluteDir();
    const QFileInfo target(folder.filePath(name.path()));
    const QString root = folder.canonicalPath();
    const QString path = target.canonicalFilePath();
    if (root.isEmpty() || path.isEmpty() || !path.startsWith(root + u'/')) return refused;
    try {
        return readDataFile(path, kPictureCap, QStringLiteral("帮助中的文件"));
    } catch (const Error&) {
        return refused;
    }
}

void HelpViewer::openOver(QWidget* window)
{
    if (isVisible() || !window) return;
    const QRect over = window->frameGeometry();
    QRect placed(QPoint(), frameGeometry().size());
    placed.moveCenter(over.center());
    if (const QScreen* s = window->screen()) {
        // Whole on the screen, even over a window that is partly off it.
        const QRect area = s->availableGeometry();
        placed.moveLeft(
            std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() - placed.width())));
        placed.moveTop(
            std::clamp(placed.top(), area.top(), std::max(area.top(), area.bottom() - placed.height())));
    }
    move(placed.topLeft());
}

void HelpViewer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

void HelpViewer::follow(const QUrl& link)
{
    // Only jumps within this file: anything with a scheme, host or path is ignored.
    if (link.scheme().isEmpty() && link.host().isEmpty() && link.path().isEmpty() && link.hasFragment())
        scrollToAnchor(link.fragment());
}

namespace help {

namespace {

QString& currentFile()
{
    static QString f;
    return f;
}

QPointer<HelpViewer>& openViewer()
{
    static QPointer<HelpViewer> v;
    return v;
}

class MenuHelpKey : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
            qobject_cast<QMenu*>(watched)) {
            command(Context, 0);
            return true;
        }
        return false;
    }
};

} // namespace

void setFile(const QString& file)
{
    currentFile() = file;
}

QString file()
{
    return currentFile();
}

void command(Command command, int data)
{
    auto& v = openViewer();
    if (command == Quit) {
        delete v.data();
        return;
    }
    // The window that asked: the view whose menu is open, or the active one.
    QWidget* asker = QApplication::activePopupWidget();
    asker = asker && asker->parentWidget() ? asker->parentWidget()->window() : QApplication::activeWindow();
    if (!v) v = new HelpViewer;
    if (asker != v) v->openOver(asker);
    v->showTopic(currentFile(), command == Contents ? 0 : data);
}

HelpViewer* viewer()
{
    return openViewer().data();
}

void installMenuHelpKey()
{
    static QPointer<MenuHelpKey> installed; // once per application
    if (!installed) {
        installed = new MenuHelpKey(qApp);
        qApp->installEventFilter(installed);
    }
}

} // namespace help
} // namespace platform
