/*
 * Keeps every ORGS row in memory with the blank padding of text columns removed, stands on one
 * row, and holds at most one pending record that is being appended or edited. pending_ is compared
 * against original_ to tell what changed. Derived fields (committee type name, city lines,
 * one-line addresses) are computed on read from the current record, so during an edit they follow
 * the typed values. post() checks the required columns, writes an insert or an update of only the
 * changed columns inside a unit of work, then reloads and stands on the stored row. The
 * CommitteeLists functions and ReadCommitteeList read the lookup lists and the committee list with
 * their own statements.
 */
#include "core/committee/committee_record.h"

#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>

#include "core/committee/address_line.h"
#include "platform/clock.h"
#include "store/change_set.h"
#include "store/columns.h"
#include "store/db_error.h"
#include "store/natural_order.h"
#include "store/statement.h"
#include "store/tdm.h"
#include "store/unit_of_work.h"

namespace {

// The key column: rows are found by it, and updates select their row by its value before the edit.
const QString kFilerId = QStringLiteral("FILERID");

// Only spaces are cut, and only at the end; leading blanks and other whitespace stay. "AZ  "
// becomes "AZ", and a value of all blanks becomes empty.
QString withoutTrailingBlanks(QString s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
    s.truncate(n);
    return s;
}

bool isText(const QSqlField& f) { return f.metaType().id() == QMetaType::QString; }

// Fixed-width text comes back blank-filled; nobody wants the padding.
QSqlRecord withoutPadding(QSqlRecord r) {
    // Null text fields are skipped, so they stay null instead of becoming empty strings.
    for (int i = 0; i < r.count(); ++i)
        if (isText(r.field(i)) && !r.isNull(i)) r.setValue(i, withoutTrailingBlanks(r.value(i).toString()));
    return r;
}

// Two nulls are equal, and a null differs from any value, even an empty string. isModified and
// writeUpdate both decide "changed" through this.
bool sameValue(const QSqlRecord& a, const QSqlRecord& b, int i) {
    const bool aNull = a.isNull(i);
    const bool bNull = b.isNull(i);
    if (aNull || bNull) return aNull == bNull;
    return a.value(i) == b.value(i);
}

// The columns that must have a value, with the names the messages use and where the committee
// window shows them.
struct Required {
    // column is read from the pending record, display goes into the error message, and page and
    // caption only into requiredFields' text.
    const char* column;
    const char* display;
    const char* page;
    const char* caption;
};
// The order of this table is the order of checking, so checkRequired reports the first missing
// column in this order.
constexpr Required kRequired[] = {
    {"FILERID", "FilerID", "Committee", "Filer ID #"},
    {"COMMITTEETYPEID", "CommitteeTypeID", "Committee", "Type"},
    {"NAME", "Name", "Committee", "Name"},
    {"ADDRESS1", "Address1", "Committee", "Address 1"},
    {"CITY", "City", "Committee", "City"},
    {"STATE", "State", "Committee", "St"},
    {"ZIP", "Zip", "Committee", "Zip"},
    {"CHNAME", "ChName", "Chairman", "Name"},
    {"TRNAME", "TrName", "Treasurer", "Name"},
};

QString requiredMessage(const Required& r) {
    return QStringLiteral("Field '%1' must have a value").arg(QLatin1String(r.display));
}

// The city line of each address block: (derived field, city, state, zip).
struct CityLineFields {
    const char* derived;
    const char* city;
    const char* state;
    const char* zip;
};
// The derived names here are the cityLine inputs of kOneLines, so a one-line address reads its
// city line through this table. The candidate block has a city line but no one-line address.
constexpr CityLineFields kCityLines[] = {
    {"ADDRESS3", "CITY", "STATE", "ZIP"},
    {"MAILADDRESS3", "MAILCITY", "MAILSTATE", "MAILZIP"},
    {"CHADDRESS3", "CHCITY", "CHSTATE", "CHZIP"},
    {"TRADDRESS3", "TRCITY", "TRSTATE", "TRZIP"},
    {"CANDADDRESS3", "CANDCITY", "CANDSTATE", "CANDZIP"},
};

// The one-line address of each block: (derived field, line 1, line 2, city line).
struct OneLineFields {
    const char* derived;
    const char* line1;
    const char* line2;
    const char* cityLine;
};
constexpr OneLineFields kOneLines[] = {
    {"ADDRESS", "ADDRESS1", "ADDRESS2", "ADDRESS3"},
    {"MAILADDRESS", "MAILADDRESS1", "MAILADDRESS2", "MAILADDRESS3"},
    {"CHADDRESS", "CHADDRESS1", "CHADDRESS2", "CHADDRESS3"},
    {"TRADDRESS", "TRADDRESS1", "TRADDRESS2", "TRADDRESS3"},
};

// Derived values are cut to these lengths with left().
constexpr int kCityLineWidth = 90;
constexpr int kOneLineWidth = 100;
constexpr int kCommitteeTypeWidth = 50;

// Lets setValue tell a derived field, which cannot be set, from a name that is not known at all.
bool isDerivedName(const QString& upper) {
    if (upper == QLatin1String("COMMITTEETYPE")) return true;
    for (const auto& c : kCityLines)
        if (upper == QLatin1String(c.derived)) return true;
    for (const auto& o : kOneLines)
        if (upper == QLatin1String(o.derived)) return true;
    return false;
}

}  // namespace

