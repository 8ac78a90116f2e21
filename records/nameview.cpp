#include "nameview.h"

#include "platform/errorreport.h"
#include "platform/script.h"
#include "records/completion.h"
#include "records/pointindex.h"

#include <QKeyEvent>

namespace records {

namespace {

struct RowLayout {
    int top;
    const char* caption; // caption label
    const char* value;   // value label
    Column column;
};

// Six rows 39 px apart; the caption text is the column name.
constexpr RowLayout kRows[] = {
    {277, "Label6", "Label10", Column::Meridian},    {316, "Label2", "Label11", Column::Location},
    {355, "Label3", "Label12", Column::Indications}, {394, "Label4", "Label13", Column::Technique},
    {433, "Label5", "Label14", Column::Category},    {472, "Label7", "Label15", Column::Notes},
};

std::vector<DetailPanel::Row> buildRows(platform::Form& form)
{
    std::vector<DetailPanel::Row> rows;
    int bevel = 1;
    for (const RowLayout& r : kRows) {
        const bool last = &r == &std::end(kRows)[-1];
        form.label(QLatin1String(r.caption), toQString(columnName(r.column)), 12, r.top,
                   platform::pixelFont(platform::kCaptionFace, 21), Qt::blue);
        form.bevel(QStringLiteral("Bevel%1").arg(bevel++), QRect(80, r.top - 7, 713, last ? 34 : 33));
        platform::ValueLabel* value = form.value(QLatin1String(r.value), 86, r.top, QSize(699, 20),
                                                 platform::pixelFont(platform::kTextFace, 13));
        rows.push_back({r.column, value});
    }
    return rows;
}

} // namespace

TForm2::TForm2()
    : platform::Form(QStringLiteral("TForm2")),
      panel_(buildRows(*this), {Column::Location, Column::Meridian, Column::Indications, Column::Technique,
                                Column::Category, Column::Notes})
{
    label(QStringLiteral("label1"), QStringLiteral("穴名"), 306, 104,
          platform::pixelFont(platform::kTitleFace, 21), Qt::red);
    Edit6 = new QLineEdit(client());
    Edit6->setObjectName(QStringLiteral("Edit6"));
    Edit6->setAccessibleName(QStringLiteral("穴名"));
    Edit6->setGeometry(379, 104, 98, 24);
    Edit6->setFont(platform::pixelFont(platform::kTextFace, 13));
    Edit6->installEventFilter(this);
    setFocusProxy(Edit6);
    useBoxMenu(Edit6);
    new PointCompletion(Edit6, [this] { platform::guarded([this] { Edit6KeyPress(QChar(13)); }); });
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit6 && event->type() == QEvent::KeyPress) {
        const QChar c = platform::keyChar(static_cast<QKeyEvent*>(event));
        platform::guarded([&] { Edit6KeyPress(c); });
    }
    return platform::Form::eventFilter(watched, event);
}

void TForm2::Edit6KeyPress(QChar key)
{
    if (key != QChar(13)) return;
    bool found = Table1.lookup(Edit6->text());
    // Not a name, but a name in traditional characters ("陰陵泉"), or the code or
    // full pinyin of exactly one point ("ST36", "zusanli"): that point. The box
    // keeps what was typed.
    if (!found)
        if (const auto typed = resolveTyped(Edit6->text())) found = Table1.lookup(typed->name);
    if (found)
        panel_.fill(Table1.record());
    else
        panel_.message(kNotFound);
}

} // namespace records
