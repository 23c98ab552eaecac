#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "core/committee/book.h"

// A committee's names: the list by type, deleting a name, and the row the name entry
// window edits. Every statement is restricted to the Book's committee; a failing statement throws
// DbError unless said otherwise.
namespace NamesList {

// A tab of the names list and the NAMETYPEID range it shows.
struct Tab {
    QString caption;
    int lowType = 0;
    int highType = 0;
};
// "All Names" (types 1 to 99), then one tab per type 1 to 6; types 7 to 11 show only under
// "All Names".
const QList<Tab>& tabs();

// The statement that reads the names of one type range, sorted by name (descending when asked),
// then by type.
QString selectStatement(const QString& filerId, int lowType, int highType, bool descending);

struct Row {
    int nameId = 0;
    int nameTypeId = 0;
    QString name;
    QString nameType;  // the NAMETYPE caption
};
QList<Row> read(const Book& book, int lowType, int highType, bool descending);

// Up to `max` names of the type (any type for -1) that look like what was typed but are not it
// letter for letter: the same words in another order or punctuation, a slip of a letter or two, or
// a longer name the text begins. The closest first.
QStringList closeNames(const Book& book, const QString& typed, int nameType, int max = 3);
// Whether a stored name is close to what was typed, as closeNames counts it; the distance (lower
// is closer), or -1 when it is not close.
int nameDistance(const QString& typed, const QString& name);

// How many of the committee's transactions name this NAMEID (as the transaction's name; a name
// used only as a transaction's candidate does not count).
int transactionCount(const Book& book, int nameId);

// Deletes a name after the checks and the question, then announces the change. A name that
// transactions use is refused with a message. True when the row was deleted; a store error is
// shown and gives false.
bool deleteName(const Book& book, int nameId, const QString& name);

}  // namespace NamesList


// One NAMELIST row of a committee as the name entry window edits it. Text values are kept
// trimmed; an empty text is null.
class NameRecord {
public:
    // The columns the name entry window edits.
    static const QStringList& editableColumns();
    // The columns a stored row must have filled, besides the stamps.
    static const QStringList& requiredColumns();
    // The width of a text column (0 for the number columns).
    static int columnWidth(const QString& column);

    // A new name of a type; its state starts as "AZ".
    static NameRecord create(int nameTypeId);
    // The stored name with this NAMEID of the Book's committee; throws DbError when it cannot be
    // read or the committee has no such name.
    static NameRecord load(const Book& book, int nameId);

    bool isNew() const { return nameId_ < 0; }
    // -1 until a new record has been written.
    int nameId() const { return nameId_; }
    int nameTypeId() const { return nameTypeId_; }

    QVariant value(const QString& column) const { return values_.value(column.toUpper()); }
    QString text(const QString& column) const { return value(column).toString(); }
    // Texts are trimmed; an empty text, or an invalid value, sets null.
    void setValue(const QString& column, const QVariant& v);

    // Whether any value differs from the state last marked unchanged.
    bool isModified() const { return values_ != original_; }
    void markUnchanged() { original_ = values_; }

    // Something the person has to correct before the row may be written.
    struct Problem {
        QString message;
        QString column;        // where the cursor goes
        bool isError = false;  // an error box rather than a warning
    };
    // The checks before a write, in order: a new name must not repeat another name of the same
    // type and needs address, city and zip; an existing name is only checked for a repeated
    // name. Then, for both, a zip or phone number changed here with digits missing.
    std::optional<Problem> check(const Book& book) const;
    // The first required column that is empty, if any.
    std::optional<QString> missingRequiredColumn() const;
    // The refusal of a row with an empty required column.
    static QString requiredColumnMessage(const QString& column);

    // Writes the row with its stamps: a new name gets the next NAMEID and becomes an existing
    // one. Throws DbError (naming the column when a required one is empty); the record is then
    // unchanged.
    int write(const Book& book);

private:
    int nameId_ = -1;
    int nameTypeId_ = 0;
    QHash<QString, QVariant> values_;
    QHash<QString, QVariant> original_;
};

// The whole of "OK" in the name entry window, without the window: nothing for an unchanged
// record; otherwise the checks (each shown as a message), the write (a store error is shown) and
// the announcement of the change once committed.
struct NameSaveOutcome {
    enum class Status { Unchanged, Refused, Saved };
    Status status = Status::Unchanged;
    int nameId = -1;      // the NAMEID written
    QString focusColumn;  // Refused: the field to return to, empty when none
};
NameSaveOutcome SaveName(const Book& book, NameRecord& record);

// The line under the name field of the name entry window for a name type: "LAST, FIRST MI",
// "Committee Name" or "Name".
QString NameEntryHint(int nameType);
// The titles of the groups of the name entry window for a name type, after "Reportable
// Information (Required)", which every type has.
QStringList NameEntryGroups(int nameType);
