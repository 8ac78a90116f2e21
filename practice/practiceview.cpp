#include "practice/practiceview.h"

#include "atlas/figures.h"
#include "meridians/catalogue.h"
#include "platform/datadir.h"
#include "platform/datafile.h"
#include "platform/error.h"
#include "platform/errorreport.h"
#include "platform/form.h"
#include "platform/limits.h"
#include "platform/picture.h"
#include "platform/shown.h"
#include "platform/theme.h"
#include "platform/text.h"
#include "records/completion.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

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
    const QString path = QDir(platform::dataDirectory()).filePath(QStringLiteral("scales.tsv"));
    QString text;
    try {
        text = QString::fromUtf8(platform::readDataFile(path, platform::kTextCap, QStringLiteral("图谱比例表")));
    } catch (const platform::Error&) {
        return scales; // without the file, distances stay in pixels
    }
    QList<QStringView> lines;
    try {
        lines = platform::sourceLines(text, path);
    } catch (const platform::Error&) {
        return scales; // a file past the limits of a text source counts as none
    }
    for (const QStringView line : lines) {
        if (line.startsWith(u'#') || line.trimmed().isEmpty()) continue;
        const QStringList f = line.toString().split(u'\t');
        if (f.size() < 4) continue;
        bool okN = false, okCun = false;
        const int n = f[0].toInt(&okN);
        const double cun = f[3].toDouble(&okCun);
        const auto* a = index.find(f[1]);
        const auto* b = index.find(f[2]);
        if (!okN || !okCun || cun <= 0 || !a || !b || figureNumber(*a) != n || figureNumber(*b) != n) continue;
        const auto ca = a->centre(), cb = b->centre();
        if (!ca || !cb) continue;
        const double px = std::hypot(double(ca->x() - cb->x()), double(ca->y() - cb->y()));
        if (px > 0) scales.scales_[n] = px / cun;
    }
    return scales;
}

std::optional<double> FigureScales::pixelsPerCun(int figure) const
{
    const auto it = scales_.find(figure);
    if (it == scales_.end()) return std::nullopt;
    return it->second;
}

