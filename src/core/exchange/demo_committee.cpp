/*
 * Generates two made-up committees, a large candidate committee and a smaller non-candidate one,
 * and writes them as a backup text file whose ORGS, NAMELIST and TRANSACT sections follow the
 * caller's column lists. Each Committee first draws its names, then builds its transactions in
 * order. At each step it either emits a scheduled follow-up whose turn has come (a payment,
 * credit, repayment, interest or refund) or draws a new random event, and settleFlags finally
 * marks bills and transferred debts. RowBuilder turns a committee, name or transaction into one
 * row in column order. A single Random, seeded from the options, feeds both committees and the row
 * filling, so the bytes depend on the exact order and number of draws.
 */
#include "core/exchange/demo_committee.h"

#include <QDate>
#include <QHash>
#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <vector>

#include "core/exchange/text_file.h"
#include "store/version_info.h"

using namespace BackupFormat;

namespace {

// Dates of the two cycles the committee's books cover (2022 and 2024).
const QDate kFirstDay(2021, 1, 1);
// dateAt spreads rows evenly from kFirstDay to this day, and kFirstDay.daysTo(kLastDay) is 1460.
const QDate kLastDay(2024, 12, 31);

const std::array kLastNames = {
    "SMITH",  "JOHNSON", "WILLIAMS", "BROWN",   "JONES",    "GARCIA",  "MILLER",  "DAVIS",  "RODRIGUEZ",
    "MARTINEZ", "HERNANDEZ", "LOPEZ", "GONZALEZ", "WILSON", "ANDERSON", "THOMAS", "TAYLOR", "MOORE",
    "JACKSON", "MARTIN", "LEE",     "PEREZ",    "THOMPSON", "WHITE",   "HARRIS",  "SANCHEZ", "CLARK",
    "RAMIREZ", "LEWIS",  "ROBINSON", "WALKER",  "YOUNG",    "ALLEN",   "KING",    "WRIGHT",  "SCOTT",
    "TORRES",  "NGUYEN", "HILL",     "FLORES",  "GREEN",    "ADAMS",   "NELSON",  "BAKER",   "HALL",
    "RIVERA",  "CAMPBELL", "MITCHELL", "CARTER", "ROBERTS", "PE\u00d1A", "O'BRIEN", "NU\u00d1EZ"};
const std::array kFirstNames = {"JAMES", "MARY",   "ROBERT", "PATRICIA", "JOHN",    "JENNIFER", "MICHAEL",
                                "LINDA", "DAVID",  "ELIZABETH", "WILLIAM", "BARBARA", "RICHARD", "SUSAN",
                                "JOSEPH", "JESSICA", "THOMAS", "SARAH",   "CARLOS",  "MAR\u00cdA", "ANA",
                                "JOS\u00c9", "DANIEL", "KAREN", "PAUL",  "NANCY",   "MARK",     "LISA"};
const std::array kStreets = {"MAIN ST", "ELM ST", "SPEEDWAY BLVD", "BROADWAY BLVD", "CAMPBELL AVE",
                             "ORACLE RD", "GRANT RD", "RIVER RD", "STONE AVE", "1ST AVE", "22ND ST",
                             "AJO WAY", "VALENCIA RD", "IRVINGTON RD", "TANQUE VERDE RD"};
// zip holds only the first three digits; zip() appends the rest.
struct City {
    const char* name;
    const char* state;
    const char* zip;
};
// A city is drawn once per name, so CITY, STATE and the zip prefix always come from the same
// entry.
const std::array kCities = {City{"TUCSON", "AZ", "857"}, City{"ORO VALLEY", "AZ", "857"},
                            City{"MARANA", "AZ", "856"}, City{"SAHUARITA", "AZ", "856"},
                            City{"PHOENIX", "AZ", "850"}, City{"GREEN VALLEY", "AZ", "856"},
                            City{"ALBUQUERQUE", "NM", "871"}, City{"SAN DIEGO", "CA", "921"}};
const std::array kOccupations = {"TEACHER", "ATTORNEY", "RETIRED", "ENGINEER", "NURSE", "PHYSICIAN",
                                 "CONTRACTOR", "HOMEMAKER", "ACCOUNTANT", "REALTOR", "SELF-EMPLOYED"};
const std::array kEmployers = {"TUCSON UNIFIED", "UNIVERSITY OF ARIZONA", "SELF", "NONE", "RAYTHEON",
                               "BANNER HEALTH", "PIMA COUNTY", "CITY OF TUCSON", "TEP"};
const std::array kVendors = {"PRINTING", "SIGNS", "MEDIA", "CONSULTING", "POSTAGE", "CATERING",
                             "RADIO", "DIGITAL", "OFFICE SUPPLY", "PHONE BANK"};
const std::array kOrgWords = {"DESERT", "SONORAN", "CATALINA", "RINCON", "SANTA RITA", "PIMA",
                              "SAGUARO", "OLD PUEBLO", "MOUNTAIN", "VALLEY"};
// kBillMemos label bills booked from 400 to 700; kExpenseMemos label cash expenses booked from 100
// to 700.
const std::array kBillMemos = {"Printing of mailers", "Yard signs", "Radio spots", "Web hosting",
                               "Postage", "Campaign office rent", "Consulting fee", "Event catering",
                               "Phone bank calls", "Door hangers"};
const std::array kExpenseMemos = {"Office supplies", "Filing fee", "Bank fee", "Mileage",
                                  "Meeting room", "Printer ink", "Parade entry", "Volunteer meals"};
// Event codes go on 15% of contributions, with an event date up to four days before the gift.
const std::array kEvents = {"KICKOFF", "BBQ", "GALA", "HOUSEPARTY", "BREAKFAST", "FUNDRAISER"};

// Name types of NAMELIST.
enum NameType {
    // These numbers are written as NAMETYPEID, and makeNames and nextEvent choose names by them.
    kIndividual = 1, kPac = 2, kBank = 3, kVendor = 4, kCandidateFamily = 5, kOther = 6,
    kCandidateCommittee = 7, kParty = 8, kPartnership = 9, kCorporation = 10, kLabor = 11
};

// A deterministic generator: the same seed gives the same sequence, and every helper draws through
// below().
class Random {
  public:
    explicit Random(quint32 seed) : engine_(seed) {}
    // 0 .. n-1; the engine's own numbers, so the result does not depend on the library's
    // distributions.
    int below(int n) { return n <= 1 ? 0 : static_cast<int>(engine_() % static_cast<quint32>(n)); }
    // Inclusive at both ends: between(5, 8) is 5 + below(4), one of 5..8. below(n) with n <= 1
    // returns 0 without drawing, so such a call leaves the sequence where it was.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // True with a chance of p in 100: percent(30) is below(100) < 30.
    bool percent(int p) { return below(100) < p; }
    // Draws a uniform index into a std::array of C strings.
    template <typename A>
    const char* pick(const A& list) { return list[static_cast<size_t>(below(int(list.size())))]; }

