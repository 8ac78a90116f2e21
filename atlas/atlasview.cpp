#include "atlasview.h"

#include "atlas/hittest.h"
#include "atlas/searchmarks.h"
#include "platform/errorreport.h"
#include "platform/shown.h"
#include "platform/strtoint.h"
#include "platform/text.h"
#include "records/completion.h"
#include "records/pointindex.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

#include <cstdint>

static void initBuiltInFigure()
{
    Q_INIT_RESOURCE(atlas);
}

namespace atlas {

using records::Column;

namespace {

// A figure column of the row of point `name`, as an integer; the error names
// the table, the point and the column.
int coordinate(const QString& text, const QString& name, Column column)
{
    return platform::strToInt(text, records::toQString(records::kAcupointTable),
                              QStringLiteral("“%1”").arg(name),
                              records::toQString(records::columnName(column)));
}

struct PanelRow {
    int top;
    Column column;
    int valueHeight;
    int bevelTop, bevelHeight;
};

constexpr PanelRow kPanelRows[] = {
    {189, Column::Meridian, 27, 183, 39},    {243, Column::Location, 39, 236, 53},
    {309, Column::Indications, 40, 303, 53}, {376, Column::Technique, 26, 369, 41},
    {429, Column::Category, 27, 423, 40},    {483, Column::Notes, 26, 476, 41},
};

std::vector<records::DetailPanel::Row> buildPanel(platform::Form& form)
{
    std::vector<records::DetailPanel::Row> rows;
    for (int i = 0; i < 6; ++i) {
        const PanelRow& r = kPanelRows[i];
        form.bevel(QStringLiteral("Bevel%1").arg(i + 1), QRect(452, r.bevelTop, 333, r.bevelHeight));
        form.label(QStringLiteral("Label%1").arg(i + 2), records::toQString(records::columnName(r.column)),
                   386, r.top, platform::pixelFont(platform::kCaptionFace, 21), QColor(0, 255, 0),
                   QSize(i == 4 ? 66 : 44, 21));
        platform::ValueLabel* value =
            form.value(QStringLiteral("Label%1").arg(i + 8), 459, r.top, QSize(318, r.valueHeight),
                       platform::pixelFont(platform::kTextFace, 13), platform::ValueLabel::Lines::Wrapped);
        rows.push_back({r.column, value});
    }
    return rows;
}

} // namespace

QImage builtInFigure()
{
    static const bool registered = (initBuiltInFigure(), true);
    Q_UNUSED(registered);
    return platform::readBuiltInPicture(QStringLiteral(":/atlas/qm00011.bmp"));
}

TForm18::TForm18() : platform::Form(QStringLiteral("TForm18")), panel_(buildPanel(*this))
{
    Image1 = new platform::Picture(client());
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(-1, -8, kFigureWidth, kFigureHeight);
    Image1->setMouseTracking(true);
    Image1->installEventFilter(this);
    // Ctrl + wheel and Ctrl + "=" / "-" / "0" zoom the figure; what the pointer
    // is on is read back in figure pixels, so everything hits the same at any zoom.
    Image1->setZoomable(true);
    Image1->lower();

    auto* caption = label(QStringLiteral("Label1"), QStringLiteral("穴名"), 496, 73,
                          platform::pixelFont(platform::kCaptionFace, 21), Qt::red, QSize(44, 21));
    Q_UNUSED(caption);
    Edit1 = new QLineEdit(client());
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("穴名"));
    Edit1->setGeometry(562, 73, 98, 24);
    Edit1->setFont(platform::pixelFont(platform::kTextFace, 13));
    Edit1->installEventFilter(this);
    setFocusProxy(Edit1);
    useBoxMenu(Edit1);
    new records::PointCompletion(Edit1, [this] { platform::guarded([this] { Edit1KeyPress(QChar(13)); }); });

    platform::guarded([this] { FormCreate(); });
    // The built-in picture shows only when figure 1 could not be loaded.
    if (Image1->image().isNull()) Image1->setImage(builtInFigure());
}

void TForm18::FormCreate()
{
    LoadFigure(1);
}

void TForm18::LoadFigure(int n)
{
    Image1->loadFromFile(platform::toQString(kAtlasFigureTable[size_t(n - 1)].file),
                         QSize(kFigureWidth, kFigureHeight));
    CurrentFigure = n;
}

