#include "searchview.h"

#include "atlas/figures.h"
#include "platform/errorreport.h"
#include "platform/form.h"
#include "platform/shown.h"
#include "platform/theme.h"
#include "platform/text.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRawFont>
#include <QShortcut>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTextBrowser>
#include <QTextLayout>

#include <array>
#include <functional>
#include <unordered_map>

namespace search {

using records::Column;

namespace {

using platform::shown;

QString fieldName(Column c)
{
    return platform::toQString(records::columnName(c));
}

QString pinyinOf(const records::PointIndex::Point& p)
{
    return records::PointIndex::joinedPinyin(p.pinyin());
}

// The formats that mark a match: bold and underlined, in the text's own colour
// (readable on any theme, selected or not).
QTextCharFormat matchFormat()
{
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    f.setFontUnderline(true);
    return f;
}

// Two lines per result: name, code and meridian; then the matching text with
// the match marked.
class ResultDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(200, 2 * option.fontMetrics.lineSpacing() + 8);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* model = static_cast<const ResultModel*>(index.model());
        const Hit* hit = model->hit(index.row());
        if (!hit) return;
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget); // background and selection
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect r = option.rect.adjusted(6, 4, -6, -4);
        const int line = option.fontMetrics.lineSpacing();
        if (!(option.font == font_)) {
            font_ = option.font;
            laidOut_.clear();
        }
        // Each line is laid out once and kept, found again by what it is made
        // of (the point, where the match stands, the width, the script), not
        // by its text: results come back as one types on, and shaping is most
        // of what painting costs.
        const records::PointIndex::Point& p = *hit->point;
        const Match& m = hit->shown();
        const bool nameMatch = m.tier < Tier::Category;
        const int script = int(platform::script());
        const auto point = reinterpret_cast<qintptr>(&p);
        std::optional<RowLines> lines;
        auto made = [&]() -> const RowLines& {
            if (!lines) lines = rowLines(*hit);
            return *lines;
        };
        draw(painter, {point, -1, 0, 0, int(nameMatch), r.width(), script}, r.topLeft(), [&] {
            QTextLayout::FormatRange name{0, made().nameLength, matchFormat()};
            name.format.setFontUnderline(nameMatch);
            return glyphs(made().first, {name}, r.width(), option.font);
        });
        draw(painter, {point, nameMatch ? -2 : int(m.column), m.start, m.length, 0, r.width(), script},
             QPoint(r.left(), r.top() + line), [&] {
                 QList<QTextLayout::FormatRange> formats;
                 if (made().length > 0)
                     formats << QTextLayout::FormatRange{made().start, made().length, matchFormat()};
                 return glyphs(made().second, formats, r.width(), option.font);
             });
        painter->restore();
    }