  private:
    std::mt19937 engine_;
};

// Decodes a literal as UTF-8, so the escaped letters in the pools survive into the QString.
QString text(const char* s) { return QString::fromUtf8(s); }

// One row of a table, its fields in the table's column order.
class RowBuilder {
  public:
    // Maps each column name to its position once, so set() can look fields up by name. fields_
    // starts with one empty string per column.
    explicit RowBuilder(const QList<Column>& columns) : columns_(columns) {
        for (int i = 0; i < columns.size(); ++i) index_.insert(columns.at(i).name, i);
        fields_.resize(columns.size());
    }
    // Blanks every field, so one builder can serve row after row without values leaking in from
    // the previous row.
    void clear() { std::fill(fields_.begin(), fields_.end(), QString()); }
    void set(const char* column, const QString& value) {
        // A column that this layout lacks is skipped silently, so the fill functions can set
        // fields that some layouts do not have.
        const int i = index_.value(QLatin1String(column), -1);
        if (i >= 0) fields_[i] = value;
    }
    void set(const char* column, qint64 value) { set(column, QString::number(value)); }
    void setDate(const char* column, const QDate& date, int secondsOfDay = 0) {
        set(column, FormatDateTime(date, secondsOfDay));
    }
    // Turns cents into a decimal amount: 123456 is written as FormatFloat(1234.56).
    void setAmount(const char* column, qint64 cents) { set(column, FormatFloat(double(cents) / 100.0)); }
    const QStringList& fields() const { return fields_; }

  private:
    const QList<Column>& columns_;
    QHash<QString, int> index_;
    QStringList fields_;
};

// id is 1-based; type is a NameType value.
struct Name {
    int id = 0;
    int type = 0;
};

// A transaction before it is written.
struct Txn {
    // id is 1-based and equals the row's position in txns_ plus one. master is the id of the row
    // this one follows up, or the row's own id.
    int id = 0;
    int master = 0;
    QDate date;
    // Seconds of the day, from 08:00:00 to 17:59:59.
    int seconds = 0;
    qint64 cents = 0;
    // 0 when nameOf found no name of the wanted type.
    int nameId = 0;
    int from = 0;  // DEBITACCOUNTID
    int to = 0;    // CREDITACCOUNTID
    // Empty strings become empty fields. paid is set only by settleFlags.
    QString memo, refNo, receiptNo, eventCode, batch, paid;
    // Invalid unless the contribution has an event, in which case fillTransaction leaves EVENTDATE
    // empty.
    QDate eventDate;
};

// A follow-up row waiting for its turn: payments, credits, repayments, interest.
struct Pending {
    int due = 0;  // index of the transaction it becomes, at the earliest
    // The id of the bill, loan or debt this row follows up, or 0 for a row that becomes its own
    // master.
    int master = 0;
    qint64 cents = 0;
    int nameId = 0;
    int from = 0;
    int to = 0;
    QString memo;
};

// Holds one filer's names and transactions. The constructor draws the names, and makeTransactions
// must run once before transactions() is read.
class Committee {
  public:
    // random is held by reference and shared with the other committee, so it must outlive both.
    Committee(Random& random, const QString& filerId, int transactions, int names, bool candidate)
        : random_(random), filerId_(filerId), count_(transactions), candidate_(candidate) {
        makeNames(names);
    }