PracticeView::PracticeView(const QString& storePath) : index_(records::PointIndex::shared())
{
    setObjectName(QStringLiteral("PracticeView"));
    // The desktop's colours, light or dark, every text made readable.
    platform::followDesktop(this);
    platform::setShownTitle(this, QStringLiteral("点穴练习"));
    store_ = std::make_unique<ProgressStore>(storePath);
    if (index_) scales_ = FigureScales::fromDataDirectory(*index_);

    auto* central = new QWidget;
    setCentralWidget(central);
    auto* layout = new QHBoxLayout(central);

    figure_ = new platform::Picture;
    figure_->setObjectName(QStringLiteral("PracticeFigure"));
    figure_->setFixedSize(378, 529);
    figure_->setCursor(Qt::CrossCursor);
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
    scopeKindBox_ = new QComboBox;
    scopeKindBox_->setObjectName(QStringLiteral("PracticeScopeKind"));
    for (ScopeKind k : {ScopeKind::All, ScopeKind::Page, ScopeKind::Figure, ScopeKind::Category})
        platform::addShownItem(scopeKindBox_, scopeKindName(k));
    scopeBox_ = new QComboBox;
    scopeBox_->setObjectName(QStringLiteral("PracticeScope"));
    QLabel* modeLabel = shownLabel(QStringLiteral("练习(&M)："));
    modeLabel->setBuddy(modeBox_);
    QLabel* scopeLabel = shownLabel(QStringLiteral("范围(&R)："));
    scopeLabel->setBuddy(scopeKindBox_);
    setup->addWidget(modeLabel, 0, 0);
    setup->addWidget(modeBox_, 0, 1, 1, 2);
    setup->addWidget(scopeLabel, 1, 0);
    setup->addWidget(scopeKindBox_, 1, 1);
    setup->addWidget(scopeBox_, 1, 2);
    startButton_ = new QPushButton;
    startButton_->setObjectName(QStringLiteral("PracticeStart"));
    startButton_->setText(shown(QStringLiteral("开始一轮(&S)")));
    setup->addWidget(startButton_, 0, 3, 2, 1);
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
    nextButton_ = new QPushButton;
    nextButton_->setObjectName(QStringLiteral("PracticeNext"));
    nextButton_->setText(shown(QStringLiteral("下一题（回车）")));
    side->addWidget(nextButton_, 0, Qt::AlignLeft);

    detail_ = new QTextBrowser;
    detail_->setObjectName(QStringLiteral("PracticeDetail"));
    detail_->setFont(platform::mixedFont(detail_->font()));
    side->addWidget(detail_, 2);

    score_ = new QLabel;
    score_->setObjectName(QStringLiteral("PracticeScore"));
    score_->setTextFormat(Qt::PlainText);
    side->addWidget(score_);
    storeNote_ = new QLabel;
    storeNote_->setObjectName(QStringLiteral("PracticeStoreNote"));
    storeNote_->setWordWrap(true);
    storeNote_->setTextFormat(Qt::PlainText);
    side->addWidget(storeNote_);

    QLabel* learnedLabel = shownLabel(QStringLiteral("各经已掌握的穴位(&L)："));
    learned_ = new QListWidget;
    learned_->setObjectName(QStringLiteral("PracticeLearned"));
    learnedLabel->setBuddy(learned_);
    side->addWidget(learnedLabel);
    side->addWidget(learned_, 1);
    resetButton_ = new QPushButton;
    resetButton_->setObjectName(QStringLiteral("PracticeReset"));
    resetButton_->setText(shown(QStringLiteral("重置进度…")));
    side->addWidget(resetButton_, 0, Qt::AlignLeft);

    connect(scopeKindBox_, &QComboBox::currentIndexChanged, this, [this] { fillScopeValues(); });
    connect(startButton_, &QPushButton::clicked, this, [this] {
        platform::guarded([this] {
            startRound(modeBox_->currentIndex() == 1 ? Mode::Name : Mode::Find,
                       Scope{ScopeKind(scopeKindBox_->currentIndex()), scopeBox_->currentData().toInt()});
        });
    });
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
        nextButton_->setText(shown(QStringLiteral("下一题（回车）")));
        resetButton_->setText(shown(QStringLiteral("重置进度…")));
        const int kept = scopeBox_->currentIndex();
        fillScopeValues();
        scopeBox_->setCurrentIndex(kept);
        render();
    });

    setTabOrder(modeBox_, scopeKindBox_);
    setTabOrder(scopeKindBox_, scopeBox_);
    setTabOrder(scopeBox_, startButton_);
    setTabOrder(startButton_, nameBox_);
    setTabOrder(nameBox_, choiceButtons_[0]);
    for (size_t i = 1; i < choiceButtons_.size(); ++i)
        setTabOrder(choiceButtons_[i - 1], choiceButtons_[i]);
    setTabOrder(choiceButtons_.back(), nextButton_);
    setTabOrder(nextButton_, detail_);
    setTabOrder(detail_, learned_);
    setTabOrder(learned_, resetButton_);

    fillScopeValues();
    if (!store_->notice().isEmpty()) {
        // Told once, without stopping practice.
        auto* box = new QMessageBox(QMessageBox::Information, shown(QStringLiteral("点穴练习")),
                                    shown(store_->notice()), QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setObjectName(QStringLiteral("PracticeNotice"));
        box->open();
    }
    if (!index_) prompt_->setText(shown(QStringLiteral("穴位资料中没有拼音和代码，无法练习。")));
    render();
    resize(900, 600);
}

PracticeView::~PracticeView() = default;

