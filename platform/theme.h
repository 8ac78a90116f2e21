#pragma once

#include <QColor>
#include <QPalette>

#include <utility>

class QWidget;

namespace platform {

// The contrast ratio of two colours as WCAG defines it, from 1 to 21.
double contrast(const QColor& a, const QColor& b);

// The text colours a window shows and the grounds they stand on: what must
// read at 4.5 : 1 or better.
inline constexpr std::pair<QPalette::ColorRole, QPalette::ColorRole> kTextOnGround[] = {
    {QPalette::WindowText, QPalette::Window},   {QPalette::Text, QPalette::Base},
    {QPalette::Text, QPalette::AlternateBase},  {QPalette::ButtonText, QPalette::Button},
    {QPalette::HighlightedText, QPalette::Highlight}, {QPalette::PlaceholderText, QPalette::Base},
    {QPalette::ToolTipText, QPalette::ToolTipBase},   {QPalette::Link, QPalette::Base},
    {QPalette::LinkVisited, QPalette::Base},
};
inline constexpr double kReadable = 4.5;

// The colours the reference's own windows were drawn for: light window and
// controls under dark text. The desktop's palette when it is light (nothing
// changes there), else the style's standard light one.
QPalette designPalette();

// `desktop` with every text colour of kTextOnGround, in the active and
// inactive groups, brought to at least kReadable against its ground: moved
// towards black on a light ground, towards white on a dark one, no further
// than needed.
QPalette readablePalette(const QPalette& desktop);

// Keeps a window beyond the reference's own in the desktop's colours, light or
// dark, made readable: now and whenever the desktop's colours change.
void followDesktop(QWidget* window);

// Keeps the standard icons of the application's style once made: every menu
// bar asks for its extension button's icon, which the style would otherwise
// read and decode afresh for each of the twenty views. Nothing else changes.
void keepStandardIcons();

// A colour for marks and highlights of a window that follows the desktop:
// `wanted`, darkened or lightened as needed to read at kReadable on `ground`.
QColor readableOn(const QColor& wanted, const QColor& ground);

} // namespace platform
