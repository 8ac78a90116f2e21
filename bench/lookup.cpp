// Runs Enter lookups in the name query view against the real acupoint table,
// for callgrind to count instructions per lookup (bench/run.sh).
#include "platform/datadir.h"
#include "records/nameview.h"

#include <QApplication>
#include <QKeyEvent>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 1000;
    records::TForm2 view;
    const QStringList names{QStringLiteral("中府"), QStringLiteral("合谷"), QStringLiteral("不存在")};
    for (int i = 0; i < rounds; ++i) {
        view.Edit6->setText(names[i % names.size()]);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(view.Edit6, &enter);
    }
    std::printf("%d lookups\n", rounds);
    return 0;
}
