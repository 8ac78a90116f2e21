#include "figuregeometry.h"

#include "platform/error.h"

#include <QTransform>
#include <QXmlStreamReader>

#include <cmath>
#include <numbers>

namespace charts {
namespace {

// A fault found while reading one element; the caller adds the file and line.
struct Fault {
    QString what;
};

bool isNumberStart(QChar c)
{
    return c.isDigit() || c == u'-' || c == u'+' || c == u'.';
}

// Reads numbers, separated by blanks and at most one comma, the way SVG path data
// and transform lists write them ("1.5-2", "3,4", ".5.5" are all two numbers).
class NumberReader {
public:
    explicit NumberReader(QStringView text) : s_(text) {}

    void skipSeparators()
    {
        skipBlanks();
        if (i_ < s_.size() && s_[i_] == u',') {
            ++i_;
            skipBlanks();
        }
    }
    void skipBlanks()
    {
        while (i_ < s_.size() && (s_[i_] == u' ' || s_[i_] == u'\t' || s_[i_] == u'\n' || s_[i_] == u'\r'))
            ++i_;
    }
    bool atEnd() const { return i_ >= s_.size(); }
    QChar peek() const { return atEnd() ? QChar() : s_[i_]; }
    QChar take() { return s_[i_++]; }
    qsizetype position() const { return i_; }
    bool atNumber() const { return !atEnd() && isNumberStart(s_[i_]); }

    double number()
    {
        const qsizetype start = i_;
        if (i_ < s_.size() && (s_[i_] == u'-' || s_[i_] == u'+')) ++i_;
        qsizetype digits = 0;
        while (i_ < s_.size() && s_[i_].isDigit())
            ++i_, ++digits;
        if (i_ < s_.size() && s_[i_] == u'.') {
            ++i_;
            while (i_ < s_.size() && s_[i_].isDigit())
                ++i_, ++digits;
        }
        if (digits == 0) {
            i_ = start;
            throw Fault{QStringLiteral("a number expected at character %1 of \"%2\"").arg(start + 1).arg(s_)};
        }
        if (i_ < s_.size() && (s_[i_] == u'e' || s_[i_] == u'E')) {
            qsizetype j = i_ + 1;
            if (j < s_.size() && (s_[j] == u'-' || s_[j] == u'+')) ++j;
            if (j < s_.size() && s_[j].isDigit()) {
                while (j < s_.size() && s_[j].isDigit())
                    ++j;
                i_ = j;
            }
        }
        bool ok = false;
        const double v = s_.mid(start, i_ - start).toDouble(&ok);
        if (!ok || !std::isfinite(v))
            throw Fault{QStringLiteral("a number expected at character %1 of \"%2\"").arg(start + 1).arg(s_)};
        skipSeparators();
        return v;
    }

