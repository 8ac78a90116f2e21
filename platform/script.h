#pragma once

#include <QString>

class QLocale;

namespace platform {

// The characters the program shows its texts in. The texts themselves stay
// simplified everywhere (tables, lookups, keys); only what reaches the screen
// or the terminal is shown in the chosen script.
enum class Script { Simplified, Taiwan, HongKong };

Script script();
// Chooses the script for what is shown from now on. For 繁體 the table of
// traditional forms (traditional.tsv, made by the build) is read from the
// data directory on first use; raises Error when it cannot be, or when it or
// the data's texts (traditional-texts.tsv) differ from the manifest, and the
// script stays as it was. (The windows' texts follow through showIn, platform/shown.h.)
void setScript(Script s);
// From now on Qt's own texts (file, print and message dialogs) are Chinese,
// simplified or traditional as the script in use, and follow its changes.
void followScriptInToolkitTexts();
// 繁體 for Taiwan, Hong Kong and Macau, else 简体.
Script scriptOf(const QLocale& locale);

// `simplified` as shown: itself in 简体; in 繁體 its reviewed or converted form
// (a whole text as the build converted it, else character by character).
// Costs nothing in 简体.
QString shown(const QString& simplified);
// The same in a given script.
QString shown(const QString& simplified, Script s);

// What the user typed, in simplified characters: a point name or a word typed
// in traditional characters (陰陵泉, 頭痛) as the tables hold it. Whatever is
// not traditional stays as it is. Works in either script.
QString simplifiedOf(const QString& typed);

} // namespace platform
