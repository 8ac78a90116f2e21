#include "chartview.h"

#include "atlas/figures.h"
#include "meridians/catalogue.h"
#include "platform/datadir.h"
#include "platform/error.h"
#include "platform/errorreport.h"
#include "platform/form.h"
#include "platform/shown.h"
#include "platform/text.h"
#include "platform/theme.h"
#include "practice/practiceview.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTextBrowser>
#include <QToolButton>

#include <cmath>

namespace charts {

using platform::shown;

namespace {

// The 25 figures by name, each with a small picture of its drawing made when
// the list first shows it.
class FigureListModel : public QAbstractListModel {
public:
    explicit FigureListModel(ChartSources& sources) : sources_(sources) {}
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(atlas::kAtlasFigureTable.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid()) return {};
        const int n = index.row() + 1;
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return shown(QStringLiteral("图%1 %2"))
                .arg(n)
                .arg(shown(platform::toQString(atlas::kAtlasFigureTable[size_t(index.row())].caption)));
        case Qt::DecorationRole:
            return preview(n);
        case Qt::UserRole:
            return n;
        default:
            return {};
        }
    }
    void refresh() { emit dataChanged(index(0), index(rowCount() - 1), {Qt::DisplayRole}); }

private:
    QIcon preview(int n) const
    {
        if (const auto it = previews_.find(n); it != previews_.end()) return it->second;
        QImage image(QSize(54, 76), QImage::Format_RGB32);
        image.fill(Qt::white);
        try {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            sources_.renderer(n).render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
        } catch (const platform::Error&) {
            // A drawing that cannot be read shows as a blank picture here; the
            // chart says why when it is chosen.
        }
        return previews_.emplace(n, QIcon(QPixmap::fromImage(image))).first->second;
    }

    ChartSources& sources_;
    mutable std::map<int, QIcon> previews_;
};

// A button whose text follows the script.
template <typename Button>
Button* shownButton(Button* b, const QString& simplified)
{
    b->setProperty("mzSource", simplified);
    b->setText(shown(simplified));
    return b;
}

QString categoryName(int k)
{
    return QString::fromUtf16(practice::kCategories[size_t(k)]);
}

} // namespace