    QStringView text() const { return s_; }

private:
    QStringView s_;
    qsizetype i_ = 0;
};

// SVG path data: M L H V C S Q T Z, absolute and relative; arcs are not read.
QPainterPath parsePathData(QStringView d)
{
    NumberReader r(d);
    QPainterPath path;
    QPointF current, subpathStart, lastControl;
    QChar previous; // the command of the previous segment, for the reflected controls of S and T
    r.skipBlanks();
    if (r.atEnd()) throw Fault{QStringLiteral("empty path data")};
    while (!r.atEnd()) {
        const qsizetype at = r.position();
        const QChar command = r.take();
        const bool relative = command.isLower();
        const char c = char(command.toUpper().toLatin1());
        if (!QStringView(u"MLHVCSQTZ").contains(command.toUpper())) {
            if (c == 'A')
                throw Fault{QStringLiteral("arcs (A) are not read; draw them with C: \"%1\"").arg(d)};
            throw Fault{QStringLiteral("unknown path command \"%1\" at character %2 of \"%3\"")
                            .arg(command)
                            .arg(at + 1)
                            .arg(d)};
        }
        if (path.elementCount() == 0 && c != 'M')
            throw Fault{QStringLiteral("path data must start with M: \"%1\"").arg(d)};
        r.skipBlanks();
        auto point = [&] {
            const double x = r.number();
            const double y = r.number();
            return relative ? current + QPointF(x, y) : QPointF(x, y);
        };
        if (c == 'Z') {
            path.closeSubpath();
            current = subpathStart;
            previous = u'Z';
            continue;
        }
        if (!r.atNumber())
            throw Fault{QStringLiteral("numbers expected after %1 at character %2 of \"%3\"")
                            .arg(command)
                            .arg(at + 1)
                            .arg(d)};
        bool first = true;
        do {
            switch (c) {
            case 'M':
                current = point();
                if (first) {
                    path.moveTo(current);
                    subpathStart = current;
                } else {
                    path.lineTo(current); // further pairs after M are lines
                }
                break;
            case 'L':
                current = point();
                path.lineTo(current);
                break;
            case 'H': {
                const double x = r.number();
                current.setX(relative ? current.x() + x : x);
                path.lineTo(current);
                break;
            }
            case 'V': {
                const double y = r.number();
                current.setY(relative ? current.y() + y : y);
                path.lineTo(current);
                break;
            }
            case 'C': {
                const QPointF c1 = point(), c2 = point(), end = point();
                path.cubicTo(c1, c2, end);
                lastControl = c2;
                current = end;
                break;
            }
            case 'S': {
                const QPointF c1 = previous == u'C' || previous == u'S' ? 2 * current - lastControl : current;
                const QPointF c2 = point(), end = point();
                path.cubicTo(c1, c2, end);
                lastControl = c2;
                current = end;
                break;
            }
            case 'Q': {
                const QPointF c1 = point(), end = point();
                path.quadTo(c1, end);
                lastControl = c1;
                current = end;
                break;
            }
            case 'T': {
                const QPointF c1 = previous == u'Q' || previous == u'T' ? 2 * current - lastControl : current;
                const QPointF end = point();
                path.quadTo(c1, end);
                lastControl = c1;
                current = end;
                break;
            }
            }
            previous = QLatin1Char(c == 'M' ? 'L' : c);
            first = false;
        } while (r.atNumber());
    }
    return path;
}

// An SVG transform list: matrix, translate, scale, rotate, skewX, skewY.
QTransform parseTransform(QStringView text)
{
    QTransform result;
    qsizetype i = 0;
    const auto blank = [&] {
        while (i < text.size() && (text[i].isSpace() || text[i] == u','))
            ++i;
    };
    blank();
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'(', i);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u')', open);
        if (close < 0) throw Fault{QStringLiteral("unreadable transform \"%1\"").arg(text)};
        const QString name = text.mid(i, open - i).trimmed().toString();
        NumberReader r(text.mid(open + 1, close - open - 1));
        r.skipBlanks();
        std::vector<double> v;
        while (!r.atEnd())
            v.push_back(r.number());
        const auto count = [&](std::initializer_list<size_t> allowed) {
            for (size_t n : allowed)
                if (v.size() == n) return;
            throw Fault{QStringLiteral("wrong number of values in transform \"%1\"").arg(text)};
        };
        QTransform t;
        constexpr double degrees = std::numbers::pi / 180;
        if (name == u"matrix") {
            count({6});
            t = QTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
        } else if (name == u"translate") {
            count({1, 2});
            t = QTransform::fromTranslate(v[0], v.size() == 2 ? v[1] : 0);
        } else if (name == u"scale") {
            count({1, 2});
            t = QTransform::fromScale(v[0], v.size() == 2 ? v[1] : v[0]);
        } else if (name == u"rotate") {
            count({1, 3});
            const double a = v[0] * degrees;
            const QTransform turn(std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0);
            t = v.size() == 3
                    ? QTransform::fromTranslate(-v[1], -v[2]) * turn * QTransform::fromTranslate(v[1], v[2])
                    : turn;
        } else if (name == u"skewX") {
            count({1});
            t = QTransform(1, 0, std::tan(v[0] * degrees), 1, 0, 0);
        } else if (name == u"skewY") {
            count({1});
            t = QTransform(1, std::tan(v[0] * degrees), 0, 1, 0, 0);
        } else {
            throw Fault{QStringLiteral("unknown transform \"%1\"").arg(name)};
        }
        // "A B" applies B first: in Qt's row-vector order that is B * A.
        result = t * result;
        i = close + 1;
        blank();
    }
    return result;
}

double number(const QXmlStreamAttributes& a, QLatin1StringView name)
{
    if (!a.hasAttribute(name)) throw Fault{QStringLiteral("no %1").arg(name)};
    NumberReader r(a.value(name));
    r.skipBlanks();
    const double v = r.number();
    if (!r.atEnd()) throw Fault{QStringLiteral("%1 is not a number: \"%2\"").arg(name, a.value(name))};
    return v;
}