private:
    struct Line;
    using Key = std::array<qintptr, 7>;
    struct KeyHash {
        size_t operator()(const Key& k) const noexcept { return qHashRange(k.begin(), k.end()); }
    };

    void draw(QPainter* painter, const Key& key, QPoint at, const std::function<Line()>& make) const
    {
        auto it = laidOut_.find(key);
        if (it == laidOut_.end()) {
            // Lines enough for many screens of results; beyond that, begin again.
            if (laidOut_.size() >= 1024) laidOut_.clear();
            it = laidOut_.emplace(key, make()).first;
        }
        const Line& l = it->second;
        for (const QGlyphRun& run : l.runs)
            painter->drawGlyphRun(at, run);
        for (const QLineF& u : l.underlines)
            painter->drawLine(u.translated(at));
    }

    // A line as the glyphs to draw, shaped once and drawn many times, with its
    // underlines apart (drawn with the glyphs, they would not stand under them).
    struct Line {
        QList<QGlyphRun> runs;
        QList<QLineF> underlines;
    };
    static Line glyphs(const QString& text, const QList<QTextLayout::FormatRange>& formats, int width,
                       const QFont& font)
    {
        const std::unique_ptr<QTextLayout> l = layout(text, formats, width, font);
        Line line;
        line.runs = l->glyphRuns();
        for (QGlyphRun& run : line.runs) {
            if (!run.underline() || run.positions().isEmpty()) continue;
            run.setUnderline(false);
            const QRawFont raw = run.rawFont();
            const qreal y = run.positions().front().y() + std::max<qreal>(1, raw.underlinePosition());
            const QRectF box = run.boundingRect();
            line.underlines << QLineF(box.left(), y, box.right(), y);
        }
        return line;
    }

    static std::unique_ptr<QTextLayout>
    layout(const QString& text, const QList<QTextLayout::FormatRange>& formats, int width, const QFont& font)
    {
        const QFontMetrics fm(font);
        const QChar ellipsis(0x2026);
        const int room = width - fm.horizontalAdvance(ellipsis);
        int used = 0;
        qsizetype n = 0;
        while (n < text.size() && used + fm.horizontalAdvance(text[n]) <= room)
            used += fm.horizontalAdvance(text[n++]);
        // The whole text when it fits (the ellipsis' room included), else what
        // fits and "…".
        int whole = used;
        for (qsizetype i = n; i < text.size() && whole <= width; ++i)
            whole += fm.horizontalAdvance(text[i]);
        const QString shown = whole <= width ? text : text.left(n) + ellipsis;
        auto layout = std::make_unique<QTextLayout>(shown, font);
        QList<QTextLayout::FormatRange> kept;
        for (QTextLayout::FormatRange f : formats) {
            f.length = std::min<int>(f.length, int(shown.size()) - f.start);
            if (f.length > 0) kept << f;
        }
        layout->setFormats(kept);
        layout->beginLayout();
        QTextLine l = layout->createLine();
        l.setLineWidth(1 << 20);
        layout->endLayout();
        return layout;
    }

    mutable std::unordered_map<Key, Line, KeyHash> laidOut_;
    mutable QFont font_;
};

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// `text` as HTML with every word of `words` that occurs in it marked, in any
// script (compared folded).
QString marked(const QString& text, const QStringList& words)
{
    std::vector<bool> on(size_t(text.size()), false);
    const QString folded = platform::folded(text);
    for (const QString& word : words) {
        const QString w = platform::folded(word);
        if (w.isEmpty()) continue;
        for (qsizetype at = folded.indexOf(w); at >= 0; at = folded.indexOf(w, at + 1))
            std::fill(on.begin() + at, on.begin() + at + w.size(), true);
    }
    QString html;
    bool inside = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (on[size_t(i)] != inside) {
            html += on[size_t(i)] ? QStringLiteral("<b><u>") : QStringLiteral("</u></b>");
            inside = on[size_t(i)];
        }
        html += escaped(text.mid(i, 1));
    }
    if (inside) html += QStringLiteral("</u></b>");
    return html;
}

} // namespace

RowLines rowLines(const Hit& hit)
{
    const records::PointIndex::Point& p = *hit.point;
    RowLines out;
    const QString name = shown(p.name());
    out.nameLength = int(name.size());
    QStringList parts{name, p.code(), shown(p.text(Column::Meridian))};
    parts.removeAll(QString());
    out.first = parts.join(QStringLiteral("　"));
    // Each text whole, as the build converted it; the line is cut from it.
    const Match& m = hit.shown();
    if (m.tier < Tier::Category) { // a name match: the indications show what the point is for
        out.second = shown(fieldName(Column::Indications)) + u'：' + shown(p.text(Column::Indications));
        return out;
    }
    const QString& text = p.text(m.column);
    QString whole = shown(text);
    const QString label = shown(fieldName(m.column)) + u'：';
    constexpr int kBefore = 10;
    if (m.start <= kBefore + 2) {
        out.second = label + whole;
        out.start = int(label.size()) + m.start;
    } else {
        // The forms keep the places of the characters; else the cut is converted.
        const QString cut =
            whole.size() == text.size() ? whole.mid(m.start - kBefore) : shown(text.mid(m.start - kBefore));
        out.second = label + QStringLiteral("…") + cut;
        out.start = int(label.size()) + 1 + kBefore;
    }
    out.length = m.length;
    return out;
}

void ResultModel::setResult(const Result* result)
{
    beginResetModel();
    result_ = result;
    endResetModel();
}

int ResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !result_ ? 0 : int(result_->hits.size());
}

const Hit* ResultModel::hit(int row) const
{
    if (!result_ || row < 0 || row >= int(result_->hits.size())) return nullptr;
    return &result_->hits[size_t(row)];
}

QVariant ResultModel::data(const QModelIndex& index, int role) const
{
    const Hit* h = hit(index.row());
    if (!h) return {};
    const auto& p = *h->point;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        // Also what a screen reader speaks: the lines as shown.
        const RowLines lines = rowLines(*h);
        return QString(lines.first + u' ' + lines.second);
    }
    case Qt::UserRole:
        return p.name();
    default:
        return {};
    }
}

