/*
 * Reads, checks and writes a committee's names list. NamesList serves the tabbed list: it reads
 * rows for a range of name types, counts a name's transactions before allowing a delete, and ranks
 * stored names close to typed text. NameRecord holds one name's editable columns in a map keyed by
 * upper-case column, with absent keys meaning null, and compares it against original_ to tell
 * typed values from stored ones. SaveName runs check and the required-column test, writes a copy
 * inside a unit of work, and copies it back into the caller's record only after the commit, which
 * also announces the changed name.
 */
#include "core/names/names_store.h"

#include <QMetaType>
#include <algorithm>
#include <QRegularExpression>

#include "platform/clock.h"
#include "platform/prompter.h"
#include "store/code_page.h"
#include "store/columns.h"
#include "store/data_events.h"
#include "store/db_error.h"
#include "store/entry_rules.h"
#include "store/helpers.h"
#include "store/statement.h"
#include "store/tdm.h"
#include "store/unit_of_work.h"

namespace {

// Removes only trailing spaces; leading blanks and other whitespace stay.
QString withoutTrailingBlanks(QString s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
    s.truncate(n);
    return s;
}

const QString kNameList = QStringLiteral("NAMELIST");

// The columns the names window edits, in its order; their types and widths are the table's.
constexpr const char* kColumns[] = {
    "NAME",     "ADDRESS1",   "ADDRESS2", "CITY",  "STATE",    "ZIP",
    "PHONE",    "OCCUPATION", "EMPLOYER", "PACID", "OFFICEID", "CANDYEAR",
    "FAXPHONE", "EMAIL",      "USER1",    "USER2", "USER3",    "AFFILIATION",
};

// Only kColumns are looked up, so any other column, USER4 included, counts as text.
bool isNumberColumn(const QString& column) {
    for (const char* c : kColumns)
        if (column == QLatin1String(c)) return !Columns::find(kNameList, column)->isText();
    return false;
}

// A typed null, so that the driver knows the parameter's type.
QVariant nullFor(const QString& column) {
    // A QVariant built from a meta type alone is a null of that type.
    return isNumberColumn(column) ? QVariant(QMetaType::fromType<int>())
                                  : QVariant(QMetaType::fromType<QString>());
}

// Five digits, or five digits, a dash and four digits.
bool zipComplete(const QString& zip) {
    // "85001" and "85001-1234" pass; "8500" and "850011234" fail. The static pattern is compiled
    // once.
    static const QRegularExpression rule(QStringLiteral("^\\d{5}(-\\d{4})?$"));
    return rule.match(zip).hasMatch();
}

// Seven digits, with the three digits of the area code in parentheses or blanks in their place.
bool phoneComplete(const QString& phone) {
    // "(602)555-1234" and "(   )555-1234" pass, the shapes PhonePattern produces; "602-555-1234"
    // fails.
    static const QRegularExpression rule(QStringLiteral("^\\((\\d{3}| {3})\\)\\d{3}-\\d{4}$"));
    return rule.match(phone).hasMatch();
}

}  // namespace

// --- Names list --------------------------------------------------------------------------------

const QList<NamesList::Tab>& NamesList::tabs() {
    // Each tab has a caption and an inclusive range of NAMETYPEIDs; All Names spans 1 to 99.
    static const QList<Tab> list = {
        {QStringLiteral("All Names"), 1, 99}, {QStringLiteral("Individuals"), 1, 1},
        {QStringLiteral("Committees"), 2, 2}, {QStringLiteral("Banks"), 3, 3},
        {QStringLiteral("Vendors"), 4, 4},    {QStringLiteral("Candidates"), 5, 5},
        {QStringLiteral("Other"), 6, 6},
    };
    return list;
}

// The caption T2.NameType must stay the last selected column, because read takes the caption from
// there.
QString NamesList::selectStatement(const QString& filerId, int lowType, int highType,
                                   bool descending) {
    return QStringLiteral("SELECT T1.*, T2.NameType\n") +
           QStringLiteral("FROM NAMELIST T1, NAMETYPE T2\n") +
           QStringLiteral("WHERE T1.NAMETYPEID = T2.NAMETYPEID\n") +
           QStringLiteral("AND T1.FILERID=") + SqlQuote(filerId) + QLatin1Char('\n') +
           QStringLiteral("AND T1.NAMETYPEID BETWEEN ") + QString::number(lowType) +
           QStringLiteral(" AND ") + QString::number(highType) + QLatin1Char('\n') +
           (descending ? QStringLiteral("ORDER BY Name DESC, NameType")
                       : QStringLiteral("ORDER BY Name, NameType"));
}

