#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include "store/change_set.h"

// Announces what changed in the data, once the unit of work that wrote it has committed (see
// UnitOfWork); windows that show the data re-read themselves when the change touches it. The
// listeners run inside the writer's commit(), after the transaction has ended: they deal with
// their own failures rather than throw back into the writer.
class DataEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Sends changed() for a set that touches something; called by the outermost unit of work after
    // its commit.
    void announce(const ChangeSet& change);

    // The engine events a committed change posts for other programs on the same database: every
    // outermost unit of work that wrote something posts kChanged, a restore kRestored.
    static inline const QString kChanged = QStringLiteral("LEDRA_CHANGED");
    static inline const QString kRestored = QStringLiteral("LEDRA_RESTORED");
    // This program posted `event` and committed it; its own notification will come back to it.
    void notePosted(const QString& event);
    // For a notification of `event`: false when this program posted it since the last
    // notification of it (the engine folds the posts between two notifications into one, so one
    // notification covers all of them).
    bool takeForeign(const QString& event);
    // Whether a notification of this program's own posts is still to come.
    bool ownPostsUnheard() const { return !ownPosts_.isEmpty(); }

    // Whether the person was already offered to choose the current period in this run.
    bool currentPeriodOffered() const { return currentPeriodOffered_; }
    void setCurrentPeriodOffered() { currentPeriodOffered_ = true; }

signals:
    // Rows were written, deleted or restored and committed: names, transactions or committee
    // records of the committees named in the set, or the calendar or caps shared by all.
    void changed(const ChangeSet& change);
    // Another program restored a backup into this database: every row may have changed.
    void restoredElsewhere();
    // The person asked to choose the current period now.
    void currentPeriodRequested();

private:
    bool currentPeriodOffered_ = false;
    QHash<QString, int> ownPosts_;
};
