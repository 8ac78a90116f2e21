#pragma once

#include "app/navigator.h"
#include "platform/script.h"

#include <memory>
#include <vector>

namespace app {

// The caption that every view carries.
inline const QString kEditionCaption = QStringLiteral("明针图录绿色版（开发组整理）");

// The fixed set of windows, created once in a fixed order and destroyed together.
class WindowSet {
public:
    WindowSet();
    ~WindowSet();
    WindowSet(const WindowSet&) = delete;
    WindowSet& operator=(const WindowSet&) = delete;

    // Creates every window in creation order. An error stops the creation and
    // escapes; the windows created so far go down with the set.
    void create();

    QWidget* find(QStringView name) const { return navigator_.find(name); }
    QWidget* mainWindow() const;
    // Object names in creation order.
    QStringList names() const;

private:
    Navigator navigator_;
    std::vector<std::unique_ptr<QWidget>> windows_;
};

// Sets the application up for the window set: title, typefaces, help file, the
// data directory as working directory and the script. Raises Error when the
// data directory cannot be found.
void prepare();

// The script to start in: --traditional or --simplified on the command line,
// else the desktop's language (zh_TW; zh_HK and zh_MO in Hong Kong forms).
platform::Script startScript(const QStringList& arguments);

// The program after its application object exists: title and help file, the
// data directory as working directory, the window set, the event loop and the
// end. Returns the exit code; a failed start-up shows its error and returns 1.
int run();

} // namespace app
