#pragma once

#include <QByteArray>
#include <QStringView>

struct sqlite3;

namespace platform {

// Point names sort in the byte order of their GBK text, as a Chinese index does.
// GB18030 is used for the encoding: it gives GBK's bytes for every GBK character
// and still encodes the rest of Unicode, so no two names collapse into one key.
QByteArray gbkSortKey(QStringView text);

// Three-way comparison of two texts in GBK byte order.
int compareGbk(QStringView a, QStringView b);

// The position of the first character of `text` that GBK cannot encode (e.g.
// U+359E 㖞, whose GBK form is 喎), or -1 when GBK holds all of it.
qsizetype firstNonGbk(QStringView text);

// Registers the collation "GBK" (UTF-8 text compared in GBK byte order) on a
// connection. Tables built by our tools index their key with it.
int registerGbkCollation(sqlite3* db);

} // namespace platform
