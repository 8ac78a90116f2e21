#pragma once

#include <QString>
#include <QTextBrowser>

namespace platform {

// Elements of a help page nested deeper than this are not laid out (a page of
// a few thousand nested tables would exhaust the stack); ours nest five deep.
inline constexpr int kHelpDepth = 32;

// The help viewer: a window of its own that shows one help file, an HTML page of
// ours. It follows links within that file and no others.
class HelpViewer : public QTextBrowser {
    Q_OBJECT
public:
    HelpViewer();
    // Loads `file` (a bare name is looked up in the working directory) and shows
    // the topic with context number `context`: 0 is the contents at the top of
    // the file, any other number the anchor "context-<n>". A file that cannot be
    // read, or that nests deeper than kHelpDepth, is said in the viewer itself.
    void showTopic(const QString& file, int context);
    // Where the viewer opens: centred over `window` (the window that asked), when
    // it is not already open.
    void openOver(QWidget* window);
    const QString& file() const { return file_; }

    // Pictures and other resources the page names: only regular files of
    // moderate size inside the folder of the help file; nothing else is read,
    // and what is refused is said at the top of the page.
    QVariant loadResource(int type, const QUrl& name) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void follow(const QUrl& link);
    void sayRefused();
    QString file_;
    QStringList refused_; // what the page names and cannot have, one message each
};

namespace help {

// Commands of the help system, with their customary numbers.
enum Command { Context = 1, Quit = 2, Contents = 3 };

void setFile(const QString& file);
QString file();

// Contents and Context open the viewer on the file now set (Context at topic
// `data`); Quit closes it. The viewer is created on first use.
void command(Command command, int data = 0);

// The open viewer, or nullptr.
HelpViewer* viewer();

// F1 pressed in an open menu asks for topic 0 of the file now set; F1 anywhere
// else does nothing.
void installMenuHelpKey();

} // namespace help
} // namespace platform
