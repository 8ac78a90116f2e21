#pragma once

#include "course/animation.h"
#include "platform/form.h"
#include "platform/picture.h"
#include "platform/table.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTimer>

#include <span>

namespace course {

// The course view: choose a channel, read its direction and course text, and
// watch its course drawn on its picture, one segment every 50 ms.
class TForm19 : public platform::Form {
    Q_OBJECT
public:
    // Its built-in picture is decoded, and its list given a text box, at once,
    // or (OnFirstShow) when the view is first shown (the picture only if no
    // channel was chosen before).
    explicit TForm19(platform::Contents contents = platform::Contents::Now);
    void setVisible(bool visible) override;

    // The choice of a channel from the list.
    void ComboBox1Click();
    // Fills the window bank, sets the end number and positions the table on the
    // start key; the timer runs if that row exists and stops if it does not.
    void StartCourse(std::span<const WindowSpec> windows, int endNumber, const QString& startKey);
    // One tick: the next row, drawn by every window that takes it.
    void Timer1Timer();

    platform::Picture* Image1 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QTimer* Timer1 = nullptr;

    const WindowBank& windowBank() const { return bank_; }
    int endNumber() const { return endNumber_; }
    const CourseRow& lastRow() const { return row_; }

private:
    void makeComboEditable();
    void setCourseText(const QString& text);
    QString courseText_; // as read, in simplified characters
    // The tick's reading and drawing of the current row.
    void step();
    void drawLine(const QColor& colour, int x1, int y1, int x2, int y2);
    platform::Table Table1;
    WindowBank bank_{};
    int endNumber_ = 0;
    CourseRow row_;
};

// The course picture of the first channel, built into the program: shown until
// the first choice.
QImage builtInCoursePicture();

} // namespace course
