#include "store/unit_of_work.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include "store/change_log.h"
#include "store/data_events.h"
#include "store/db_error.h"
#include "store/statement.h"
#include "store/tdm.h"

namespace {
// The depth of the units on a connection is kept on its driver, which belongs to that connection
// alone; Qt's transaction() cannot tell "already in progress" from a failure.
const char* const kDepth = "ledraUnitOfWorkDepth";
// Set when an inner unit ended without commit: the outermost one must not commit then.
const char* const kSpoiled = "ledraUnitOfWorkSpoiled";
// The outermost unit, which joined units hand their notes to.
const char* const kOutermost = "ledraUnitOfWorkOutermost";

int depth(QSqlDatabase& db) { return db.driver()->property(kDepth).toInt(); }
void setDepth(QSqlDatabase& db, int d) { db.driver()->setProperty(kDepth, d); }
}  // namespace

UnitOfWork::UnitOfWork(Tdm& dm) : UnitOfWork(dm.db()) {
    events_ = &dm.events();
    // A unit without a data module began the transaction: it announces through this one's.
    if (outer_ && !outer_->events_) outer_->events_ = events_;
}

UnitOfWork::UnitOfWork(Tdm& dm, const QString& command) : db_(dm.db()), command_(command) {
    if (depth(db_) == 0) {
        begin();
    } else {
        outer_ = static_cast<UnitOfWork*>(db_.driver()->property(kOutermost).value<void*>());
        setDepth(db_, depth(db_) + 1);
        ChangeLog::nameTransaction(db_, command_);
    }
    events_ = &dm.events();
    if (outer_ && !outer_->events_) outer_->events_ = events_;
}

UnitOfWork::UnitOfWork(QSqlDatabase& db) : db_(db) {
    const int d = depth(db_);
    if (d == 0) {
        begin();
    } else {
        outer_ = static_cast<UnitOfWork*>(db_.driver()->property(kOutermost).value<void*>());
        setDepth(db_, d + 1);
    }
}

void UnitOfWork::begin() {
    if (!db_.transaction()) throw DbError::fromSql(db_.lastError());
    try {
        ChangeLog::stampTransaction(db_, command_);
    } catch (const DbError&) {
        db_.rollback();
        throw;
    }
    outermost_ = true;
    done_ = false;
    released_ = false;
    changes_ = ChangeSet();
    db_.driver()->setProperty(kSpoiled, false);
    db_.driver()->setProperty(kOutermost, QVariant::fromValue(static_cast<void*>(this)));
    setDepth(db_, depth(db_) + 1);
}

void UnitOfWork::release() {
    if (released_) return;
    released_ = true;
    setDepth(db_, depth(db_) - 1);
    if (outermost_) db_.driver()->setProperty(kOutermost, QVariant());
}

UnitOfWork::~UnitOfWork() {
    if (!done_) {
        if (outermost_) db_.rollback();
        else db_.driver()->setProperty(kSpoiled, true);
    }
    release();
}

UnitOfWork& UnitOfWork::outermost() { return outer_ ? *outer_ : *this; }

void UnitOfWork::note(const ChangeSet& change) { outermost().changes_ += change; }

void UnitOfWork::commit() {
    if (done_) return;
    done_ = true;
    if (!outermost_) return;
    if (db_.driver()->property(kSpoiled).toBool()) {
        db_.rollback();
        throw DbError(QStringLiteral("A part of the work failed; nothing was written."));
    }
    // Other programs on the database hear of the change when it commits, not before.
    const bool post = events_ && !changes_.isEmpty();
    if (post) {
        try {
            Statement(db_, QStringLiteral("EXECUTE BLOCK AS BEGIN POST_EVENT '") + DataEvents::kChanged +
                               QStringLiteral("'; END"))
                .run();
        } catch (const DbError&) {
            db_.rollback();
            throw;
        }
    }
    if (!db_.commit()) {
        const DbError e = DbError::fromSql(db_.lastError());
        db_.rollback();
        throw e;
    }
    release();
    if (post) events_->notePosted(DataEvents::kChanged);
    const ChangeSet made = changes_;
    changes_ = ChangeSet();
    if (events_) events_->announce(made);
}

void UnitOfWork::commit(const ChangeSet& made) {
    if (!done_) note(made);
    commit();
}

void UnitOfWork::restart() {
    if (!outermost_) return;
    // The batches of one unit log under one unit number.
    const qint64 unit = ChangeLog::unitInProgress(db_);
    commit();
    begin();
    ChangeLog::continueUnit(db_, unit);
}

bool UnitOfWork::active(QSqlDatabase& db) { return db.isValid() && depth(db) > 0; }
