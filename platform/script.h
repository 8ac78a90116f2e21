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

// `simplified` as shown: itself in 简体; in 繁體 its reviewed or converted form:
// the whole text as the build converted it (a name in its reviewed form), or
// for a text made at run time that no table holds, converted phrase by phrase
// as the build converts (see converted()). A text made of pieces (a sentence
// with a name in it) is shown best piece by piece: shown(pattern).arg(shown(name)).
// Costs nothing in 简体.
QString shown(const QString& simplified);
// The same in a given script.
QString shown(const QString& simplified, Script s);
// The conversion shown() falls back on: the reviewed phrases first, then the
// longest of OpenCC's phrases at each place, from the table the build made
// (traditional-phrases.tsv); the text unchanged when that table cannot be read.
QString converted(const QString& simplified, Script s);

// What matching compares: every character in the one form the build chose for
// its simplified, Taiwan and Hong Kong forms and their common variants (後 and
// 后, 谿 and 溪, 著 and 着), so that a text typed or copied in any of them
// matches the texts as stored, and the other way round. Each character stays
// at its place. The text as it is when the table cannot be read.
QString folded(QStringView text);

} // namespace platform