std::map<int, QStringList> figuresOf(const std::vector<Hit>& hits)
{
    // The figures of each name's built-in marks, gathered once.
    static const QHash<QString, std::vector<int>> marked = [] {
        QHash<QString, std::vector<int>> m;
        for (const atlas::FixedMark& f : atlas::kFixedMarkTable)
            m[platform::toQString(f.name)].push_back(f.figure);
        return m;
    }();
    std::map<int, QStringList> out;
    for (const Hit& h : hits) {
        const QString& name = h.point->name();
        const int own = h.point->figure();
        if (own >= 1 && own <= int(atlas::kAtlasFigureTable.size())) out[own] << name;
        if (const auto it = marked.constFind(name); it != marked.cend())
            for (int figure : *it)
                if (!out[figure].contains(name)) out[figure] << name;
    }
    return out;
}

SearchView::SearchView(Jumps jumps) : jumps_(std::move(jumps))
{
    setObjectName(QStringLiteral("SearchView"));
    // Not one of the reference's own windows: the desktop's colours, light or
    // dark, every text made readable.
    platform::followDesktop(this);
    platform::setShownTitle(this, QStringLiteral("穴位检索"));
    auto* central = new QWidget;
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);

    auto* queryRow = new QHBoxLayout;
    auto* queryLabel = new QLabel;
    platform::setShownText(queryLabel, QStringLiteral("检索(&S)："));
    query_ = new QLineEdit;
    query_->setObjectName(QStringLiteral("SearchBox"));
    query_->setPlaceholderText(
        shown(QStringLiteral("穴名、拼音、代码、经名、特定穴或病证，如“牙痛”“募穴”“肺经 咳嗽”")));
    query_->setClearButtonEnabled(true);
    queryLabel->setBuddy(query_);
    queryRow->addWidget(queryLabel);
    queryRow->addWidget(query_, 1);
    layout->addLayout(queryRow);

    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("SearchStatus"));
    status_->setWordWrap(true);
    status_->setTextFormat(Qt::PlainText);
    layout->addWidget(status_);

    // The treatment of a condition the query names: its points lead to their
    // rows, its name to the window 病证配穴. Three lines whatever it holds: the
    // window's layout then stays as it is while one types.
    treatment_ = new QTextBrowser;
    treatment_->setObjectName(QStringLiteral("SearchTreatment"));
    treatment_->setOpenLinks(false);
    treatment_->setFont(platform::mixedFont(treatment_->font()));
    treatment_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    treatment_->setFixedHeight(int(3.6 * treatment_->fontMetrics().lineSpacing()) +
                               2 * treatment_->frameWidth());
    connect(treatment_, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { platform::guarded([&] { linkActivated(link.toString()); }); });
    layout->addWidget(treatment_);

    auto* split = new QSplitter(Qt::Horizontal);
    results_ = new QListView;
    results_->setObjectName(QStringLiteral("SearchResults"));
    results_->setModel(&model_);
    results_->setItemDelegate(new ResultDelegate(results_));
    results_->setUniformItemSizes(true);
    results_->setFont(platform::mixedFont(results_->font()));
    split->addWidget(results_);

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    detail_ = new QTextBrowser;
    detail_->setObjectName(QStringLiteral("SearchDetail"));
    detail_->setOpenLinks(false);
    detail_->setFont(platform::mixedFont(detail_->font()));
    rightLayout->addWidget(detail_, 1);
    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const QString& text, const QKeySequence& key,
                      const std::function<void(const QString&)>* to) {
        auto* b = new QPushButton(
            shown(QStringLiteral("%1（%2）").arg(text, key.toString(QKeySequence::NativeText))));
        b->setProperty("mzSource",
                       QStringLiteral("%1（%2）").arg(text, key.toString(QKeySequence::NativeText)));
        b->setObjectName(QLatin1String(name));
        b->setEnabled(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, to] { jump(*to); });
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, b, &QPushButton::click);
        return b;
    };
    atlasButton_ = button("ShowInAtlas", QStringLiteral("在图谱中显示"), QKeySequence(Qt::CTRL | Qt::Key_1),
                          &jumps_.atlas);
    pageButton_ = button("ShowInPage", QStringLiteral("在经络页中显示"), QKeySequence(Qt::CTRL | Qt::Key_2),
                         &jumps_.page);
    nameQueryButton_ = button("ShowInNameQuery", QStringLiteral("在穴名查询中显示"),
                              QKeySequence(Qt::CTRL | Qt::Key_3), &jumps_.nameQuery);
    rightLayout->addLayout(buttons);
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    auto* figuresLabel = new QLabel;
    platform::setShownText(figuresLabel, QStringLiteral("结果所在的图（回车或单击在图谱中标出全部）(&F)："));
    figures_ = new QListWidget;
    figures_->setObjectName(QStringLiteral("SearchFigures"));
    figures_->setFlow(QListView::LeftToRight);
    figures_->setWrapping(true);
    figures_->setMaximumHeight(4 * figures_->fontMetrics().lineSpacing());
    figuresLabel->setBuddy(figures_);
    layout->addWidget(figuresLabel);
    layout->addWidget(figures_);

    query_->installEventFilter(this);
    // In the other script the status, figures, list and detail are shown again.
    connect(&platform::scriptNotifier(), &platform::ScriptNotifier::changed, this, [this] {
        query_->setPlaceholderText(
            shown(QStringLiteral("穴名、拼音、代码、经名、特定穴或病证，如“牙痛”“募穴”“肺经 咳嗽”")));
        const int row = results_->currentIndex().row();
        platform::guarded([&] { update(query_->text()); });
        if (row >= 0) choose(row);
        results_->viewport()->update();
    });
    connect(query_, &QLineEdit::textChanged, this,
            [this](const QString& text) { platform::guarded([&] { update(text); }); });
    connect(results_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { showDetail(model_.hit(current.row())); });
    auto figureChosen = [this](QListWidgetItem* item) {
        if (!item || !jumps_.figure) return;
        platform::guarded([&] {
            const int n = item->data(Qt::UserRole).toInt();
            jumps_.figure(n, figuresOf(result_.hits)[n], query_->text());
        });
    };
    connect(figures_, &QListWidget::itemActivated, this, figureChosen);
    connect(figures_, &QListWidget::itemClicked, this, figureChosen);

    setTabOrder(query_, results_);
    setTabOrder(results_, atlasButton_);
    setTabOrder(atlasButton_, pageButton_);
    setTabOrder(pageButton_, nameQueryButton_);
    setTabOrder(nameQueryButton_, figures_);
    setTabOrder(figures_, detail_);
    resize(900, 620);
    update(QString());
}

