/*
 * Checks the column table kept by Columns against the catalogue of a real database, and checks
 * that lookups by table and column name ignore case. The describe and catalogue helpers turn each
 * column into the same sorted text line, so the two lists compare directly whatever order either
 * side produces. Sorting loses column order, so tableOrder and catalogueOrder compare each table's
 * column sequence as a separate check. The schema test runs twice: once on a database as a new
 * install creates it, and once on one upgraded by the revision steps.
 */
#include "store/columns.h"

#include <gtest/gtest.h>

#include "store/statement.h"
#include "support/test_env.h"

namespace {

// One line per column: "TABLE.COLUMN TYPE WIDTH [NOT NULL]", in the tables' own column order.
QStringList describe(const QList<TableInfo>& tables) {
    // Gives each enum value the word the catalogue helper uses for the same type. The switch names
    // all six enumerators, and the "?" after it is returned for any value outside them.
    const auto typeName = [](ColumnType t) {
        switch (t) {
            case ColumnType::Integer:
                return QStringLiteral("INTEGER");
            case ColumnType::SmallInt:
                return QStringLiteral("SMALLINT");
            case ColumnType::Double:
                return QStringLiteral("DOUBLE");
            case ColumnType::Timestamp:
                return QStringLiteral("TIMESTAMP");
            case ColumnType::Char:
                return QStringLiteral("CHAR");
            case ColumnType::VarChar:
                return QStringLiteral("VARCHAR");
        }
        return QStringLiteral("?");
    };
    // Each line has the form "TABLE.COLUMN TYPE WIDTH" with " NOT NULL" appended when the column
    // is required, built with the same pattern that catalogue() uses.
    QStringList out;
    for (const TableInfo& t : tables)
        for (const ColumnInfo& c : t.columns)
            out << QStringLiteral("%1.%2 %3 %4%5")
                       .arg(t.tableName(), c.columnName(), typeName(c.type))
                       .arg(c.width)
                       .arg(c.required ? QStringLiteral(" NOT NULL") : QString());
    // Sorting makes the comparison independent of both table and column order; column order is
    // compared on its own by tableOrder.
    out.sort();
    return out;
}

// The same lines from the catalogue of the database.
QStringList catalogue(Tdm& dm) {
    // Joins each column of a table to its domain to get the field type, character length and null
    // flag. It keeps only user tables (system flag null or 0) that are not views (no view BLR).
    // Numeric types have no character length, so COALESCE makes their width 0, which matches the
    // width 0 that Columns reports for TRANSACT.AMOUNT. The column's own NULL flag takes
    // precedence over its domain's.
    Statement q(
        dm,
        QStringLiteral(
            "SELECT TRIM(rf.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, "
            "COALESCE(f.RDB$CHARACTER_LENGTH, 0), COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0) "
            "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = "
            "rf.RDB$FIELD_SOURCE "
            "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
            "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 AND r.RDB$VIEW_BLR IS NULL"));
    // Runs the query once; the while loop below then reads every row.
    q.run();
    // Gives the catalogue's numeric field-type codes the same words typeName produces. Any other
    // code becomes "type N" through the default of value(), so an unexpected type shows up in the
    // failure as its raw code.
    const QHash<int, QString> types = {
        {7, QStringLiteral("SMALLINT")}, {8, QStringLiteral("INTEGER")},
        {27, QStringLiteral("DOUBLE")},  {35, QStringLiteral("TIMESTAMP")},
        {14, QStringLiteral("CHAR")},    {37, QStringLiteral("VARCHAR")}};
    // Uses the same format as describe(), so equal schemas give equal sorted lists.
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1.%2 %3 %4%5")
                   .arg(q.text(0), q.text(1),
                        types.value(q.integer(2), QStringLiteral("type %1").arg(q.integer(2))))
                   .arg(q.integer(3))
                   .arg(q.integer(4) != 0 ? QStringLiteral(" NOT NULL") : QString());
    out.sort();
    return out;
}

// The column order of each table, as the catalogue gives it.
QStringList catalogueOrder(Tdm& dm) {
    // One statement is prepared once and rebound for each table; fields come back ordered by their
    // position within the table.
    Statement q(
        dm, QStringLiteral("SELECT TRIM(rf.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS rf "
                           "WHERE rf.RDB$RELATION_NAME = :TABLE ORDER BY rf.RDB$FIELD_POSITION"));
    QStringList out;
    // Only the tables that Columns knows are queried, so the output lines pair one for one with
    // tableOrder().
    for (const TableInfo& t : Columns::tables()) {
        // Binding a new table name and running again replaces the previous result set before the
        // rows are read.
        q.bind(QStringLiteral(":TABLE"), t.tableName()).run();
        QStringList names;
        while (q.next()) names << q.text(0);
        // One line per table, such as "TABLE:COL1,COL2", with names in catalogue position order.
        out << t.tableName() + QLatin1Char(':') + names.join(QLatin1Char(','));
    }
    return out;
}

// Builds the same "TABLE:COL1,COL2" lines from the static table in its declared order, for
// comparison with catalogueOrder().
QStringList tableOrder() {
    QStringList out;
    for (const TableInfo& t : Columns::tables()) {
        QStringList names;
        for (const ColumnInfo& c : t.columns) names << c.columnName();
        out << t.tableName() + QLatin1Char(':') + names.join(QLatin1Char(','));
    }
    return out;
}

}  // namespace

// A database as a new install creates it, and one brought up to date by the revisions.
TEST(ColumnTable, MatchesTheSchemaOfTheDatabase) {
    // Revision22 is the database as a new install creates it; Current is one upgraded by the
    // revision steps. Both must end with the same schema.
    for (const TestEnv::Database which :
         {TestEnv::Database::Revision22, TestEnv::Database::Current}) {
        // Labels any failure with the database kind it came from.
        SCOPED_TRACE(which == TestEnv::Database::Current ? "current" : "new");
        TestEnv env(which);
        Tdm& dm = env.openTdm();
        // Compares types, widths and NOT NULL flags; order is not checked here.
        EXPECT_EQ(describe(Columns::tables()), catalogue(dm));
        // The restore and the backup rely on the order of the columns.
        EXPECT_EQ(tableOrder(), catalogueOrder(dm));
    }
}

// Lookups give the same answer for upper-case and lower-case names. An unknown table or column
// gives width 0, not required, and a null find().
TEST(ColumnTable, AnswersByNameInAnyCase) {
    struct Case {
        const char* table;
        const char* column;
        int width;
        bool required;
        bool known;
    };
    // "orgs"/"state" checks case-insensitive matching against ORGS.STATE. AMOUNT, a numeric
    // column, has width 0. The last two rows cover an unknown column and an unknown table.
    const Case cases[] = {
        {"NAMELIST", "STATE", 5, true, true},    {"orgs", "state", 2, true, true},
        {"ORGS", "FILERID", 20, true, true},     {"TRANSACT", "TRANSMEMO", 70, false, true},
        {"TRANSACT", "AMOUNT", 0, true, true},   {"PERIODS", "PERIODNAME", 30, false, true},
        {"NAMELIST", "NOSUCH", 0, false, false}, {"NOSUCH", "NAME", 0, false, false},
    };
    for (const Case& c : cases) {
        // Names the table and column of a failing case.
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        const QString table = QString::fromLatin1(c.table);
        const QString column = QString::fromLatin1(c.column);
        EXPECT_EQ(Columns::width(table, column), c.width);
        EXPECT_EQ(Columns::isRequired(table, column), c.required);
        EXPECT_EQ(Columns::find(table, column) != nullptr, c.known);
    }
}
