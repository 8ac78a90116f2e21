// The fair yardstick for start-up: a Qt Widgets program that shows one
// full-screen window with one label in the title face (the Chinese face the
// program's own title uses), and quits as soon as its event loop is idle.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto* label = new QLabel(QStringLiteral("明针图录绿色版"));
    QFont font(QStringLiteral("AR PL UKai CN"));
    font.setPixelSize(48);
    font.setBold(true);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(p);
    window.setCentralWidget(label);
    window.showFullScreen();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return QApplication::exec();
}