// The set starts empty with position -1; nothing is read until reload() is called.
CommitteeTable::CommitteeTable(Tdm& dm) : dm_(dm) {}

void CommitteeTable::reload() {
    // The filer ID is taken before the rows are replaced, so the position can follow the row by
    // key. If that row is gone, the position stays -1.
    const QString filerIdBefore = position_ >= 0 ? filerId() : QString();
    Statement q(dm_, QStringLiteral("select * from ORGS"));
    q.run();
    QSqlRecord layout = q.record();
    // Only the column list is kept. append() starts from it, and setValue() takes each column's
    // type from it.
    layout.clearValues();
    QList<QSqlRecord> rows;
    while (q.next()) rows.append(withoutPadding(q.record()));

    Statement t(dm_,
                QStringLiteral("select COMMITTEETYPEID, COMMITTEETYPEDESCRIPTION from COMTYPE"));
    t.run();
    QHash<int, QString> types;
    while (t.next()) types.insert(t.value(0).toInt(), withoutTrailingBlanks(t.value(1).toString()));

    // Members are replaced only after both statements have run, so a throwing statement leaves the
    // previous set in place.
    layout_ = layout;
    rows_ = rows;
    typeNames_ = types;
    state_ = State::Browse;
    pending_ = QSqlRecord();
    original_ = QSqlRecord();
    position_ = -1;
    if (!filerIdBefore.isEmpty()) position_ = indexOf(filerIdBefore);
}

int CommitteeTable::indexOf(const QString& filerId) const {
    // Rows are already trimmed by withoutPadding, so "A1  " finds a stored "A1". An empty ID
    // matches nothing, and the first match wins.
    const QString wanted = withoutTrailingBlanks(filerId);
    if (wanted.isEmpty()) return -1;
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].value(kFilerId).toString() == wanted) return i;
    return -1;
}

bool CommitteeTable::locate(const QString& filerId) {
    const int i = indexOf(filerId);
    if (i < 0) return false;
    // cancel() comes first because after an append it restores the old position, which must then
    // be overwritten by i.
    cancel();
    position_ = i;
    return true;
}

void CommitteeTable::setPosition(int row) {
    cancel();
    // An out-of-range row is not clamped: with 3 rows, row 3 gives -1.
    position_ = (row >= 0 && row < count()) ? row : -1;
}

const QSqlRecord* CommitteeTable::currentRecord() const {
    // While inserting or editing, the pending record is the current record, so value() shows typed
    // values before post.
    if (state_ != State::Browse) return &pending_;
    if (position_ >= 0 && position_ < rows_.size()) return &rows_[position_];
    return nullptr;
}

