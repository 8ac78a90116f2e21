#include "practice/practiceview.h"

#include "atlas/figures.h"
#include "atlas/scales.h"
#include "meridians/catalogue.h"
#include "platform/datadir.h"
#include "platform/datafile.h"
#include "platform/error.h"
#include "platform/errorreport.h"
#include "platform/form.h"
#include "platform/limits.h"
#include "platform/manifest.h"
#include "platform/picture.h"
#include "platform/shown.h"
#include "platform/text.h"
#include "platform/theme.h"
#include "practice/locate.h"
#include "records/completion.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalBlocker>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace practice {

using platform::shown;
using records::Column;

namespace {

constexpr int kRoundSize = 10;
// Marks on the figure, whose ground is white and skin: deep enough to read at
// 4.5 : 1 on both.
const QColor kRight(208, 0, 0); // the right dot, red as the atlas marks a point
const QColor kPress(0, 122, 0); // where the learner pressed

// The atlas figure of a point, or 0 when it names none.
int figureNumber(const records::PointIndex::Point& p)
{
    return p.figure() <= int(atlas::kAtlasFigureTable.size()) ? p.figure() : 0;
}

QString scopeKindName(ScopeKind k)
{
    switch (k) {
    case ScopeKind::All: return QStringLiteral("全部穴位");
    case ScopeKind::Page: return QStringLiteral("一条经");
    case ScopeKind::Figure: return QStringLiteral("一幅图");
    case ScopeKind::Category: return QStringLiteral("一类特定穴");
    }
    return {};
}

} // namespace

bool inCategory(const QString& specialPoints, const QString& category)
{
    // "合穴（五行属土）；下合穴（胃之下合穴）": each part begins with its
    // category, so 合穴 is not 下合穴 and 交会穴 not 八脉交会穴.
    for (const QString& part : specialPoints.split(u'；', Qt::SkipEmptyParts))
        if (part.trimmed().startsWith(category)) return true;
    return false;
}

QStringList pointsOf(const records::PointIndex& index, const Scope& scope)
{
    QStringList out;
    switch (scope.kind) {
    case ScopeKind::All:
        for (const auto& p : index.points())
            out << p.name();
        break;
    case ScopeKind::Page:
        if (scope.index >= 0 && scope.index < int(meridians::kMeridianCatalogue.size()))
            for (std::u16string_view n : meridians::kMeridianCatalogue[size_t(scope.index)].names)
                if (index.find(platform::toQString(n))) out << platform::toQString(n);
        break;
    case ScopeKind::Figure:
        for (const auto& p : index.points())
            if (figureNumber(p) == scope.index) out << p.name();
        break;
    case ScopeKind::Category:
        if (scope.index >= 0 && scope.index < int(std::size(kCategories))) {
            const QString category = QString::fromUtf16(kCategories[scope.index]);
            // 五输穴 gathers the five kinds.
            const bool fiveShu = category == u"五输穴";
            for (const auto& p : index.points()) {
                const QString& special = p.text(Column::Category);
                bool in = inCategory(special, category);
                if (fiveShu)
                    for (int k = 0; k < 5 && !in; ++k)
                        in = inCategory(special, QString::fromUtf16(kCategories[k]));
                if (in) out << p.name();
            }
        }
        break;
    }
    return out;
}

FigureScales FigureScales::fromDataDirectory(const records::PointIndex& index)
{
    FigureScales scales;
    // A fault anywhere leaves no scale known: distances stay in pixels, and
    // the fault is said.
    try {
        for (const atlas::ScaleLine& line : atlas::readScales(platform::dataDirectory())) {
            // Points the table does not place on the figure give no scale.
            const auto* a = index.find(line.from);
            const auto* b = index.find(line.to);
            if (!a || !b || figureNumber(*a) != line.figure || figureNumber(*b) != line.figure) continue;
            const auto ca = a->centre(), cb = b->centre();
            if (!ca || !cb) continue;
            const double px = std::hypot(double(ca->x()) - cb->x(), double(ca->y()) - cb->y());
            if (px > 0 && std::isfinite(px / line.cun)) scales.scales_[line.figure] = px / line.cun;
        }
    } catch (const platform::Error& e) {
        scales.scales_.clear();
        scales.fault_ = e.message();
    }
    return scales;
}

std::optional<double> FigureScales::pixelsPerCun(int figure) const
{
    const auto it = scales_.find(figure);
    if (it == scales_.end()) return std::nullopt;
    return it->second;
}

