/*
 * Holds the committee record behind a shared pointer and reads it on first access, so all copies
 * of a Book share one read and its posted changes.
 */
#include "core/committee/book.h"

#include "core/committee/committee_record.h"
#include "store/tdm.h"

struct Book::Record {
    explicit Record(Tdm& dm) : table(dm) {}
    CommitteeTable table;
    bool read = false;
};

Book::Book(Tdm& dm, const QString& filerId)
    : dm_(&dm), filerId_(filerId.trimmed()), record_(std::make_shared<Record>(dm)) {}

CommitteeTable& Book::record() const {
    if (!record_->read) reloadRecord();
    return record_->table;
}

void Book::reloadRecord() const {
    record_->table.reload();
    record_->table.locate(filerId_);
    record_->read = true;
}