    const QString& filerId() const { return filerId_; }
    const std::vector<Name>& names() const { return names_; }
    const std::vector<Txn>& transactions() const { return txns_; }

    // Follow-ups take priority: a due Pending becomes the next row before any new event is drawn.
    // The loop stops once count_ rows exist, so follow-ups scheduled past the end are never
    // written.
    void makeTransactions() {
        txns_.reserve(size_t(count_));
        // The opening row moves 1500.00 from account 620 into 100, with no name.
        if (count_ > 0) add(620, 100, 0, 150000, QStringLiteral("Previous surplus"));
        while (int(txns_.size()) < count_) {
            if (emitDue()) continue;
            nextEvent();
        }
        // Runs after the last row, so every payment and credit in txns_ counts toward its bill.
        settleFlags();
    }

  private:
    void makeNames(int count) {
        // Every type the transactions need comes first, so even a small committee has them all.
        const int fixed[] = {kBank, kVendor, kVendor, kPac, kCandidateCommittee, kParty, kPartnership,
                             kCorporation, kLabor, kCandidateFamily, kOther};
        // Ids are i + 1. With fewer than 11 names, only the first types of fixed are made, and
        // individuals appear only from the twelfth name on.
        for (int i = 0; i < count; ++i) {
            int type = kIndividual;
            if (i < int(std::size(fixed))) {
                type = fixed[i];
            } else {
                // Past the fixed list, 80% of names are individuals, 8% vendors, 5% PACs and 2%
                // candidate committees. The last 5% goes to parties, partnerships and corporations
                // (1% each), labor (0.7%), candidate family (0.6%), other (0.4%) and banks (0.3%).
                const int r = random_.below(1000);
                type = r < 800   ? kIndividual
                       : r < 880 ? kVendor
                       : r < 930 ? kPac
                       : r < 950 ? kCandidateCommittee
                       : r < 960 ? kParty
                       : r < 970 ? kPartnership
                       : r < 980 ? kCorporation
                       : r < 987 ? kLabor
                       : r < 993 ? kCandidateFamily
                       : r < 996 ? kBank
                                 : kOther;
            }
            names_.push_back({i + 1, type});
            // byType_ keeps ids in creation order, which is the order nameOf's skew favors from
            // the front.
            byType_[type].push_back(i + 1);
        }
    }

    // A name of the type; individuals are picked unevenly, so that some give again and again.
    int nameOf(int type) {
        // Returns 0 when the committee has no name of this type, and the row is then written with
        // NAMEID 0.
        const auto it = byType_.find(type);
        if (it == byType_.end() || it->second.empty()) return 0;
        const std::vector<int>& ids = it->second;
        const int n = int(ids.size());
        // For individuals the index is drawn below a random bound, which favors low indexes. With
        // four individuals, index 0 comes up about 52% of the time and index 3 only 1 time in 16.
        const int i = type == kIndividual ? random_.below(random_.below(n) + 1) : random_.below(n);
        return ids[size_t(i)];
    }

    // Places rows linearly by position over the 1460 days, so dates never go backwards. With 1000
    // rows, index 500 gets day 1460*500/999 = 730 after kFirstDay, and index 999 gets kLastDay. A
    // single row gets kFirstDay.
    QDate dateAt(int index) const {
        const qint64 span = kFirstDay.daysTo(kLastDay);
        return kFirstDay.addDays(count_ > 1 ? span * index / (count_ - 1) : 0);
    }

    // The returned reference points into txns_ and is used only before the next add.
    Txn& add(int from, int to, int nameId, qint64 cents, const QString& memo = QString(), int master = 0) {
        Txn t;
        t.id = int(txns_.size()) + 1;
        t.master = master == 0 ? t.id : master;
        t.date = dateAt(int(txns_.size()));
        // 8*3600 + below(36000) gives a time of day from 08:00:00 to 17:59:59.
        t.seconds = 8 * 3600 + random_.below(10 * 3600);
        t.cents = cents;
        t.nameId = nameId;
        t.from = from;
        t.to = to;
        t.memo = memo;
        txns_.push_back(t);
        return txns_.back();
    }

    // Schedules a row delay positions past the current end. With 40 rows and a delay of 5, due is
    // 45, so the row becomes index 45 (id 46) at the earliest, or later if other due rows come
    // first.
    void later(int delay, int master, qint64 cents, int nameId, int from, int to, const QString& memo = {}) {
        pending_.push_back({int(txns_.size()) + delay, master, cents, nameId, from, to, memo});
    }

