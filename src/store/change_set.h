#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// What a unit of work wrote, as announced once it has committed: for each committee, whether its
// record, names or transactions were written and which names and accounts; and whether the
// calendar or the caps, shared by all committees, were written. A routine notes what it writes
// into its unit (UnitOfWork::note), the outermost unit collects the notes of the units inside
// it, and DataEvents::changed() hands the whole set to the windows, each of which re-reads only
// when the set touches what it shows.
class ChangeSet {
public:
    enum Table : unsigned {
        Committees = 0x01,    // ORGS
        Names = 0x02,         // NAMELIST
        Transactions = 0x04,  // TRANSACT
        Periods = 0x08,       // PERIODS, shared
        Limits = 0x10,        // LIMITS, shared
    };

    // --- What a routine notes (the filer ID is compared trimmed) ---

    // Rows of the committee's transactions moving money into or out of these accounts (for an
    // edited row: its accounts before and after).
    static ChangeSet transactions(const QString& filerId, const QList<int>& accountIds);
    // Transactions of the committee in any account (a clear, a delete by number).
    static ChangeSet allTransactions(const QString& filerId);
    // These names of the committee.
    static ChangeSet names(const QString& filerId, const QList<int>& nameIds);
    static ChangeSet allNames(const QString& filerId);
    // The committee's own record.
    static ChangeSet committee(const QString& filerId);
    // The reporting periods or the contribution caps.
    static ChangeSet periods();
    static ChangeSet limits();

    // Adds what `other` touched.
    ChangeSet& operator+=(const ChangeSet& other);
    ChangeSet operator+(const ChangeSet& other) const { return ChangeSet(*this) += other; }

    // --- What a window asks ---

    bool isEmpty() const { return committees_.isEmpty() && shared_ == 0; }
    // The committees whose rows were written.
    QList<QString> filerIds() const { return committees_.keys(); }
    // Whether any row of the table was written (of any committee for the committees' tables).
    bool touches(Table table) const;
    // Whether the calendar or the caps changed.
    bool touchesCalendar() const { return (shared_ & (Periods | Limits)) != 0; }

    bool touchesCommittee(const QString& filerId) const;
    bool touchesTransactionsOf(const QString& filerId) const;
    bool touchesAccount(const QString& filerId, int accountId) const;
    bool touchesNamesOf(const QString& filerId) const;
    bool touchesName(const QString& filerId, int nameId) const;
    // Any of the names, or every name of the committee.
    bool touchesAnyName(const QString& filerId, const QSet<int>& nameIds) const;

    // The accounts and names noted for the committee; `every` tells whether all of them count.
    QSet<int> accounts(const QString& filerId, bool* every = nullptr) const;
    QSet<int> nameIds(const QString& filerId, bool* every = nullptr) const;

    bool operator==(const ChangeSet&) const = default;

private:
    struct Rows {
        bool record = false;
        bool transactions = false;
        bool everyAccount = false;
        QSet<int> accounts;
        bool names = false;
        bool everyName = false;
        QSet<int> nameIds;
        bool operator==(const Rows&) const = default;
    };
    const Rows* rowsOf(const QString& filerId) const;

    QHash<QString, Rows> committees_;
    unsigned shared_ = 0;  // Periods | Limits
};