bool CommitteeTable::isModified() const {
    if (state_ == State::Browse) return false;
    for (int i = 0; i < pending_.count(); ++i)
        if (!sameValue(pending_, original_, i)) return true;
    return false;
}

void CommitteeTable::append() {
    cancel();
    // The position is saved after cancel(), so a second append without a post still returns to the
    // row before the first one.
    positionBeforeAppend_ = position_;
    QSqlRecord r = layout_;
    r.clearValues();
    const auto set = [&r](const char* column, const char* v) {
        r.setValue(QString::fromLatin1(column), QString::fromLatin1(v));
    };
    set("OUTOFSTATE", "F");
    set("CANDINCUMBANT", "F");
    for (const char* s : {"STATE", "MAILSTATE", "SPONSORSTATE", "CHSTATE", "TRSTATE", "CANDSTATE", "DESIGNEESTATE"})
        set(s, "AZ");
    set("REALLOCATIONFLAG", "N");
    pending_ = r;
    // original_ gets the defaults too, so a new record counts as modified only once something is
    // typed.
    original_ = r;
    state_ = State::Insert;
}

void CommitteeTable::edit() {
    // A second call during an edit does nothing, so original_ keeps the values from the first
    // call.
    if (state_ != State::Browse) return;
    const QSqlRecord* r = currentRecord();
    if (!r) throw DbError(QStringLiteral("No committee record to change"));
    pending_ = *r;
    original_ = *r;
    state_ = State::Edit;
}

void CommitteeTable::cancel() {
    if (state_ == State::Insert) position_ = positionBeforeAppend_;
    state_ = State::Browse;
    pending_ = QSqlRecord();
    original_ = QSqlRecord();
}

QVariant CommitteeTable::value(const QString& field) const {
    const QSqlRecord* r = currentRecord();
    if (!r) return {};
    // Stored columns are looked up first. A name that is neither a column nor a derived field
    // gives a null QVariant.
    const int i = r->indexOf(field);
    if (i >= 0) return r->value(i);
    bool known = false;
    return derivedValue(field.toUpper(), &known);
}

QVariant CommitteeTable::derivedValue(const QString& upper, bool* known) const {
    *known = true;
    if (upper == QLatin1String("COMMITTEETYPE")) {
        const QVariant id = value(QStringLiteral("COMMITTEETYPEID"));
        // A null type ID looks up -1. A key missing from the hash gives empty text.
        return typeNames_.value(id.isNull() ? -1 : id.toInt()).left(kCommitteeTypeWidth);
    }
    for (const auto& c : kCityLines)
        if (upper == QLatin1String(c.derived))
            return CityLine(text(QLatin1String(c.city)), text(QLatin1String(c.state)), text(QLatin1String(c.zip)),
                            ZipStyle::FiveDashFour)
                .left(kCityLineWidth);
    // The city line is read by name through text(), which comes back into derivedValue for the
    // matching kCityLines entry.
    for (const auto& o : kOneLines)
        if (upper == QLatin1String(o.derived))
            return oneLineAddress(text(QLatin1String(o.line1)), text(QLatin1String(o.line2)),
                                  text(QLatin1String(o.cityLine)));
    *known = false;
    return {};
}

void CommitteeTable::setValue(const QString& field, const QVariant& v) {
    // The name is checked against the layout, not the current record, so the error for an unknown
    // field does not depend on the position.
    const int i = layout_.indexOf(field);
    if (i < 0) {
        if (isDerivedName(field.toUpper()))
            throw DbError(QStringLiteral("Field '%1' cannot be modified").arg(field));
        throw DbError(QStringLiteral("Field '%1' not found").arg(field));
    }
    // In Browse with no row, edit() throws before anything is set. Otherwise the edit has started
    // even if the conversion below fails.
    edit();
    const QMetaType type = layout_.field(i).metaType();
    // Empty text is stored as null, which checkRequired then treats as missing.
    if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) {
        pending_.setNull(i);
        return;
    }
    QVariant converted = v;
    // Example: "abc" for an integer column fails to convert and throws, leaving that column's
    // pending value as it was.
    if (converted.metaType() != type && !converted.convert(type))
        throw DbError(QStringLiteral("'%1' is not a valid value for field '%2'").arg(v.toString(), field));
    pending_.setValue(i, converted);
}