void TForm18::ReloadFigure()
{
    if (CurrentFigure >= 1 && CurrentFigure <= int(kAtlasFigureTable.size()))
        Image1->loadFromFile(platform::toQString(kAtlasFigureTable[size_t(CurrentFigure - 1)].file),
                             QSize(kFigureWidth, kFigureHeight));
}

void TForm18::DrawMark(int x, int y)
{
    // A disc that reaches into the picture is drawn, clipped at its edge; one
    // wholly off it leaves nothing to draw (and x ± 4 must not overflow).
    const QImage& image = Image1->image();
    if (x < -3 || y < -3 || x > image.width() + 3 || y > image.height() + 3) return;
    platform::Canvas& canvas = Image1->canvas();
    canvas.setPen(QColor(255, 0, 0), 1);
    canvas.setBrush(QColor(255, 0, 0));
    canvas.ellipse(x - 4, y - 4, x + 4, y + 4);
}

void TForm18::FigureItemClick(int n)
{
    LoadFigure(n);
    // The points marked together are gone with their marks, and so is their list.
    if (!marked_.isEmpty()) {
        marked_.clear();
        markedAs_.clear();
        panel_.clear();
    }
}

void TForm18::buildFigureMenu(QMenu* menu)
{
    QMenu* extra = nullptr;
    for (const AtlasFigure& f : kAtlasFigureTable) {
        if (f.extraPoints && !extra) {
            extra = menu->addMenu(QString());
            platform::setShownText(extra->menuAction(), QStringLiteral("经外奇穴"));
            extra->setObjectName(QStringLiteral("N30"));
            extra->menuAction()->setObjectName(QStringLiteral("N30"));
        }
        QAction* a = (extra ? extra : menu)->addAction(QString());
        platform::setShownText(a, platform::toQString(f.caption));
        a->setObjectName(platform::toQString(f.menuItem));
        const int n = f.number;
        connect(a, &QAction::triggered, this, [this, n] { platform::guarded([&] { FigureItemClick(n); }); });
    }
}

const std::vector<ScanRow>& TForm18::scanRows()
{
    if (!scanRows_) {
        platform::Table& t = Table1.table();
        platform::Field figure = t.fieldByName(records::toQString(records::columnName(Column::Figure)));
        platform::Field x = t.fieldByName(records::toQString(records::columnName(Column::X)));
        platform::Field y = t.fieldByName(records::toQString(records::columnName(Column::Y)));
        platform::Field name = t.fieldByName(records::toQString(records::columnName(Column::Name)));
        std::vector<ScanRow> rows;
        t.first();
        for (int i = 0; i < t.recordCount(); ++i, t.next()) {
            ScanRow r{figure.asString(), 0, 0, {}};
            try {
                r.x = coordinate(x.asString(), name.asString(), Column::X);
                r.y = coordinate(y.asString(), name.asString(), Column::Y);
            } catch (const platform::ConversionError& e) {
                r.error = e.message();
            }
            rows.push_back(std::move(r));
        }
        scanRows_ = std::move(rows);
    }
    return *scanRows_;
}

std::optional<TForm18::Hit> TForm18::HitTest(int X, int Y)
{
    const std::optional<ScanHit> hit = scan(scanRows(), CurrentFigure, X, Y);
    if (!hit) return std::nullopt;
    if (hit->mark) return Hit{hit->mark, hit->centre};
    // The table stands on the row found, as the scan left it.
    platform::Table& t = Table1.table();
    t.first();
    for (int i = 0; i < hit->row; ++i)
        t.next();
    return Hit{nullptr, hit->centre};
}

void TForm18::Image1MouseMove(int X, int Y)
{
    Image1->setCursor(Qt::ArrowCursor);
    if (HitTest(X, Y)) Image1->setCursor(Qt::PointingHandCursor);
}

void TForm18::select(const QString& name, QPoint centre)
{
    marked_.clear();
    markedAs_.clear();
    Edit1->setText(platform::shown(name));
    panel_.fill(Table1.record());
    DrawMark(centre.x(), centre.y());
}

void TForm18::Image1MouseDown(int X, int Y)
{
    ReloadFigure();
    marked_.clear();
    markedAs_.clear();
    const std::optional<Hit> hit = HitTest(X, Y);
    if (!hit) {
        panel_.message(kClickABluePoint);
        Edit1->clear();
    } else if (hit->mark) {
        const QString name = platform::toQString(hit->mark->name);
        if (Table1.lookup(name)) select(name, hit->centre);
    } else {
        select(Table1.record().text(Column::Name), hit->centre);
    }
}

