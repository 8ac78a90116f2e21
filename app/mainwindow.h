#pragma once

#include "platform/form.h"

#include <functional>

namespace app {

// The borderless main window: emblem, title, hint and credits. A click on the
// emblem, or Enter or Space, opens the name query view; closing this window
// ends the program. The window system lists it as "明针图录".
class TForm1 : public platform::Form {
    Q_OBJECT
public:
    explicit TForm1(std::function<void()> showNameQuery);
    void Image1Click();
    QLabel* Image1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> showNameQuery_;
};

// The emblem, drawn at build time and built into the program.
QPixmap emblem();

} // namespace app
