#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>

#include <functional>

#include "platform/valuelabel.h"

namespace platform {

// Maps the typefaces the layouts name ("华文新魏", "隶书", "MS Sans Serif") to
// fonts that Debian ships, so the Chinese texts keep their intended look.
void installFontSubstitutions();

// A font whose characters are `pixels` high.
QFont pixelFont(const QString& family, int pixels, bool bold = false);

// A font for texts that mix Chinese with pinyin ("足三里 zúsānlǐ ST36"): the
// Chinese faces give the third-tone letters (ǎ ǐ ǒ ǔ ǚ) empty glyphs, so Latin
// comes from DejaVu Sans and Chinese from the text face. `base` gives the size.
QFont mixedFont(const QFont& base);

inline const QString kTitleFace = QStringLiteral("华文新魏");
inline const QString kCaptionFace = QStringLiteral("隶书");
inline const QString kTextFace = QStringLiteral("MS Sans Serif");

// A plain-text label at (x, y) that neither wraps nor grows: sized to its text
// (as the build measured it, see measured.h), or fixed at `fixedSize`, cutting
// off what does not fit.
QLabel* addLabel(QWidget* parent, const QString& name, const QString& text, int x, int y, const QFont& font,
                 const QColor& colour = QColor(), QSize fixedSize = QSize());

// A value field at (x, y) of fixed `size`: shows its text on one line or
// wrapped, shortened with "…" where it does not fit (see ValueLabel).
ValueLabel* addValue(QWidget* parent, const QString& name, int x, int y, QSize size, const QFont& font,
                     ValueLabel::Lines lines);

// A bevel frame, raised or lowered.
QFrame* addBevel(QWidget* parent, const QString& name, const QRect& geometry, bool raised = true);

// When a view makes its labels and fields: at once, or the first time it is
// shown (or asked for them), so a window that starts hidden costs little until
// it is used.
enum class Contents { Now, OnFirstShow };

// A view: a window with a menu bar whose client area places its controls at
// fixed pixel positions, on the button-face colour. Views are shown maximised.
class Form : public QMainWindow {
    Q_OBJECT
public:
    explicit Form(const QString& name);
    QWidget* client() const { return client_; }

    // Controls placed on the client area.
    QLabel* label(const QString& name, const QString& text, int x, int y, const QFont& font,
                  const QColor& colour = QColor(), QSize fixedSize = QSize())
    {
        return addLabel(client_, name, text, x, y, font, colour, fixedSize);
    }
    ValueLabel* value(const QString& name, int x, int y, QSize size, const QFont& font,
                      ValueLabel::Lines lines = ValueLabel::Lines::One)
    {
        return addValue(client_, name, x, y, size, font, lines);
    }
    QFrame* bevel(const QString& name, const QRect& geometry) { return addBevel(client_, name, geometry); }

    // What a context menu offers for a point name: the program's ways from the
    // point to other views, set by the program (none by default).
    using JumpMenu = std::function<void(QMenu* menu, const QString& name)>;
    void setJumpMenu(JumpMenu jumps) { jumps_ = std::move(jumps); }
    void addJumps(QMenu* menu, const QString& name) const
    {
        if (jumps_) jumps_(menu, name);
    }
    // A name box's context menu: the usual editing items, then the jumps for
    // the name in the box. Owned by the caller.
    QMenu* createBoxMenu(QLineEdit* box) const;
    // Gives `box` that context menu.
    void useBoxMenu(QLineEdit* box);

private:
    QWidget* client_;
    JumpMenu jumps_;
};

// The character a key press gives, as a key-press handler receives it: Enter
// (either key) is character 13.
QChar keyChar(const QKeyEvent* event);

// The show operation: makes an existing window visible (a view maximised) and
// brings it to the front. Never modal; the window keeps everything it showed.
void showWindow(QWidget* window);

} // namespace platform
