#include "valuelabel.h"

#include "platform/script.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

const QChar kEllipsis(0x2026);

// The ink of a Chinese character: from `top` above the baseline to `bottom`
// below it (QFontMetrics' tight box of a typical character).
struct Ink {
    int top, bottom;
};

Ink inkOf(const QFontMetrics& fm)
{
    // The tallest strokes of the Chinese faces (长, 触) and the deepest marks
    // (brackets, a Latin descender).
    const QRect r = fm.tightBoundingRect(QStringLiteral("国长触热（）g"));
    return {-r.top(), r.bottom()};
}

// Line breaks of `text` in `width`, as (start, length) pairs.
std::vector<std::pair<int, int>> breakLines(const QString& text, const QFont& font, int width, bool wrap)
{
    std::vector<std::pair<int, int>> lines;
    if (!wrap) {
        lines.emplace_back(0, int(text.size()));
        return lines;
    }
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

// Lays `layout`'s whole text out as one line.
QTextLine layOutOneLine(QTextLayout& layout)
{
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) line.setLineWidth(1 << 20);
    layout.endLayout();
    return line;
}

} // namespace

namespace {

// What assistive technology reads of a field: its caption and its whole text,
// however much of it shows.
class SpokenValue : public QAccessibleWidget {
public:
    explicit SpokenValue(ValueLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override
    {
        const auto* label = static_cast<const ValueLabel*>(widget());
        if (t == QAccessible::Name) return label->spokenName();
        if (t == QAccessible::Value) return label->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* spokenValue(const QString& className, QObject* object)
{
    if (className == QLatin1String("platform::ValueLabel") && object && object->isWidgetType())
        return new SpokenValue(static_cast<ValueLabel*>(object));
    return nullptr;
}

} // namespace

QString ValueLabel::spokenName() const
{
    if (!accessibleName().isEmpty()) return accessibleName();
    if (caption_.isEmpty()) return text();
    return shown(caption_) + QStringLiteral("：") + text();
}

ValueLabel::ValueLabel(Lines lines, QWidget* parent) : QLabel(parent), lines_(lines)
{
    static const bool spoken = (QAccessible::installFactory(spokenValue), true);
    Q_UNUSED(spoken);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(lines == Lines::Wrapped);
    // Neither a click nor Tab gives the focus: the views keep their keyboard to
    // their name boxes.
    setFocusPolicy(Qt::NoFocus);
}

const ValueLabel::Shape& ValueLabel::shape() const
{
    const QString& t = text();
    if (shape_.text == t && shape_.size == size() && shape_.font == font() && !shape_.lines.empty())
        return shape_;
    Shape s;
    s.text = t;
    s.size = size();
    s.font = font();
    const QFontMetrics fm(font());
    const Ink ink = inkOf(fm);
    const int inkHeight = ink.top + ink.bottom + 1;
    const int w = std::max(1, width());
    const int h = height();

    // As many whole lines as the box holds, never so close that their ink touches.
    s.spacing = std::max(fm.lineSpacing(), inkHeight);
    const int capacity = lines_ == Lines::Wrapped ? std::max(1, 1 + (h - inkHeight) / s.spacing) : 1;
    // The first baseline where the font puts it, raised only as far as the last
    // line's ink needs to stay inside the box.
    s.firstBaseline =
        std::max(ink.top, std::min(fm.ascent(), h - 1 - ink.bottom - (capacity - 1) * s.spacing));

    const auto all = breakLines(t, font(), w, lines_ == Lines::Wrapped);
    const bool overflow = int(all.size()) > capacity || (lines_ == Lines::One && fm.horizontalAdvance(t) > w);
    if (!overflow) {
        s.shown = t;
        s.lines = all;
    } else {
        // Whole lines up to the last that fits; that one takes the rest of the
        // text, shortened to end in "…".
        const int kept = std::min<int>(capacity, int(all.size())) - 1;
        const int lastStart = kept > 0 ? all[size_t(kept)].first : 0;
        QString rest = t.mid(lastStart);
        // Cut the rest down until it and the ellipsis fit on one line: first,
        // halving, to the shortest start of it that is too wide alone (a long
        // text measured once a character would take minutes), then one by one.
        int n = int(rest.size());
        for (int fits = 0; fits + 1 < n;) {
            const int mid = fits + (n - fits) / 2;
            (fm.horizontalAdvance(rest.left(mid)) > w ? n : fits) = mid;
        }
        while (n > 0 && fm.horizontalAdvance(rest.left(n) + kEllipsis) > w)
            --n;
        // Whitespace before the ellipsis reads as a gap: drop it.
        while (n > 0 && rest.at(n - 1).isSpace())
            --n;
        s.shown = t.left(lastStart + n) + kEllipsis;
        s.elided = true;
        for (int i = 0; i < kept; ++i)
            s.lines.push_back(all[size_t(i)]);
        s.lines.emplace_back(lastStart, n + 1);
    }
    if (s.lines.empty()) s.lines.emplace_back(0, 0);
    shape_ = std::move(s);
    return shape_;
}

bool ValueLabel::isElided() const
{
    return shape().elided;
}

QStringList ValueLabel::shownLines() const
{
    const Shape& s = shape();
    QStringList out;
    for (const auto& [start, length] : s.lines)
        out << s.shown.mid(start, length);
    return out;
}

QList<int> ValueLabel::baselines() const
{
    const Shape& s = shape();
    QList<int> out;
    for (size_t i = 0; i < s.lines.size(); ++i)
        out << s.firstBaseline + int(i) * s.spacing;
    return out;
}

void ValueLabel::copyText() const
{
    QGuiApplication::clipboard()->setText(text());
}

QString ValueLabel::fullTextToolTip() const
{
    const bool elided = isElided();
    if (!elided && subject_.isEmpty()) return {};
    const QString head = subject_.isEmpty() ? QString() : QStringLiteral("<b>%1</b>").arg(shown(subject_).toHtmlEscaped());
    if (!elided) return head;
    // Rich text in a box of bounded width, so the tooltip wraps a long text
    // instead of running off the screen, in lines a reader can follow.
    const int width = std::min(QFontMetrics(font()).horizontalAdvance(text()) + 8, 480);
    return QStringLiteral("<table width=\"%1\"><tr><td>%2%3</td></tr></table>")
        .arg(width)
        .arg(head.isEmpty() ? QString() : head + QStringLiteral("<br>"), text().toHtmlEscaped());
}

void ValueLabel::showFullTextAt(const QPoint& global)
{
    const QString tip = fullTextToolTip();
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(global, tip, this);
}

void ValueLabel::paintEvent(QPaintEvent*)
{
    const Shape& s = shape();
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetrics fm(font());
    for (size_t i = 0; i < s.lines.size(); ++i) {
        const auto [start, length] = s.lines[i];
        QTextLayout layout(s.shown.mid(start, length), font());
        layOutOneLine(layout);
        layout.draw(&painter, QPointF(0, s.firstBaseline - fm.ascent() + int(i) * s.spacing));
    }
}

QMenu* ValueLabel::createContextMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ValueMenu"));
    QAction* copy = menu->addAction(shown(QStringLiteral("复制")), this, &ValueLabel::copyText);
    copy->setObjectName(QStringLiteral("CopyText"));
    copy->setEnabled(!text().isEmpty());
    QAction* all = menu->addAction(shown(QStringLiteral("复制全部")), this, [this] {
        const QString card = copyAll_ ? copyAll_() : QString();
        if (!card.isEmpty()) QGuiApplication::clipboard()->setText(card);
    });
    all->setObjectName(QStringLiteral("CopyAll"));
    all->setEnabled(copyAll_ && !copyAll_().isEmpty());
    return menu;
}

void ValueLabel::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu(createContextMenu());
    menu->exec(event->globalPos());
    event->accept();
}

void ValueLabel::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    // After the focus change is through: a tooltip closes on any focus event.
    if (event->reason() != Qt::PopupFocusReason)
        QTimer::singleShot(0, this, [this] {
            if (hasFocus()) showFullTextAt(mapToGlobal(QPoint(0, height())));
        });
}

bool ValueLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        showFullTextAt(static_cast<QHelpEvent*>(event)->globalPos());
        return true;
    }
    return QLabel::event(event);
}

} // namespace platform