namespace {

// The drawing of figure n without its dots, at 1x and Picture::kDetail times;
// null images when the drawing is missing or unsound.
std::pair<QImage, QImage> drawBare(int n)
{
    const QString file =
        QDir(platform::dataDirectory()).filePath(QStringLiteral("fig%1.svg").arg(n, 2, 10, QLatin1Char('0')));
    QByteArray data;
    try {
        data = platform::readDataFile(file, platform::kTextCap, QStringLiteral("人体图"));
        platform::verifyDataFile(file, QStringLiteral("人体图"), &data);
    } catch (const platform::Error&) {
        return {};
    }
    QSvgRenderer svg(data);
    if (!svg.isValid() || svg.defaultSize() != QSize(atlas::kFigureWidth, atlas::kFigureHeight)) return {};
    // As the build draws the dotted figures, without the dots.
    auto draw = [&svg](int k) {
        QImage image(atlas::kFigureWidth * k, atlas::kFigureHeight * k, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            svg.render(&painter);
        }
        return image;
    };
    return {draw(1), draw(platform::Picture::kDetail)};
}

// A distance in whole pixels, held within an int (a centre from the table may
// lie far off the figure).
int wholePixels(double pixels)
{
    return int(std::lround(std::min(pixels, double(std::numeric_limits<int>::max()))));
}

// The texts below as shown, in the script in use.
QString levelText(const Progress& p)
{
    return p.isNew() ? shown(QStringLiteral("未练"))
                     : shown(QStringLiteral("%1级")).arg(std::clamp(p.level, 0, kLevels));
}

// When a point is asked again, in words: 今天, 明天, 3天后（6月14日）.
QString dueText(const Progress& p, int today)
{
    if (p.isNew()) return shown(QStringLiteral("未练"));
    const qint64 days = qint64(p.due) - today; // a due day read from the file may be anything
    if (days <= 0) return shown(QStringLiteral("今天"));
    if (days == 1) return shown(QStringLiteral("明天"));
    const QDate date = QDate::fromJulianDay(p.due);
    return shown(QStringLiteral("%1天后（%2月%3日）")).arg(days).arg(date.month()).arg(date.day());
}

QString resultText(const Progress& p)
{
    const QString way = p.asked == Direction::Find   ? shown(QStringLiteral("（找穴）"))
                        : p.asked == Direction::Name ? shown(QStringLiteral("（认穴）"))
                                                     : QString();
    switch (p.result) {
    case Result::Right:
        return shown(QStringLiteral("答对")) + way;
    case Result::Wrong:
        return shown(QStringLiteral("答错")) + way;
    case Result::None:
        break;
    }
    return QStringLiteral("—");
}

// A cell of a table, its text as shown.
QTableWidgetItem* cell(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(align);
    return item;
}

// A read-only table of short rows.
QTableWidget* newTable(const QString& objectName)
{
    auto* t = new QTableWidget;
    t->setObjectName(objectName);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    t->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t->horizontalHeader()->setStretchLastSection(false);
    return t;
}

const char* const kModeKeys[] = {"find", "name", "both"};
const char* const kVariantKeys[] = {"auto", "dots", "bare"};
const char* const kScopeKeys[] = {"all", "page", "figure", "category"};

} // namespace

