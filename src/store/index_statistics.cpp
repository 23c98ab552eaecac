/*
 * Builds one server-side block that loops over the catalogue's user indexes (no system flag, no
 * table name beginning with "RDB$") and runs SET STATISTICS on each. RecomputeIndexStatistics runs
 * that block in a unit of work of its own and turns a DbError into a log line, so a failure never
 * reaches the caller.
 */
#include "store/index_statistics.h"

#include "store/db_error.h"
#include "store/tdm.h"
#include "store/unit_of_work.h"

QString RecomputeIndexStatisticsSql() {
    // The names come from the engine's own catalogue, quoted as identifiers.
    return QStringLiteral(
        "EXECUTE BLOCK AS\n"
        "  DECLARE VARIABLE INDEXNAME VARCHAR(63);\n"
        "BEGIN\n"
        "  FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES\n"
        "      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$RELATION_NAME NOT STARTING WITH 'RDB$'\n"
        "      INTO :INDEXNAME DO\n"
        "    EXECUTE STATEMENT 'SET STATISTICS INDEX \"' || REPLACE(INDEXNAME, '\"', '\"\"') || '\"';\n"
        "END");
}

void RecomputeIndexStatistics(Tdm& dm, const QString& after) {
    try {
        UnitOfWork work(dm);
        dm.execSql(RecomputeIndexStatisticsSql());
        work.commit();
    } catch (const DbError& e) {
        dm.log().write(QStringLiteral("Index statistics not recomputed after ") + after + QStringLiteral(": ") +
                       e.message());
    }
}