namespace {

// The letters and digits of a name in capitals, and its words sorted.
QString compact(const QString& name) {
    // "O'Brien, Pat" gives "OBRIENPAT".
    QString out;
    for (const QChar c : name.toUpper())
        if (c.isLetterOrNumber()) out += c;
    return out;
}

// Splitting happens after upper-casing, so the order of words is ignored: "Smith, John" and "JOHN
// SMITH" both give "JOHN SMITH". Letters outside A to Z also split words.
QString sortedWords(const QString& name) {
    QStringList words = name.toUpper().split(QRegularExpression(QStringLiteral("[^A-Z0-9]+")), Qt::SkipEmptyParts);
    words.sort();
    return words.join(QLatin1Char(' '));
}

// Levenshtein distance kept in two rows, so memory grows with b alone; after the last swap,
// previous holds the final row. An empty a gives the length of b.
int editDistance(const QString& a, const QString& b) {
    QList<int> previous(b.size() + 1);
    QList<int> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j) previous[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j)
            row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        std::swap(previous, row);
    }
    return previous[b.size()];
}

}  // namespace

// Returns -1 when the name is not close. For example, "Jon Smith" compacts to 8 characters, which
// allows 2 slips, and its distance to "JOHN SMITH" is 1. Typed "SMI" against "SMITHSON" is 5
// slips, over the 1 allowed, but it is a prefix, so it scores 1+1+5 = 7; prefix matches therefore
// rank after every edit match, shorter names first.
int NamesList::nameDistance(const QString& typed, const QString& name) {
    const QString t = compact(typed);
    const QString n = compact(name);
    if (t.isEmpty() || n.isEmpty()) return -1;
    // This test runs on the raw texts, so reordered words count as an exact match.
    if (sortedWords(typed) == sortedWords(name)) return 0;
    // One slip in a short name, two in a longer one.
    const int allowed = t.size() < 8 ? 1 : 2;
    const int d = editDistance(t, n);
    if (d <= allowed) return d;
    if (t.size() >= 3 && n.startsWith(t)) return allowed + 1 + int(n.size() - t.size());
    return -1;
}

QStringList NamesList::closeNames(const Book& book, const QString& typed, int nameType, int max) {
    // A negative nameType searches every type from 1 to 99; 0 searches type 0 only.
    const QList<Row> rows = nameType < 0 ? read(book, 1, 99, false) : read(book, nameType, nameType, false);
    QList<std::pair<int, QString>> found;
    for (const Row& r : rows) {
        const int d = nameDistance(typed, r.name);
        if (d >= 0) found << std::pair{d, r.name.trimmed()};
    }
    // Stable, so names at one distance keep read's alphabetical order.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList names;
    for (const auto& [d, name] : found) {
        // Duplicates are dropped after trimming, so one name stored under two types appears once;
        // a max of 0 or less gives an empty list.
        if (names.size() >= max) break;
        if (!names.contains(name)) names << name;
    }
    return names;
}

QList<NamesList::Row> NamesList::read(const Book& book, int lowType, int highType, bool descending) {
    Statement q(book.dm(), selectStatement(book.filerId(), lowType, highType, descending));
    q.run();
    const int id = q.columnOrMissing(QStringLiteral("NAMEID"));
    const int type = q.columnOrMissing(QStringLiteral("NAMETYPEID"));
    const int name = q.columnOrMissing(QStringLiteral("NAME"));
    // The type's caption is the last column of the statement.
    const int caption = q.columnCount() - 1;
    QList<Row> rows;
    while (q.next())
        rows.append({q.value(id).toInt(), q.value(type).toInt(),
                     withoutTrailingBlanks(q.value(name).toString()),
                     withoutTrailingBlanks(q.value(caption).toString())});
    return rows;
}