PracticeView::PracticeView(const QString& storePath, std::function<int()> today)
    : index_(records::PointIndex::shared())
{
    setObjectName(QStringLiteral("PracticeView"));
    // The desktop's colours, light or dark, every text made readable.
    platform::followDesktop(this);
    platform::setShownTitle(this, QStringLiteral("点穴练习"));
    store_ = std::make_unique<ProgressStore>(storePath, std::move(today));
    if (index_) scales_ = FigureScales::fromDataDirectory(*index_);

    auto* central = new QWidget;
    setCentralWidget(central);
    auto* layout = new QHBoxLayout(central);

    figure_ = new platform::Picture;
    figure_->setObjectName(QStringLiteral("PracticeFigure"));
    figure_->setFixedSize(378, 529);
    figure_->setCursor(Qt::CrossCursor);
    figure_->setFocusPolicy(Qt::StrongFocus);
    figure_->setAccessibleName(QStringLiteral("人体图"));
    figure_->installEventFilter(this);
    layout->addWidget(figure_, 0, Qt::AlignTop);

    auto* side = new QVBoxLayout;
    layout->addLayout(side, 1);

    auto* setup = new QGridLayout;
    auto shownLabel = [](const QString& text) {
        auto* l = new QLabel;
        platform::setShownText(l, text);
        return l;
    };
    modeBox_ = new QComboBox;
    modeBox_->setObjectName(QStringLiteral("PracticeMode"));
    platform::addShownItem(modeBox_, QStringLiteral("找穴：在图上点出穴位"));
    platform::addShownItem(modeBox_, QStringLiteral("认穴：说出红点是哪个穴位"));
    platform::addShownItem(modeBox_, QStringLiteral("交替：每个穴位找穴、认穴轮流问"));
    scopeKindBox_ = new QComboBox;
    scopeKindBox_->setObjectName(QStringLiteral("PracticeScopeKind"));
    for (ScopeKind k : {ScopeKind::All, ScopeKind::Page, ScopeKind::Figure, ScopeKind::Category})
        platform::addShownItem(scopeKindBox_, scopeKindName(k));
    scopeBox_ = new QComboBox;
    scopeBox_->setObjectName(QStringLiteral("PracticeScope"));
    variantBox_ = new QComboBox;
    variantBox_->setObjectName(QStringLiteral("PracticeVariant"));
    platform::addShownItem(variantBox_, QStringLiteral("自动：范围内的穴位都答对过后不显示穴点"));
    platform::addShownItem(variantBox_, QStringLiteral("显示全部穴点（初学）"));
    platform::addShownItem(variantBox_, QStringLiteral("不显示穴点，在身上定位"));
    QLabel* modeLabel = shownLabel(QStringLiteral("练习(&M)："));
    modeLabel->setBuddy(modeBox_);
    QLabel* scopeLabel = shownLabel(QStringLiteral("范围(&R)："));
    scopeLabel->setBuddy(scopeKindBox_);
    QLabel* variantLabel = shownLabel(QStringLiteral("找穴图(&V)："));
    variantLabel->setBuddy(variantBox_);
    setup->addWidget(modeLabel, 0, 0);
    setup->addWidget(modeBox_, 0, 1, 1, 2);
    setup->addWidget(scopeLabel, 1, 0);
    setup->addWidget(scopeKindBox_, 1, 1);
    setup->addWidget(scopeBox_, 1, 2);
    setup->addWidget(variantLabel, 2, 0);
    setup->addWidget(variantBox_, 2, 1, 1, 2);
    startButton_ = new QPushButton;
    startButton_->setObjectName(QStringLiteral("PracticeStart"));
    startButton_->setText(shown(QStringLiteral("开始一轮(&S)")));
    setup->addWidget(startButton_, 0, 3);
    extraButton_ = new QPushButton;
    extraButton_->setObjectName(QStringLiteral("PracticeExtra"));
    extraButton_->setText(shown(QStringLiteral("加练(&E)")));
    extraButton_->setToolTip(shown(QStringLiteral("练习还没到期的穴位；加练答对不升级，答错仍回到0级。")));
    setup->addWidget(extraButton_, 1, 3);
    setup->setColumnStretch(2, 1);
    side->addLayout(setup);

    prompt_ = new QLabel;
    prompt_->setObjectName(QStringLiteral("PracticePrompt"));
    prompt_->setWordWrap(true);
    prompt_->setTextFormat(Qt::PlainText);
    prompt_->setFont(platform::mixedFont(prompt_->font()));
    QFont big = prompt_->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    prompt_->setFont(big);
    side->addWidget(prompt_);

    auto* nameRow = new QHBoxLayout;
    QLabel* nameLabel = shownLabel(QStringLiteral("穴名(&N)："));
    nameBox_ = new QLineEdit;
    nameBox_->setObjectName(QStringLiteral("PracticeName"));
    nameLabel->setBuddy(nameBox_);
    nameBox_->installEventFilter(this);
    new records::PointCompletion(nameBox_, [this] { platform::guarded([this] { answerName(nameBox_->text()); }); });
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(nameBox_, 1);
    side->addLayout(nameRow);
    auto* choiceRow = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton;
        b->setObjectName(QStringLiteral("PracticeChoice%1").arg(i + 1));
        connect(b, &QPushButton::clicked, this, [this, i] { platform::guarded([&] { choose(i); }); });
        choiceRow->addWidget(b);
        choiceButtons_.push_back(b);
    }
    side->addLayout(choiceRow);

    verdict_ = new QLabel;
    verdict_->setObjectName(QStringLiteral("PracticeVerdict"));
    verdict_->setWordWrap(true);
    verdict_->setTextFormat(Qt::PlainText);
    side->addWidget(verdict_);
    standing_ = new QLabel;
    standing_->setObjectName(QStringLiteral("PracticeStanding"));
    standing_->setWordWrap(true);
    standing_->setTextFormat(Qt::PlainText);
    side->addWidget(standing_);
    nextButton_ = new QPushButton;
    nextButton_->setObjectName(QStringLiteral("PracticeNext"));
    nextButton_->setText(shown(QStringLiteral("下一题（回车）")));
    side->addWidget(nextButton_, 0, Qt::AlignLeft);

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("PracticeTabs"));
    detail_ = new QTextBrowser;
    detail_->setObjectName(QStringLiteral("PracticeDetail"));
    detail_->setFont(platform::mixedFont(detail_->font()));
    progress_ = newTable(QStringLiteral("PracticeProgress"));
    levels_ = newTable(QStringLiteral("PracticeLevels"));
    tabs_->addTab(detail_, shown(QStringLiteral("穴位资料(&D)")));
    tabs_->addTab(progress_, shown(QStringLiteral("本范围进度(&P)")));
    tabs_->addTab(levels_, shown(QStringLiteral("各经进度(&L)")));
    side->addWidget(tabs_, 2);

    score_ = new QLabel;
    score_->setObjectName(QStringLiteral("PracticeScore"));
    score_->setTextFormat(Qt::PlainText);
    side->addWidget(score_);
    storeNote_ = new QLabel;
    storeNote_->setObjectName(QStringLiteral("PracticeStoreNote"));
    storeNote_->setWordWrap(true);
    storeNote_->setTextFormat(Qt::PlainText);
    side->addWidget(storeNote_);

    resetButton_ = new QPushButton;
    resetButton_->setObjectName(QStringLiteral("PracticeReset"));
    resetButton_->setText(shown(QStringLiteral("重置进度…")));
    side->addWidget(resetButton_, 0, Qt::AlignLeft);

    connect(scopeKindBox_, &QComboBox::currentIndexChanged, this, [this] { fillScopeValues(); });
    connect(scopeBox_, &QComboBox::currentIndexChanged, this,
            [this] { platform::guarded([this] { showScopeProgress(); }); });
    connect(variantBox_, &QComboBox::currentIndexChanged, this, [this](int i) { variant_ = Variant(i); });
    auto start = [this](bool extra) {
        platform::guarded([this, extra] {
            keepSettings();
            startRound(chosenMode(), chosenScope(), extra);
        });
    };
    connect(startButton_, &QPushButton::clicked, this, [start] { start(false); });
    connect(extraButton_, &QPushButton::clicked, this, [start] { start(true); });
    connect(nextButton_, &QPushButton::clicked, this, [this] { platform::guarded([this] { next(); }); });
    connect(resetButton_, &QPushButton::clicked, this, [this] {
        const auto answer = QMessageBox::question(
            this, shown(QStringLiteral("重置进度")),
            shown(QStringLiteral("清除全部练习进度？每个穴位都将从头练起，此操作不能撤销。")),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes) platform::guarded([this] { resetProgress(); });
    });
    connect(&platform::scriptNotifier(), &platform::ScriptNotifier::changed, this, [this] {
        startButton_->setText(shown(QStringLiteral("开始一轮(&S)")));
        extraButton_->setText(shown(QStringLiteral("加练(&E)")));
        extraButton_->setToolTip(
            shown(QStringLiteral("练习还没到期的穴位；加练答对不升级，答错仍回到0级。")));
        nextButton_->setText(shown(QStringLiteral("下一题（回车）")));
        resetButton_->setText(shown(QStringLiteral("重置进度…")));
        tabs_->setTabText(0, shown(QStringLiteral("穴位资料(&D)")));
        tabs_->setTabText(1, shown(QStringLiteral("本范围进度(&P)")));
        tabs_->setTabText(2, shown(QStringLiteral("各经进度(&L)")));
        const int kept = scopeBox_->currentIndex();
        fillScopeValues();
        scopeBox_->setCurrentIndex(kept);
        render();
    });

    setTabOrder(modeBox_, scopeKindBox_);
    setTabOrder(scopeKindBox_, scopeBox_);
    setTabOrder(scopeBox_, variantBox_);
    setTabOrder(variantBox_, startButton_);
    setTabOrder(startButton_, extraButton_);
    setTabOrder(extraButton_, figure_);
    setTabOrder(figure_, nameBox_);
    setTabOrder(nameBox_, choiceButtons_[0]);
    for (size_t i = 1; i < choiceButtons_.size(); ++i)
        setTabOrder(choiceButtons_[i - 1], choiceButtons_[i]);
    setTabOrder(choiceButtons_.back(), nextButton_);
    setTabOrder(nextButton_, tabs_);
    setTabOrder(tabs_, resetButton_);

    fillScopeValues();
    try {
        restoreSettings();
    } catch (const platform::Error&) {
        // Unread choices leave the defaults; the file's trouble shows at the first answer.
    }
    QStringList told;
    for (const QString& notice : {store_->notice(), scales_.fault()})
        if (!notice.isEmpty()) told << notice;
    if (!told.isEmpty()) {
        // Told once, without stopping practice.
        auto* box = new QMessageBox(QMessageBox::Information, shown(QStringLiteral("点穴练习")),
                                    shown(told.join(u'\n')), QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setObjectName(QStringLiteral("PracticeNotice"));
        box->open();
    }
    if (!index_) prompt_->setText(shown(QStringLiteral("穴位资料中没有拼音和代码，无法练习。")));
    render();
    resize(960, 660);
}

