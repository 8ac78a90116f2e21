#include "textfile.h"

#include "datafile.h"
#include "error.h"

#include <QStringDecoder>

#include <algorithm>

namespace platform {

QString readGbkText(const QString& file)
{
    return decodeGbk(readDataFile(file, kTextCap, QStringLiteral("文件")), file);
}

QString decodeGbk(const QByteArray& bytes, const QString& file)
{
    // Stateless: a character cut off at the end of the file is an error, not
    // something to wait for.
    QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
    if (!gbk.isValid()) throw Error(QStringLiteral("本机的 Qt 不支持 GBK 编码"));
    const QString text = gbk.decode(bytes);
    // ICU maps bytes that are not GBK to the private use area without flagging
    // every one of them as an error; control characters other than line ends and
    // tabs do not belong in a text either.
    const bool foreign = std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0xE000 && u <= 0xF8FF) ||
               (u < 0x20 && u != u'\n' && u != u'\r' && u != u'\t' && u != u'\f');
    });
    if (gbk.hasError() || foreign || text.contains(QChar::ReplacementCharacter))
        throw dataFileError(QStringLiteral("文件"), file, QStringLiteral("不是有效的 GBK 文本"));
    return text;
}

} // namespace platform