int NamesList::transactionCount(const Book& book, int nameId) {
    Tdm& dm = book.dm();
    // Counts only rows naming the name in TRANSACT's NAMEID column.
    return dm
        .queryValue(QStringLiteral("select count(*) from TRANSACT where FILERID = ") +
                    SqlQuote(book.filerId()) + QStringLiteral(" and NAMEID = ") +
                    QString::number(nameId))
        .toInt();
}

// Refuses a name used in any transaction, then asks with No as the default, then deletes inside a
// unit of work. Returns true only after the commit; a DbError is shown and gives false.
bool NamesList::deleteName(const Book& book, int nameId, const QString& name) {
    Tdm& dm = book.dm();
    Prompter& p = dm.prompter();
    try {
        if (transactionCount(book, nameId) > 0) {
            p.information(QStringLiteral("Name <") + name +
                          QStringLiteral("> is used in transactions. Cannot delete."));
            return false;
        }
        if (!p.confirmDefaultNo(QStringLiteral("Are you sure you want to delete this name ?"))) return false;
        UnitOfWork work(dm, QStringLiteral("Delete Name"));
        dm.execSql(QStringLiteral("DELETE FROM NAMELIST WHERE FILERID=") +
                   SqlQuote(book.filerId()) + QStringLiteral(" AND NAMEID=") +
                   QString::number(nameId));
        work.commit(ChangeSet::names(book.filerId(), {nameId}));
    } catch (const DbError& e) {
        p.error(e.message());
        return false;
    }
    return true;
}

// --- List model ---------------------------------------------------------------------------------


// --- Name record --------------------------------------------------------------------------------

const QStringList& NameRecord::editableColumns() {
    // Built once, in kColumns order, on the first call.
    static const QStringList list = [] {
        QStringList out;
        for (const char* c : kColumns) out << QLatin1String(c);
        return out;
    }();
    return list;
}

const QStringList& NameRecord::requiredColumns() {
    // NAME, ADDRESS1, CITY, STATE and ZIP.
    static const QStringList list = [] {
        QStringList out;
        for (const char* c : kColumns)
            if (Columns::isRequired(kNameList, QLatin1String(c))) out << QLatin1String(c);
        return out;
    }();
    return list;
}

// The match ignores case, but Columns::width receives the column as given; a column outside
// kColumns gives 0.
int NameRecord::columnWidth(const QString& column) {
    for (const char* c : kColumns)
        if (column.toUpper() == QLatin1String(c)) return Columns::width(kNameList, column);
    return 0;
}

NameRecord NameRecord::create(int nameTypeId) {
    NameRecord r;
    r.nameTypeId_ = nameTypeId;
    // The default is set before markUnchanged, so check does not count STATE as typed.
    r.values_.insert(QStringLiteral("STATE"), QStringLiteral("AZ"));
    r.markUnchanged();
    return r;
}

NameRecord NameRecord::load(const Book& book, int nameId) {
    Statement q(book.dm(), QStringLiteral("select * from NAMELIST where FILERID = ") +
                        SqlQuote(book.filerId()) + QStringLiteral(" and NAMEID = ") +
                        QString::number(nameId));
    // A missing row throws instead of returning an empty record.
    if (!q.run().next())
        throw DbError(
            QStringLiteral("The name %1 is not in the names list of this committee.").arg(nameId));
    NameRecord r;
    r.nameId_ = nameId;
    r.nameTypeId_ = q.integer(q.column(QStringLiteral("NAMETYPEID")));
    // Loading goes through setValue, so stored values are trimmed and typed exactly as edits are.
    for (const QString& column : editableColumns()) r.setValue(column, q.value(q.column(column)));
    r.markUnchanged();
    return r;
}

// Null, invalid and blank values remove the key, so a blank field and a null one look alike;
// number columns store an int. "  Phoenix  " is stored as "Phoenix"; "   " removes CITY.
void NameRecord::setValue(const QString& column, const QVariant& v) {
    const QString key = column.toUpper();
    QVariant stored;
    if (v.isValid() && !v.isNull()) {
        if (isNumberColumn(key))
            stored = v.toInt();
        else {
            const QString s = withoutTrailingBlanks(v.toString()).trimmed();
            if (!s.isEmpty()) stored = s;
        }
    }
    if (stored.isValid())
        values_.insert(key, stored);
    else
        values_.remove(key);
}