PracticeView::~PracticeView() = default;

void PracticeView::fillScopeValues()
{
    const QSignalBlocker quiet(scopeBox_);
    scopeBox_->clear();
    switch (ScopeKind(scopeKindBox_->currentIndex())) {
    case ScopeKind::All:
        break;
    case ScopeKind::Page:
        for (size_t i = 0; i < meridians::kMeridianCatalogue.size(); ++i)
            scopeBox_->addItem(shown(platform::toQString(meridians::kMeridianCatalogue[i].title)), int(i));
        break;
    case ScopeKind::Figure:
        for (const atlas::AtlasFigure& f : atlas::kAtlasFigureTable)
            scopeBox_->addItem(
                shown(QStringLiteral("图%1 %2")).arg(f.number).arg(shown(platform::toQString(f.caption))),
                f.number);
        break;
    case ScopeKind::Category:
        for (int i = 0; i < int(std::size(kCategories)); ++i)
            scopeBox_->addItem(shown(QString::fromUtf16(kCategories[i])), i);
        break;
    }
    scopeBox_->setEnabled(scopeBox_->count() > 0);
    platform::guarded([this] { showScopeProgress(); });
}

Scope PracticeView::chosenScope() const
{
    return Scope{ScopeKind(scopeKindBox_->currentIndex()), scopeBox_->currentData().toInt()};
}

Mode PracticeView::chosenMode() const
{
    return Mode(std::clamp(modeBox_->currentIndex(), 0, 2));
}

void PracticeView::setVariant(Variant v)
{
    variantBox_->setCurrentIndex(int(v));
}

void PracticeView::keepSettings()
{
    const Scope scope = chosenScope();
    try {
        store_->setSetting(QStringLiteral("mode"), QString::fromLatin1(kModeKeys[int(chosenMode())]));
        store_->setSetting(
            QStringLiteral("scope"),
            QStringLiteral("%1:%2").arg(QLatin1String(kScopeKeys[int(scope.kind)])).arg(scope.index));
        store_->setSetting(QStringLiteral("variant"), QString::fromLatin1(kVariantKeys[int(variant_)]));
    } catch (const platform::Error& e) {
        saveFailure_ = e.message();
    }
}

