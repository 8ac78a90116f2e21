#pragma once

#include "atlas/hittest.h"
#include "practice/progressstore.h"
#include "practice/schedule.h"
#include "records/pointindex.h"

#include <QImage>
#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTextBrowser;

namespace platform {
class Picture;
}

namespace practice {

// The kinds of round: find the point on its figure, name the marked point, or
// each point the other way from the last time it was asked.
enum class Mode { Find, Name, Both };

// How 找穴 shows the figure: with every point's dot (for beginners), bare (the
// point located on the body), or bare once every point of the range has been
// answered right at least once.
enum class Variant { Auto, Dots, Bare };

// Which points a round asks.
enum class ScopeKind { All, Page, Figure, Category };
struct Scope {
    ScopeKind kind = ScopeKind::All;
    int index = 0; // the page (0..14), figure (1..25) or category (see kCategories)
};

// The special-point categories a round can take: a point belongs to one when a
// part of its 特定穴 begins with the category's name (合穴 is not 下合穴).
inline constexpr const char16_t* kCategories[] = {u"井穴",   u"荥穴",   u"输穴",       u"经穴",   u"合穴",
                                                  u"五输穴", u"原穴",   u"络穴",       u"郄穴",   u"募穴",
                                                  u"背俞穴", u"下合穴", u"八会穴",     u"八脉交会穴", u"交会穴"};
bool inCategory(const QString& specialPoints, const QString& category);

// The points of a scope, in standard order.
QStringList pointsOf(const records::PointIndex& index, const Scope& scope);

// How far apart two places of a figure are in cun, where the figure's scale is
// known (scales.tsv: two points of the figure a known number of cun apart).
class FigureScales {
public:
    // Reads scales.tsv from the data directory (atlas::readScales); without
    // it, or with a fault in it (a line without its four columns, a number of
    // cun that is not a finite positive number, a file that differs from the
    // manifest), no scale is known and fault() says why.
    static FigureScales fromDataDirectory(const records::PointIndex& index);
    // Pixels per cun of figure n, or nothing.
    std::optional<double> pixelsPerCun(int figure) const;
    // Why no scale is known: the file, the line and column, and what to do.
    const QString& fault() const { return fault_; }

private:
    std::map<int, double> scales_;
    QString fault_;
};

// "点穴练习": practice finding points on their figures (找穴) and naming the
// marked point (认穴), over all points, a meridian page, a figure or a category,
// on a schedule of levels counted in days, kept in the user's data folder with
// the learner's choices. Created on first use.
class PracticeView : public QMainWindow {
    Q_OBJECT
public:
    // `storePath` is where progress is kept; the file is made here, not before.
    // `today` is the store's clock (see ProgressStore).
    explicit PracticeView(const QString& storePath, std::function<int()> today = {});
    ~PracticeView() override;

    // Starts a round of `mode` over `scope`, or over the given points (in that
    // order of preference), scheduled by the learner's progress: the points due
    // and a few new ones; with `extra`, the points not yet due.
    void startRound(Mode mode, const Scope& scope, bool extra = false);
    void startRound(Mode mode, const QStringList& points, bool extra = false);
    void setVariant(Variant v);
    // The way the question now asked is put, and whether its figure is bare.
    Direction way() const { return way_; }
    bool bare() const { return bare_; }
    // The point now asked, or empty.
    QString asked() const;
    // 找穴: a press at figure pixel `at`. 认穴: an answer by name.
    void pressAt(QPoint at);
    void answerName(const QString& typed);
    // 认穴: the four choices offered, and picking one (0..3).
    QStringList choices() const;
    void choose(int i);
    // The next question once an answer is shown.
    void next();

    // What the view shows.
    QLabel* prompt() const { return prompt_; }
    QLabel* verdict() const { return verdict_; }
    QLabel* score() const { return score_; }
    // Per meridian and in all, how many points stand at each level.
    QTableWidget* learned() const { return levels_; }
    // Per point of the chosen range: level, next due day, last result.
    QTableWidget* progressTable() const { return progress_; }
    QPushButton* nextButton() const { return nextButton_; }
    platform::Picture* figure() const { return figure_; }
    QLineEdit* nameBox() const { return nameBox_; }
    const ProgressStore& store() const { return *store_; }
    // The last answer: right or not, and for a missed press its distance.
    struct Outcome {
        bool right = false;
        int pixels = -1;            // 找穴: a miss on the dotted figure, any press on the bare one
        std::optional<double> cun;  // where the figure's scale is known
    };
    const std::optional<Outcome>& outcome() const { return outcome_; }
    // Whether the question now asked has been answered (next() moves on).
    bool answered() const { return answeredCurrent_; }
    void resetProgress(); // after the learner confirmed

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ask();
    void settle(bool right);
    void render();
    void showFigure(int n, bool bare);
    // The centres of a point on figure n: its row's, and its fixed marks there.
    std::vector<QPoint> centresOn(const QString& name, int n) const;
    void mark(QPoint centre, const QColor& colour);
    void markPoint(const QString& name, const QColor& colour);
    void showLearned();
    void showScopeProgress();
    void fillScopeValues();
    Scope chosenScope() const;
    Mode chosenMode() const;
    void keepSettings();
    void restoreSettings();
    QStringList askable(const QStringList& points) const;
    void showFields(const QString& name);
    const records::PointIndex::Point* point(const QString& name) const;

    std::shared_ptr<const records::PointIndex> index_;
    std::unique_ptr<ProgressStore> store_;
    FigureScales scales_;
    Mode mode_ = Mode::Find;
    Variant variant_ = Variant::Auto;
    Direction way_ = Direction::Find;
    bool bare_ = false;              // this round's 找穴 figures are bare
    bool bareMissing_ = false;       // asked for bare figures, but their drawings are missing
    bool shownBare_ = false;         // the figure shown now is bare
    // Shown when no question is: why the round is empty, or its summary; and
    // where the point answered now stands. Made when shown, in the script in use.
    std::function<QString()> roundNote_, standingNote_;
    bool extra_ = false;             // this round is extra practice
    QHash<QString, Direction> ways_; // the way each point of this round was first asked
    std::map<int, std::pair<QImage, QImage>> bareFigures_; // drawn once: 1x and detailed
    std::optional<Round> round_;
    std::optional<Outcome> outcome_;
    QStringList choices_;
    int shownFigure_ = 0;
    bool answeredCurrent_ = false;

    QComboBox* modeBox_ = nullptr;
    QComboBox* scopeKindBox_ = nullptr;
    QComboBox* scopeBox_ = nullptr;
    QComboBox* variantBox_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* extraButton_ = nullptr;
    QPushButton* resetButton_ = nullptr;
    QLabel* prompt_ = nullptr;
    QLabel* verdict_ = nullptr;
    QLabel* standing_ = nullptr; // the answered point's level and next due day
    QLabel* score_ = nullptr;
    QLabel* storeNote_ = nullptr;
    QString saveFailure_; // why the last answer could not be saved, if it could not
    platform::Picture* figure_ = nullptr;
    QLineEdit* nameBox_ = nullptr;
    std::vector<QPushButton*> choiceButtons_;
    QPushButton* nextButton_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QTextBrowser* detail_ = nullptr;
    QTableWidget* progress_ = nullptr;
    QTableWidget* levels_ = nullptr;
};

} // namespace practice