// Tests run in a fixed order and the first problem found is returned. A duplicate name is the only
// one flagged as an error; the rest carry the struct's default flag. Address, city and zip are
// demanded here only for a new name.
std::optional<NameRecord::Problem> NameRecord::check(const Book& book) const {
    Tdm& dm = book.dm();
    if (DuplicateNameCount(dm, book.filerId(), text(QStringLiteral("NAME")), nameTypeId_, nameId_) > 0)
        return Problem{QStringLiteral("Duplicate name entered"), QStringLiteral("NAME"), true};
    if (isNew()) {
        if (text(QStringLiteral("ADDRESS1")).isEmpty())
            return Problem{QStringLiteral("Address must be specified"), QStringLiteral("ADDRESS1")};
        if (text(QStringLiteral("CITY")).isEmpty())
            return Problem{QStringLiteral("City must be specified"), QStringLiteral("CITY")};
        if (text(QStringLiteral("ZIP")).isEmpty())
            return Problem{QStringLiteral("Zip must be specified"), QStringLiteral("ZIP")};
    }
    // Only what was typed here is held to the fields' shape: names that came in by import or
    // restore may carry other spellings, which must not block changes to other fields.
    const auto changed = [this](const QString& column) {
        return values_.value(column) != original_.value(column);
    };
    // What is stored must go into the backup and the reports unchanged.
    for (const QString& column : editableColumns()) {
        const QVariant v = values_.value(column);
        // Non-text values and values unchanged from original_ are skipped.
        if (v.typeId() != QMetaType::QString || !changed(column)) continue;
        const QString refusal = CodePage::UnwritableTextMessage(column, v.toString());
        if (!refusal.isEmpty()) return Problem{refusal, column};
    }
    const QString zip = text(QStringLiteral("ZIP"));
    // An empty zip passes here; requiredness is tested by missingRequiredColumn.
    if (!zip.isEmpty() && changed(QStringLiteral("ZIP")) && !zipComplete(zip))
        return Problem{InvalidZipMessage(), QStringLiteral("ZIP")};
    const QString phone = text(QStringLiteral("PHONE"));
    if (!phone.isEmpty() && changed(QStringLiteral("PHONE")) && !phoneComplete(phone))
        return Problem{
            QStringLiteral(
                "Invalid phone number. Enter seven digits, with the three digits of the area "
                "code before them if wanted."),
            QStringLiteral("PHONE")};
    return std::nullopt;
}

std::optional<QString> NameRecord::missingRequiredColumn() const {
    for (const QString& column : requiredColumns())
        if (text(column).isEmpty()) return column;
    return std::nullopt;
}

QString NameRecord::requiredColumnMessage(const QString& column) {
    return QStringLiteral("Field '%1' must have a value").arg(column);
}