void TForm18::Edit1KeyPress(QChar key)
{
    if (key != QChar(13)) return;
    // Not a name, but a name in traditional characters ("陰陵泉"), or the code or
    // full pinyin of exactly one point ("ST36", "zusanli"): that point's name is
    // searched. The box keeps what was typed.
    QString name = Edit1->text();
    if (!Table1.lookup(name))
        if (const auto typed = records::resolveTyped(name)) name = typed->name;
    SearchPoint(name);
}

void TForm18::SearchPoint(const QString& typed)
{
    marked_.clear();
    markedAs_.clear();
    std::optional<QPoint> centre;
    if (Table1.lookup(typed)) {
        panel_.fill(Table1.record());
        const records::AcupointRecord row = Table1.record();
        CurrentFigure = coordinate(row.text(Column::Figure), typed, Column::Figure);
        centre = QPoint(coordinate(row.text(Column::X), typed, Column::X),
                        coordinate(row.text(Column::Y), typed, Column::Y));
    } else {
        panel_.message(kNotFound);
    }
    ReloadFigure();
    for (std::u16string_view name : kSearchMarkNames)
        if (typed == platform::toQString(name))
            for (const FixedMark& m : kFixedMarkTable)
                if (m.name == name) DrawMark(m.x, m.y);
    if (centre) DrawMark(centre->x(), centre->y());
}

void TForm18::ShowPointsOnFigure(int n, const QStringList& names, const QString& what)
{
    LoadFigure(n);
    marked_.clear();
    markedAs_ = what;
    const QString figure = QString::number(n);
    for (const QString& name : names) {
        bool marked = false;
        if (Table1.lookup(name)) {
            const records::AcupointRecord row = Table1.record();
            if (row.text(Column::Figure) == figure) {
                DrawMark(coordinate(row.text(Column::X), name, Column::X),
                         coordinate(row.text(Column::Y), name, Column::Y));
                marked = true;
            }
        }
        for (const FixedMark& m : kFixedMarkTable)
            if (m.figure == n && platform::toQString(m.name) == name) {
                DrawMark(m.x, m.y);
                marked = true;
            }
        if (marked && !marked_.contains(name)) marked_ << name;
    }
    // The panel says which points the marks are; no one point is shown.
    Edit1->clear();
    const QString head = what.isEmpty()
                             ? QStringLiteral("图中标出%1个穴位：").arg(marked_.size())
                             : QStringLiteral("图中标出%1个穴位（%2）：").arg(marked_.size()).arg(what);
    panel_.message(QStringList{head, marked_.join(u'、')});
    if (marked_.isEmpty()) markedAs_.clear();
}

QString TForm18::pointTip(int X, int Y)
{
    // The same test as the hand cursor's; an error there is the pointer move's
    // to report, not the tooltip's.
    std::optional<Hit> hit;
    try {
        hit = HitTest(X, Y);
    } catch (const platform::Error&) {
        return {};
    }
    if (!hit) return {};
    const QString name =
        hit->mark ? platform::toQString(hit->mark->name) : Table1.record().text(Column::Name);
    const auto index = records::PointIndex::shared();
    const records::PointIndex::Point* p = index ? index->find(name) : nullptr;
    if (!p) return platform::shown(name);
    QStringList parts{platform::shown(name), records::PointIndex::joinedPinyin(p->pinyin()), p->code()};
    parts.removeAll(QString());
    return parts.join(u' ');
}

bool TForm18::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image1 && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QPoint at = Image1->toImage(help->pos());
        const QString tip = pointTip(at.x(), at.y());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, Image1);
        return true;
    }
    if (watched == Image1 &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Zoomed, the middle button drags the figure about.
        if (Image1->zoom() > 1.0 &&
            (mouse->button() == Qt::MiddleButton || (mouse->buttons() & Qt::MiddleButton)))
            return platform::Form::eventFilter(watched, event);
        const QPoint p = Image1->toImage(mouse->position());
        if (event->type() == QEvent::MouseMove)
            platform::guarded([&] { Image1MouseMove(p.x(), p.y()); });
        else
            platform::guarded([&] { Image1MouseDown(p.x(), p.y()); });
    } else if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const QChar c = platform::keyChar(static_cast<QKeyEvent*>(event));
        platform::guarded([&] { Edit1KeyPress(c); });
    }
    return platform::Form::eventFilter(watched, event);
}

} // namespace atlas