    bool emitDue() {
        const int now = int(txns_.size());
        // Scans in scheduling order and emits only the first due entry per call. makeTransactions
        // calls again before drawing a new event, so several due entries come out in the order
        // they were scheduled, not by due index.
        for (size_t i = 0; i < pending_.size(); ++i) {
            if (pending_[i].due > now) continue;
            const Pending p = pending_[i];
            pending_.erase(pending_.begin() + std::ptrdiff_t(i));
            Txn& t = add(p.from, p.to, p.nameId, p.cents, p.memo, p.master);
            // A row paid out of account 100 gets reference number 1000 + id, the same as cash
            // expenses: id 57 gives 1057.
            if (p.from == 100) t.refNo = QString::number(1000 + t.id);
            return true;
        }
        return false;
    }

    // Repeated amounts in the list weight the common gifts. One gift in ten is replaced by any
    // amount from 5.00 to 600.00, and the list draw still happens first, so the number of draws
    // stays the same.
    qint64 contributionCents() {
        static const int dollars[] = {10, 20, 25, 50, 50, 100, 100, 100, 150, 200, 250, 250, 500, 1000, 2500};
        qint64 cents = qint64(dollars[random_.below(int(std::size(dollars)))]) * 100;
        if (random_.percent(10)) cents = random_.between(500, 60000);
        return cents;
    }
    // 70% of expenses are any amount from 20.00 to 1500.00; the rest are whole dollars from 100 to
    // 2000.
    qint64 expenseCents() { return random_.percent(70) ? random_.between(2000, 150000) : random_.between(100, 2000) * 100; }

    // from is the account the gift comes out of, into 100, and the giver is drawn from type.
    void contribution(int from, int type) {
        const int nameId = nameOf(type);
        Txn& t = add(from, 100, nameId, contributionCents());
        // Each optional field has its own chance, so any combination of reference, receipt, batch
        // and event can occur.
        if (random_.percent(60)) t.refNo = QString::number(random_.between(100, 9999));
        if (random_.percent(30)) t.receiptNo = QStringLiteral("R%1").arg(t.id);
        // The batch is named after the row's date in yyMMdd form, so gifts on the same day share a
        // batch.
        if (random_.percent(20)) t.batch = QStringLiteral("B%1").arg(t.date.toString(QStringLiteral("yyMMdd")));
        if (random_.percent(15)) {
            t.eventCode = text(random_.pick(kEvents));
            t.eventDate = t.date.addDays(-random_.below(5));
        }
        // Now and then a contributor is refunded (the refund is its own master).
        if (type == kIndividual && random_.percent(2))
            later(random_.between(3, 60), 0, t.cents, nameId, 100, 210, QStringLiteral("Refund of contribution"));
    }