void PracticeView::restoreSettings()
{
    // What the file holds is checked against what the boxes offer; anything
    // else leaves the default. A learner who chose nothing yet is asked both ways.
    auto indexOf = [](const QString& key, const auto& keys) {
        for (int i = 0; i < int(std::size(keys)); ++i)
            if (key == QLatin1String(keys[i])) return i;
        return -1;
    };
    const int mode = indexOf(store_->setting(QStringLiteral("mode")), kModeKeys);
    modeBox_->setCurrentIndex(mode >= 0 ? mode : int(Mode::Both));
    if (const int v = indexOf(store_->setting(QStringLiteral("variant")), kVariantKeys); v >= 0)
        variantBox_->setCurrentIndex(v);
    const QStringList scope = store_->setting(QStringLiteral("scope")).split(u':');
    if (const int kind = indexOf(scope.value(0), kScopeKeys); kind >= 0) {
        scopeKindBox_->setCurrentIndex(kind);
        if (const int at = scopeBox_->findData(scope.value(1).toInt()); at >= 0 && scope.size() == 2)
            scopeBox_->setCurrentIndex(at);
    }
}

const records::PointIndex::Point* PracticeView::point(const QString& name) const
{
    return index_ ? index_->find(name) : nullptr;
}

QStringList PracticeView::askable(const QStringList& points) const
{
    // Only points that stand on a figure can be asked.
    QStringList names;
    for (const QString& n : points)
        if (const auto* p = point(n); p && figureNumber(*p) && p->centre()) names << n;
    return names;
}

void PracticeView::startRound(Mode mode, const Scope& scope, bool extra)
{
    if (index_) startRound(mode, pointsOf(*index_, scope), extra);
}

void PracticeView::startRound(Mode mode, const QStringList& points, bool extra)
{
    if (!index_) return;
    mode_ = mode;
    extra_ = extra;
    const QStringList names = askable(points);
    const std::map<QString, Progress> all = store_->all();
    const auto progressOf = [&all](const QString& n) {
        const auto it = all.find(n);
        return it == all.end() ? Progress{} : it->second;
    };
    const int today = store_->today();
    auto& random = *QRandomGenerator::global();
    round_.emplace(extra ? extraOrder(names, progressOf, today, kRoundSize, random)
                         : roundOrder(names, progressOf, today, kRoundSize, kNewPerRound, random));
    // The range is known once each of its points has been answered right.
    const bool known = !names.isEmpty() && std::all_of(names.begin(), names.end(), [&](const QString& n) {
        return progressOf(n).right > 0;
    });
    bare_ = variant_ == Variant::Bare || (variant_ == Variant::Auto && known);
    bareMissing_ = false;
    ways_.clear();
    outcome_.reset();
    answeredCurrent_ = false;
    roundNote_ = {};
    if (round_->done()) {
        if (names.isEmpty()) {
            roundNote_ = [] { return shown(QStringLiteral("这个范围里没有可以练习的穴位。")); };
        } else if (extra) {
            roundNote_ = [] { return shown(QStringLiteral("这个范围里没有未到期的穴位可以加练。")); };
        } else {
            int next = 0;
            for (const QString& n : names)
                if (const Progress p = progressOf(n); !p.isNew() && (next == 0 || p.due < next)) next = p.due;
            roundNote_ = [next, today] {
                QString note = shown(QStringLiteral("今天这个范围里没有到期的穴位，新穴位也都练过了。"));
                if (next > today)
                    note += shown(QStringLiteral("下次复习在%1。")).arg(dueText(Progress{0, next, 1}, today));
                return note + shown(QStringLiteral("想多练可以按“加练”，加练答对不升级。"));
            };
        }
    }
    ask();
}

QString PracticeView::asked() const
{
    return round_ && !round_->done() ? round_->current() : QString();
}

std::vector<QPoint> PracticeView::centresOn(const QString& name, int n) const
{
    std::vector<QPoint> out;
    if (const auto* p = point(name); p && figureNumber(*p) == n)
        if (const auto c = p->centre()) out.push_back(*c);
    for (const atlas::FixedMark& m : atlas::kFixedMarkTable)
        if (m.figure == n && platform::toQString(m.name) == name) out.emplace_back(m.x, m.y);
    return out;
}

void PracticeView::showFigure(int n, bool bare)
{
    shownFigure_ = n;
    shownBare_ = false;
    if (n < 1 || n > int(atlas::kAtlasFigureTable.size())) return;
    if (bare) {
        auto it = bareFigures_.find(n);
        if (it == bareFigures_.end()) it = bareFigures_.emplace(n, drawBare(n)).first;
        if (!it->second.first.isNull()) {
            figure_->setImage(it->second.first, it->second.second);
            shownBare_ = true;
            return;
        }
        bareMissing_ = true; // the dotted figure stands in, and the prompt says so
    }
    const QString file = platform::toQString(atlas::kAtlasFigureTable[size_t(n - 1)].file);
    figure_->loadFromFile(QDir(platform::dataDirectory()).filePath(file), QSize(378, 529));
}

void PracticeView::mark(QPoint c, const QColor& colour)
{
    if (c.x() < 0 || c.y() < 0 || c.x() >= figure_->image().width() || c.y() >= figure_->image().height()) return;
    platform::Canvas& canvas = figure_->canvas();
    canvas.setPen(colour, 1);
    canvas.setBrush(colour);
    canvas.ellipse(c.x() - 4, c.y() - 4, c.x() + 4, c.y() + 4);
}

void PracticeView::markPoint(const QString& name, const QColor& colour)
{
    for (QPoint c : centresOn(name, shownFigure_))
        mark(c, colour);
}

