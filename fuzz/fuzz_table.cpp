// libFuzzer target: a table file of any content opens with a clear error or
// reads row by row without crashing.
#include "platform/datadir.h"
#include "platform/error.h"
#include "platform/table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static const bool set = (platform::setDataDirectory(dir.path()), true);
    Q_UNUSED(set);
    {
        QFile f(QDir(dir.path()).filePath(QStringLiteral("xwsjk.DB")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    try {
        platform::Table t(QStringLiteral("PTS"), QStringLiteral("xwsjk.DB"), QStringLiteral("穴名"));
        const char16_t* columns[] = {u"穴名", u"归经", u"图序", u"横座标", u"missing"};
        t.first();
        for (int i = 0; i <= t.recordCount(); ++i, t.next())
            for (const char16_t* c : columns) {
                try {
                    (void)t.fieldByName(QString::fromUtf16(c)).asString();
                } catch (const platform::Error&) {
                }
            }
        t.setKey();
        t.fieldByName(QStringLiteral("穴名")).setAsString(QStringLiteral("中府"));
        (void)t.gotoKey();
    } catch (const platform::Error&) {
    }
    return 0;
}
