#pragma once

#include <QLabel>
#include <QTextLayout>

#include <functional>

class QMenu;

namespace platform {

// A read-only value field of fixed size. It shows its text on one line, or
// wrapped over as many whole lines as the box holds, never a line cut through
// the middle; a text that does not fit ends in "…" and shows whole in a tooltip
// when the pointer rests on it or the field takes the focus. The text can be
// selected with the mouse and copied (Ctrl+C, or "复制" in the context menu).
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

    QString selectedText() const;
    bool hasSelectedText() const { return !selectedText().isEmpty(); }
    // Selects text [start, end) of the field's text.
    void setSelection(int start, int end);
    void copySelection() const;

    // What "复制全部" copies; without a source the item is not offered.
    void setCopyAllSource(std::function<QString()> source) { copyAll_ = std::move(source); }
    // The context menu, as a right-click opens it. Owned by the caller.
    QMenu* createContextMenu();

    // The tooltip's text: the whole text when it is shortened, else empty.
    QString fullTextToolTip() const;

    // The caption the field stands under ("主治"): a screen reader speaks the
    // field as "主治：咳嗽、气喘…", the whole text, in the script on screen.
    void setCaption(const QString& simplified) { caption_ = simplified; }
    QString spokenName() const;

    QVariant shownSource() const { return source_; }
    void setShownSource(const QVariant& source) { source_ = source; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    QVariant source_; // invalid until a source is given
    QString caption_;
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
    int positionAt(const QPoint& point) const;
    int selectionStart() const { return std::min(anchor_, cursor_); }
    int selectionEnd() const { return std::max(anchor_, cursor_); }
    void showFullTextAt(const QPoint& global);

    Lines lines_;
    mutable Shape shape_;
    mutable int anchor_ = 0, cursor_ = 0; // selection in text(), as positions; a new text drops it
    bool selecting_ = false;
    std::function<QString()> copyAll_;
};

} // namespace platform