void PracticeView::ask()
{
    nameBox_->clear();
    detail_->clear();
    standingNote_ = {};
    choices_.clear();
    const QString name = asked();
    if (name.isEmpty()) {
        render();
        startButton_->setFocus();
        return;
    }
    const auto* p = point(name);
    // A point missed earlier in the round comes back the way it was missed.
    if (mode_ == Mode::Find)
        way_ = Direction::Find;
    else if (mode_ == Mode::Name)
        way_ = Direction::Name;
    else
        way_ = ways_.contains(name) ? ways_.value(name) : nextDirection(store_->progress(name));
    ways_.insert(name, way_);
    showFigure(figureNumber(*p), way_ == Direction::Find && bare_);
    if (way_ == Direction::Name) {
        markPoint(name, kRight);
        // Three others from the same figure where it has them, else from anywhere.
        QStringList others;
        for (const auto& q : index_->points())
            if (q.name() != name && figureNumber(q) == shownFigure_) others << q.name();
        if (others.size() < 3)
            for (const auto& q : index_->points())
                if (q.name() != name && !others.contains(q.name())) others << q.name();
        auto* random = QRandomGenerator::global();
        choices_ << name;
        while (choices_.size() < 4 && !others.isEmpty())
            choices_ << others.takeAt(random->bounded(int(others.size())));
        std::shuffle(choices_.begin(), choices_.end(), *random);
    }
    render();
    // The control that takes the answer has the focus, once render() has enabled it.
    if (way_ == Direction::Name)
        nameBox_->setFocus();
    else
        figure_->setFocus();
}

void PracticeView::pressAt(QPoint at)
{
    if (way_ != Direction::Find || answeredCurrent_ || asked().isEmpty()) return;
    const QString name = asked();
    const std::vector<QPoint> centres = centresOn(name, shownFigure_);
    Outcome o;
    if (shownBare_) {
        // On the bare body: near enough, in cun where the figure's scale is known.
        const Located l = locate(centres, at, scales_.pixelsPerCun(shownFigure_));
        o.right = l.right;
        o.pixels = l.pixels < 0 ? -1 : wholePixels(l.pixels);
        o.cun = l.cun;
    } else {
        // Among the dots: on the point's dot, as the atlas judges a press.
        double nearest = -1;
        for (QPoint c : centres) {
            if (atlas::hits(c.x(), c.y(), at.x(), at.y())) o.right = true;
            const double d = std::hypot(double(at.x()) - c.x(), double(at.y()) - c.y());
            if (nearest < 0 || d < nearest) nearest = d;
        }
        if (!o.right && nearest >= 0) {
            o.pixels = wholePixels(nearest);
            if (const auto scale = scales_.pixelsPerCun(shownFigure_)) o.cun = nearest / *scale;
        }
    }
    outcome_ = o;
    showFigure(shownFigure_, shownBare_);
    if (!o.right || shownBare_) mark(at, kPress);
    markPoint(name, kRight);
    settle(o.right);
}

void PracticeView::answerName(const QString& typed)
{
    if (way_ != Direction::Name || answeredCurrent_ || asked().isEmpty()) return;
    const QString text = typed.trimmed();
    if (text.isEmpty()) return;
    QString name = text;
    if (!point(name))
        if (const auto t = records::resolveTyped(text)) name = t->name;
    outcome_ = Outcome{name == asked(), -1, std::nullopt};
    settle(outcome_->right);
}

QStringList PracticeView::choices() const
{
    return choices_;
}

void PracticeView::choose(int i)
{
    if (i < 0 || i >= int(choices_.size())) return;
    answerName(choices_[i]);
}

void PracticeView::settle(bool right)
{
    const QString name = asked();
    answeredCurrent_ = true;
    const int today = store_->today();
    // A point missed earlier in this round and asked again is practice, not a
    // new answer: only first tries move it between levels.
    if (round_->again()) {
        const Progress p = store_->progress(name);
        standingNote_ = [name, p, today] {
            return shown(QStringLiteral("%1：同一轮再问只作练习，仍是%2，%3复习。"))
                .arg(shown(name), levelText(p), dueText(p, today));
        };
    } else {
        try {
            const Progress before = store_->progress(name);
            const Progress after = store_->record(name, right, way_);
            const bool early = right && !before.isNew() && before.due > today;
            standingNote_ = [name, after, today, early] {
                QString text = shown(QStringLiteral("%1：现为%2，下次复习：%3。"))
                                   .arg(shown(name), levelText(after), dueText(after, today));
                return early ? text + shown(QStringLiteral("还没到期，加练答对不升级。")) : text;
            };
        } catch (const platform::Error& e) {
            saveFailure_ = e.message();
        }
    }
    showFields(name);
    nextButton_->setFocus();
    render();
}

void PracticeView::next()
{
    if (!round_ || round_->done() || !answeredCurrent_) return;
    round_->answer(outcome_ && outcome_->right);
    answeredCurrent_ = false;
    outcome_.reset();
    if (round_->done()) {
        // The round's summary, by first answers; the table shows where each point stands.
        const QStringList missed = round_->missed();
        const int right = round_->firstRight();
        roundNote_ = [missed, right] {
            QStringList names;
            for (const QString& n : missed)
                names << shown(n);
            return shown(QStringLiteral("本轮结束：%1题中答对%2题，答错%3题。"))
                       .arg(right + int(missed.size()))
                       .arg(right)
                       .arg(missed.size()) +
                   (missed.isEmpty()
                        ? shown(QStringLiteral("全部答对。"))
                        : shown(QStringLiteral("要复习：%1。")).arg(names.join(QStringLiteral("、"))));
        };
        tabs_->setCurrentWidget(progress_);
    }
    ask();
}