void PracticeView::fillScopeValues()
{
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
            scopeBox_->addItem(shown(QStringLiteral("图%1 %2").arg(f.number).arg(platform::toQString(f.caption))),
                               f.number);
        break;
    case ScopeKind::Category:
        for (int i = 0; i < int(std::size(kCategories)); ++i)
            scopeBox_->addItem(shown(QString::fromUtf16(kCategories[i])), i);
        break;
    }
    scopeBox_->setEnabled(scopeBox_->count() > 0);
}

const records::PointIndex::Point* PracticeView::point(const QString& name) const
{
    return index_ ? index_->find(name) : nullptr;
}

void PracticeView::startRound(Mode mode, const Scope& scope)
{
    if (index_) startRound(mode, pointsOf(*index_, scope));
}

void PracticeView::startRound(Mode mode, const QStringList& points)
{
    if (!index_) return;
    mode_ = mode;
    // Only points that stand on a figure can be asked.
    QStringList names;
    for (const QString& n : points)
        if (const auto* p = point(n); p && figureNumber(*p) && p->centre()) names << n;
    int session = store_->session() + 1;
    try {
        session = store_->startSession();
    } catch (const platform::Error& e) {
        saveFailure_ = e.message(); // practice goes on; the note says the progress was not saved
    }
    const ProgressStore& store = *store_;
    round_.emplace(roundOrder(names, [&store](const QString& n) { return store.progress(n); }, session, kRoundSize));
    outcome_.reset();
    answeredCurrent_ = false;
    if (round_->done()) verdict_->setText(shown(QStringLiteral("这个范围里没有可以练习的穴位。")));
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

void PracticeView::showFigure(int n)
{
    shownFigure_ = n;
    if (n < 1 || n > int(atlas::kAtlasFigureTable.size())) return;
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
    choices_.clear();
    const QString name = asked();
    if (name.isEmpty()) {
        render();
        return;
    }
    const auto* p = point(name);
    showFigure(figureNumber(*p));
    if (mode_ == Mode::Name) {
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
        nameBox_->setFocus();
    } else {
        figure_->setFocus();
    }
    render();
}

void PracticeView::pressAt(QPoint at)
{
    if (mode_ != Mode::Find || answeredCurrent_ || asked().isEmpty()) return;
    const QString name = asked();
    const std::vector<QPoint> centres = centresOn(name, shownFigure_);
    bool right = false;
    double nearest = -1;
    for (QPoint c : centres) {
        if (atlas::hits(c.x(), c.y(), at.x(), at.y())) right = true;
        const double d = std::hypot(double(at.x() - c.x()), double(at.y() - c.y()));
        if (nearest < 0 || d < nearest) nearest = d;
    }
    Outcome o;
    o.right = right;
    if (!right && nearest >= 0) {
        o.pixels = int(std::lround(nearest));
        if (const auto scale = scales_.pixelsPerCun(shownFigure_)) o.cun = nearest / *scale;
    }
    outcome_ = o;
    showFigure(shownFigure_);
    if (!right) mark(at, kPress);
    markPoint(name, kRight);
    settle(right);
}

void PracticeView::answerName(const QString& typed)
{
    if (mode_ != Mode::Name || answeredCurrent_ || asked().isEmpty()) return;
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
    // A point missed earlier in this round and asked again is practice, not a
    // new answer: only first tries move it between boxes.
    if (!round_->again()) {
        try {
            store_->record(name, right);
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
    const bool naming = mode_ == Mode::Name && p;
    nameBox_->setEnabled(naming && !answeredCurrent_);
    for (size_t i = 0; i < choiceButtons_.size(); ++i) {
        QPushButton* b = choiceButtons_[i];
        const bool has = naming && int(i) < choices_.size();
        b->setVisible(mode_ == Mode::Name);
        b->setEnabled(has && !answeredCurrent_);
        b->setText(has ? QStringLiteral("&%1 %2").arg(i + 1).arg(shown(choices_[int(i)])) : QString());
    }
    nextButton_->setEnabled(answeredCurrent_);

    if (!round_) {
        prompt_->setText(index_ ? shown(QStringLiteral("选好练习方式和范围，按“开始一轮”。"))
                                : shown(QStringLiteral("穴位资料中没有拼音和代码，无法练习。")));
    } else if (!p) {
        prompt_->setText(shown(QStringLiteral("本轮结束。可以再开始一轮。")));
    } else if (mode_ == Mode::Find) {
        prompt_->setText(shown(QStringLiteral("请在图上点出：%1　%2　%3")
                                   .arg(name, records::PointIndex::joinedPinyin(p->pinyin()),
                                        p->text(Column::Meridian))));
    } else {
        prompt_->setText(shown(QStringLiteral("图上的红点是哪个穴位？输入穴名按回车，或选下面的一个（Alt+1～4）。")));
    }
    prompt_->setAccessibleName(prompt_->text());

    QString verdict;
    if (answeredCurrent_ && outcome_ && p) {
        if (outcome_->right) {
            verdict = QStringLiteral("答对了：%1。").arg(name);
        } else if (mode_ == Mode::Find) {
            verdict = QStringLiteral("不对。红点是%1，绿点是你点的地方，相距%2像素").arg(name).arg(outcome_->pixels);
            if (outcome_->cun) verdict += QStringLiteral("，约%1寸").arg(*outcome_->cun, 0, 'f', 1);
            verdict += QStringLiteral("。");
        } else {
            verdict = QStringLiteral("不对。红点是%1。").arg(name);
        }
    }
    verdict_->setText(shown(verdict));
    verdict_->setAccessibleName(verdict_->text());

    if (round_) {
        // The round counts an answer when it moves on; the score shows it at once.
        const bool shownRight = answeredCurrent_ && outcome_ && outcome_->right;
        const int streak = answeredCurrent_ ? (shownRight ? round_->streak() + 1 : 0) : round_->streak();
        score_->setText(shown(QStringLiteral("本轮：答对%1题，共答%2题　连对%3题（最长%4题）　还有%5题")
                                  .arg(round_->right() + (shownRight ? 1 : 0))
                                  .arg(round_->asked() + (answeredCurrent_ ? 1 : 0))
                                  .arg(streak)
                                  .arg(std::max(round_->bestStreak(), streak))
                                  .arg(std::max(0, round_->remaining() - (answeredCurrent_ ? 1 : 0)))));
    } else {
        score_->clear();
    }

    QStringList notes;
    if (store_->inMemory() || !store_->notice().isEmpty()) notes << store_->notice();
    if (!saveFailure_.isEmpty()) notes << QStringLiteral("进度未能保存：%1").arg(saveFailure_);
    storeNote_->setText(shown(notes.join(u'\n')));
    storeNote_->setVisible(!notes.isEmpty());
    showLearned();
}

void PracticeView::showLearned()
{
    const int row = learned_->currentRow();
    learned_->clear();
    if (!index_) return;
    const std::map<QString, Progress> all = store_->all();
    for (size_t i = 0; i < meridians::kMeridianCatalogue.size(); ++i) {
        const QStringList names = pointsOf(*index_, Scope{ScopeKind::Page, int(i)});
        int learned = 0;
        for (const QString& n : names)
            if (const auto it = all.find(n); it != all.end() && isLearned(it->second)) ++learned;
        learned_->addItem(shown(QStringLiteral("%1　已掌握%2/%3")
                                    .arg(platform::toQString(meridians::kMeridianCatalogue[i].title))
                                    .arg(learned)
                                    .arg(names.size())));
    }
    if (row >= 0 && row < learned_->count()) learned_->setCurrentRow(row);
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
    if (key >= Qt::Key_1 && key <= Qt::Key_4 && mode_ == Mode::Name && !nameBox_->hasFocus()) {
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
