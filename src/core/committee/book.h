#pragma once

#include <QString>
#include <memory>

class CommitteeTable;
class Tdm;

// One committee's books: the data module, the filer ID of the committee whose names and
// transactions a routine reads and writes, and that committee's record. Every routine that works
// on one committee's rows takes the Book it is to work on; nothing finds "the open committee"
// anywhere else. The frame keeps the Book of the committee it has open and hands it to the
// windows it opens; ledra-cli builds one for the FILERID it is given; a test builds one for its
// committee: `Book book(dm, "100-0001");`.
//
// A Book is a small handle, cheap to copy; copies share the committee's record.
class Book {
public:
    Book(Tdm& dm, const QString& filerId);

    Tdm& dm() const { return *dm_; }
    // Without surrounding blanks; empty for no committee.
    const QString& filerId() const { return filerId_; }

    // The committee's ORGS row (every committee is read, the set stands on this one; on none when
    // the committee is not stored), read on first use. A failing read throws DbError. Changes
    // posted through it are seen by every copy of the Book.
    CommitteeTable& record() const;
    // Reads the record again, for a change written elsewhere (the committee window's).
    void reloadRecord() const;

private:
    struct Record;
    Tdm* dm_;
    QString filerId_;
    std::shared_ptr<Record> record_;
};
