#pragma once

#include "search/searchcore.h"

#include <QAbstractListModel>
#include <QMainWindow>

#include <functional>
#include <map>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QTextBrowser;

namespace search {

// A result's two lines as shown, in the script in use: the name, code and
// meridian; then the text where the match stands, from a little before it.
// The name and the match are marked: where each lies in its line.
struct RowLines {
    QString first, second;
    int nameLength = 0;
    int start = 0, length = 0; // the match in `second`
};
RowLines rowLines(const Hit& hit);

// The results of a search as a list: one row per point, drawn by ResultDelegate.
class ResultModel : public QAbstractListModel {
    Q_OBJECT
public:
    void setResult(const Result* result);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const Hit* hit(int row) const;
    const Result* result() const { return result_; }

private:
    const Result* result_ = nullptr;
};

// Where a point leads: the other views, through the program's navigator.
struct Jumps {
    std::function<void(const QString&name)> atlas, page, nameQuery;
    // The atlas on figure n with these points marked, the results of `query`.
    std::function<void(int figure, const QStringList& names, const QString& query)> figure;
    // The window 病证配穴 showing this condition.
    std::function<void(const QString& condition)> treatment;
};

// "穴位检索": find points by name, pinyin, code, meridian, category or what
// they treat, read a point in full, and go from it to its figure, its page or
// the name query view. Created on first use.
class SearchView : public QMainWindow {
    Q_OBJECT
public:
    explicit SearchView(Jumps jumps);

    QLineEdit* query() const { return query_; }
    QListView* results() const { return results_; }
    QListWidget* figures() const { return figures_; }
    QLabel* status() const { return status_; }
    // The treatment of the condition the query names, above the results.
    QTextBrowser* treatment() const { return treatment_; }
    QTextBrowser* detail() const { return detail_; }
    QPushButton* atlasButton() const { return atlasButton_; }
    QPushButton* pageButton() const { return pageButton_; }
    QPushButton* nameQueryButton() const { return nameQueryButton_; }

    // Searches for `text` as if it were typed (the box shows it).
    void searchFor(const QString& text);
    // The point chosen in the list, or empty.
    QString chosen() const;
    void choose(int row);

    // The results now listed.
    const Result& currentResult() const { return result_; }
    // The figures that hold results, with how many results each holds.
    std::vector<std::pair<int, int>> figureCounts() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update(const QString& text);
    void showDetail(const Hit* hit);
    void jump(const std::function<void(const QString&)>& to);
    void showTreatment();
    void linkActivated(const QString& link);
    const Searcher* searcher();

    Jumps jumps_;
    std::optional<Searcher> searcher_;
    QString unavailable_; // why there is no search, when there is none
    QString synonymsNote_;
    Result result_;
    ResultModel model_;
    QLineEdit* query_ = nullptr;
    QLabel* status_ = nullptr;
    QTextBrowser* treatment_ = nullptr;
    QString treatmentHtml_; // what it shows
    QListView* results_ = nullptr;
    QTextBrowser* detail_ = nullptr;
    QListWidget* figures_ = nullptr;
    QPushButton* atlasButton_ = nullptr;
    QPushButton* pageButton_ = nullptr;
    QPushButton* nameQueryButton_ = nullptr;
};

// The figures that hold these points: its row's figure, and every figure with
// a built-in mark of its name. Figure number -> the points on it.
std::map<int, QStringList> figuresOf(const std::vector<Hit>& hits);

} // namespace search