    // A draw of 0..999 picks one event. 62.8% of events are contributions, individuals alone
    // making 52%; after those come small lumps, cash expenses, bills, loans, in-kind gifts,
    // transferred debts and rarer kinds.
    void nextEvent() {
        const int r = random_.below(1000);
        if (r < 520) return contribution(210, kIndividual);
        if (r < 580) return contribution(220, kPac);
        if (r < 590) return contribution(221, kCandidateCommittee);
        if (r < 597) return contribution(222, kParty);
        if (r < 604) return contribution(223, kPartnership);
        if (r < 611) return contribution(224, kCorporation);
        if (r < 618) return contribution(225, kLabor);
        if (r < 628) return contribution(211, kCandidateFamily);
        if (r < 650) {
            // An unitemized lump of 20.00 to 900.00 from account 200, with no name.
            add(200, 100, 0, random_.between(2000, 90000), QStringLiteral("Small contributions"));
            return;
        }
        if (r < 770) {  // cash operating expense
            Txn& t = add(100, 700, nameOf(kVendor), expenseCents(), text(random_.pick(kExpenseMemos)));
            t.refNo = QString::number(1000 + t.id);
            return;
        }
        if (r < 840) {  // bill, with its payments and credits to come
            // The extra 5000 cents keep every bill at 70.00 or more.
            const qint64 cents = expenseCents() + 5000;
            const int vendor = nameOf(kVendor);
            const Txn& bill = add(400, 700, vendor, cents, text(random_.pick(kBillMemos)));
            const int id = bill.id;
            // plan runs 0..19. 13 bills in 20 are paid in full at once, and 3 in 20 in two halves,
            // the second half taking the odd cent. 2 in 20 get a 10% credit and then the rest, 1
            // in 20 has only a third paid, and 1 in 20 gets no follow-up.
            const int plan = random_.below(20);
            if (plan < 13) {
                later(random_.between(5, 200), id, cents, vendor, 100, 400);
            } else if (plan < 16) {
                later(random_.between(5, 100), id, cents / 2, vendor, 100, 400);
                later(random_.between(100, 300), id, cents - cents / 2, vendor, 100, 400);
            } else if (plan < 18) {
                // The credit and the remaining payment add up to the bill exactly: 12345 cents
                // gives 1234 and 11111.
                const qint64 credit = cents / 10;
                later(random_.between(2, 50), id, credit, vendor, 700, 400, QStringLiteral("Credit for damaged goods"));
                later(random_.between(60, 200), id, cents - credit, vendor, 100, 400);
            } else if (plan < 19) {
                later(random_.between(5, 100), id, cents / 3, vendor, 100, 400);
            }
            return;
        }
        if (r < 850) {  // loan received, interest accrued, repaid
            // 80% of loans use account 300 and the rest 310. The lender is a bank or a candidate
            // family member, each half the time.
            const bool campaign = random_.percent(80);
            const int account = campaign ? 300 : 310;
            const int lender = random_.percent(50) ? nameOf(kBank) : nameOf(kCandidateFamily);
            // Loans are whole hundreds of dollars from 1000.00 to 20000.00.
            const qint64 cents = qint64(random_.between(10, 200)) * 10000;
            const int id = add(account, 100, lender, cents, QStringLiteral("Loan")).id;
            // Interest is 1% of the principal and goes into 420. Half the principal is repaid, and
            // 60% of loans later get the other half: 5000.00 gives 50.00 of interest and two
            // repayments of 2500.00.
            later(random_.between(50, 400), id, cents / 100, lender, account, 420, QStringLiteral("Interest"));
            later(random_.between(100, 800), id, cents / 2, lender, 100, account);
            if (random_.percent(60)) later(random_.between(800, 2000), id, cents - cents / 2, lender, 100, account);
            return;
        }
        if (r < 865) {  // in-kind contribution, expended at once
            // The gift (500 into 100) and its use (100 into 510) share amount and giver, and the
            // second row names the first as its master, so they form one pair.
            const int giver = nameOf(random_.percent(80) ? kIndividual : kCorporation);
            const qint64 cents = random_.between(20, 800) * 100;
            const int id = add(500, 100, giver, cents, QStringLiteral("Food and drinks for volunteers")).id;
            add(100, 510, giver, cents, QStringLiteral("Food and drinks for volunteers"), id);
            return;
        }
        if (r < 870) {  // debt taken over from a previous committee, paid off over time
            const int vendor = nameOf(kVendor);
            const qint64 cents = random_.between(100, 3000) * 100;
            // A debt row goes from 630 into account 1. settleFlags counts the later payments into
            // 630 against it.
            const int id = add(630, 1, vendor, cents, QStringLiteral("Debt of previous committee")).id;
            later(random_.between(10, 300), id, cents / 2, vendor, 100, 630);
            if (random_.percent(70)) later(random_.between(300, 900), id, cents - cents / 2, vendor, 100, 630);
            return;
        }
        // No loans made by the committee (100 -> 320): the report's closing equity leaves them out.
        if (r < 900) {
            add(100, 450, 0, random_.between(1000, 25000), QStringLiteral("Small expenditures"));
            return;
        }
        if (r < 915) {
            // Interest of 0.01 to 50.00 from a bank.
            add(230, 100, nameOf(kBank), random_.between(1, 5000), QStringLiteral("Interest"));
            return;
        }
        if (r < 925) {
            add(710, 100, nameOf(kVendor), random_.between(500, 20000), QStringLiteral("Refund of deposit"));
            return;
        }
        if (r < 935) {
            add(240, 100, nameOf(kOther), random_.between(500, 50000), QStringLiteral("Sale of equipment"));
            return;
        }
        if (r < 950) {
            add(100, 440, nameOf(kOther), random_.between(500, 50000), QStringLiteral("Donation to charity"));
            return;
        }
        if (r < 960) {
            add(610, 100, nameOf(kPac), random_.between(100, 5000) * 100, QStringLiteral("Transfer"));
            return;
        }
        if (r < 965) {
            add(100, 600, nameOf(kParty), random_.between(100, 5000) * 100, QStringLiteral("Transfer"));
            return;
        }
        if (r < 980) {
            Txn& t = add(100, 810, nameOf(kCandidateCommittee), random_.between(50, 500) * 100);
            t.refNo = QString::number(1000 + t.id);
            return;
        }
        if (r < 990) {
            add(100, 811, nameOf(kPac), random_.between(50, 500) * 100);
            return;
        }
        // Draws 990..999 end here: 1% of events pay 50.00 to 500.00 to a party through 812.
        add(100, 812, nameOf(kParty), random_.between(50, 500) * 100);
    }

    // Bills and transferred debts: "T" once paid off, "F" while open, empty before the first
    // payment or credit.
    void settleFlags() {
        // Sums every follow-up paid into 400 or 630 by its master id. Interest goes into 420 and
        // refunds are their own master, so neither counts.
        std::map<int, qint64> settled;
        for (const Txn& t : txns_)
            if (t.master != t.id && (t.to == 400 || t.to == 630)) settled[t.master] += t.cents;
        for (Txn& t : txns_) {
            // Only bills (400 to 700) and transferred debts (630 to 1) get a flag. A 100.00 bill
            // with one 50.00 half-payment is F, with both halves it is T, and a bill with no
            // follow-up keeps PAID empty.
            if (!((t.from == 400 && t.to == 700) || (t.from == 630 && t.to == 1))) continue;
            const auto it = settled.find(t.id);
            if (it == settled.end()) continue;
            t.paid = it->second >= t.cents ? QStringLiteral("T") : QStringLiteral("F");
        }
    }

