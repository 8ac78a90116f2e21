#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace records {
class PointIndex;
}

namespace conditions {

// One line of points of a treatment, the points as the source writes them:
// the table's names, standard names (水沟), sites (阿是穴) or groups (四关).
struct PointLine {
    QString kind;  // 配穴: 证型, 症状 or 部位; empty for 主穴
    QString label; // 主穴: the type it serves (中经络) or empty; 配穴: the pattern, symptom or region
    QStringList points;
    int line = 0;
};

// A condition as the treatment chapters give it.
struct Condition {
    QString name;
    QString department;
    QStringList aliases;          // everyday, classical, Western and English names
    std::vector<PointLine> main;  // 主穴, in order
    std::vector<PointLine> added; // 配穴, in order
    QString method;               // 操作
    QString rationale;            // 方义
    QString note;                 // 备注, may be empty
    QString file;
    int line = 0;
};

// The places and groups a treatment may name that are no single point of the
// table: a site (阿是穴, 耳尖) has no members; a group (四关) lists its points.
struct Site {
    QString name;
    QStringList members;
    QString description;
    int line = 0;
};

class Sites {
public:
    // sites.tsv: a header "名目<TAB>组内各穴<TAB>说明", then one site a line.
    // Raises platform::Error naming the file and line of anything malformed.
    static Sites parse(const QString& text, const QString& file);
    const Site* find(const QString& name) const;
    const std::vector<Site>& all() const { return sites_; }

private:
    std::vector<Site> sites_;
    QHash<QString, int> byName_;
};

// The departments in the order the treatment chapters take them.
QStringList departmentOrder();

// The treatments of every condition, read from the department files.
class Treatments {
public:
    struct Source {
        QString file, text;
    };
    // Reads department files (format: data/conditions/README.md). A file begins
    // with its department (several may follow one another when `severalDepartments`).
    // Every point named must be a site, a group or, when `isPoint` is given, a
    // name it accepts (the table's names and the standard names). Raises
    // platform::Error "file:line: why" naming the value at fault.
    static Treatments parse(const std::vector<Source>& sources, Sites sites,
                            const std::function<bool(const QString&)>& isPoint = {},
                            bool severalDepartments = false);
    // The built form in the data directory: conditions.tsv and sites.tsv.
    static Treatments fromDataDirectory();

    // Every condition, departments in their order, conditions in file order.
    const std::vector<Condition>& conditions() const { return conditions_; }
    QStringList departments() const;
    const Sites& sites() const { return sites_; }

    // The condition named `word`, or whose other names hold it (English in any
    // case); nullptr when none. A name before an alias; among aliases, the
    // first condition in order.
    const Condition* find(const QString& word) const;
    // Every condition `word` names, in that order.
    std::vector<const Condition*> findAll(const QString& word) const;
    // Every name and alias, each once (English in lower case).
    QStringList words() const;

    // The table's points a written name stands for: the point itself (a
    // standard name as the table names it), a group's members, nothing for a
    // site that is no point.
    QStringList pointsOf(const QString& written, const records::PointIndex& index) const;
    // How near a line is to what the reader asked for: 0 for the lines asked
    // for (踝部 for a sprained ankle, 少阳头痛（偏头痛） for a one-sided
    // headache), 1 for the others, 2 for lines that concern something else
    // (腰部 for the ankle).
    using Preference = std::function<int(const PointLine&)>;
    // 主穴 in order, each once; only those of the lines asked for when some 主穴
    // line is.
    QStringList mainPoints(const Condition& c, const records::PointIndex& index,
                           const Preference& preferred = {}) const;
    // 配穴 in order, each once and none of the 主穴; by nearness, and among
    // equals 配穴 before the 主穴 lines not asked for.
    QStringList addedPoints(const Condition& c, const records::PointIndex& index,
                            const Preference& preferred = {}) const;

private:
    std::vector<Condition> conditions_;
    Sites sites_;
    QHash<QString, std::vector<int>> byWord_; // name or alias -> conditions, names first
};

inline const QString kConditionsFile = QStringLiteral("conditions.tsv");
inline const QString kSitesFile = QStringLiteral("sites.tsv");

} // namespace conditions
