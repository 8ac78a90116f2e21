#pragma once

#include <QLabel>
#include <QTextLayout>

#include <functional>

class QMenu;

namespace platform {

// A read-only value field of fixed size. It shows its text on one line, or
// wrapped over as many whole lines as the box holds, never a line cut through
// the middle; a text that does not fit ends in "…" and shows whole in a tooltip
// when the pointer rests on it. The field never takes the keyboard focus from
// its view and its text cannot be selected: a click or a drag on it does
// nothing; its context menu copies it ("复制") or the whole card ("复制全部").
//
// text() and setText() are QLabel's: the field always holds the whole text, the
// shortening is only how it is painted.
class ValueLabel : public QLabel {
    Q_OBJECT
    // The simplified source of the text (platform/shown.h), declared rather than
    // dynamic because a field's text changes with every lookup: setting a
    // declared property is several times quicker.
    Q_PROPERTY(QVariant mzSource READ shownSource WRITE setShownSource)
public:
    enum class Lines { One, Wrapped };
    ValueLabel(Lines lines, QWidget* parent = nullptr);

    // Whether the text is shown shortened (ends in "…").
    bool isElided() const;
    // The lines as painted, "…" included.
    QStringList shownLines() const;
    // Where the shown lines stand: their baselines, in pixels from the top.
    QList<int> baselines() const;

    // Copies the field's whole text to the clipboard.
    void copyText() const;

    // What "复制全部" copies; without a source the item is not offered.
    void setCopyAllSource(std::function<QString()> source) { copyAll_ = std::move(source); }
    // The context menu, as a right-click opens it. Owned by the caller.
    QMenu* createContextMenu();

    // What the field shows, named in its tooltip ("足三里 zúsānlǐ ST36", in
    // simplified characters); none by default.
    void setSubject(const QString& simplified) { subject_ = simplified; }
    const QString& subject() const { return subject_; }
    // The tooltip's text: the subject, and the whole text when it is shortened;
    // empty when there is neither.
    QString fullTextToolTip() const;

    // The caption the field stands under ("主治"): a screen reader speaks the
    // field as "主治：咳嗽、气喘…", the whole text, in the script on screen.
    void setCaption(const QString& simplified) { caption_ = simplified; }
    QString spokenName() const;

    QVariant shownSource() const { return source_; }
    void setShownSource(const QVariant& source) { source_ = source; }

protected:
    void paintEvent(QPaintEvent*) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    QVariant source_; // invalid until a source is given
    QString caption_;
    QString subject_;
    struct Shape {
        QString text; // the text the shape was made for
        QSize size;   // and the box
        QFont font;
        QString shown; // what is painted: a prefix of text, "…" appended when shortened
        bool elided = false;
        int spacing = 0; // baseline to baseline
        int firstBaseline = 0;
        std::vector<std::pair<int, int>> lines; // start, length in `shown`
    };
    const Shape& shape() const;
    void showFullTextAt(const QPoint& global);

    Lines lines_;
    mutable Shape shape_;
    std::function<QString()> copyAll_;
};

} // namespace platform