ChartView::ChartView(ChartJumps jumps) : jumps_(std::move(jumps)), index_(records::PointIndex::shared())
{
    setObjectName(QStringLiteral("ChartView"));
    // Not one of the reference's own windows: the desktop's colours around the
    // figures, which keep their light ground.
    platform::followDesktop(this);
    platform::setShownTitle(this, QStringLiteral("经穴挂图"));
    if (!index_) index_ = std::make_shared<const records::PointIndex>(std::vector<records::PointIndex::Point>{});
    sources_ = std::make_unique<ChartSources>(index_, platform::dataDirectory());

    auto* split = new QSplitter(Qt::Horizontal);
    setCentralWidget(split);

    // The figures to choose from.
    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(4, 4, 0, 4);
    auto* figuresLabel = new QLabel;
    platform::setShownText(figuresLabel, QStringLiteral("图(&F)："));
    figures_ = new QListView;
    figures_->setObjectName(QStringLiteral("ChartFigures"));
    figures_->setAccessibleName(shown(QStringLiteral("图")));
    auto* model = new FigureListModel(*sources_);
    model->setParent(figures_);
    figures_->setModel(model);
    figures_->setIconSize(QSize(54, 76));
    figures_->setUniformItemSizes(true);
    figuresLabel->setBuddy(figures_);
    leftLayout->addWidget(figuresLabel);
    leftLayout->addWidget(figures_, 1);
    split->addWidget(left);

    // The chart with its controls above it.
    auto* middle = new QWidget;
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(4, 4, 4, 4);
    auto* controls = new QHBoxLayout;
    auto labelled = [&](const QString& caption, QWidget* w, const char* name) {
        auto* l = new QLabel;
        platform::setShownText(l, caption);
        l->setBuddy(w);
        w->setObjectName(QLatin1String(name));
        controls->addWidget(l);
        controls->addWidget(w);
    };
    filterBox_ = new QComboBox;
    for (const char16_t* f : {u"全部穴位", u"一条经脉", u"一类特定穴", u"检索结果", u"标出的穴位"})
        platform::addShownItem(filterBox_, QString::fromUtf16(f));
    filterBox_->setAccessibleName(shown(QStringLiteral("显示")));
    labelled(QStringLiteral("显示(&V)："), filterBox_, "ChartFilter");
    valueBox_ = new QComboBox;
    valueBox_->setObjectName(QStringLiteral("ChartFilterValue"));
    valueBox_->setAccessibleName(shown(QStringLiteral("经脉或类别")));
    valueBox_->setMinimumContentsLength(8);
    controls->addWidget(valueBox_);
    labelBox_ = new QComboBox;
    for (const char16_t* f : {u"穴名", u"穴名和代码", u"代码", u"不标注"})
        platform::addShownItem(labelBox_, QString::fromUtf16(f));
    labelBox_->setAccessibleName(shown(QStringLiteral("标注")));
    labelled(QStringLiteral("标注(&L)："), labelBox_, "ChartLabels");
    controls->addStretch(1);
    auto tool = [&](const QString& text, const QString& tip, const char* name, auto run) {
        auto* b = new QToolButton;
        b->setText(text);
        b->setToolTip(shown(tip));
        b->setAccessibleName(shown(tip));
        b->setObjectName(QLatin1String(name));
        connect(b, &QToolButton::clicked, this, [run] { platform::guarded(run); });
        controls->addWidget(b);
        return b;
    };
    tool(QStringLiteral("−"), QStringLiteral("缩小（Ctrl+-）"), "ChartZoomOut", [this] { canvas_->zoomBy(-1); });
    zoomLabel_ = new QLabel(QStringLiteral("100%"));
    zoomLabel_->setObjectName(QStringLiteral("ChartZoom"));
    zoomLabel_->setMinimumWidth(zoomLabel_->fontMetrics().horizontalAdvance(QStringLiteral("800%")) + 6);
    zoomLabel_->setAlignment(Qt::AlignCenter);
    controls->addWidget(zoomLabel_);
    tool(QStringLiteral("+"), QStringLiteral("放大（Ctrl+=）"), "ChartZoomIn", [this] { canvas_->zoomBy(1); });
    shownButton(tool(QString(), QStringLiteral("整幅图放进窗口（Ctrl+0）"), "ChartZoomFit",
                     [this] { canvas_->zoomTo(0, QPointF(canvas_->width() / 2.0, canvas_->height() / 2.0)); }),
                QStringLiteral("全图"));
    auto* print = shownButton(new QPushButton, QStringLiteral("打印…"));
    print->setObjectName(QStringLiteral("ChartPrint"));
    controls->addWidget(print);
    auto* save = shownButton(new QPushButton, QStringLiteral("导出…"));
    save->setObjectName(QStringLiteral("ChartExport"));
    controls->addWidget(save);
    middleLayout->addLayout(controls);

    auto* title = new QLabel;
    title->setObjectName(QStringLiteral("ChartTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    title->setFont(titleFont);
    legend_ = new QLabel;
    legend_->setObjectName(QStringLiteral("ChartLegend"));
    legend_->setTextFormat(Qt::RichText);
    legend_->setWordWrap(true);
    auto* heading = new QHBoxLayout;
    heading->addWidget(title);
    heading->addWidget(legend_, 1);
    middleLayout->addLayout(heading);

    canvas_ = new ChartCanvas(*sources_);
    middleLayout->addWidget(canvas_, 1);
    split->addWidget(middle);

    // The chosen point in full, and where it leads.
    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 4, 4, 4);
    card_ = new QTextBrowser;
    card_->setObjectName(QStringLiteral("ChartCard"));
    card_->setAccessibleName(shown(QStringLiteral("穴位资料")));
    card_->setOpenLinks(false);
    card_->setFont(platform::mixedFont(card_->font()));
    rightLayout->addWidget(card_, 1);
    auto jumpButton = [&](const char* name, const QString& text, const std::function<void(const QString&)>* to) {
        auto* b = shownButton(new QPushButton, text);
        b->setObjectName(QLatin1String(name));
        b->setEnabled(false);
        rightLayout->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, to] {
            if (*to && !state_.selected.isEmpty()) platform::guarded([&] { (*to)(state_.selected); });
        });
        return b;
    };
    atlasButton_ = jumpButton("ChartToAtlas", QStringLiteral("在图谱中显示"), &jumps_.atlas);
    pageButton_ = jumpButton("ChartToPage", QStringLiteral("在经络页中显示"), &jumps_.page);
    nameQueryButton_ = jumpButton("ChartToNameQuery", QStringLiteral("在穴名查询中显示"), &jumps_.nameQuery);
    split->addWidget(right);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 0);
    split->setSizes({190, 1200, 320});

    statusBar()->setObjectName(QStringLiteral("ChartStatus"));
    // A damaged scale table costs the figures their rulers, and is said.
    if (const QString& fault = sources_->scalesFault(); !fault.isEmpty()) {
        auto* said = new QLabel(shown(QStringLiteral("未画骨度尺：") + fault));
        said->setObjectName(QStringLiteral("ChartScalesFault"));
        said->setWordWrap(true);
        statusBar()->addPermanentWidget(said, 1);
    }

    // Every control changes the one state; the state changes what is shown.
    connect(figures_, &QListView::activated, this, [this](const QModelIndex& i) {
        ChartState s = state_;
        s.figure = i.row() + 1;
        if (s.filter == ChartState::Filter::Meridian) s.filter = ChartState::Filter::All;
        platform::guarded([&] { setState(s); });
    });
    connect(figures_, &QListView::clicked, figures_, &QListView::activated);
    connect(filterBox_, &QComboBox::currentIndexChanged, this, [this](int k) {
        if (updating_) return;
        ChartState s = state_;
        s.filter = ChartState::Filter(k);
        if (s.filter == ChartState::Filter::Search)
            s.results = jumps_.searchResults ? jumps_.searchResults() : QStringList();
        platform::guarded([&] { setState(s); });
    });
    connect(valueBox_, &QComboBox::currentIndexChanged, this, [this](int k) {
        if (updating_ || k < 0) return;
        ChartState s = state_;
        (s.filter == ChartState::Filter::Meridian ? s.page : s.category) = k;
        platform::guarded([&] { setState(s); });
    });
    connect(labelBox_, &QComboBox::currentIndexChanged, this, [this](int k) {
        if (updating_) return;
        ChartState s = state_;
        s.labels = LabelMode(k);
        platform::guarded([&] { setState(s); });
    });
    connect(canvas_, &ChartCanvas::pointClicked, this, [this](const QString& name) {
        ChartState s = state_;
        s.selected = name;
        platform::guarded([&] { setState(s); });
    });
    connect(canvas_, &ChartCanvas::pointHovered, this, [this](const QString& name) {
        const auto* p = name.isEmpty() ? nullptr : index_->find(name);
        if (p)
            statusBar()->showMessage(pointHead(*p) + QStringLiteral("　") + shown(p->text(records::Column::Meridian)));
        else
            statusBar()->clearMessage();
    });
    connect(canvas_, &ChartCanvas::zoomChanged, this,
            [this](double z) { zoomLabel_->setText(QStringLiteral("%1%").arg(std::lround(z * 100))); });
    connect(print, &QPushButton::clicked, this, [this] { platform::guarded([&] { printChart(); }); });
    connect(save, &QPushButton::clicked, this, [this] { platform::guarded([&] { exportChart(); }); });
    auto shortcut = [&](QKeySequence key, auto run) {
        auto* s = new QShortcut(key, this);
        connect(s, &QShortcut::activated, this, [run] { platform::guarded(run); });
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { canvas_->zoomBy(1); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { canvas_->zoomBy(1); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { canvas_->zoomBy(-1); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_0),
             [this] { canvas_->zoomTo(0, QPointF(canvas_->width() / 2.0, canvas_->height() / 2.0)); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { printChart(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_E), [this] { exportChart(); });
    // In the other script the names, the list and the card are shown again.
    connect(&platform::scriptNotifier(), &platform::ScriptNotifier::changed, this, [this, model] {
        model->refresh();
        platform::guarded([&] { present(state_); });
    });

    setTabOrder(figures_, filterBox_);
    setTabOrder(filterBox_, valueBox_);
    setTabOrder(valueBox_, labelBox_);
    setTabOrder(labelBox_, canvas_);
    setTabOrder(canvas_, card_);
    setTabOrder(card_, atlasButton_);
    setTabOrder(atlasButton_, pageButton_);
    setTabOrder(pageButton_, nameQueryButton_);

    followTheme();
    // Opens maximised, also where no window manager maximises it.
    if (QScreen* s = screen()) setGeometry(s->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    present(state_);
}

ChartView::~ChartView() = default;

ChartRequest ChartView::request() const
{
    using Filter = ChartState::Filter;
    if (state_.filter == Filter::Meridian) return meridianChart(state_.page, *index_, state_.labels);
    ChartRequest r = figureChart(state_.figure, state_.labels);
    if (state_.filter == Filter::Category) {
        r.focus.all = false;
        for (const QString& n :
             practice::pointsOf(*index_, practice::Scope{practice::ScopeKind::Category, state_.category}))
            r.focus.names.insert(n);
        r.title += QStringLiteral("（%1）").arg(categoryName(state_.category));
    } else if (state_.filter == Filter::Search) {
        r.focus.all = false;
        for (const QString& n : state_.results) {
            r.focus.names.insert(n);
            r.focus.marked.insert(n);
        }
        r.title += QStringLiteral("（检索结果）");
    } else if (state_.filter == Filter::Marked) {
        r.focus.all = false;
        for (const QString& n : state_.marked) {
            r.focus.names.insert(n);
            r.focus.marked.insert(n);
        }
        r.title += QStringLiteral("（%1）").arg(state_.markedAs.isEmpty() ? QStringLiteral("标出的穴位") : state_.markedAs);
    }
    return r;
}

void ChartView::setState(const ChartState& state)
{
    present(state);
}

void ChartView::markPoints(int figure, const QStringList& names, const QString& what)
{
    ChartState s = state_;
    s.filter = ChartState::Filter::Marked;
    s.figure = figure;
    s.marked = names;
    s.markedAs = what;
    if (!names.contains(s.selected)) s.selected.clear();
    present(s);
}

void ChartView::present(const ChartState& state)
{
    using Filter = ChartState::Filter;
    state_ = state;
    state_.figure = std::clamp(state_.figure, 1, int(atlas::kAtlasFigureTable.size()));
    const ChartRequest r = request();
    canvas_->setChart(r);
    canvas_->setSelected(state_.selected);

    // The controls say what the state is.
    updating_ = true;
    filterBox_->setCurrentIndex(int(state_.filter));
    fillValues();
    labelBox_->setCurrentIndex(int(state_.labels));
    if (state_.filter != Filter::Meridian)
        figures_->setCurrentIndex(figures_->model()->index(state_.figure - 1, 0));
    else
        figures_->clearSelection();
    updating_ = false;

    findChild<QLabel*>(QStringLiteral("ChartTitle"))->setText(shown(r.title));
    // The legend names the colours of the channels drawn.
    QStringList entries;
    std::vector<bool> drawn(kChannelPages, false);
    for (int f : r.figures)
        for (const ChannelRun& run : sources_->content(f).channels)
            if (r.focus.page < 0 || run.page == r.focus.page) drawn[size_t(run.page)] = true;
    for (int p = 0; p < kChannelPages; ++p)
        if (drawn[size_t(p)])
            entries << QStringLiteral("<span style='color:%1'>━━</span>&nbsp;%2")
                           .arg(channelColour(p).name(),
                                shown(platform::toQString(meridians::kMeridianCatalogue[size_t(p)].title)));
    legend_->setText(entries.join(QStringLiteral("　")));

    const auto* p = state_.selected.isEmpty() ? nullptr : index_->find(state_.selected);
    if (p)
        card_->setHtml(records::PointIndex::cardHtml(*p, shown));
    else
        card_->setHtml(shown(QStringLiteral("<p>单击图上的穴位，这里显示它的全部资料。</p>"
                                            "<p>← / → 沿该穴所在经脉的循行走到上一个或下一个穴位，"
                                            "需要时换到另一幅图；还没有选穴时，按 ← 或 → 先选中图上的第一个穴位。</p>")));
    for (QPushButton* b : {atlasButton_, pageButton_, nameQueryButton_})
        b->setEnabled(p != nullptr);
    // What a screen reader says of the chart: the chosen point.
    canvas_->setAccessibleDescription(p ? pointHead(*p) : QString());
    if (p && canvas_->isVisible()) canvas_->reveal(state_.selected);
}

void ChartView::fillValues()
{
    using Filter = ChartState::Filter;
    valueBox_->clear();
    if (state_.filter == Filter::Meridian) {
        for (const meridians::MeridianPage& page : meridians::kMeridianCatalogue)
            platform::addShownItem(valueBox_, platform::toQString(page.title));
        valueBox_->setCurrentIndex(state_.page);
    } else if (state_.filter == Filter::Category) {
        for (size_t k = 0; k < std::size(practice::kCategories); ++k)
            platform::addShownItem(valueBox_, categoryName(int(k)));
        valueBox_->setCurrentIndex(state_.category);
    }
    valueBox_->setVisible(state_.filter == Filter::Meridian || state_.filter == Filter::Category);
}

void ChartView::step(int direction)
{
    if (state_.selected.isEmpty()) {
        // From the keyboard alone: the first point the chart is about.
        const ChartRequest r = request();
        for (int f : r.figures)
            for (const Dot& d : sources_->content(f).dots)
                if (r.focus.all || r.focus.names.contains(d.name)) {
                    ChartState s = state_;
                    s.selected = d.name;
                    setState(s);
                    return;
                }
        return;
    }
    const CoursePlace place = coursePlaceOf(state_.selected);
    if (place.page < 0) return;
    const auto& names = meridians::kMeridianCatalogue[size_t(place.page)].names;
    const std::vector<int> shownFigures = request().figures;
    auto holds = [&](int figure, const QString& name) {
        for (const Dot& d : sources_->content(figure).dots)
            if (d.name == name) return true;
        return false;
    };
    for (int o = place.order + direction; o >= 0 && o < int(names.size()); o += direction) {
        const QString next = platform::toQString(names[size_t(o)]);
        ChartState s = state_;
        s.selected = next;
        bool onShow = false;
        for (int f : shownFigures)
            onShow = onShow || holds(f, next);
        if (!onShow) {
            if (state_.filter == ChartState::Filter::Meridian) continue;
            // The figure of its row, else a figure that marks it.
            const auto* p = index_->find(next);
            int figure = p && p->centre() ? p->figure() : 0;
            if (figure < 1 || figure > int(atlas::kAtlasFigureTable.size())) {
                figure = 0;
                for (const atlas::FixedMark& m : atlas::kFixedMarkTable)
                    if (platform::toQString(m.name) == next) {
                        figure = m.figure;
                        break;
                    }
            }
            if (figure == 0) continue;
            s.figure = figure;
        }
        setState(s);
        return;
    }
}

void ChartView::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
            platform::guarded([&] { step(event->key() == Qt::Key_Left ? -1 : 1); });
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

void ChartView::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The search may have changed while the window was away.
    if (state_.filter == ChartState::Filter::Search && jumps_.searchResults) {
        ChartState s = state_;
        s.results = jumps_.searchResults();
        if (s.results != state_.results) platform::guarded([&] { setState(s); });
    }
}

void ChartView::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && canvas_) followTheme();
}

void ChartView::followTheme()
{
    ChartStyle style;
    style.ground = palette().color(QPalette::Window);
    style.text = palette().color(QPalette::WindowText);
    style.leader = platform::readableOn(QColor(0x80, 0x80, 0x80), style.ground);
    style.landmark = platform::readableOn(style.landmark, style.ground);
    style.ruler = platform::readableOn(style.ruler, style.ground);
    canvas_->setStyle(style);
}

void ChartView::printChart()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(shown(request().title));
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    charts::printChart(*sources_, request(), printer);
}