    // Shared with the other committee and the row fillers; the order in which WriteDemoCommittee
    // uses it fixes the output.
    Random& random_;
    QString filerId_;
    int count_;
    bool candidate_;
    std::vector<Name> names_;
    // Name ids for each NameType, filled by makeNames and read by nameOf.
    std::map<int, std::vector<int>> byType_;
    std::vector<Txn> txns_;
    // Follow-ups not yet written, in the order they were scheduled.
    std::vector<Pending> pending_;
};

// Draws of 742 and 42 give (520)742-0042; the second number is zero-padded to four digits.
QString phone(Random& random) {
    return QStringLiteral("(520)%1-%2").arg(random.between(200, 999)).arg(random.between(0, 9999), 4, 10, QLatin1Char('0'));
}

// The city's three-digit prefix plus two digits 01..99: 857 and 7 give 85707. 30% also get a
// four-digit extension such as -0042.
QString zip(Random& random, const City& city) {
    QString z = text(city.zip) + QStringLiteral("%1").arg(random.between(1, 99), 2, 10, QLatin1Char('0'));
    if (random.percent(30)) z += QStringLiteral("-%1").arg(random.between(1, 9999), 4, 10, QLatin1Char('0'));
    return z;
}

// Draws happen in a fixed order (date, time, city, then the name parts and fields). Changing which
// fields are filled, or in what order, shifts every later value in the file.
void fillName(RowBuilder& row, Random& random, const QString& filerId, const Name& name) {
    row.clear();
    row.set("FILERID", filerId);
    row.set("NAMEID", name.id);
    // The creation day falls anywhere from kFirstDay up to the day before kLastDay.
    const QDate created = kFirstDay.addDays(random.below(int(kFirstDay.daysTo(kLastDay))));
    row.setDate("NAMETS", created, 8 * 3600 + random.below(10 * 3600));
    row.set("NAMETYPEID", name.type);
    const City& city = kCities[size_t(random.below(int(kCities.size())))];
    QString display;
    // Individuals and candidate family members get a person's name, occupation and employer; every
    // other type gets an organization name.
    const bool person = name.type == kIndividual || name.type == kCandidateFamily;
    if (person) {
        display = text(random.pick(kLastNames)) + QStringLiteral(", ") + text(random.pick(kFirstNames));
        // 40% of person names get a middle initial from A to Z.
        if (random.percent(40)) display += QLatin1Char(' ') + QChar(QLatin1Char('A' + random.below(26)));
        if (random.percent(3)) display += QStringLiteral(", JR");
        row.set("OCCUPATION", text(random.pick(kOccupations)));
        row.set("EMPLOYER", text(random.pick(kEmployers)));
        // Candidate family is always FAM. Individuals are FAM 2% of the time and IND otherwise,
        // and because || short-circuits, family members skip that draw.
        row.set("USER4", name.type == kCandidateFamily || random.percent(2) ? QStringLiteral("FAM")
                                                                           : QStringLiteral("IND"));
    } else {
        const QString word = text(random.pick(kOrgWords));
        switch (name.type) {
            case kPac:
                display = word + QStringLiteral(" ACTION PAC");
                // PACID is a 3, two random digits, a dash and the name id modulo 10000 padded to
                // four digits: id 7 with a draw of 42 gives 342-0007. Candidate committees use 1
                // in place of the 3.
                row.set("PACID", QStringLiteral("3%1-%2").arg(random.between(10, 99)).arg(name.id % 10000, 4, 10, QLatin1Char('0')));
                row.set("USER4", random.percent(15) ? QStringLiteral("SPAC") : QStringLiteral("PAC"));
                break;
            case kBank: display = word + QStringLiteral(" NATIONAL BANK"); break;
            case kVendor: display = word + QLatin1Char(' ') + text(random.pick(kVendors)) + QStringLiteral(" LLC"); break;
            case kCandidateCommittee:
                display = text(random.pick(kLastNames)) + QStringLiteral(" FOR COUNCIL");
                row.set("PACID", QStringLiteral("1%1-%2").arg(random.between(10, 99)).arg(name.id % 10000, 4, 10, QLatin1Char('0')));
                break;
            case kParty: display = word + QStringLiteral(" COUNTY PARTY"); break;
            case kPartnership: display = word + QStringLiteral(" PARTNERS LP"); break;
            case kCorporation: display = word + QStringLiteral(" HOLDINGS INC"); break;
            case kLabor: display = word + QStringLiteral(" TEACHERS UNION"); break;
            default: display = word + QStringLiteral(" ASSOCIATION"); break;
        }
        // Only organizations can get an email, half of them, built from the name id.
        if (random.percent(50)) row.set("EMAIL", QStringLiteral("info%1@example.org").arg(name.id));
    }
    // Display names are cut to 50 characters.
    row.set("NAME", display.left(50));
    row.set("ADDRESS1", QStringLiteral("%1 %2").arg(random.between(1, 9999)).arg(text(random.pick(kStreets))));
    if (random.percent(10)) row.set("ADDRESS2", QStringLiteral("APT %1").arg(random.between(1, 400)));
    row.set("CITY", text(city.name));
    row.set("STATE", text(city.state));
    row.set("ZIP", zip(random, city));
    if (random.percent(60)) row.set("PHONE", phone(random));
    // The modified stamp uses the creation day with a time of day drawn separately.
    row.setDate("MODIFIED_DATE", created, 8 * 3600 + random.below(10 * 3600));
    row.set("MODIFIED_USER", QStringLiteral("USER"));
    row.set("DELETED", QStringLiteral("F"));
}

// Makes no draws, so transaction rows leave the random sequence alone. TRANSDATE is written with
// seconds 0, while TRANSTS and MODIFIED_DATE carry the time.
void fillTransaction(RowBuilder& row, const QString& filerId, const Txn& t) {
    row.clear();
    row.set("FILERID", filerId);
    row.set("TRANSID", t.id);
    row.setDate("TRANSTS", t.date, t.seconds);
    row.set("MASTERTRANSID", t.master);
    row.setDate("TRANSDATE", t.date);
    row.setAmount("AMOUNT", t.cents);
    row.set("NAMEID", t.nameId);
    // to is written as CREDITACCOUNTID and from as DEBITACCOUNTID.
    row.set("CREDITACCOUNTID", t.to);
    row.set("DEBITACCOUNTID", t.from);
    row.set("REFNO", t.refNo);
    row.set("RECEIPTNO", t.receiptNo);
    row.set("PAID", t.paid);
    row.set("EVENTCODE", t.eventCode);
    if (t.eventDate.isValid()) row.setDate("EVENTDATE", t.eventDate);
    row.set("TRANSMEMO", t.memo);
    row.set("DEPOSITBATCH", t.batch);
    row.setDate("MODIFIED_DATE", t.date, t.seconds);
    row.set("MODIFIED_USER", QStringLiteral("USER"));
    row.set("DELETED", QStringLiteral("F"));
}

// All text is fixed except two street numbers, which draw from random. The candidate committee
// gets type 1 and the CAND* fields; the other gets type 2 and none of them.
void fillCommittee(RowBuilder& row, Random& random, const QString& filerId, bool candidate) {
    row.clear();
    row.set("FILERID", filerId);
    row.set("COMMITTEETYPEID", candidate ? 1 : 2);
    row.set("NAME", candidate ? QStringLiteral("FRIENDS OF DANA ALVAREZ FOR MAYOR")
                              : QStringLiteral("SONORAN DESERT ACTION COMMITTEE"));
    row.set("ADDRESS1", candidate ? QStringLiteral("210 N CHURCH AVE") : QStringLiteral("4500 E SPEEDWAY BLVD"));
    row.set("ADDRESS2", candidate ? QStringLiteral("SUITE 100") : QString());
    row.set("CITY", QStringLiteral("TUCSON"));
    row.set("STATE", QStringLiteral("AZ"));
    row.set("ZIP", candidate ? QStringLiteral("857011234") : QStringLiteral("85712"));
    row.set("PHONE", candidate ? QStringLiteral("5205550100") : QStringLiteral("5205550200"));
    row.set("EMAIL", candidate ? QStringLiteral("treasurer@alvarezformayor.example") : QStringLiteral("info@sonoran.example"));
    row.set("CHNAME", candidate ? QStringLiteral("ROBERT GARCIA") : QStringLiteral("LINDA PE\u00d1A"));
    row.set("CHADDRESS1", QStringLiteral("%1 E 5TH ST").arg(random.between(100, 999)));
    row.set("CHCITY", QStringLiteral("TUCSON"));
    row.set("CHSTATE", QStringLiteral("AZ"));
    row.set("CHZIP", QStringLiteral("85705"));
    row.set("TRNAME", candidate ? QStringLiteral("MARY CHEN") : QStringLiteral("PAUL WRIGHT"));
    row.set("TRADDRESS1", QStringLiteral("%1 N STONE AVE").arg(random.between(100, 999)));
    row.set("TRCITY", QStringLiteral("TUCSON"));
    row.set("TRSTATE", QStringLiteral("AZ"));
    row.set("TRZIP", QStringLiteral("85701"));
    row.set("TRPHONE", QStringLiteral("5205550111"));
    if (candidate) {
        row.set("CANDNAME", QStringLiteral("DANA ALVAREZ"));
        row.set("CANDADDRESS1", QStringLiteral("77 W CONGRESS ST"));
        row.set("CANDCITY", QStringLiteral("TUCSON"));
        row.set("CANDSTATE", QStringLiteral("AZ"));
        row.set("CANDZIP", QStringLiteral("85701"));
        row.set("CANDPARTY", QStringLiteral("INDEPENDENT"));
        row.set("CANDOFFICEID", 1001);
        row.set("CANDCOUNTYID", 10);
        row.set("CANDINCUMBANT", QStringLiteral("F"));
        row.set("CANDOFFICENAME", QStringLiteral("Mayor"));
        row.set("CANDYEAR", 2024);
    }
    row.set("FINANCIALINSTITUTION1", QStringLiteral("SAGUARO NATIONAL BANK"));
    row.setDate("REG_DATE", QDate(2020, 11, 16));
    row.set("OUTOFSTATE", QStringLiteral("F"));
    row.set("REALLOCATIONFLAG", QStringLiteral("N"));
    row.set("GENREPORTFLAG", QStringLiteral("N"));
    row.setDate("MODIFIED_DATE", QDate(2020, 11, 16), 10 * 3600 + 1800);
    row.set("MODIFIED_USER", QStringLiteral("USER"));
    row.set("DELETED", QStringLiteral("F"));
}

// Carries a writer's reason out of the nested loops to the single catch, which cancels the file.
struct WriteFailed {
    QString text;
};

}  // namespace

