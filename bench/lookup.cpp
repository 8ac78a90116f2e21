// Runs Enter lookups in the name query view against the real acupoint table,
// for callgrind to count instructions per lookup (bench/run.sh); with "tw" as
// second argument, in 繁體.
#include "platform/datadir.h"
#include "platform/script.h"
#include "records/nameview.h"

#include <QApplication>
#include <QKeyEvent>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (argc > 2 && std::strcmp(argv[2], "tw") == 0) platform::setScript(platform::Script::Taiwan);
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
