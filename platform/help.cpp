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
#include <QTextBlock>

#include <algorithm>
#include <string_view>
#include <vector>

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

namespace {

// Elements that never hold others, and those whose end tag may be left out
// (the next one of their kind ends them).
constexpr std::u16string_view kVoidElements[] = {u"area", u"base",  u"br",   u"col",  u"embed",  u"hr",
                                                 u"img",  u"input", u"link", u"meta", u"source", u"wbr"};
constexpr std::u16string_view kSelfEnding[] = {u"p", u"li", u"dt", u"dd", u"tr", u"td", u"th", u"option"};

template <typename List> bool among(QStringView name, const List& list)
{
    return std::any_of(std::begin(list), std::end(list), [&](std::u16string_view n) {
        return name.compare(QStringView(n.data(), qsizetype(n.size())), Qt::CaseInsensitive) == 0;
    });
}

// Whether the elements of an HTML page nest deeper than `cap`; it stops
// looking as soon as they do.
bool nestsDeeper(QStringView html, int cap)
{
    std::vector<QStringView> open;
    for (qsizetype i = html.indexOf(u'<'); i >= 0 && i + 1 < html.size(); i = html.indexOf(u'<', i + 1)) {
        if (html.mid(i).startsWith(u"<!--")) {
            i = html.indexOf(u"-->", i);
            if (i < 0) break;
            continue;
        }
        const bool closing = html[i + 1] == u'/';
        const qsizetype start = i + (closing ? 2 : 1);
        qsizetype end = start;
        while (end < html.size() && html[end].isLetterOrNumber())
            ++end;
        const QStringView name = html.mid(start, end - start);
        const qsizetype close = html.indexOf(u'>', end);
        if (close < 0) break;
        if (name.isEmpty()) continue;
        i = close;
        if (closing) {
            // Back to the element it closes, if that is open.
            for (auto it = open.rbegin(); it != open.rend(); ++it)
                if (it->compare(name, Qt::CaseInsensitive) == 0) {
                    open.erase(std::prev(it.base()), open.end());
                    break;
                }
            continue;
        }
        if (html[close - 1] == u'/' || among(name, kVoidElements)) continue;
        if (among(name, kSelfEnding) && !open.empty() && open.back().compare(name, Qt::CaseInsensitive) == 0)
            open.pop_back();
        open.push_back(name);
        if (int(open.size()) > cap) return true;
    }
    return false;
}

} // namespace

void HelpViewer::showTopic(const QString& file, int context)
{
    if (file != file_ || document()->isEmpty()) {
        file_ = file;
        const QString what = QStringLiteral("帮助文件");
        QString html, fault;
        try {
            QStringDecoder utf8(QStringDecoder::Utf8);
            html = utf8.decode(readDataFile(file, kHelpCap, what));
            if (utf8.hasError()) throw dataFileError(what, file, QStringLiteral("不是 UTF-8 文本"));
            if (html.isEmpty()) throw dataFileError(what, file, QStringLiteral("文件是空的"));
            if (nestsDeeper(html, kHelpDepth))
                throw dataFileError(what, file,
                                    QStringLiteral("内容嵌套超过 %1 层，不予显示").arg(kHelpDepth));
        } catch (const Error& e) {
            fault = e.message(); // said in the viewer itself
        }
        if (!fault.isEmpty()) {
            setPlainText(shown(fault));
            file_.clear(); // try again on the next request
        } else {
            refused_.clear();
            setHtml(shown(html));
            sayRefused();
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

void HelpViewer::sayRefused()
{
    // Every picture the page names, loaded now (the document keeps it), so that
    // what was refused is known before anything is drawn.
    QStringList names;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (const QTextCharFormat f = it.fragment().charFormat(); f.isImageFormat())
                if (const QString name = f.toImageFormat().name(); !names.contains(name)) {
                    names << name;
                    document()->resource(QTextDocument::ImageResource, QUrl(name));
                }
    if (refused_.isEmpty()) return;
    QTextCursor top(document());
    top.insertBlock();
    top.movePosition(QTextCursor::Start);
    top.insertText(shown(refused_.join(u'\n')));
}

QVariant HelpViewer::loadResource(int type, const QUrl& name)
{
    // Every request is answered here, and never with nothing: for a picture
    // left empty the document would read the file itself, wherever and
    // whatever it is (a FIFO would block it for ever). A refused picture is a
    // blank pixel, and said at the top of the page.
    const bool picture = type == QTextDocument::ImageResource;
    auto refuse = [&](const QString& message) {
        refused_ << message;
        if (!picture) return QVariant(QByteArray());
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return QVariant(blank);
    };
    const QString what = QStringLiteral("帮助中的文件");
    auto outside = [&] {
        return refuse(
            dataFileError(what, name.toString(), QStringLiteral("不在帮助文件所在的文件夹中")).message());
    };
    // Relative names only (a scheme, a host or an absolute path goes nowhere),
    // resolved in the help file's folder and required to stay inside it.
    if (!name.scheme().isEmpty() || !name.host().isEmpty() || name.path().startsWith(u'/') || file_.isEmpty())
        return outside();
    const QDir folder = QFileInfo(file_).absoluteDir();
    const QFileInfo target(folder.filePath(name.path()));
    const QString root = folder.canonicalPath();
    const QString path = target.canonicalFilePath();
    if (root.isEmpty() || path.isEmpty())
        return refuse(dataFileError(what, name.toString(), QStringLiteral("文件不存在")).message());
    if (!path.startsWith(root + u'/')) return outside();
    QByteArray bytes;
    try {
        // Only a regular file, within its cap.
        bytes = readDataFile(path, picture ? kPictureCap : kHelpCap, what);
    } catch (const Error& e) {
        return refuse(e.message());
    }
    if (!picture) return bytes;
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return refuse(dataFileError(what, name.toString(), QStringLiteral("不是可以显示的图片")).message());
    return image;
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