// The large committee is generated first, then the small one, and then rows are filled in filer-ID
// order, all from one Random. The bytes therefore depend on that order as well as on the options.
bool WriteDemoCommittee(const QString& path, const QList<QList<Column>>& columns,
                        const DemoCommitteeOptions& options, QString* error) {
    // One column list is needed for each table in kTables, because the loop below indexes columns
    // by table.
    if (columns.size() != kTables.size()) {
        *error = QStringLiteral("The columns of every table of the backup are needed.");
        return false;
    }
    Random random(options.seed);
    // Negative option values count as zero.
    Committee large(random, kDemoFilerId, std::max(0, options.transactions), std::max(0, options.names), true);
    large.makeTransactions();
    // The small second committee: a committee that keeps books beside the first.
    Committee small(random, kDemoSecondFilerId, std::min(60, std::max(0, options.transactions)),
                    std::min(25, std::max(0, options.names)), false);
    small.makeTransactions();
    const Committee* committees[] = {&large, &small};
    // Sorted by filer ID, as a backup lists them.
    std::sort(std::begin(committees), std::end(committees),
              [](const Committee* a, const Committee* b) { return a->filerId() < b->filerId(); });

    TextFile::Writer file(path);
    try {
        // Every write goes through this lambda, which turns a failure into WriteFailed so that
        // nothing further is written.
        const auto line = [&](const QStringList& fields) {
            QString why;
            if (!file.writeFields(fields, &why)) throw WriteFailed{why};
        };
        QString why;
        // The open is inside the try, so a failed open takes the same path as a failed write.
        if (!file.open(&why)) throw WriteFailed{why};
        line({QStringLiteral("!HDR"), QStringLiteral("PROD"), QStringLiteral("VER"), QStringLiteral("NAME"),
              QStringLiteral("DATE")});
        // A fixed moment, so the same options give the same bytes.
        line({QStringLiteral("HDR"), kProduct, QString::number(VersionNumber()), kName,
              QStringLiteral("2025010109:00:00")});
        // rows[t] counts the data rows of each table, not the heading lines, for the end mark.
        QList<qint64> rows(kTables.size(), 0);
        for (int t = 0; t < kTables.size(); ++t) {
            const QString& table = kTables.at(t);
            // Each section opens with '!' and the table name, followed by its column names, even
            // for tables that get no rows.
            QStringList head{QLatin1Char('!') + table};
            for (const Column& c : columns.at(t)) head << c.name;
            line(head);
            RowBuilder row(columns.at(t));
            QStringList fields;
            // Copies the builder's fields and puts the table name in front, the layout a data line
            // has.
            const auto emitRow = [&]() {
                fields = row.fields();
                fields.prepend(table);
                line(fields);
                ++rows[t];
            };
            for (const Committee* c : committees) {
                // Table 0 gets one committee row per filer, table 1 each filer's names and table 2
                // its transactions; c == &large marks the candidate committee.
                if (t == 0) {
                    fillCommittee(row, random, c->filerId(), c == &large);
                    emitRow();
                } else if (t == 1) {
                    for (const Name& n : c->names()) {
                        fillName(row, random, c->filerId(), n);
                        emitRow();
                    }
                } else if (t == 2) {
                    // Later sections (the filings) are written empty: a demo committee has filed nothing.
                    for (const Txn& x : c->transactions()) {
                        fillTransaction(row, c->filerId(), x);
                        emitRow();
                    }
                }
            }
        }
        // The end mark a backup ends with, so the file restores as a complete one.
        line({kEndMark, QString::number(rows[0]), QString::number(rows[1]), QString::number(rows[2])});
        // A failed commit is handled like any other write failure.
        if (!file.commit(&why)) throw WriteFailed{why};
    } catch (const WriteFailed& e) {
        // Any failure cancels the file, and a generic message stands in when the writer gave no
        // reason.
        file.cancel();
        *error = e.text.isEmpty() ? QStringLiteral("The file could not be written.") : e.text;
        return false;
    }
    return true;
}