void PracticeView::showFields(const QString& name)
{
    if (const auto* p = point(name)) detail_->setHtml(records::PointIndex::cardHtml(*p, shown));
}

void PracticeView::render()
{
    const QString name = asked();
    const auto* p = name.isEmpty() ? nullptr : point(name);
    const bool naming = way_ == Direction::Name && p;
    nameBox_->setEnabled(naming && !answeredCurrent_);
    for (size_t i = 0; i < choiceButtons_.size(); ++i) {
        QPushButton* b = choiceButtons_[i];
        const bool has = naming && int(i) < choices_.size();
        b->setVisible(p ? way_ == Direction::Name : mode_ != Mode::Find);
        b->setEnabled(has && !answeredCurrent_);
        b->setText(has ? QStringLiteral("&%1 %2").arg(i + 1).arg(shown(choices_[int(i)])) : QString());
    }
    nextButton_->setEnabled(answeredCurrent_);
    extraButton_->setEnabled(index_ != nullptr);
    startButton_->setEnabled(index_ != nullptr);

    const auto scale = scales_.pixelsPerCun(shownFigure_);
    if (!round_) {
        prompt_->setText(index_ ? shown(QStringLiteral("选好练习方式和范围，按“开始一轮”。"))
                                : shown(QStringLiteral("穴位资料中没有拼音和代码，无法练习。")));
    } else if (!p) {
        prompt_->setText(shown(QStringLiteral("本轮结束。可以再开始一轮。")));
    } else if (way_ == Direction::Find) {
        QString text = shown(QStringLiteral("请在图上点出：%1　%2　%3"))
                           .arg(shown(name), records::PointIndex::joinedPinyin(p->pinyin()),
                                shown(p->text(Column::Meridian)));
        if (shownBare_)
            text += scale ? shown(QStringLiteral("\n图上不标穴点，点在离穴位半寸以内算对。"))
                          : shown(QStringLiteral("\n图上不标穴点，本图没有比例，点在离穴位%1像素以内算对。"))
                                .arg(kTolerancePixels);
        else if (bareMissing_)
            text += shown(QStringLiteral("\n找不到无穴点的人体图，本题用标有穴点的图。"));
        prompt_->setText(text);
    } else {
        prompt_->setText(shown(QStringLiteral("图上的红点是哪个穴位？输入穴名按回车，或选下面的一个（Alt+1～4）。")));
    }
    prompt_->setAccessibleName(prompt_->text());

    QString verdict;
    if (answeredCurrent_ && outcome_ && p) {
        const QString point = shown(name);
        const auto distance = [&] {
            return outcome_->cun ? shown(QStringLiteral("约%1寸")).arg(*outcome_->cun, 0, 'f', 1)
                                 : shown(QStringLiteral("%1像素")).arg(outcome_->pixels);
        };
        if (way_ == Direction::Find && shownBare_) {
            verdict = outcome_->right
                          ? shown(QStringLiteral("答对了：%1。红点是穴位，绿点是你点的地方，相距%2。"))
                                .arg(point, distance())
                          : shown(QStringLiteral("不对。红点是%1，绿点是你点的地方，相距%2，超出了%3。"))
                                .arg(point, distance(),
                                     outcome_->cun ? shown(QStringLiteral("半寸"))
                                                   : shown(QStringLiteral("%1像素")).arg(kTolerancePixels));
        } else if (outcome_->right) {
            verdict = shown(QStringLiteral("答对了：%1。")).arg(point);
        } else if (way_ == Direction::Find) {
            verdict = shown(QStringLiteral("不对。红点是%1，绿点是你点的地方，相距%2像素"))
                          .arg(point)
                          .arg(outcome_->pixels);
            if (outcome_->cun) verdict += shown(QStringLiteral("，约%1寸")).arg(*outcome_->cun, 0, 'f', 1);
            verdict += QStringLiteral("。");
        } else {
            verdict = shown(QStringLiteral("不对。红点是%1。")).arg(point);
        }
    } else if (!p && roundNote_) {
        verdict = roundNote_();
    }
    verdict_->setText(verdict);
    verdict_->setAccessibleName(verdict_->text());
    standing_->setText(standingNote_ ? standingNote_() : QString());
    standing_->setVisible(!standing_->text().isEmpty());

    if (round_) {
        // The round counts an answer when it moves on; the score shows it at once.
        const bool shownRight = answeredCurrent_ && outcome_ && outcome_->right;
        const int streak = answeredCurrent_ ? (shownRight ? round_->streak() + 1 : 0) : round_->streak();
        QString score = shown(QStringLiteral("本轮：答对%1题，共答%2题　连对%3题（最长%4题）　还有%5题"))
                            .arg(round_->right() + (shownRight ? 1 : 0))
                            .arg(round_->asked() + (answeredCurrent_ ? 1 : 0))
                            .arg(streak)
                            .arg(std::max(round_->bestStreak(), streak))
                            .arg(std::max(0, round_->remaining() - (answeredCurrent_ ? 1 : 0)));
        if (extra_) score += shown(QStringLiteral("　（加练）"));
        score_->setText(score);
    } else {
        score_->clear();
    }

    QStringList notes;
    if (store_->inMemory() || !store_->notice().isEmpty()) notes << shown(store_->notice());
    if (!scales_.fault().isEmpty()) notes << shown(scales_.fault());
    if (!saveFailure_.isEmpty()) notes << shown(QStringLiteral("进度未能保存：%1")).arg(shown(saveFailure_));
    storeNote_->setText(notes.join(u'\n'));
    storeNote_->setVisible(!notes.isEmpty());
    showLearned();
    showScopeProgress();
}

