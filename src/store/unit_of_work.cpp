#include "store/unit_of_work.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include "store/db_error.h"
#include "store/tdm.h"

namespace {
// The depth of the units on a connection is kept on its driver, which belongs to that connection
// alone; Qt's transaction() cannot tell "already in progress" from a failure.
const char* const kDepth = "ledraUnitOfWorkDepth";
// Set when an inner unit ended without commit: the outermost one must not commit then.
const char* const kSpoiled = "ledraUnitOfWorkSpoiled";

int depth(QSqlDatabase& db) { return db.driver()->property(kDepth).toInt(); }
void setDepth(QSqlDatabase& db, int d) { db.driver()->setProperty(kDepth, d); }
}  // namespace

UnitOfWork::UnitOfWork(Tdm& dm) : UnitOfWork(dm.db()) {}

UnitOfWork::UnitOfWork(QSqlDatabase& db) : db_(db) {
    const int d = depth(db_);
    if (d == 0) {
        if (!db_.transaction()) throw DbError::fromSql(db_.lastError());
        outermost_ = true;
        db_.driver()->setProperty(kSpoiled, false);
    }
    setDepth(db_, d + 1);
}

UnitOfWork::~UnitOfWork() {
    setDepth(db_, depth(db_) - 1);
    if (done_) return;
    if (outermost_) db_.rollback();
    else db_.driver()->setProperty(kSpoiled, true);
}

void UnitOfWork::commit() {
    if (done_) return;
    done_ = true;
    if (!outermost_) return;
    if (db_.driver()->property(kSpoiled).toBool()) {
        db_.rollback();
        throw DbError(QStringLiteral("A part of the work failed; nothing was written."));
    }
    if (!db_.commit()) {
        const DbError e = DbError::fromSql(db_.lastError());
        db_.rollback();
        throw e;
    }
}

bool UnitOfWork::active(QSqlDatabase& db) { return db.isValid() && depth(db) > 0; }
