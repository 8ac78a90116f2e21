#include "courseview.h"

#include "platform/errorreport.h"
#include "platform/shown.h"
#include "platform/strtoint.h"
#include "platform/text.h"
#include "platform/textfile.h"

static void initBuiltInCoursePicture()
{
    Q_INIT_RESOURCE(course);
}

namespace course {

namespace {

} // namespace

QImage builtInCoursePicture()
{
    static const bool registered = (initBuiltInCoursePicture(), true);
    Q_UNUSED(registered);
    return platform::readBuiltInPicture(QStringLiteral(":/course/qmf001a.bmp"));
}

TForm19::TForm19(platform::Contents contents)
    : platform::Form(QStringLiteral("TForm19")),
      Table1(QStringLiteral("jlzx"), QStringLiteral("jlzxxj.db"), QStringLiteral("Xh"))
{
    bevel(QStringLiteral("Bevel1"), QRect(416, 150, 377, 379));
    platform::addBevel(client(), QStringLiteral("Bevel2"), QRect(588, 98, 111, 27), false);

    Image1 = new platform::Picture(client());
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(7, 0, 402, 521);
    if (contents == platform::Contents::Now) Image1->setImage(builtInCoursePicture());

    label(QStringLiteral("Label1"), QStringLiteral("经脉走向："), 473, 104,
          platform::pixelFont(platform::kCaptionFace, 21, true), QColor(0, 255, 0));
    Label3 = label(QStringLiteral("Label3"), QString(), 595, 104,
                   platform::pixelFont(platform::kTextFace, 13), QColor(), QSize(98, 20));

    ComboBox1 = new QComboBox(client());
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Typing into it needs its text box, made at once or on first showing.
    if (contents == platform::Contents::Now) makeComboEditable();
    ComboBox1->setGeometry(552, 41, 118, 24);
    for (const CourseEntry& e : kCourseCatalogue)
        platform::addShownItem(ComboBox1, platform::toQString(e.caption));
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    connect(ComboBox1, &QComboBox::activated, this,
            [this] { platform::guarded([this] { ComboBox1Click(); }); });

    Memo1 = new QPlainTextEdit(client());
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(424, 160, 361, 361);
    Memo1->setReadOnly(true);
    Memo1->setFont(platform::pixelFont(platform::kTextFace, 13));
    Memo1->setPlainText(QStringLiteral("\n\n"));

    // The course text follows the script.
    connect(&platform::scriptNotifier(), &platform::ScriptNotifier::changed, this, [this] {
        if (!courseText_.isNull()) Memo1->setPlainText(platform::shown(courseText_));
    });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, [this] { platform::guarded([this] { Timer1Timer(); }); });
}

void TForm19::setVisible(bool visible)
{
    if (visible && Image1->image().isNull()) Image1->setImage(builtInCoursePicture());
    if (visible && !ComboBox1->isEditable()) makeComboEditable();
    platform::Form::setVisible(visible);
}

void TForm19::makeComboEditable()
{
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    if (ComboBox1->currentIndex() < 0) ComboBox1->setEditText(QString());
}

void TForm19::ComboBox1Click()
{
    // The box's text against each caption, as it is shown (and as it is held).
    const QString chosen = ComboBox1->currentText();
    const auto entry =
        std::find_if(kCourseCatalogue.begin(), kCourseCatalogue.end(), [&](const CourseEntry& e) {
            const QString caption = platform::toQString(e.caption);
            return caption == chosen || platform::shown(caption) == chosen;
        });
    if (entry == kCourseCatalogue.end()) return;
    platform::setShownText(Label3, platform::toQString(entry->direction));
    setCourseText(platform::readGbkText(platform::toQString(entry->text)));
    Image1->loadFromFile(platform::toQString(entry->picture),
                         QSize(kCoursePictureWidth, kCoursePictureHeight));
    if (entry == kCourseCatalogue.begin())
        drawLine(QColor(255, 0, 0), kLungOpeningStroke.x1, kLungOpeningStroke.y1, kLungOpeningStroke.x2,
                 kLungOpeningStroke.y2);
    StartCourse(entry->windows, entry->endNumber, platform::toQString(entry->startKey));
}

void TForm19::setCourseText(const QString& text)
{
    courseText_ = text;
    Memo1->setPlainText(platform::shown(text));
}

void TForm19::StartCourse(std::span<const WindowSpec> windows, int endNumber, const QString& startKey)
{
    bank_ = {};
    for (const WindowSpec& w : windows)
        bank_[size_t(w.slot - 1)] = {w.lower, w.upper};
    endNumber_ = endNumber;
    Table1.setKey();
    Table1.fieldByName(QStringLiteral("xh")).setAsString(startKey);
    if (Table1.gotoKey()) {
        if (!Timer1->isActive()) Timer1->start();
    } else {
        // Without its start row the new course cannot be drawn: an animation that
        // was running stops rather than draw the old rows with the new windows.
        Timer1->stop();
    }
}

void TForm19::drawLine(const QColor& colour, int x1, int y1, int x2, int y2)
{
    platform::Canvas& canvas = Image1->canvas();
    canvas.setPen(colour, 2);
    canvas.setBrush(colour);
    canvas.moveTo(x1, y1);
    canvas.lineTo(x2, y2);
}

void TForm19::Timer1Timer()
{
    Table1.next();
    if (Table1.eof()) {
        // The last row of the table has been drawn already: nothing follows.
        Timer1->stop();
        return;
    }
    try {
        step();
    } catch (...) {
        // A row that cannot be read stops the animation: the strokes drawn so
        // far stay, and one report goes out instead of one every 50 ms to the
        // end of the table. Choosing a channel starts afresh.
        Timer1->stop();
        throw;
    }
}

void TForm19::step()
{
    const QString xh = Table1.fieldByName(QStringLiteral("xh")).asString();
    auto read = [&](const char* field) {
        const QString name = QLatin1String(field);
        return platform::strToInt(Table1.fieldByName(name).asString(), Table1.tableName(),
                                  QStringLiteral("序号为“%1”的行").arg(xh), name);
    };
    row_.xh = read("xh");
    row_.x1 = read("x1");
    row_.y1 = read("y1");
    row_.x2 = read("x2");
    row_.y2 = read("y2");
    for (int slot = 1; slot <= int(bank_.size()); ++slot) {
        if (!bank_[size_t(slot - 1)].takes(row_.xh)) continue;
        const QColor& colour = kSlotColours[size_t(slot - 1)];
        if (slot == kSecondSegmentSlot) {
            row_.x3 = read("x3");
            row_.y3 = read("y3");
            row_.x4 = read("x4");
            row_.y4 = read("y4");
            drawLine(colour, row_.x1, row_.y1, row_.x2, row_.y2);
            drawLine(colour, row_.x3, row_.y3, row_.x4, row_.y4);
        } else {
            drawLine(colour, row_.x1, row_.y1, row_.x2, row_.y2);
        }
    }
    if (row_.xh > endNumber_) Timer1->stop();
}

} // namespace course