QString CommitteeTable::filerId() const { return withoutTrailingBlanks(text(kFilerId)); }

QStringList CommitteeTable::columns() const {
    QStringList out;
    for (int i = 0; i < layout_.count(); ++i) out << layout_.fieldName(i);
    return out;
}

int CommitteeTable::columnWidth(const QString& column) {
    return Columns::width(QStringLiteral("ORGS"), column);
}

QString CommitteeTable::oneLineAddress(const QString& line1, const QString& line2, const QString& cityLine) {
    return OneLineAddress(line1, line2, cityLine).left(kOneLineWidth);
}

void CommitteeTable::checkRequired() const {
    for (const auto& r : kRequired) {
        const QVariant v = pending_.value(QLatin1String(r.column));
        // Text that is only whitespace counts as missing. This reads pending_ directly, so it only
        // makes sense in Insert or Edit.
        if (v.isNull() || v.toString().trimmed().isEmpty()) throw DbError(requiredMessage(r));
    }
}

QList<RequiredCommitteeField> CommitteeTable::requiredFields() {
    QList<RequiredCommitteeField> out;
    for (const auto& r : kRequired)
        out.append({QLatin1String(r.column), requiredMessage(r) + QStringLiteral(" (page %1, %2)").arg(
                                                                      QLatin1String(r.page), QLatin1String(r.caption)),
                    QLatin1String(r.page)});
    return out;
}

// Goes through value(), so in Browse it checks the stored row as well as a pending one.
std::optional<RequiredCommitteeField> CommitteeTable::firstMissingRequired() const {
    for (const RequiredCommitteeField& f : requiredFields()) {
        const QVariant v = value(f.column);
        if (v.isNull() || v.toString().trimmed().isEmpty()) return f;
    }
    return std::nullopt;
}

void CommitteeTable::post() {
    // Nothing pending, nothing written.
    if (state_ == State::Browse) return;
    checkRequired();
    // The stamps are set on pending_ before the write, so they stay there if the write throws.
    pending_.setValue(QStringLiteral("MODIFIED_DATE"), Clock::now());
    pending_.setValue(QStringLiteral("MODIFIED_USER"), QStringLiteral("USER"));
    // The ID comes from the pending record, the new one if it was edited. It names the ChangeSet
    // and finds the row again after reload.
    const QString stored = withoutTrailingBlanks(pending_.value(kFilerId).toString());
    UnitOfWork work(dm_, QStringLiteral("Edit Committee"));
    if (state_ == State::Insert) writeInsert();
    else writeUpdate();
    // commit is reached only when the write returned without throwing.
    work.commit(ChangeSet::committee(stored));
    reload();
    position_ = indexOf(stored);
}