const Searcher* SearchView::searcher()
{
    if (!searcher_ && unavailable_.isEmpty()) {
        const auto index = records::PointIndex::shared();
        if (!index) {
            unavailable_ = shown(QStringLiteral("穴位资料中没有拼音和代码，无法检索。"));
            return nullptr;
        }
        Synonyms synonyms;
        try {
            synonyms = Synonyms::fromDataDirectory();
        } catch (const platform::Error& e) {
            synonymsNote_ = QStringLiteral("（同义词表无法读取，只按原词检索：%1）").arg(e.message());
        }
        QStringList problems;
        Lists lists = Lists::fromDataDirectory(&problems);
        for (const QString& p : problems)
            synonymsNote_ += QStringLiteral("（检索资料不全，照常检索：%1）").arg(p);
        searcher_.emplace(index, std::move(synonyms), std::move(lists));
    }
    return searcher_ ? &*searcher_ : nullptr;
}

void SearchView::searchFor(const QString& text)
{
    query_->setText(text);
}

void SearchView::update(const QString& text)
{
    const Searcher* s = searcher();
    model_.setResult(nullptr);
    // Terms typed in traditional characters are read as such, term by term.
    result_ = s ? s->search(text) : Result{};
    model_.setResult(&result_);
    figures_->clear();
    QString status;
    if (!s)
        status = unavailable_;
    else if (result_.terms.isEmpty())
        status = shown(QStringLiteral("输入穴名、拼音、代码、经名、特定穴类别或病证，结果随输入显示。"));
    else
        status = shown(QStringLiteral("找到 %1 个穴位。")).arg(result_.hits.size());
    for (const auto& [term, others] : result_.added) {
        QStringList words;
        for (const QString& w : others)
            words << shown(w);
        status += shown(QStringLiteral("“%1”同时查找：%2。")).arg(shown(term), words.join(u'、'));
    }
    // How the terms were read, what is excluded, and the nearest words to a
    // term that found nothing, as shown; the treatments go above the results.
    for (const QString& note : notesOf(result_, false))
        status += note;
    status_->setText(status + shown(synonymsNote_));
    showTreatment();
    for (const auto& [n, names] : figuresOf(result_.hits)) {
        const atlas::AtlasFigure& f = atlas::kAtlasFigureTable[size_t(n - 1)];
        auto* item = new QListWidgetItem(QStringLiteral("%1 %2（%3）")
                                             .arg(n)
                                             .arg(shown(platform::toQString(f.caption)))
                                             .arg(names.size()));
        item->setData(Qt::UserRole, n);
        figures_->addItem(item);
    }
    // The detail waits for a choice: laying it out at every keystroke would
    // cost more than the search itself.
    showDetail(nullptr);
}

