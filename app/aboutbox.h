#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace app {

// The about box: modeless, fixed size; Enter presses OK, Escape does nothing.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox();
    void OKButtonClick();
    QPushButton* OKButton = nullptr;
    QLabel* ProgramIcon = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void drawIcon();
    bool placed_ = false;
    qreal drawnAt_ = 0; // the density the icon was drawn for
};

} // namespace app
