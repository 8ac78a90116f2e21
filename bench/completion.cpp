// Keystrokes into the name box with completion, over the real table, for
// callgrind to count instructions per candidate-list update (bench/run.sh).
#include "records/completion.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 100;
    QLineEdit box;
    records::PointCompletion completion(&box, [] {});
    const QStringList typed{QStringLiteral("h"),    QStringLiteral("he"),  QStringLiteral("heg"),
                            QStringLiteral("hegu"), QStringLiteral("z"),   QStringLiteral("zs"),
                            QStringLiteral("zsl"),  QStringLiteral("st3"), QStringLiteral("足"),
                            QStringLiteral("足三")};
    box.setText(typed[0]);
    emit box.textEdited(typed[0]); // the first keystroke reads the table
    for (int i = 0; i < rounds; ++i) {
        const QString& t = typed[size_t(i) % typed.size()];
        box.setText(t);
        emit box.textEdited(t);
    }
    std::printf("%d keystrokes\n", rounds);
    return 0;
}
