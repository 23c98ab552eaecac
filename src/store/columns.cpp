/*
 * Describes each table of the database as a list of columns, each with a type, a width in
 * characters for text and a NOT NULL flag, and looks columns up by table and column name. The list
 * is built once, inside tables(), and never changes afterwards, so the pointers that table(),
 * find() and TableInfo::find() return stay valid for the whole run. Every lookup is a linear scan
 * that compares names case-insensitively but otherwise exactly, with no trimming. isRequired and
 * width are thin wrappers over find that turn an unknown table or column into false or 0.
 */
#include "store/columns.h"

// Compares against the ASCII column names as Latin-1, so "filerid" and "FILERID" both match. "
// FILERID" does not, because the name is not trimmed.
const ColumnInfo* TableInfo::find(const QString& column) const {
    // Scans in table order and returns the first match. In ORGS this can mean some ninety
    // comparisons for a column near the end, such as TREMAIL.
    for (const ColumnInfo& c : columns)
        if (column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return &c;
    // Null for an unknown column. Column names such as FILERID, MODIFIED_DATE and DELETED repeat
    // across tables, so a column is only ever looked up within one table.
    return nullptr;
}

namespace Columns {

// The function-local static is built on the first call, with initialisation that C++ makes
// thread-safe, and is returned by reference. Entries list name, type, width and the NOT NULL flag.
// Width is 0 for Integer, SmallInt, Double and Timestamp columns, which is why width() also checks
// isText(). GLOBALCONTROL has no NOT NULL column. PERIODS and LIMITS mark both CYCLE and their
// second column as required. FILERID is Char 20 in ORGS but VarChar 20 in NAMELIST, TRANSACT and
// DISTINCTNAMES, so the type describes the column as declared and differs for the same name across
// tables.
const QList<TableInfo>& tables() {
    // Keep in step with schema.sql (ColumnTable tests compare the two).
    static const QList<TableInfo> list = {
        {"GLOBALCONTROL",
         {
             {"DATABASEREVISION", ColumnType::Integer, 0, false},
         }},
        {"ACCTTYPE",
         {
             {"ACCOUNTTYPEID", ColumnType::Integer, 0, true},
             {"ACCOUNTTYPE", ColumnType::VarChar, 20, false},
             {"BALANCESHEET", ColumnType::VarChar, 1, false},
         }},
        {"ACCOUNTS",
         {
             {"ACCOUNTID", ColumnType::Integer, 0, true},
             {"ACCOUNTNAME", ColumnType::VarChar, 50, false},
             {"ACCOUNTTYPEID", ColumnType::Integer, 0, false},
         }},
        {"COMTYPE",
         {
             {"COMMITTEETYPEID", ColumnType::Integer, 0, true},
             {"COMMITTEETYPEDESCRIPTION", ColumnType::VarChar, 100, false},
         }},
        {"STATES",
         {
             {"STATEID", ColumnType::VarChar, 2, true},
             {"STATENAME", ColumnType::VarChar, 20, false},
         }},
        {"COUNTIES",
         {
             {"COUNTYID", ColumnType::Integer, 0, true},
             {"STATE", ColumnType::VarChar, 2, false},
             {"COUNTYNAME", ColumnType::VarChar, 30, false},
         }},
        {"NAMETYPE",
         {
             {"NAMETYPEID", ColumnType::Integer, 0, true},
             {"NAMETYPE", ColumnType::VarChar, 25, false},
         }},
        {"OFFCODE",
         {
             {"OFFICEYEAR", ColumnType::Integer, 0, false},
             {"OFFICEID", ColumnType::Integer, 0, true},
             {"OFFICENAME", ColumnType::VarChar, 80, false},
             {"OFFICETERM", ColumnType::SmallInt, 0, false},
             {"OFFICELEVEL", ColumnType::Integer, 0, false},
             {"DISTRICTID", ColumnType::Integer, 0, false},
             {"SORTORDER", ColumnType::Integer, 0, false},
             {"COUNTYID", ColumnType::Integer, 0, false},
         }},
        {"PERIODS",
         {
             {"CYCLE", ColumnType::Integer, 0, true},
             {"PERIODID", ColumnType::Integer, 0, true},
             {"PERIODNAME", ColumnType::VarChar, 30, false},
             {"BEGINDATE", ColumnType::Timestamp, 0, false},
             {"ENDDATE", ColumnType::Timestamp, 0, false},
             {"BEGINFILINGDATE", ColumnType::Timestamp, 0, false},
             {"ENDFILINGDATE", ColumnType::Timestamp, 0, false},
             {"SPECIALREPORT", ColumnType::VarChar, 1, false},
         }},
        {"LIMITS",
         {
             {"CYCLE", ColumnType::Integer, 0, true},
             {"CONTRIBUTIONTYPE", ColumnType::Integer, 0, true},
             {"DESCRIPTION", ColumnType::VarChar, 90, false},
             {"REVISEDDATE", ColumnType::Timestamp, 0, false},
             {"LOCALLIMIT", ColumnType::Double, 0, false},
             {"STATEWIDELIMIT", ColumnType::Double, 0, false},
             {"STATUTES", ColumnType::VarChar, 60, false},
             {"LEGLIMIT", ColumnType::Double, 0, false},
             {"CCECLEGLIMIT", ColumnType::Double, 0, false},
             {"CCECSTATEWIDELIMIT", ColumnType::Double, 0, false},
         }},
        {"ORGS",
         {
             {"FILERID", ColumnType::Char, 20, true},
             {"COMMITTEETYPEID", ColumnType::Integer, 0, true},
             {"NAME", ColumnType::VarChar, 90, true},
             {"ADDRESS1", ColumnType::VarChar, 40, true},
             {"ADDRESS2", ColumnType::VarChar, 40, false},
             {"CITY", ColumnType::VarChar, 20, true},
             {"STATE", ColumnType::VarChar, 2, true},
             {"ZIP", ColumnType::VarChar, 10, true},
             {"MAILADDRESS1", ColumnType::VarChar, 40, false},
             {"MAILADDRESS2", ColumnType::VarChar, 40, false},
             {"MAILCITY", ColumnType::VarChar, 20, false},
             {"MAILSTATE", ColumnType::VarChar, 2, false},
             {"MAILZIP", ColumnType::VarChar, 10, false},
             {"PHONE", ColumnType::VarChar, 14, false},
             {"FAXPHONE", ColumnType::VarChar, 14, false},
             {"EMAIL", ColumnType::VarChar, 150, false},
             {"CHNAME", ColumnType::VarChar, 50, true},
             {"CHADDRESS1", ColumnType::VarChar, 40, false},
             {"CHADDRESS2", ColumnType::VarChar, 40, false},
             {"CHCITY", ColumnType::VarChar, 20, false},
             {"CHSTATE", ColumnType::VarChar, 2, false},
             {"CHZIP", ColumnType::VarChar, 10, false},
             {"CHPHONE", ColumnType::VarChar, 14, false},
             {"CHFAXPHONE", ColumnType::VarChar, 14, false},
             {"CHOCCUPATION", ColumnType::VarChar, 50, false},
             {"CHEMPLOYER", ColumnType::VarChar, 50, false},
             {"TRNAME", ColumnType::VarChar, 50, true},
             {"TRADDRESS1", ColumnType::VarChar, 40, false},
             {"TRADDRESS2", ColumnType::VarChar, 40, false},
             {"TRCITY", ColumnType::VarChar, 20, false},
             {"TRSTATE", ColumnType::VarChar, 2, false},
             {"TRZIP", ColumnType::VarChar, 10, false},
             {"TRPHONE", ColumnType::VarChar, 14, false},
             {"TRFAXPHONE", ColumnType::VarChar, 14, false},
             {"TROCCUPATION", ColumnType::VarChar, 50, false},
             {"TREMPLOYER", ColumnType::VarChar, 50, false},
             {"CANDNAME", ColumnType::VarChar, 50, false},
             {"CANDADDRESS1", ColumnType::VarChar, 40, false},
             {"CANDADDRESS2", ColumnType::VarChar, 40, false},
             {"CANDCITY", ColumnType::VarChar, 20, false},
             {"CANDSTATE", ColumnType::VarChar, 2, false},
             {"CANDZIP", ColumnType::VarChar, 10, false},
             {"CANDPARTY", ColumnType::VarChar, 30, false},
             {"CANDOFFICEID", ColumnType::Integer, 0, false},
             {"CANDCOUNTYID", ColumnType::Integer, 0, false},
             {"CANDINCUMBANT", ColumnType::VarChar, 1, false},
             {"CANDPHONE", ColumnType::VarChar, 14, false},
             {"CANDFAXPHONE", ColumnType::VarChar, 14, false},
             {"CANDEMAIL", ColumnType::VarChar, 50, false},
             {"CANDOFFICENAME", ColumnType::VarChar, 30, false},
             {"CANDYEAR", ColumnType::SmallInt, 0, false},
             {"DESIGNEENAME", ColumnType::VarChar, 50, false},
             {"DESIGNEEADDRESS1", ColumnType::VarChar, 40, false},
             {"DESIGNEEADDRESS2", ColumnType::VarChar, 40, false},
             {"DESIGNEECITY", ColumnType::VarChar, 20, false},
             {"DESIGNEESTATE", ColumnType::VarChar, 2, false},
             {"DESIGNEEZIP", ColumnType::VarChar, 10, false},
             {"DESIGNEEPHONE", ColumnType::VarChar, 14, false},
             {"DESIGNEEFAXPHONE", ColumnType::VarChar, 14, false},
             {"DESIGNEEEMAIL", ColumnType::VarChar, 50, false},
             {"SPONSOR", ColumnType::VarChar, 50, false},
             {"SPONSORADDRESS1", ColumnType::VarChar, 40, false},
             {"SPONSORCITY", ColumnType::VarChar, 20, false},
             {"SPONSORSTATE", ColumnType::VarChar, 2, false},
             {"SPONSORZIP", ColumnType::VarChar, 10, false},
             {"SPONSORRELATIONSHIP", ColumnType::VarChar, 40, false},
             {"REG_DATE", ColumnType::Timestamp, 0, false},
             {"AMEND_DATE", ColumnType::Timestamp, 0, false},
             {"ALLOWEXCESS", ColumnType::VarChar, 1, false},
             {"EXCESS_DATE", ColumnType::Timestamp, 0, false},
             {"OUTOFSTATE", ColumnType::VarChar, 1, false},
             {"CECAPPLYDATE", ColumnType::Timestamp, 0, false},
             {"CECDATE", ColumnType::Timestamp, 0, false},
             {"NOACTIVITYDATE", ColumnType::Timestamp, 0, false},
             {"LASTREPORTDATE", ColumnType::Timestamp, 0, false},
             {"TRIGGERLEVELPRIMARY", ColumnType::Integer, 0, false},
             {"TRIGGERLEVELGENERAL", ColumnType::Integer, 0, false},
             {"GENREPORTFLAG", ColumnType::VarChar, 1, false},
             {"GENREPORTDATE", ColumnType::Timestamp, 0, false},
             {"MODIFIED_DATE", ColumnType::Timestamp, 0, true},
             {"MODIFIED_USER", ColumnType::VarChar, 20, true},
             {"DELETED", ColumnType::VarChar, 1, false},
             {"FINANCIALINSTITUTION1", ColumnType::VarChar, 30, false},
             {"FINANCIALINSTITUTION2", ColumnType::VarChar, 30, false},
             {"FINANCIALINSTITUTION3", ColumnType::VarChar, 30, false},
             {"REALLOCATIONFLAG", ColumnType::VarChar, 1, false},
             {"FORAGAINST", ColumnType::VarChar, 1, false},
             {"STATUS", ColumnType::VarChar, 1, false},
             {"TERM_DATE", ColumnType::Timestamp, 0, false},
             {"CHEMAIL", ColumnType::VarChar, 150, false},
             {"TREMAIL", ColumnType::VarChar, 150, false},
         }},
        {"NAMELIST",
         {
             {"FILERID", ColumnType::VarChar, 20, true},
             {"NAMEID", ColumnType::Integer, 0, true},
             {"NAMETS", ColumnType::Timestamp, 0, true},
             {"NAMETYPEID", ColumnType::Integer, 0, true},
             {"NAME", ColumnType::VarChar, 50, true},
             {"ADDRESS1", ColumnType::VarChar, 40, true},
             {"ADDRESS2", ColumnType::VarChar, 40, false},
             {"CITY", ColumnType::VarChar, 20, true},
             {"STATE", ColumnType::VarChar, 5, true},
             {"ZIP", ColumnType::VarChar, 10, true},
             {"PHONE", ColumnType::VarChar, 14, false},
             {"OCCUPATION", ColumnType::VarChar, 50, false},
             {"EMPLOYER", ColumnType::VarChar, 50, false},
             {"PACID", ColumnType::VarChar, 20, false},
             {"FAXPHONE", ColumnType::VarChar, 14, false},
             {"EMAIL", ColumnType::VarChar, 30, false},
             {"USER1", ColumnType::VarChar, 10, false},
             {"USER2", ColumnType::VarChar, 10, false},
             {"USER3", ColumnType::VarChar, 10, false},
             {"USER4", ColumnType::VarChar, 10, false},
             {"OFFICEID", ColumnType::Integer, 0, false},
             {"AFFILIATION", ColumnType::VarChar, 15, false},
             {"COUNTYID", ColumnType::Integer, 0, false},
             {"MODIFIED_DATE", ColumnType::Timestamp, 0, true},
             {"MODIFIED_USER", ColumnType::VarChar, 20, true},
             {"DELETED", ColumnType::VarChar, 1, false},
             {"CANDYEAR", ColumnType::SmallInt, 0, false},
         }},
        {"TRANSACT",
         {
             {"FILERID", ColumnType::VarChar, 20, true},
             {"TRANSID", ColumnType::Integer, 0, true},
             {"TRANSTS", ColumnType::Timestamp, 0, true},
             {"MASTERTRANSID", ColumnType::Integer, 0, true},
             {"TRANSDATE", ColumnType::Timestamp, 0, true},
             {"AMOUNT", ColumnType::Double, 0, true},
             {"NAMEID", ColumnType::Integer, 0, false},
             {"CREDITACCOUNTID", ColumnType::Integer, 0, true},
             {"DEBITACCOUNTID", ColumnType::Integer, 0, true},
             {"BENEFIT", ColumnType::VarChar, 1, false},
             {"REFNO", ColumnType::VarChar, 10, false},
             {"RECEIPTNO", ColumnType::VarChar, 10, false},
             {"PAID", ColumnType::VarChar, 1, false},
             {"EVENTCODE", ColumnType::VarChar, 10, false},
             {"EVENTDATE", ColumnType::Timestamp, 0, false},
             {"TRANSMEMO", ColumnType::VarChar, 70, false},
             {"CECSOLICITORNAMEID", ColumnType::Integer, 0, false},
             {"DEPOSITBATCH", ColumnType::VarChar, 10, false},
             {"MODIFIED_DATE", ColumnType::Timestamp, 0, true},
             {"MODIFIED_USER", ColumnType::VarChar, 20, true},
             {"CLEARED", ColumnType::VarChar, 1, false},
             {"DELETED", ColumnType::VarChar, 1, false},
             {"CANDIDATEID", ColumnType::Integer, 0, false},
             {"STARTDATE", ColumnType::Timestamp, 0, false},
             {"ENDDATE", ColumnType::Timestamp, 0, false},
             {"MEDIATYPE", ColumnType::VarChar, 30, false},
             {"ENTITYID", ColumnType::VarChar, 20, false},
         }},
        // Pairs of a committee's names the treasurer said are not the same person or body
        // (NAMEID1 < NAMEID2); a pair goes with either of its names.
        {"DISTINCTNAMES",
         {
             {"FILERID", ColumnType::VarChar, 20, true},
             {"NAMEID1", ColumnType::Integer, 0, true},
             {"NAMEID2", ColumnType::Integer, 0, true},
             {"MODIFIED_DATE", ColumnType::Timestamp, 0, true},
             {"MODIFIED_USER", ColumnType::VarChar, 20, true},
         }},
    };
    // A reference into a static, so callers may keep pointers to its TableInfo and ColumnInfo
    // entries without copying them.
    return list;
}

// Looks tables up by name for Columns::find and for callers that need a whole table's columns.
const TableInfo* table(const QString& name) {
    // The first table whose name matches in any case wins; no two names in the list are equal, so
    // the order only affects how long the scan takes.
    for (const TableInfo& t : tables())
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) return &t;
    // Null for a name that is not in the list, including one with surrounding spaces.
    return nullptr;
}

// Combines the two lookups, so a caller gets one null for either an unknown table or an unknown
// column.
const ColumnInfo* find(const QString& tableName, const QString& column) {
    const TableInfo* t = table(tableName);
    // An unknown table stops here without touching the column name.
    return t ? t->find(column) : nullptr;
}

// Reads only the required flag. Example: ("ORGS", "NAME") gives true, while ("ORGS", "ADDRESS2")
// gives false.
bool isRequired(const QString& tableName, const QString& column) {
    const ColumnInfo* c = find(tableName, column);
    // An unknown table or column also answers false, so a false result cannot tell a nullable
    // column from a misspelt one; use find() when that matters.
    return c && c->required;
}

// Gives the declared character count of a text column. Example: ("orgs", "zip") gives 10 and
// ("NAMELIST", "STATE") gives 5.
int width(const QString& tableName, const QString& column) {
    const ColumnInfo* c = find(tableName, column);
    // A Double, Integer or Timestamp column such as ("TRANSACT", "AMOUNT") gives 0, as does an
    // unknown column, so 0 means no text limit is known.
    return c && c->isText() ? c->width : 0;
}

}  // namespace Columns
