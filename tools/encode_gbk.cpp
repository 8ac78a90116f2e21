// Writes a UTF-8 text file as code page 936 (GBK), the encoding the program
// reads its course texts in; fails on text that GBK cannot hold:
//   encode-gbk INPUT.txt OUTPUT.txt
#include "platform/gbk.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: encode-gbk INPUT.txt OUTPUT.txt\n");
        return 2;
    }
    QFile in(args[1]);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "encode-gbk: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(in.readAll());
    if (utf8.hasError()) {
        std::fprintf(stderr, "encode-gbk: %s is not UTF-8\n", qPrintable(args[1]));
        return 1;
    }
    // Name the first character GBK cannot hold, with its line.
    if (const qsizetype at = platform::firstNonGbk(text); at >= 0) {
        const QString c = text.mid(at, text[at].isHighSurrogate() ? 2 : 1);
        std::fprintf(stderr, "encode-gbk: %s:%lld: “%s” (U+%04X) cannot be encoded in GBK\n",
                     qPrintable(args[1]), static_cast<long long>(text.left(at).count(u'\n') + 1),
                     c.toUtf8().constData(), c.toUcs4().front());
        return 1;
    }
    QStringEncoder gbk("GBK");
    const QByteArray bytes = gbk.encode(text);
    QStringDecoder back("GBK");
    if (utf8.hasError() || !gbk.isValid() || gbk.hasError() || back.decode(bytes) != text) {
        std::fprintf(stderr, "encode-gbk: %s is not UTF-8 text that GBK can hold\n", qPrintable(args[1]));
        return 1;
    }
    QSaveFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        std::fprintf(stderr, "encode-gbk: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
