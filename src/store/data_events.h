#pragma once

#include <QObject>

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

    // Whether the person was already offered to choose the current period in this run.
    bool currentPeriodOffered() const { return currentPeriodOffered_; }
    void setCurrentPeriodOffered() { currentPeriodOffered_ = true; }

signals:
    // Rows were written, deleted or restored and committed: names, transactions or committee
    // records of the committees named in the set, or the calendar or caps shared by all.
    void changed(const ChangeSet& change);
    // The person asked to choose the current period now.
    void currentPeriodRequested();

private:
    bool currentPeriodOffered_ = false;
};
