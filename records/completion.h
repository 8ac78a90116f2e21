#pragma once

#include <QCompleter>
#include <QLineEdit>
#include <QStandardItemModel>

#include <functional>

namespace records {

// Completion on a name box: a list of candidates under the box as the user
// types, by name, pinyin, initials or code (PointIndex). Choosing one (a click,
// or Enter on a highlighted row) puts its Chinese name into the box and looks it
// up at once through `enter`, the box's own Enter handler; Enter without a
// choice goes to `enter` as if there were no list. With a table that has no
// pinyin or code column the box simply offers no list.
class PointCompletion : public QObject {
    Q_OBJECT
public:
    PointCompletion(QLineEdit* box, std::function<void()> enter);

    QCompleter* completer();
    // A screenful.
    static constexpr size_t kMaxCandidates = 12;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update(const QString& typed);
    void choose(const QModelIndex& index);
    QLineEdit* box_;
    std::function<void()> enter_;
    QStandardItemModel model_;
    QCompleter* completer_ = nullptr;
};

} // namespace records