void PracticeView::showLearned()
{
    levels_->clear();
    if (!index_) return;
    const QStringList heads{QStringLiteral("经脉"), QStringLiteral("未练"), QStringLiteral("0级"),
                            QStringLiteral("1级"),  QStringLiteral("2级"),  QStringLiteral("3级"),
                            QStringLiteral("4级"),  QStringLiteral("5级"),  QStringLiteral("已掌握")};
    levels_->setColumnCount(int(heads.size()));
    levels_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    QStringList shownHeads;
    for (const QString& h : heads)
        shownHeads << shown(h);
    levels_->setHorizontalHeaderLabels(shownHeads);
    levels_->horizontalHeaderItem(int(heads.size()) - 1)
        ->setToolTip(shown(QStringLiteral("%1级以上：在%1个不同的日子答对")).arg(kLearnedLevel));
    const std::map<QString, Progress> all = store_->all();
    const int pages = int(meridians::kMeridianCatalogue.size());
    levels_->setRowCount(pages + 1);
    std::array<int, kLevels + 3> total{}; // new, levels 0 to 5, learned
    QSet<QString> counted;
    for (int i = 0; i <= pages; ++i) {
        std::array<int, kLevels + 3> row{};
        QString title;
        if (i < pages) {
            title = platform::toQString(meridians::kMeridianCatalogue[size_t(i)].title);
            for (const QString& n : pointsOf(*index_, Scope{ScopeKind::Page, i})) {
                const auto it = all.find(n);
                const Progress p = it == all.end() ? Progress{} : it->second;
                const size_t at = p.isNew() ? 0 : size_t(std::clamp(p.level, 0, kLevels)) + 1;
                ++row[at];
                if (isLearned(p)) ++row[kLevels + 2];
                // A point on two pages counts once in all.
                if (!counted.contains(n)) {
                    counted.insert(n);
                    ++total[at];
                    if (isLearned(p)) ++total[kLevels + 2];
                }
            }
        } else {
            title = QStringLiteral("合计");
            row = total;
        }
        levels_->setItem(i, 0, cell(shown(title)));
        for (size_t c = 0; c < row.size(); ++c)
            levels_->setItem(i, int(c) + 1, cell(QString::number(row[c]), Qt::AlignRight | Qt::AlignVCenter));
    }
}

void PracticeView::showScopeProgress()
{
    progress_->clear();
    progress_->setColumnCount(4);
    progress_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    progress_->setHorizontalHeaderLabels({shown(QStringLiteral("穴位")), shown(QStringLiteral("级别")),
                                          shown(QStringLiteral("下次复习")), shown(QStringLiteral("上次"))});
    if (!index_) return;
    const QStringList names = askable(pointsOf(*index_, chosenScope()));
    const std::map<QString, Progress> all = store_->all();
    const int today = store_->today();
    const QString current = asked();
    progress_->setRowCount(int(names.size()));
    for (int r = 0; r < int(names.size()); ++r) {
        const auto it = all.find(names[r]);
        const Progress p = it == all.end() ? Progress{} : it->second;
        progress_->setItem(r, 0, cell(shown(names[r])));
        progress_->setItem(r, 1, cell(levelText(p)));
        progress_->setItem(r, 2, cell(dueText(p, today)));
        progress_->setItem(r, 3, cell(resultText(p)));
        if (names[r] == current && answeredCurrent_) {
            progress_->setCurrentCell(r, 0);
            progress_->scrollToItem(progress_->item(r, 0));
        }
    }
}

void PracticeView::resetProgress()
{
    store_->reset();
    saveFailure_.clear();
    render();
}

void PracticeView::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on once an answer is shown; 1 to 4 pick a choice when the
    // name box is not being typed in.
    const int key = event->key();
    // Escape clears the name box, then goes back to choosing a round.
    if (key == Qt::Key_Escape) {
        if (nameBox_->hasFocus() && !nameBox_->text().isEmpty())
            nameBox_->clear();
        else
            modeBox_->setFocus();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && answeredCurrent_) {
        platform::guarded([this] { next(); });
        return;
    }
    if (key >= Qt::Key_1 && key <= Qt::Key_4 && way_ == Direction::Name && !nameBox_->hasFocus()) {
        const int i = key - Qt::Key_1;
        platform::guarded([this, i] { choose(i); });
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool PracticeView::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the name box answers, and goes no further.
    if (watched == nameBox_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            platform::guarded([this] { answerName(nameBox_->text()); });
            return true;
        }
    }
    if (watched == figure_ && event->type() == QEvent::MouseButtonPress) {
        const auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            const QPoint at = e->position().toPoint();
            platform::guarded([this, at] { pressAt(at); });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace practice
