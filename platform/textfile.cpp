#include "textfile.h"

#include "error.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace platform {

QString readGbkText(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法打开文件“%1”").arg(file));
    QStringDecoder gbk("GBK");
    if (!gbk.isValid())
        throw Error(QStringLiteral("本机的 Qt 不支持 GBK 编码"));
    const QString text = gbk.decode(f.readAll());
    // ICU maps bytes that are not GBK to the private use area without flagging
    // every one of them as an error.
    const bool privateUse = std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF;
    });
    if (gbk.hasError() || privateUse || text.contains(QChar::ReplacementCharacter))
        throw Error(QStringLiteral("文件“%1”不是有效的 GBK 文本").arg(file));
    return text;
}

} // namespace platform