void ChartView::exportChart()
{
    // The file, its kind by its ending, and the size.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ChartExportDialog"));
    dialog.setWindowTitle(shown(QStringLiteral("导出挂图")));
    auto* form = new QFormLayout(&dialog);
    auto* file = new QLineEdit(QDir::home().filePath(shown(request().title).replace(u' ', u'_') + QStringLiteral(".pdf")));
    file->setObjectName(QStringLiteral("ChartExportFile"));
    auto* browse = new QPushButton(shown(QStringLiteral("浏览…")));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(file, 1);
    fileRow->addWidget(browse);
    form->addRow(shown(QStringLiteral("文件（.pdf、.svg 或 .png）：")), fileRow);
    auto* size = new QComboBox;
    size->setObjectName(QStringLiteral("ChartExportSize"));
    size->addItems({QStringLiteral("A4"), QStringLiteral("A3"), shown(QStringLiteral("像素"))});
    auto* widthBox = new QSpinBox;
    auto* heightBox = new QSpinBox;
    for (QSpinBox* b : {widthBox, heightBox}) {
        b->setRange(100, 20000);
        b->setEnabled(false);
    }
    widthBox->setValue(2480);
    heightBox->setValue(3508);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(size);
    sizeRow->addWidget(widthBox);
    sizeRow->addWidget(new QLabel(QStringLiteral("×")));
    sizeRow->addWidget(heightBox);
    form->addRow(shown(QStringLiteral("尺寸：")), sizeRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(size, &QComboBox::currentIndexChanged, &dialog, [=](int k) {
        widthBox->setEnabled(k == 2);
        heightBox->setEnabled(k == 2);
    });
    connect(browse, &QPushButton::clicked, &dialog, [&] {
        const QString chosen = QFileDialog::getSaveFileName(&dialog, shown(QStringLiteral("导出挂图")), file->text(),
                                                            QStringLiteral("PDF (*.pdf);;SVG (*.svg);;PNG (*.png)"));
        if (!chosen.isEmpty()) file->setText(chosen);
    });
    if (dialog.exec() != QDialog::Accepted) return;
    // A relative name from the directory the program was started in, not the
    // data directory it works in.
    const QString target = platform::userPath(file->text());
    const std::optional<ChartFormat> format = formatOf(target);
    if (!format) throw platform::Error(QStringLiteral("文件名应以 .pdf、.svg 或 .png 结尾：%1").arg(target));
    ChartSize chosen;
    chosen.paper = size->currentIndex() == 1 ? ChartSize::Paper::A3
                   : size->currentIndex() == 2 ? ChartSize::Paper::Pixels
                                               : ChartSize::Paper::A4;
    chosen.pixels = QSize(widthBox->value(), heightBox->value());
    writeChart(*sources_, request(), target, *format, chosen);
    statusBar()->showMessage(shown(QStringLiteral("已写入 %1")).arg(QDir::toNativeSeparators(target)), 8000);
}

} // namespace charts