std::vector<std::pair<int, int>> SearchView::figureCounts() const
{
    std::vector<std::pair<int, int>> out;
    for (const auto& [n, names] : figuresOf(result_.hits))
        out.emplace_back(n, int(names.size()));
    return out;
}

QString SearchView::chosen() const
{
    const Hit* h = model_.hit(results_->currentIndex().row());
    return h ? h->point->name() : QString();
}

void SearchView::choose(int row)
{
    results_->setCurrentIndex(model_.index(row));
}

void SearchView::showDetail(const Hit* hit)
{
    for (QPushButton* b : {atlasButton_, pageButton_, nameQueryButton_})
        b->setEnabled(hit != nullptr);
    if (!hit) {
        detail_->clear();
        return;
    }
    QStringList words;
    for (const Match& m : hit->matches)
        words << m.word;
    const auto& p = *hit->point;
    QStringList shownWords;
    for (const QString& w : words)
        shownWords << shown(w);
    QString html = QStringLiteral("<p style='font-size:large'><b>%1</b>　%2　%3</p>")
                       .arg(marked(shown(p.name()), shownWords), escaped(pinyinOf(p)), escaped(p.code()));
    for (Column c : {Column::Meridian, Column::Location, Column::Indications, Column::Technique,
                     Column::Category, Column::Notes})
        html += QStringLiteral("<p><b>%1</b>：%2</p>")
                    .arg(shown(fieldName(c)), marked(shown(p.text(c)), shownWords));
    detail_->setHtml(html);
}

void SearchView::showTreatment()
{
    QStringList parts;
    if (searcher_)
        for (const conditions::Condition* c : result_.conditions) {
            const auto& treatments = *searcher_->lists().treatments;
            const records::PointIndex& index = searcher_->index();
            // The 主穴 as links to their rows, the 配穴 named: the whole
            // treatment is one click away.
            QStringList main;
            for (const QString& p : treatments.mainPoints(*c, index))
                main << QStringLiteral("<a href='point:%1'>%2</a>").arg(escaped(p), escaped(shown(p)));
            QStringList added = treatments.addedPoints(*c, index);
            for (QString& p : added)
                p = escaped(shown(p));
            QString html = QStringLiteral("<b>%1</b>（%2）　%3%4")
                               .arg(escaped(shown(c->name)), escaped(shown(c->department)),
                                    shown(QStringLiteral("<b>主穴</b> ")), main.join(QStringLiteral("、")));
            if (!added.isEmpty())
                html += shown(QStringLiteral("　<b>配穴</b> ")) + added.join(QStringLiteral("、"));
            html += QStringLiteral("　<a href='condition:%1'>%2</a>")
                        .arg(escaped(c->name), escaped(shown(QStringLiteral("证型、操作与方义…"))));
            parts << html;
        }
    if (parts.isEmpty())
        parts << escaped(
            shown(QStringLiteral("检索词是病证（如“头痛”“失眠”“腰痛”“崴脚”）时，这里列出其主穴和配穴，"
                                 "结果也按主穴、配穴的次序排在前面。")));
    // Laid out again only when it changes: most keystrokes keep it.
    const QString html = parts.join(QStringLiteral("<br>"));
    if (html != treatmentHtml_) {
        treatmentHtml_ = html;
        treatment_->setHtml(html);
    }
}

void SearchView::linkActivated(const QString& link)
{
    if (link.startsWith(QStringLiteral("condition:"))) {
        if (jumps_.treatment) jumps_.treatment(link.mid(10));
        return;
    }
    // A point of the treatment: its row, when the results hold it.
    const QString name = link.mid(6);
    for (int row = 0; row < model_.rowCount(); ++row)
        if (model_.hit(row)->point->name() == name) {
            choose(row);
            results_->scrollTo(model_.index(row));
            results_->setFocus();
            return;
        }
}

void SearchView::jump(const std::function<void(const QString&)>& to)
{
    const QString name = chosen();
    if (!name.isEmpty() && to) platform::guarded([&] { to(name); });
}

void SearchView::keyPressEvent(QKeyEvent* event)
{
    // Escape goes back to the query, then clears it; Down from the query goes
    // into the results.
    if (event->key() == Qt::Key_Escape) {
        if (!query_->hasFocus())
            query_->setFocus();
        else
            query_->clear();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool SearchView::eventFilter(QObject* watched, QEvent* event)
{
    // From the query, Down or Enter goes into the results.
    if (watched == query_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) && model_.rowCount() > 0) {
            results_->setFocus();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace search