// The outline of a drawn element, in its own coordinates; nullopt for an
// element that draws no shape.
std::optional<QPainterPath> shapeOf(QStringView element, const QXmlStreamAttributes& a)
{
    QPainterPath p;
    if (element == u"path") {
        if (!a.hasAttribute(QLatin1StringView("d"))) throw Fault{QStringLiteral("a path without d")};
        p = parsePathData(a.value(QLatin1StringView("d")));
    } else if (element == u"circle") {
        const double r = number(a, QLatin1StringView("r"));
        p.addEllipse(QPointF(number(a, QLatin1StringView("cx")), number(a, QLatin1StringView("cy"))), r, r);
    } else if (element == u"ellipse") {
        p.addEllipse(QPointF(number(a, QLatin1StringView("cx")), number(a, QLatin1StringView("cy"))),
                     number(a, QLatin1StringView("rx")), number(a, QLatin1StringView("ry")));
    } else if (element == u"rect") {
        p.addRect(number(a, QLatin1StringView("x")), number(a, QLatin1StringView("y")),
                  number(a, QLatin1StringView("width")), number(a, QLatin1StringView("height")));
    } else if (element == u"line") {
        p.moveTo(number(a, QLatin1StringView("x1")), number(a, QLatin1StringView("y1")));
        p.lineTo(number(a, QLatin1StringView("x2")), number(a, QLatin1StringView("y2")));
    } else {
        return std::nullopt;
    }
    // SVG fills by the nonzero rule unless told otherwise.
    p.setFillRule(a.value(QLatin1StringView("fill-rule")) == u"evenodd" ? Qt::OddEvenFill : Qt::WindingFill);
    return p;
}

} // namespace

FigureGeometry FigureGeometry::fromSvg(const QByteArray& svg, const QString& fileForMessages)
{
    FigureGeometry g;
    QXmlStreamReader xml(svg);
    std::vector<QTransform> transforms{QTransform()}; // the current one of every open element
    bool sawBody = false, sawSvg = false;
    auto fail = [&](const QString& what) {
        throw platform::Error(
            QStringLiteral("%1:%2: %3").arg(fileForMessages).arg(xml.lineNumber()).arg(what));
    };
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            transforms.pop_back();
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        const QXmlStreamAttributes a = xml.attributes();
        const QStringView element = xml.name();
        if (!sawSvg && element != u"svg") fail(QStringLiteral("not an SVG drawing"));
        sawSvg = true;
        try {
            const QStringView transform = a.value(QLatin1StringView("transform"));
            transforms.push_back((transform.isEmpty() ? QTransform() : parseTransform(transform)) *
                                 transforms.back());
            const QTransform& to = transforms.back();
            const QStringList classes =
                a.value(QLatin1StringView("class")).toString().split(u' ', Qt::SkipEmptyParts);
            const bool body = classes.contains(u"body"), landmark = classes.contains(u"landmark");
            if (a.value(QLatin1StringView("id")) == u"midline") {
                if (element != u"line") fail(QStringLiteral("the midline must be a line"));
                if (g.midline) fail(QStringLiteral("a second midline"));
                const QPointF p1 =
                    to.map(QPointF(number(a, QLatin1StringView("x1")), number(a, QLatin1StringView("y1"))));
                const QPointF p2 =
                    to.map(QPointF(number(a, QLatin1StringView("x2")), number(a, QLatin1StringView("y2"))));
                if (p1.x() != p2.x() || p1.y() == p2.y()) fail(QStringLiteral("the midline is not vertical"));
                g.midline = p1.x();
            }
            if (!body && !landmark) continue;
            const std::optional<QPainterPath> shape = shapeOf(element, a);
            if (!shape) fail(QStringLiteral("a <%1> cannot be a body or a landmark").arg(element));
            const QPainterPath mapped = to.map(*shape);
            if (body) {
                g.body = sawBody ? g.body.united(mapped) : mapped;
                sawBody = true;
            }
            if (landmark) {
                const QString name = a.value(QLatin1StringView("data-name")).toString().trimmed();
                if (name.isEmpty()) fail(QStringLiteral("a landmark without data-name"));
                Landmark m{name, mapped, element == u"path" || element == u"line", {}};
                m.anchor = m.line ? mapped.pointAtPercent(0.5) : mapped.boundingRect().center();
                g.landmarks.push_back(std::move(m));
            }
        } catch (const Fault& f) {
            fail(f.what);
        }
    }
    if (xml.hasError()) fail(QStringLiteral("not well-formed XML: %1").arg(xml.errorString()));
    if (!sawSvg) fail(QStringLiteral("not an SVG drawing"));
    if (!sawBody) fail(QStringLiteral("no body outline (class=\"body\")"));
    return g;
}

} // namespace charts
