#pragma once

#include <QCompleter>
#include <QLineEdit>
#include <QStandardItemModel>

#include <functional>
#include <optional>
#include <vector>

namespace records {

// Finding a point the way people type: by the start of its Chinese name, by
// toneless pinyin with or without spaces ("zusanli", "zu san li"), by initials
// ("zsl") or by standard code in any case ("st36", "EX-HN1").
class PointIndex {
public:
    struct Point {
        QString name, pinyin, code; // as stored: 足三里, zú sān lǐ, ST36
        QString toneless;           // zusanli
        QString initials;           // zsl
        QString codeKey;            // st36, exhn1
        int order;                  // standard order of the code, for ties
    };

    // Reads 穴名, 拼音 and 代码 of every row of the acupoint table.
    static PointIndex fromTable();
    explicit PointIndex(std::vector<Point> points);

    // The best candidates for `typed`: exact matches first, then those that
    // begin with it, then those that contain it; at most `limit`.
    std::vector<const Point*> candidates(const QString& typed, size_t limit) const;

    // "zú sān lǐ" -> "zusanli"; ü counts as u.
    static QString toneless(const QString& pinyin);

private:
    std::vector<Point> points_;
};

// Completion on a name box: a list of candidates under the box as the user
// types. Choosing one puts its Chinese name into the box; Enter without a choice
// goes to `enter`, the box's own key handler, as if there were no list. With a
// table that has no pinyin or code column the box simply offers no list.
class PointCompletion : public QObject {
    Q_OBJECT
public:
    PointCompletion(QLineEdit* box, std::function<void()> enter);

    QCompleter* completer() const { return completer_; }
    // A screenful.
    static constexpr size_t kMaxCandidates = 12;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update(const QString& typed);
    QLineEdit* box_;
    std::function<void()> enter_;
    QStandardItemModel model_;
    QCompleter* completer_;
    std::optional<PointIndex> index_; // read on first use: nothing at start-up
    bool unavailable_ = false;
};

} // namespace records
