#pragma once

#include <QDialog>
#include <QPushButton>

namespace app {

// The about box: modeless, fixed size; Enter presses OK, Escape does nothing.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox();
    void OKButtonClick();
    QPushButton* OKButton = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool placed_ = false;
};

} // namespace app
