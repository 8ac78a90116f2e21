#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace platform {

class Table;

// What a table may hold and cost, past which it is refused whole.
// Bytes in one field: the longest text of the tables is under 300 bytes.
inline constexpr int kFieldCap = 64 * 1024;
// Rows of a table, unless its opener says fewer: the course table has 2,903.
inline constexpr int kTableRowCap = 100'000;
// Steps of the database engine for one statement: reading and sorting a table
// of kTableRowCap rows takes 1.2 million, the point table 6,000.
inline constexpr int kStepBudget = 10'000'000;

// What a table's rows must hold beyond the caps. Strict: at least one row, one
// row per key, and every field a text (UTF-8, no control character).
enum class Content { Any, Strict };

// One column of a table, as FieldByName gives it: reads the current row's text,
// and in key-entry mode takes the search key of the index field.
class Field {
public:
    QString asString() const;
    void setAsString(const QString& text);
    const QString& name() const { return name_; }

private:
    friend class Table;
    Field(Table* table, int column, QString name) : table_(table), column_(column), name_(std::move(name)) {}
    Table* table_;
    int column_;
    QString name_;
};

// A read-only handle on one table of a database file: rows in the order of the
// index field, a current row, exact seek by key, first and next.
//
// Opening checks the file, its table and the index field; the rows are read
// whole when first needed. The program never writes, and nobody changes the
// tables while it runs, so the snapshot answers every operation exactly as the
// file would. Handles open at the same time on the same
// unchanged file share one snapshot; each has its own current row.
// The file is checked against the data folder's manifest (verifyDataFile) and
// SQLite's quick check before it is read. SQLite is opened read-only and
// immutable (it writes nothing beside the file) and its queries name only the
// program's own table and index field: nothing typed ever reaches SQL. Only an ordinary table is
// read (a view, a virtual table, a generated column or a trigger is damage),
// every statement within kStepBudget steps, each field within kFieldCap bytes.
class Table {
public:
    // Opens `tableName` (a file in the directory that `alias` names; the table
    // inside has the file's base name) with `indexField` as its active index.
    // Raises Error when the file, the table or the index field is missing or the
    // file is not a database, when the path is not a regular file or is
    // larger than any table of the program could be, when the table is not an
    // ordinary table or holds more than `rowCap` rows, or fails the quick check.
    // Reading the rows (at their first use) raises Error when the file differs
    // from the manifest, a field is longer than kFieldCap bytes or the rows
    // break `content`; nothing of them is kept then. The message names the
    // file, the row and column where known, and what to do.
    Table(const QString& alias, const QString& tableName, const QString& indexField,
          int rowCap = kTableRowCap, Content content = Content::Any);

    // Key entry: setKey starts it with an empty key, assigning the index field's
    // text sets the key, gotoKey seeks the row whose key equals it exactly. Found:
    // that row becomes current. Not found: the current row stays where it was.
    void setKey();
    bool gotoKey();

    void first();
    // On the last row, stays there and sets eof().
    void next();
    bool eof() const { return eof_; }

    // Raises Error naming the field when the table has no such column. Names
    // match without regard to case.
    Field fieldByName(const QString& name);

    int recordCount() const { return int(data().rows.size()); }
    const QString& tableName() const { return tableName_; }

private:
    friend class Field;
    int columnOf(const QString& name) const;
    QString tableName_;
    struct Data {
        QString path, index;
        int rowCap = 0;
        Content content = Content::Any;
        QStringList columns;
        int indexColumn = -1;
        bool read = false;             // the rows below
        std::vector<QStringList> rows; // in index order
        QHash<QString, int> rowOfKey;  // the first row of each key
    };
    // Opens the file and checks the table and its index (rows false), or reads
    // the rows. Raises Error.
    static void read(Data& data, bool rows);
    const Data& data() const;
    std::shared_ptr<Data> data_;
    int current_ = 0;
    bool eof_ = false;
    bool keyMode_ = false;
    QString key_;
};

} // namespace platform
