// Keystrokes into the search view over all 406 points, for callgrind to count
// instructions per keystroke: the query read (the treatments of conditions
// looked up), the search, the list and its figures updated and the list
// painted (bench/run.sh). 15 queries in turn: the rounds of run.sh are
// multiples of 15.
#include "search/searchview.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QWindow>

#include <cstdio>

// One keystroke as the user makes it: the new text, the search, the list, its
// figures and the status updated, the list laid out.
__attribute__((noinline)) void keystroke(search::SearchView& view, const QString& text)
{
    view.query()->setText(text);
    view.results()->doItemsLayout(); // what the event loop does next
}

// Then the visible rows painted (into an image: the box's own repaint, the
// same with or without a search, is not counted).
__attribute__((noinline)) void paintList(search::SearchView& view, QImage& canvas)
{
    view.results()->viewport()->render(&canvas);
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 100;
    search::SearchView view({});
    view.show();
    for (int i = 0; i < 100 && !(view.windowHandle() && view.windowHandle()->isExposed()); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    const QStringList typed{QStringLiteral("牙"),    QStringLiteral("牙痛"),    QStringLiteral("头"),
                            QStringLiteral("头痛"),  QStringLiteral("头痛 失"), QStringLiteral("头痛 失眠"),
                            QStringLiteral("募"),    QStringLiteral("募穴"),    QStringLiteral("zu"),
                            QStringLiteral("zusan"), QStringLiteral("zusanli"), QStringLiteral("st3"),
                            // Read against the vocabulary: pinyin of a complaint,
                            // words run together, a homophone.
                            QStringLiteral("toutong"), QStringLiteral("头痛失眠"), QStringLiteral("便密")};
    QImage canvas(view.results()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    keystroke(view, QStringLiteral("x")); // the first one reads the table, the synonyms and the lists
    paintList(view, canvas);
    for (int i = 0; i < rounds; ++i) {
        keystroke(view, typed[size_t(i) % typed.size()]);
        paintList(view, canvas);
    }
    std::printf("%d keystrokes\n", rounds);
    return 0;
}