void CommitteeTable::writeInsert() {
    QStringList columns;
    QStringList params;
    // Null columns are left out of the insert, so they take whatever the table gives unnamed
    // columns.
    for (int i = 0; i < pending_.count(); ++i) {
        if (pending_.isNull(i)) continue;
        columns << pending_.fieldName(i);
        params << QLatin1Char(':') + pending_.fieldName(i);
    }
    Statement q(dm_,
                QStringLiteral("INSERT INTO ORGS (%1) VALUES (%2)")
                    .arg(columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    for (int i = 0; i < pending_.count(); ++i)
        if (!pending_.isNull(i))
            q.bind(QLatin1Char(':') + pending_.fieldName(i), pending_.value(i));
    q.run();
}

void CommitteeTable::writeUpdate() {
    // Only the columns that changed are written, so that a column another part of the program
    // set meanwhile (a filing's flag, say) is not put back.
    QStringList assignments;
    QList<int> changed;
    // Example: if only CITY changed, the statement is "UPDATE ORGS SET CITY = :CITY WHERE FILERID
    // = :KEY_FILERID".
    for (int i = 0; i < pending_.count(); ++i) {
        if (sameValue(pending_, original_, i)) continue;
        changed << i;
        assignments << pending_.fieldName(i) + QStringLiteral(" = :") + pending_.fieldName(i);
    }
    Statement q(dm_, QStringLiteral("UPDATE ORGS SET %1 WHERE FILERID = :KEY_FILERID")
                         .arg(assignments.join(QStringLiteral(", "))));
    for (int i : changed) q.bind(QLatin1Char(':') + pending_.fieldName(i), pending_.value(i));
    // The key comes from original_, so an edited FILERID updates the row stored under its old ID.
    q.bind(QStringLiteral(":KEY_FILERID"),
           withoutTrailingBlanks(original_.value(kFilerId).toString()));
    q.run();
    // Zero rows means the row was removed or its key changed since it was read.
    if (q.rowsAffected() != 1)
        throw DbError(QStringLiteral("Record not found or changed by another user"));
}

namespace CommitteeLists {

namespace {
QList<Item> items(Tdm& dm, const QString& sql, const QString& idColumn, const QString& textColumn) {
    Statement q(dm, sql);
    q.run();
    // Column positions are looked up once by name. Each row then gives an integer ID and trimmed
    // text.
    const int id = q.column(idColumn);
    const int text = q.column(textColumn);
    QList<Item> out;
    while (q.next()) out.append({q.integer(id), withoutTrailingBlanks(q.value(text).toString())});
    return out;
}
}  // namespace

QStringList states(Tdm& dm) {
    Statement q(dm, QStringLiteral("select * from States"));
    q.run();
    const int stateId = q.column(QStringLiteral("STATEID"));
    QStringList out;
    while (q.next()) out << withoutTrailingBlanks(q.value(stateId).toString());
    // Sorted after reading with QStringList::sort, which is case-sensitive.
    out.sort();
    return out;
}

QList<Item> offices(Tdm& dm) {
    // SQL orders by name first. The stable natural sort then keeps that order among names it ranks
    // equal.
    QList<Item> out =
        items(dm, QStringLiteral("select * from OffCode where (OFFICEID=1) OR (COUNTYID <> 0) order by OfficeName"),
              QStringLiteral("OFFICEID"), QStringLiteral("OFFICENAME"));
    // "Precinct 2" before "Precinct 10", as a person looks for it.
    std::stable_sort(out.begin(), out.end(), [](const Item& a, const Item& b) { return NaturalLess(a.text, b.text); });
    return out;
}

QList<Item> counties(Tdm& dm) {
    return items(dm, QStringLiteral("select * from Counties order by CountyName"), QStringLiteral("COUNTYID"),
                 QStringLiteral("COUNTYNAME"));
}

QList<Item> committeeTypes(Tdm& dm) {
    return items(dm, QStringLiteral("select * from ComType order by CommitteeTypeDescription"),
                 QStringLiteral("COMMITTEETYPEID"), QStringLiteral("COMMITTEETYPEDESCRIPTION"));
}

QList<int> electionYears(int latestCycle) {
    QList<int> years;
    // With latestCycle 2026 the years run 2010 to 2030, 11 in all. With 0 they run 2010 to 2024, 8
    // in all.
    for (int y = 2010; y <= std::max(2024, latestCycle + 4); y += 2) years << y;
    return years;
}

int latestCycle(Tdm& dm) {
    // MAX over no rows is null, which toInt() turns into 0.
    return Statement(dm, QStringLiteral("SELECT MAX(CYCLE) FROM PERIODS")).single().toInt();
}

}  // namespace CommitteeLists

QList<CommitteeListRow> ReadCommitteeList(Tdm& dm) {
    Statement q(dm, QStringLiteral("SELECT FILERID,NAME FROM ORGS"));
    q.run();
    QList<CommitteeListRow> rows;
    while (q.next()) rows.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
    return rows;
}