// Throws DbError when a required column is empty. A new name takes the next NAMEID and is inserted
// with its type, timestamp, DELETED 'F' and a contributor class in USER4. An existing name has
// only its editable columns and modified stamps updated; its type is not changed. nameId_ and the
// unchanged state are set only after the statement has run.
int NameRecord::write(const Book& book) {
    Tdm& dm = book.dm();
    if (const auto missing = missingRequiredColumn())
        throw DbError(requiredColumnMessage(*missing));
    const QDateTime now = Clock::now();
    const QString filerId = book.filerId();
    const QStringList& columns = editableColumns();
    int id = nameId_;
    QString sql;
    QVariant user4;
    if (isNew()) {
        id = NextID(dm, filerId, QStringLiteral("NameList"), QStringLiteral("NameID"));
        QStringList params;
        for (const QString& c : columns) params << QLatin1Char(':') + c;
        sql = QStringLiteral(
                  "INSERT INTO NAMELIST (FILERID, NAMEID, NAMETS, NAMETYPEID, %1, "
                  "MODIFIED_DATE, MODIFIED_USER, DELETED, USER4)\n"
                  "VALUES (:FILERID, :NAMEID, :NAMETS, :NAMETYPEID, %2, :MODIFIED_DATE, "
                  ":MODIFIED_USER, 'F', :USER4)")
                  .arg(columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
        // The class the limit checks list the name under.
        const QString contributorClass = DefaultContributorClass(nameTypeId_);
        // USER4 is not in kColumns, so its null is typed as text.
        user4 = contributorClass.isEmpty() ? nullFor(QStringLiteral("USER4"))
                                           : QVariant(contributorClass);
    } else {
        QStringList assignments;
        for (const QString& c : columns) assignments << c + QStringLiteral(" = :") + c;
        sql = QStringLiteral(
                  "UPDATE NAMELIST SET %1, MODIFIED_DATE = :MODIFIED_DATE, "
                  "MODIFIED_USER = :MODIFIED_USER\n"
                  "WHERE FILERID = :FILERID AND NAMEID = :NAMEID")
                  .arg(assignments.join(QStringLiteral(", ")));
    }
    Statement q(dm, sql);
    // These placeholders appear only in the INSERT.
    if (isNew()) {
        q.bind(QStringLiteral(":NAMETS"), now);
        q.bind(QStringLiteral(":NAMETYPEID"), nameTypeId_);
        q.bind(QStringLiteral(":USER4"), user4);
    }
    q.bind(QStringLiteral(":FILERID"), filerId);
    q.bind(QStringLiteral(":NAMEID"), id);
    q.bind(QStringLiteral(":MODIFIED_DATE"), now);
    q.bind(QStringLiteral(":MODIFIED_USER"), QStringLiteral("USER"));
    for (const QString& c : columns) {
        const QVariant v = value(c);
        // A missing key gives an invalid value, bound as a typed null, so a cleared field is
        // written as null.
        q.bind(QLatin1Char(':') + c, v.isValid() ? v : nullFor(c));
    }
    q.run();
    // The update touches no row when the name has been deleted meanwhile.
    if (!isNew() && q.rowsAffected() != 1)
        throw DbError(QStringLiteral("The name is no longer in the names list of this committee."));
    nameId_ = id;
    markUnchanged();
    return id;
}

// An unmodified record returns at once, without prompting or writing. Status is Refused before any
// test, so every early return reports a refusal with the column to focus. On a DbError, the
// caller's record keeps its old id and state, and nameId is -1.
NameSaveOutcome SaveName(const Book& book, NameRecord& record) {
    Tdm& dm = book.dm();
    NameSaveOutcome out;
    if (!record.isModified()) return out;
    Prompter& p = dm.prompter();
    out.status = NameSaveOutcome::Status::Refused;
    try {
        if (const auto problem = record.check(book)) {
            if (problem->isError)
                p.error(problem->message);
            else
                p.warning(problem->message);
            out.focusColumn = problem->column;
            return out;
        }
        if (const auto missing = record.missingRequiredColumn()) {
            p.error(NameRecord::requiredColumnMessage(*missing));
            out.focusColumn = *missing;
            return out;
        }
        // The record takes the new number and state only once the write has committed.
        NameRecord written = record;
        UnitOfWork work(dm, QStringLiteral("Save Name"));
        out.nameId = written.write(book);
        work.commit(ChangeSet::names(book.filerId(), {out.nameId}));
        record = written;
    } catch (const DbError& e) {
        p.error(e.message());
        out.nameId = -1;
        return out;
    }
    out.status = NameSaveOutcome::Status::Saved;
    return out;
}

QString NameEntryHint(int nameType) {
    // Types 1, 5 and 6 take the person form "LAST, FIRST MI"; 2 and 7 take a committee name; any
    // other type gets the plain hint.
    switch (nameType) {
        case 1:
        case 5:
        case 6:
            return QStringLiteral("LAST, FIRST MI");
        case 2:
        case 7:
            return QStringLiteral("Committee Name");
        default:
            return QStringLiteral("Name");
    }
}

QStringList NameEntryGroups(int nameType) {
    // Types without extra field groups give an empty list.
    switch (nameType) {
        case 1:
            return {QStringLiteral("Individual Info"), QStringLiteral("Extra Info")};
        case 2:
        case 7:
            return {QStringLiteral("PAC Info")};
        case 5:
            return {QStringLiteral("Candidate Info")};
        case 10:
        case 11:
            return {QStringLiteral("Corporation Commission Info")};
        default:
            return {};
    }
}
