#pragma once

#include "atlas/figures.h"
#include "atlas/hittest.h"
#include "platform/form.h"
#include "platform/picture.h"
#include "records/acupointtable.h"
#include "records/detailpanel.h"

#include <QLineEdit>
#include <QMenu>

#include <optional>
#include <vector>

namespace atlas {

// The atlas view: one figure at a time, a name box and six fields. Pointing at a
// blue point shows a hand, a press selects it, a typed name brings up its figure.
class TForm18 : public platform::Form {
    Q_OBJECT
public:
    TForm18();

    // Loads figure n (1 … 25) from its file, then makes it the current figure;
    // a failed load changes neither picture nor number.
    void LoadFigure(int n);
    // Loads the current figure again (erasing its marks) if it is one of the 25.
    void ReloadFigure();
    // A red disc 8 pixels across centred on (x, y).
    void DrawMark(int x, int y);
    void FormCreate();

    // What lies under (X, Y) on the current figure.
    struct Hit {
        const FixedMark* mark = nullptr; // a fixed mark, or
        QPoint centre;                   // the table row Table1 now stands on
    };
    std::optional<Hit> HitTest(int X, int Y);
    void Image1MouseMove(int X, int Y);
    void Image1MouseDown(int X, int Y);
    void Edit1KeyPress(QChar key);
    void SearchPoint(const QString& text);

    // Figure n with every one of `names` marked that it holds: at its row's
    // centre when the row is on figure n, and at its built-in marks there. The
    // panel then names the points marked and what they are (`what`, e.g.
    // "八会穴"), and the name box is emptied.
    void ShowPointsOnFigure(int n, const QStringList& names, const QString& what = {});

    // What the view shows beside its figure, which its panel, its print and
    // its export all follow: the one point whose fields the panel shows, or the
    // points marked together on the figure, or neither.
    struct Showing {
        QString point;
        QStringList marked;
        QString markedAs; // what the marked points are, as the user asked for them
    };
    Showing showing() const { return {panel_.shownPoint(), marked_, markedAs_}; }
    // The tooltip over (X, Y): "足三里 zúsānlǐ ST36" for the point the hand
    // cursor shows there, else empty.
    QString pointTip(int X, int Y);

    // The one handler of the 25 figure items: loads figure n.
    void FigureItemClick(int n);
    // Fills the "图谱查询" submenu with the figure items.
    void buildFigureMenu(QMenu* menu);

    int CurrentFigure = 0;
    platform::Picture* Image1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    records::DetailPanel& panel() { return panel_; }

    static inline const QString kClickABluePoint = QStringLiteral("请点击蓝色穴位区域！");
    static inline const QString kNotFound = QStringLiteral("抱歉!没有该穴位资料.");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the scan needs of each row, in index order, read once: the table is a
    // snapshot that never changes. A centre that is not an integer keeps its
    // conversion error for the scan to raise when it reaches the row.
    const std::vector<ScanRow>& scanRows();
    std::optional<std::vector<ScanRow>> scanRows_;

    void select(const QString& name, QPoint centre);
    records::AcupointTable Table1;
    records::DetailPanel panel_;
    // Set only while the panel names the points marked together.
    QStringList marked_;
    QString markedAs_;
};

// The drawing of figure 1 built into the program: the view shows it until its
// creation handler has loaded the figure from its file.
QImage builtInFigure();

} // namespace atlas
