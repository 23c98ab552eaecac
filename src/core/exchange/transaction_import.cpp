/*
 * Imports transactions from a delimited file into the committee's books, steered by an import map
 * that names the file's columns and turns its type values into kinds. Import reads the whole file
 * twice with the same Importer: a check pass parses every line, matches or notes names, and
 * gathers refusals and counts. Only when nothing is refused and this is not a dry run does a write
 * pass insert the names and rows in one unit of work. The name list and its index built while
 * checking carry over to writing, and the write is given up unless its counts and totals agree
 * with the check. The free functions serve the same map for previews, type lists and single lines.
 */
#include "core/exchange/transaction_import.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <memory>

#include "core/ledger/kinds.h"
#include "core/limits/limits.h"
#include "platform/clock.h"
#include "store/change_set.h"
#include "store/code_page.h"
#include "store/columns.h"
#include "store/db_error.h"
#include "store/helpers.h"
#include "store/index_statistics.h"
#include "store/next_id_retry.h"
#include "store/opt_data.h"
#include "store/statement.h"
#include "store/tdm.h"
#include "store/unit_of_work.h"

namespace TransactionImport {

namespace {

// The stamp written to MODIFIED_USER on every name and row this import inserts.
const QString kUser = QStringLiteral("USER");
// The largest amount one line may carry: a typing slip of a few digits is refused before it
// reaches the books.
constexpr std::int64_t kMaxCents = std::int64_t(1000000000) * 100;
// The name type offered first when a kind allows several types and neither the line nor the map's
// defaults give one.
constexpr int kVendor = 4;

// The characters of `text` that the books cannot hold: those outside Windows-1252, in which the
// backup and the exchange files are written, and control characters. Empty when all can be held.
QString UnwritableCharacters(const QString& text) {
    QStringList found;
    for (QChar c : text) {
        // Characters below 0x20 and 0x7F are refused even if the code page holds them; tabs and
        // line breaks have already become blanks by cleanValue before the fields are checked.
        const bool control = c.unicode() < 0x20 || c.unicode() == 0x7F;
        if (!control && CodePage::Writable(c)) continue;
        // Control characters and halves of a pair are named by their number, the rest shown.
        const QString shown = control || c.isSurrogate()
                                  ? QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper()
                                  : QStringLiteral("\"%1\"").arg(c);
        // Each offending character is listed once, so a value with three "€"-like misses yields
        // one entry, not three.
        if (!found.contains(shown)) found << shown;
    }
    return found.join(QStringLiteral(", "));
}

// A value as the books keep it: line breaks and tabs inside a quoted value become blanks (the
// backup file has one line per row), surrounding blanks go.
QString cleanValue(QString v) {
    // Runs on every value read through value(), before the character check, so a quoted value
    // spanning lines is stored as one line and is not refused for its line breaks.
    for (QChar& c : v)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) c = QLatin1Char(' ');
    return v.trimmed();
}

// Keeps the first five digits, skipping anything else: "12345-6789" gives "12345", "(12) 345"
// gives "12345", and "1234" gives "1234" since fewer than five are kept as they are.
QString zip5(const QString& zip) {
    QString digits;
    for (QChar c : zip) {
        if (c.isDigit()) digits += c;
        if (digits.size() == 5) break;
    }
    return digits;
}

// Key of index_: the type, a bar, then the name with runs of blanks collapsed and upper-cased, so
// "  ann  smith" and "Ann Smith" of type 1 both give "1|ANN SMITH".
QString nameKey(int type, const QString& name) {
    return QString::number(type) + QLatin1Char('|') + name.simplified().toUpper();
}

// Wording for refusals that name a kind by its number and title.
QString accountsText(int kind) {
    const TransactionKind& k = KindByNumber(kind);
    return QStringLiteral("kind %1 (%2)").arg(kind).arg(k.title);
}

// The name types a kind's rows may carry, in the order they are offered.
QList<int> allowedTypes(const TransactionKind& k) {
    // A kind with any other scope gets an empty list; readRow returns before asking for types when
    // the scope is None or the name is hidden.
    if (k.nameScope == NameTypeScope::Listed) return k.nameTypes;
    if (k.nameScope == NameTypeScope::All) return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    return {};
}

// The type of a name type field: a number 1..11 or a code ("I", "V", "CC").
int nameTypeOf(const QString& text) {
    // A number outside 1..11 is refused with -1 at once; only text that is not a number goes to
    // the code lookup.
    bool ok = false;
    const int n = text.toInt(&ok);
    if (ok) return n >= 1 && n <= 11 ? n : -1;
    return NameTypeFromCode(text.toUpper());
}

// One stored-as-is field of the map, the table and column whose width limits it, and the word used
// for it in a refusal.
struct Width {
    const char* field;
    const char* table;
    const char* column;
    const char* label;
};
// The fields stored as they are, with the column that holds them.
constexpr Width kWidths[] = {
    {"memo", "TRANSACT", "TRANSMEMO", "memo"},     {"check", "TRANSACT", "REFNO", "check number"},
    {"address1", "NAMELIST", "ADDRESS1", "address"}, {"address2", "NAMELIST", "ADDRESS2", "address 2"},
    {"city", "NAMELIST", "CITY", "city"},          {"state", "NAMELIST", "STATE", "state"},
    {"zip", "NAMELIST", "ZIP", "ZIP"},             {"employer", "NAMELIST", "EMPLOYER", "employer"},
    {"occupation", "NAMELIST", "OCCUPATION", "occupation"},
};

// A name the file's lines use: one of the committee's, or one to add.
struct NameEntry {
    int nameId = 0;      // the committee's name, or the added one's once written
    bool pending = false;  // to be added
    int type = 0;
    QString matchZip;    // the first five digits it is matched by; fixed once made
    QString user4;
    QString name;
    // A name to add: what it is stored with, from the first line of it that has an address.
    QString address1, address2, city, state, zip, employer, occupation;
    // Line of the file where the name was first needed; a refusal from finishNames is reported at
    // this line.
    int firstLine = 0;
    // Set on the first line that uses the entry, so each name is counted once as matched or added
    // and only used names are checked against caps.
    bool used = false;
    Currency counted;  // the file's contributions that count against its cap
};

// One line read and checked.
struct Row {
    // Row is only used when readRow returned no reason, by which point kind, date and amount are
    // set.
    int kind = -1;
    QDate date;
    Currency amount;
    int entry = -1;  // index of the name; -1 for kinds without one
    QString memo;
    QString check;
};

// Holds the state shared by the check pass and the write pass; both read the same path with the
// same map and fill the caller's Result through r_.
class Importer {
  public:
    // Today's date is taken once here, so both passes judge two-digit years and future dates
    // against the same day.
    Importer(const Book& book, const ImportMap::Map& map, ProgressSink& sink, Result& r)
        : book_(book), dm_(book.dm()), map_(map), sink_(sink), r_(r), today_(Clock::now().date()) {}

    // Reads the file once, checking every line; false when the file or the map fails (r_.error).
    bool check() {
        // Names are loaded only for the check; write relies on the entries left behind by it and
        // must not be called unless check succeeded.
        if (!start()) return false;
        if (!loadNames()) return false;
        return pass(false);
    }

    // Writes every line; throws DbError; false when stopped or when the file changed.
    bool write() {
        // Everything the write pass inserts belongs to this unit of work and is committed only at
        // the end, after the counts agree.
        UnitOfWork work(dm_, QStringLiteral("Import transactions"));
        // The next free ids are read once here and then advanced after each insert, rather than
        // read per row.
        nextTrans_ = NextID(dm_, book_.filerId(), QStringLiteral("Transact"), QStringLiteral("Transid"));
        nextName_ = NextID(dm_, book_.filerId(), QStringLiteral("NameList"), QStringLiteral("NameID"));
        // The check's figures are kept and the counters reset so the write pass recounts from
        // zero; names matched and added are not reset because readRow counts them only when not
        // writing.
        const Result checked = r_;
        r_.transactions = 0;
        r_.amountIn = r_.amountOut = Currency();
        r_.linesRead = 0;
        // A false here comes from cancel or a file error and returns before commit.
        if (!pass(true)) return false;
        // Any refusal, or a different count or total, means the file now reads differently from
        // what was checked; for example one line edited from 100.00 to 10.00 changes amountIn and
        // stops the write.
        if (!r_.refusals.isEmpty() || r_.transactions != checked.transactions || r_.amountIn != checked.amountIn ||
            r_.amountOut != checked.amountOut) {
            r_.error = QStringLiteral("The file changed while it was imported; nothing was written.");
            return false;
        }
        // The change set lists every account touched by an inserted row and, when names were
        // added, their ids, and is committed with the work.
        ChangeSet made = ChangeSet::transactions(book_.filerId(), QList<int>(accounts_.begin(), accounts_.end()));
        if (!added_.isEmpty()) made += ChangeSet::names(book_.filerId(), added_);
        work.commit(made);
        return true;
    }

    // The contributors the file takes over their cap (only where the caps are checked).
    void findOverCap() {
        // When the warning does not apply, overCap stays empty.
        if (!OverlimitWarningApplies(book_)) return;
        const int cycle = dm_.opt().CurrentCycle;
        const LimitCommittee committee = ReadLimitCommittee(book_);
        for (const NameEntry& e : entries_) {
            // Entries whose refunds in the file equal or exceed their contributions have nothing
            // counted against the cap and are skipped.
            if (!e.used || e.counted <= Currency()) continue;
            const std::optional<ContributorClass> cls = classOf(e);
            if (!cls) continue;
            Currency given;
            Currency cap;
            // A name still to be added has given nothing before; its cap comes from the limit for
            // its class, the cycle, the clean-elections setting and the office level of the
            // candidate's office.
            if (e.pending) {
                const int type = *cls == ContributorClass::Individual ? kIndividualContributionType
                                 : *cls == ContributorClass::PAC      ? kPACContributionType
                                                                      : kSuperPACContributionType;
                cap = LimitAmount(dm_, cycle, type, committee.cleanElections, OfficeLevelOf(committee.candOfficeId));
            } else {
                const LimitStanding s = ContributorStanding(book_, *cls, e.nameId);
                cap = s.cap;
                given = s.given;
            }
            // Over the cap only when the total strictly exceeds it: given 2,800.00 plus 200.00 in
            // the file against a cap of 3,000.00 is not reported, 200.01 is.
            const Currency total = given + e.counted;
            if (total > cap) r_.overCap.append({e.name, total, cap});
        }
    }

  private:
    // Checks the file's encoding and the map before any line is read; each failure sets r_.error
    // and stops the import.
    bool start() {
        QString error;
        if (!Delimited::DetectEncoding(path_, map_.encoding, &encoding_, &error)) {
            r_.error = QStringLiteral("File error: ") + error;
            return false;
        }
        // Date and amount have no fallback, so their columns must be mapped; the type may instead
        // come from a default kind.
        if (map_.heading(QStringLiteral("date")).isEmpty() || map_.heading(QStringLiteral("amount")).isEmpty()) {
            r_.error = QStringLiteral("The map must name the columns of the date and the amount.");
            return false;
        }
        if (map_.heading(QStringLiteral("type")).isEmpty() && !map_.defaultKind) {
            r_.error = QStringLiteral("The map must name the type column or give [defaults] kind=N.");
            return false;
        }
        if (map_.defaultKind && !IsKindNumber(*map_.defaultKind)) {
            r_.error = QStringLiteral("[defaults] kind=%1 is not a kind (0 to 48).").arg(*map_.defaultKind);
            return false;
        }
        for (const auto& k : map_.kinds) {
            if (!IsKindNumber(k.second)) {
                r_.error = QStringLiteral("[kinds] %1=%2: %2 is not a kind (0 to 48).").arg(k.first).arg(k.second);
                return false;
            }
        }
        if (map_.defaultNameType && (*map_.defaultNameType < 1 || *map_.defaultNameType > 11)) {
            r_.error = QStringLiteral("[defaults] nametype=%1 is not a name type (1 to 11).").arg(*map_.defaultNameType);
            return false;
        }
        return true;
    }

  public:
    // Must be called before check, since start and every pass read path_.
    void setPath(const QString& path) { path_ = path; }

  private:
    // Reads the headings and finds the column of each mapped field.
    bool readHeadings(Delimited::Reader& reader) {
        QStringList headings;
        int line = 0;
        if (!reader.next(&headings, &line)) {
            r_.error = reader.error().isEmpty() ? QStringLiteral("The file is empty.")
                                                : QStringLiteral("File error: ") + reader.error();
            return false;
        }
        // Kept so readRow can refuse lines that carry non-empty values past the last heading.
        headingCount_ = static_cast<int>(headings.size());
        column_.clear();
        QStringList missing;
        for (const auto& c : map_.columns) {
            int found = -1;
            for (qsizetype i = 0; i < headings.size(); ++i) {
                // Headings match the map's case-insensitively with blanks trimmed on both sides;
                // the first matching heading wins.
                if (headings.at(i).trimmed().compare(c.second.trimmed(), Qt::CaseInsensitive) == 0) {
                    found = static_cast<int>(i);
                    break;
                }
            }
            // Every mapped heading that is absent is collected, so one error names them all rather
            // than the first.
            if (found < 0) missing << QStringLiteral("%1=%2").arg(c.first, c.second);
            else column_.insert(c.first, found);
        }
        if (!missing.isEmpty()) {
            r_.error = QStringLiteral("The file has no column of these headings of the map: ") +
                       missing.join(QStringLiteral(", "));
            return false;
        }
        return true;
    }

    // Reads every name of the filer into entries_ in NAMEID order, so when several names share
    // type and text the lowest id is tried first.
    bool loadNames() {
        Statement q(dm_, QStringLiteral("SELECT NAMEID, NAMETYPEID, NAME, ZIP, USER4 FROM NAMELIST "
                                        "WHERE FILERID = :FILERID ORDER BY NAMEID"));
        q.bind(QStringLiteral(":FILERID"), book_.filerId());
        q.run();
        while (q.next()) {
            NameEntry e;
            e.nameId = q.integer(0);
            e.type = q.integer(1);
            e.name = q.text(2);
            e.matchZip = zip5(q.text(3));
            e.user4 = q.text(4);
            // Several names may share a key; the index keeps all their positions in entries_.
            index_[nameKey(e.type, e.name)].append(static_cast<int>(entries_.size()));
            entries_.append(e);
        }
        return true;
    }

    // Empty both for a field the map does not name and for a line too short to reach its column,
    // so readRow treats the two alike.
    QString value(const QStringList& fields, const QString& field) const {
        const auto it = column_.constFind(field);
        if (it == column_.constEnd() || *it >= fields.size()) return QString();
        return cleanValue(fields.at(*it));
    }

    // Decides which cap applies: type 1 is an individual unless marked FAM, which has none; type 2
    // is a super PAC when marked SPAC and otherwise a PAC; every other type has no cap.
    static std::optional<ContributorClass> classOf(const NameEntry& e) {
        const QString user4 = e.user4.trimmed().toUpper();
        if (e.type == 1) return user4 == QLatin1String("FAM") ? std::nullopt : std::optional(ContributorClass::Individual);
        if (e.type == 2) return user4 == QLatin1String("SPAC") ? ContributorClass::SuperPAC : ContributorClass::PAC;
        return std::nullopt;
    }

    // One pass over the file: checking (names to add are noted) or writing.
    bool pass(bool writing) {
        // Each pass opens the file anew and reads the headings again, so the write pass sees the
        // file as it is then.
        Delimited::Reader reader(path_, encoding_, map_.delimiter);
        QString error;
        if (!reader.open(&error)) {
            r_.error = QStringLiteral("File error: ") + error;
            return false;
        }
        if (!readHeadings(reader)) return false;
        sink_.setStep(writing ? QStringLiteral("Importing transactions.") : QStringLiteral("Checking the file."));
        QStringList fields;
        int line = 0;
        bool unclosed = false;
        while (reader.next(&fields, &line, &unclosed)) {
            const int number = line;  // the heading is line 1, so the first row is line 2
            // Progress and cancel are looked at every 64th line; the check fills 0 to 50 and the
            // write 50 to 100, so at 40 percent read the bar shows 20 while checking and 70 while
            // writing.
            if ((number & 63) == 0) {
                const int p = reader.percent();
                sink_.setPosition(writing ? 50 + p / 2 : p / 2);
                if (sink_.cancelRequested()) {
                    r_.outcome = Result::Outcome::Cancelled;
                    return false;
                }
            }
            // A line ending in an unclosed quote is never skipped as blank, so it reaches readRow
            // and is refused.
            bool blank = !unclosed;
            for (const QString& f : fields) blank = blank && f.trimmed().isEmpty();
            if (blank) continue;
            // Lines read counts every non-blank line, refused or not.
            ++r_.linesRead;
            Row row;
            // Only the first reason a line fails is kept; the line then adds nothing to the counts
            // or totals.
            const QString reason = readRow(fields, number, unclosed, writing, &row);
            if (!reason.isEmpty()) {
                r_.refusals.append({number, reason});
                continue;
            }
            ++r_.transactions;
            const TransactionKind& k = KindByNumber(row.kind);
            // Amount in and out follow the kind's accounts: cash as the credit side counts in,
            // cash as the debit side counts out, and a kind without cash counts in neither.
            if (k.toAccount == Account::kCash) r_.amountIn += row.amount;
            if (k.fromAccount == Account::kCash) r_.amountOut += row.amount;
            if (writing) insertRow(row);
        }
        if (!reader.error().isEmpty()) {
            r_.error = QStringLiteral("File error: ") + reader.error();
            return false;
        }
        // Run after the last line, since a new name can get its address from any of its lines.
        if (!writing) finishNames();
        // finishNames appends its refusals after all others, at each name's first line, so sorting
        // puts every refusal back in file order.
        std::sort(r_.refusals.begin(), r_.refusals.end(),
                  [](const Refusal& a, const Refusal& b) { return a.line < b.line; });
        return true;
    }

    // A name to add needs what the books require of every name.
    void finishNames() {
        // Each pending name is refused once, at its first line, listing all four parts it lacks,
        // even if many lines use it.
        for (const NameEntry& e : entries_) {
            if (!e.pending) continue;
            QStringList missing;
            if (e.address1.isEmpty()) missing << QStringLiteral("address");
            if (e.city.isEmpty()) missing << QStringLiteral("city");
            if (e.state.isEmpty()) missing << QStringLiteral("state");
            if (e.zip.isEmpty()) missing << QStringLiteral("ZIP");
            if (!missing.isEmpty())
                r_.refusals.append({e.firstLine, QStringLiteral("the new name %1 has no %2 (a name is added with its "
                                                                "address, city, state and ZIP)")
                                                     .arg(e.name, missing.join(QStringLiteral(", ")))});
        }
    }

    // Checks one line; the reason it is refused, or empty with `row` filled.
    QString readRow(const QStringList& fields, int number, bool unclosed, bool writing, Row* row) {
        // Checks run in a fixed order: the quote, extra values, characters, date, amount, kind,
        // widths, memo, then the name.
        if (unclosed) return QStringLiteral("a quoted value is not closed before the end of the file");
        // Empty values past the last heading are allowed, so trailing delimiters do not refuse a
        // line.
        for (qsizetype i = headingCount_; i < fields.size(); ++i)
            if (!fields.at(i).trimmed().isEmpty())
                return QStringLiteral("the line has %1 values, the heading %2").arg(fields.size()).arg(headingCount_);
        QHash<QString, QString> v;
        // Every field the map knows is read and checked, mapped or not; unmapped ones are empty
        // and always pass.
        for (const QString& f : ImportMap::Fields()) {
            const QString text = value(fields, f);
            const QString bad = UnwritableCharacters(text);
            if (!bad.isEmpty())
                return QStringLiteral("the %1 holds %2, which the books cannot hold").arg(f, bad);
            v.insert(f, text);
        }
        QString reason;
        // The reason is filled by the parser and returned as the line's refusal.
        const std::optional<QDate> date = ParseDate(v.value(QStringLiteral("date")), map_.dateFormat, today_, &reason);
        if (!date) return reason;
        const std::optional<Currency> amount = ParseAmount(v.value(QStringLiteral("amount")), &reason);
        if (!amount) return reason;

        // A mapped type column with a value uses the map's [kinds]; an empty value or an unmapped
        // column falls back to the default kind.
        int kind = -1;
        const QString type = v.value(QStringLiteral("type"));
        if (column_.contains(QStringLiteral("type")) && !type.isEmpty()) {
            const std::optional<int> mapped = map_.kindOf(type);
            if (!mapped) return QStringLiteral("the type \"%1\" is not in the map's [kinds]").arg(type);
            kind = *mapped;
        } else if (map_.defaultKind) {
            kind = *map_.defaultKind;
        } else {
            return QStringLiteral("the type is empty and the map gives no [defaults] kind");
        }
        // The kinds in the settling set are refused whatever the rest of the line holds.
        if (SettlesAnotherRow(kind))
            return QStringLiteral("%1 settles another row and cannot be imported; enter it in Ledra")
                .arg(accountsText(kind));
        const TransactionKind& k = KindByNumber(kind);
        // Widths are read from the column definitions, so a memo longer than TRANSACT.TRANSMEMO
        // allows is refused rather than cut.
        for (const Width& w : kWidths) {
            const QString text = v.value(QLatin1String(w.field));
            const int width = Columns::width(QLatin1String(w.table), QLatin1String(w.column));
            if (text.size() > width)
                return QStringLiteral("the %1 \"%2\" has %3 characters; the books hold %4")
                    .arg(QLatin1String(w.label), text)
                    .arg(text.size())
                    .arg(width);
        }
        // A memo made only of blanks counts as empty, since values are trimmed.
        if (k.memoRequired && v.value(QStringLiteral("memo")).isEmpty())
            return QStringLiteral("%1 needs a memo").arg(accountsText(kind));

        row->kind = kind;
        row->date = *date;
        row->amount = *amount;
        row->memo = v.value(QStringLiteral("memo"));
        row->check = v.value(QStringLiteral("check"));
        // Kinds without a visible name end here with entry -1, so the row is written with name id
        // 0.
        if (k.nameHidden || k.nameScope == NameTypeScope::None) return QString();

        // The name type.
        const QList<int> allowed = allowedTypes(k);
        int nameType = -1;
        // With one allowed type it is used even if the line's name type says otherwise.
        if (allowed.size() == 1) {
            nameType = allowed.first();
        } else {
            const QString given = v.value(QStringLiteral("nametype"));
            if (!given.isEmpty()) {
                nameType = nameTypeOf(given);
                if (nameType < 0) return QStringLiteral("the name type \"%1\" is not a name type (1 to 11)").arg(given);
            } else if (map_.defaultNameType) {
                nameType = *map_.defaultNameType;
            } else {
                // With no type from the line or the map, the kVendor type is chosen when the kind
                // allows it, else the first allowed type.
                nameType = allowed.contains(kVendor) ? kVendor : allowed.first();
            }
            if (!allowed.contains(nameType))
                return QStringLiteral("%1 does not take names of type %2 (%3)")
                    .arg(accountsText(kind))
                    .arg(nameType)
                    .arg(NameTypeName(nameType));
        }

        // The name text.
        const QString last = v.value(QStringLiteral("last"));
        // Last or first name wins over the name and organization columns; for example last "Smith"
        // and first "Ann" ignore a "name" value.
        const QString first = v.value(QStringLiteral("first"));
        QString name;
        if (!last.isEmpty() || !first.isEmpty())
            name = PersonName(last, first, v.value(QStringLiteral("middle")), v.value(QStringLiteral("suffix")));
        else if (!v.value(QStringLiteral("name")).isEmpty()) name = v.value(QStringLiteral("name"));
        else name = v.value(QStringLiteral("organization"));
        if (name.isEmpty()) return QStringLiteral("%1 needs a name and the line has none").arg(accountsText(kind));
        // The width is checked on the composed name, so parts that fit alone can still be refused
        // together.
        const int nameWidth = Columns::width(QStringLiteral("NAMELIST"), QStringLiteral("NAME"));
        if (name.size() > nameWidth)
            return QStringLiteral("the name \"%1\" has %2 characters; the books hold %3")
                .arg(name)
                .arg(name.size())
                .arg(nameWidth);

        // The name: the first of that type and text whose ZIP agrees, else a new one.
        const QString zip = v.value(QStringLiteral("zip"));
        // Matching uses only the first five digits of the line's ZIP, while a new name stores the
        // ZIP as written.
        const QString z5 = zip5(zip);
        // Taken by reference so a new entry is added to the index at once and later lines of the
        // same name find it.
        QList<int>& candidates = index_[nameKey(nameType, name)];
        int entry = -1;
        for (int i : candidates) {
            const NameEntry& e = entries_.at(i);
            // A ZIP missing on either side matches anything; otherwise the first five digits must
            // agree, so "12345-0001" matches a stored "12345" but "54321" starts a new name.
            if (e.matchZip.isEmpty() || z5.isEmpty() || e.matchZip == z5) {
                entry = i;
                break;
            }
        }
        // A new name keeps the five digits it was first seen with, so later lines with another ZIP
        // make yet another new name.
        if (entry < 0) {
            // The check pass added every name the lines need to entries_ and index_, which this
            // pass shares, so a miss while writing means the line now differs.
            if (writing) return QStringLiteral("the file changed while it was imported");
            NameEntry e;
            e.pending = true;
            e.type = nameType;
            e.name = name;
            e.matchZip = z5;
            e.user4 = DefaultContributorClass(nameType);
            e.firstLine = number;
            entry = static_cast<int>(entries_.size());
            entries_.append(e);
            candidates.append(entry);
        }
        // Everything below the row's entry field updates the entry only during the check, so
        // counts and cap sums are not doubled by the write pass.
        NameEntry& e = entries_[entry];
        if (!writing) {
            if (!e.used) {
                e.used = true;
                if (e.pending) ++r_.namesAdded;
                else ++r_.namesMatched;
            }
            // Address parts are taken together from one line so a new name is not stored with the
            // street of one line and the city of another.
            if (e.pending) {
                // The first line of the person with an address gives the whole address.
                if (e.address1.isEmpty() && !v.value(QStringLiteral("address1")).isEmpty()) {
                    e.address1 = v.value(QStringLiteral("address1"));
                    e.address2 = v.value(QStringLiteral("address2"));
                    e.city = v.value(QStringLiteral("city"));
                    e.state = v.value(QStringLiteral("state"));
                    e.zip = zip;
                }
                // Employer and occupation are filled separately, each from the first line that
                // gives it.
                if (e.employer.isEmpty()) e.employer = v.value(QStringLiteral("employer"));
                if (e.occupation.isEmpty()) e.occupation = v.value(QStringLiteral("occupation"));
            }
            // Lines of names already in the books count too, against what ContributorStanding
            // later reports as given.
            countAgainstCap(e, k, *date, *amount);
        }
        row->entry = entry;
        return QString();
    }

    // The contributions and refunds that count against the contributor's cap.
    void countAgainstCap(NameEntry& e, const TransactionKind& k, const QDate& date, Currency amount) {
        // The cap window is read at the first line that needs it and kept for the rest of the
        // pass.
        if (!windowRead_) {
            windowRead_ = true;
            const int cycle = dm_.opt().CurrentCycle;
            windowStart_ = LimitWindowStart(book_, cycle);
            windowEnd_ = LimitWindowEnd(dm_, cycle);
        }
        // With no valid end nothing counts; dates on or after the end are outside, and an invalid
        // start sets no lower bound.
        if (!windowEnd_.isValid() || date >= windowEnd_) return;
        if (windowStart_.isValid() && date < windowStart_) return;
        // Only individuals and PACs have an income account to count; other types count nothing.
        const int income = e.type == 1 ? Account::kIndividualContributions
                           : e.type == 2 ? Account::kPACContributions
                                         : 0;
        if (income == 0) return;
        // A row from the income or in-kind account into cash adds, one from cash back to either
        // subtracts: a 100.00 contribution and a 30.00 refund leave 70.00 counted.
        const auto counts = [&](int account) { return account == income || account == Account::kInKindReceived; };
        if (k.toAccount == Account::kCash && counts(k.fromAccount)) e.counted += amount;
        else if (k.fromAccount == Account::kCash && counts(k.toAccount)) e.counted -= amount;
    }

    // The statement is built on first use and reused for every later row; the sql passed after
    // that is ignored.
    Statement& prepared(std::unique_ptr<Statement>& q, const QString& sql) {
        if (!q) q = std::make_unique<Statement>(dm_, sql);
        return *q;
    }

    // Inserts a pending name with the address gathered while checking; finishNames refused any
    // pending name without address, city, state or ZIP, so those are bound as they are.
    int writeName(NameEntry& e) {
        const QDateTime now = Clock::now();
        Statement& q = prepared(
            insertName_,
            QStringLiteral("INSERT INTO NAMELIST (FILERID, NAMEID, NAMETS, NAMETYPEID, NAME, ADDRESS1, ADDRESS2, "
                           "CITY, STATE, ZIP, OCCUPATION, EMPLOYER, USER4, MODIFIED_DATE, MODIFIED_USER, DELETED) "
                           "VALUES (:FILERID, :NAMEID, :NAMETS, :NAMETYPEID, :NAME, :ADDRESS1, :ADDRESS2, :CITY, "
                           ":STATE, :ZIP, :OCCUPATION, :EMPLOYER, :USER4, :MODIFIED_DATE, :MODIFIED_USER, 'F')"));
        // Empty optional parts are bound as a typed null rather than an empty string.
        const auto orNull = [](const QString& s) { return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s); };
        // The binding lambda gets the id to write under; the returned id is the one the row was
        // stored with.
        const int id = InsertWithNextID(dm_, book_.filerId(), QStringLiteral("NameList"), QStringLiteral("NameID"),
                                        nextName_, [&](int nameId) {
            q.bind(QStringLiteral(":FILERID"), book_.filerId());
            q.bind(QStringLiteral(":NAMEID"), nameId);
            q.bind(QStringLiteral(":NAMETS"), now);
            q.bind(QStringLiteral(":NAMETYPEID"), e.type);
            q.bind(QStringLiteral(":NAME"), e.name);
            q.bind(QStringLiteral(":ADDRESS1"), e.address1);
            q.bind(QStringLiteral(":ADDRESS2"), orNull(e.address2));
            q.bind(QStringLiteral(":CITY"), e.city);
            q.bind(QStringLiteral(":STATE"), e.state);
            q.bind(QStringLiteral(":ZIP"), e.zip);
            q.bind(QStringLiteral(":OCCUPATION"), orNull(e.occupation));
            q.bind(QStringLiteral(":EMPLOYER"), orNull(e.employer));
            q.bind(QStringLiteral(":USER4"), orNull(e.user4));
            q.bind(QStringLiteral(":MODIFIED_DATE"), now);
            q.bind(QStringLiteral(":MODIFIED_USER"), kUser);
            q.run();
        });
        // The next name starts one past the id used, and the entry now holds the stored id.
        nextName_ = id + 1;
        e.nameId = id;
        // Clearing pending makes later rows of this name reuse the id instead of inserting the
        // name again.
        e.pending = false;
        added_.append(id);
        return id;
    }

    // Writes one row as a posting writes it: the next number, its own master, the stamps.
    void insertRow(const Row& row) {
        // A row's pending name is written just before the row itself, at its first line in the
        // file.
        const TransactionKind& k = KindByNumber(row.kind);
        int nameId = 0;
        if (row.entry >= 0) {
            NameEntry& e = entries_[row.entry];
            nameId = e.pending ? writeName(e) : e.nameId;
        }
        const QDateTime now = Clock::now();
        Statement& q = prepared(
            insertTrans_,
            QStringLiteral("INSERT INTO TRANSACT (FILERID, TRANSID, TRANSTS, MASTERTRANSID, TRANSDATE, AMOUNT, "
                           "NAMEID, CREDITACCOUNTID, DEBITACCOUNTID, BENEFIT, REFNO, TRANSMEMO, MODIFIED_DATE, "
                           "MODIFIED_USER, DELETED) VALUES (:FILERID, :TRANSID, :TRANSTS, :MASTERTRANSID, "
                           ":TRANSDATE, :AMOUNT, :NAMEID, :CREDITACCOUNTID, :DEBITACCOUNTID, :BENEFIT, :REFNO, "
                           ":TRANSMEMO, :MODIFIED_DATE, :MODIFIED_USER, 'F')"));
        const auto orNull = [](const QString& s) { return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s); };
        // Each row is its own master: MASTERTRANSID is bound to the row's own id.
        const int id = InsertWithNextID(dm_, book_.filerId(), QStringLiteral("Transact"), QStringLiteral("Transid"),
                                        nextTrans_, [&](int transId) {
            q.bind(QStringLiteral(":FILERID"), book_.filerId());
            q.bind(QStringLiteral(":TRANSID"), transId);
            q.bind(QStringLiteral(":TRANSTS"), now);
            q.bind(QStringLiteral(":MASTERTRANSID"), transId);
            // Only the day is imported; the time is set to midnight.
            q.bind(QStringLiteral(":TRANSDATE"), QDateTime(row.date, QTime(0, 0)));
            // The amount is bound as a double taken from the Currency.
            q.bind(QStringLiteral(":AMOUNT"), row.amount.toDouble());
            q.bind(QStringLiteral(":NAMEID"), nameId);
            q.bind(QStringLiteral(":CREDITACCOUNTID"), k.toAccount);
            q.bind(QStringLiteral(":DEBITACCOUNTID"), k.fromAccount);
            q.bind(QStringLiteral(":BENEFIT"), k.newRowBenefit.isNull() ? QVariant(QMetaType::fromType<QString>())
                                                                        : QVariant(QString(k.newRowBenefit)));
            q.bind(QStringLiteral(":REFNO"), orNull(row.check));
            q.bind(QStringLiteral(":TRANSMEMO"), orNull(row.memo));
            q.bind(QStringLiteral(":MODIFIED_DATE"), now);
            q.bind(QStringLiteral(":MODIFIED_USER"), kUser);
            q.run();
        });
        nextTrans_ = id + 1;
        // Both accounts of every written row go into the change set committed by write.
        accounts_.insert(k.fromAccount);
        accounts_.insert(k.toAccount);
    }

    const Book& book_;
    Tdm& dm_;
    const ImportMap::Map& map_;
    ProgressSink& sink_;
    Result& r_;
    const QDate today_;
    QString path_;
    Delimited::Encoding encoding_ = Delimited::Encoding::Utf8;
    // Number of headings of the last read heading line; values past it must be empty.
    int headingCount_ = 0;
    QHash<QString, int> column_;  // field -> position of its column
    // Names of the filer from loadNames, then the names to add in the order they are first met;
    // positions are stable, since index_ and Row::entry refer to them.
    QList<NameEntry> entries_;
    QHash<QString, QList<int>> index_;  // type and name text -> entries
    // Whether the cap window was read; both dates stay invalid until then.
    bool windowRead_ = false;
    QDate windowStart_, windowEnd_;
    // The next free transaction and name ids, read in write and advanced after each insert.
    int nextTrans_ = 0;
    int nextName_ = 0;
    // Set, so an account touched by many rows is listed once.
    QSet<int> accounts_;
    // Ids of names inserted by this import, in insert order.
    QList<int> added_;
    // Insert statements, built by prepared on first use.
    std::unique_ptr<Statement> insertName_, insertTrans_;
};

}  // namespace

QString Refusal::text() const { return QStringLiteral("Line %1: %2").arg(line).arg(reason); }

// Totals and cap are shown with Currency's plain text.
QString OverCap::text() const {
    return QStringLiteral("Over the cap: %1 total %2 cap %3").arg(name, total.toPlainString(), cap.toPlainString());
}

// Builds the lines shown to the user; what is counted depends on whether rows were written, only
// checked, or neither.
QStringList Result::report() const {
    QStringList lines;
    const bool written = outcome == Outcome::Imported;
    // A dry run is reported as a preview whatever its outcome, so a refused dry run still shows
    // what would be imported.
    const bool preview = dryRun || outcome == Outcome::Checked;
    if (!error.isEmpty()) lines << error;
    lines << QStringLiteral("Lines read: %1").arg(linesRead);
    if (preview) {
        lines << QStringLiteral("Transactions to import: %1").arg(transactions)
              << QStringLiteral("Names matched: %1").arg(namesMatched)
              << QStringLiteral("Names to add: %1").arg(namesAdded);
    } else {
        // Outside a preview the counts shown are what was written, so a failed, refused or
        // cancelled import shows zeros.
        lines << QStringLiteral("Transactions imported: %1").arg(written ? transactions : 0)
              << QStringLiteral("Names matched: %1").arg(written ? namesMatched : 0)
              << QStringLiteral("Names added: %1").arg(written ? namesAdded : 0);
    }
    // The amounts follow the same rule as the counts: zero unless written or previewed.
    const bool amounts = written || preview;
    lines << QStringLiteral("Amount in: %1").arg((amounts ? amountIn : Currency()).toPlainString())
          << QStringLiteral("Amount out: %1").arg((amounts ? amountOut : Currency()).toPlainString());
    for (const Refusal& x : refusals) lines << x.text();
    for (const OverCap& x : overCap) lines << x.text();
    // The advice to correct lines appears only when a real import was refused, not after a dry
    // run.
    if (outcome == Outcome::Refused && !dryRun)
        lines << QStringLiteral("Nothing was imported: correct the refused lines (or the map) and import again.");
    if (outcome == Outcome::Cancelled) lines << QStringLiteral("Import cancelled: nothing was imported.");
    return lines;
}

// Runs the check, stops on refusals or a dry run, then writes; the returned Result holds the
// outcome, counts, refusals and over-cap names.
Result Import(const Book& book, const QString& path, const ImportMap::Map& map, bool dryRun, ProgressSink& progress) {
    Result r;
    r.dryRun = dryRun;
    Importer importer(book, map, progress, r);
    importer.setPath(path);
    try {
        // A cancel keeps its outcome; every other failed check becomes Failed with r.error already
        // set.
        if (!importer.check()) {
            if (r.outcome != Result::Outcome::Cancelled) r.outcome = Result::Outcome::Failed;
            return r;
        }
        progress.setPosition(dryRun ? 100 : 50);
        // A single refused line stops the whole import before caps are checked or anything is
        // written.
        if (!r.refusals.isEmpty()) {
            r.outcome = Result::Outcome::Refused;
            progress.setPosition(100);
            return r;
        }
        // Caps are checked only for a file with no refused lines, on the sums gathered while
        // checking.
        importer.findOverCap();
        if (dryRun) {
            r.outcome = Result::Outcome::Checked;
            progress.setPosition(100);
            return r;
        }
        // Kept so a failed write can report the check's figures instead of the partial ones of the
        // write pass.
        const Result checked = r;
        if (!importer.write()) {
            if (r.outcome != Result::Outcome::Cancelled) r.outcome = Result::Outcome::Failed;
            // Nothing was written: the counts of the check stand.
            const QString error = r.error;
            const Result::Outcome outcome = r.outcome;
            r = checked;
            r.error = error;
            r.outcome = outcome;
            return r;
        }
        // Over-cap names come from the check, the only pass that sums amounts per name.
        r.overCap = checked.overCap;
        r.outcome = Result::Outcome::Imported;
        // When the rows and names added reach the threshold, index statistics are recomputed after
        // the commit.
        if (r.transactions + r.namesAdded >= kIndexStatisticsRows)
            RecomputeIndexStatistics(book.dm(), QStringLiteral("the import"));
        progress.setPosition(100);
    } catch (const DbError& e) {
        // A database error at any step, in either pass, ends as Failed with the database's
        // message.
        r.outcome = Result::Outcome::Failed;
        r.error = QStringLiteral("Nothing was imported; the database refused: ") + e.message();
    }
    return r;
}

// Reads the headings and up to rowCount rows as raw fields for display, without cleaning or
// checking them.
Preview ReadPreview(const QString& path, const ImportMap::Map& map, int rowCount) {
    Preview p;
    QString error;
    if (!Delimited::DetectEncoding(path, map.encoding, &p.encoding, &error)) {
        p.error = error;
        return p;
    }
    Delimited::Reader reader(path, p.encoding, map.delimiter);
    if (!reader.open(&error)) {
        p.error = error;
        return p;
    }
    // The delimiter the reader settled on is reported back with the preview.
    p.delimiter = reader.delimiter();
    int line = 0;
    // An empty file and a read error on the heading line are told apart by whether the reader has
    // an error.
    if (!reader.next(&p.headings, &line)) {
        p.error = reader.error().isEmpty() ? QStringLiteral("The file is empty.") : reader.error();
        return p;
    }
    QStringList fields;
    while (p.rows.size() < rowCount && reader.next(&fields, &line)) p.rows << fields;
    // A read error after some rows keeps those rows and sets the error beside them.
    if (!reader.error().isEmpty()) p.error = reader.error();
    return p;
}

// Lists the distinct values of the type column, up to limit, so the map's [kinds] can be filled
// in; any failure gives an empty list.
QStringList TypeValues(const QString& path, const ImportMap::Map& map, int limit) {
    const QString heading = map.heading(QStringLiteral("type")).trimmed();
    if (heading.isEmpty()) return {};
    QString error;
    Delimited::Encoding encoding = Delimited::Encoding::Utf8;
    if (!Delimited::DetectEncoding(path, map.encoding, &encoding, &error)) return {};
    Delimited::Reader reader(path, encoding, map.delimiter);
    if (!reader.open(&error)) return {};
    QStringList headings, fields;
    int line = 0;
    if (!reader.next(&headings, &line)) return {};
    qsizetype column = -1;
    // No break here: when several headings match, the last one is used.
    for (qsizetype i = 0; i < headings.size(); ++i)
        if (headings.at(i).trimmed().compare(heading, Qt::CaseInsensitive) == 0) column = i;
    if (column < 0) return {};
    QStringList values;
    QSet<QString> seen;
    // Values differing only in case count as one, keeping the first spelling met: "Check", "CHECK"
    // and "check" yield only "Check".
    while (values.size() < limit && reader.next(&fields, &line)) {
        const QString v = column < fields.size() ? cleanValue(fields.at(column)) : QString();
        // Blank values and lines too short to reach the column are skipped without counting toward
        // the limit.
        if (v.isEmpty() || seen.contains(v.toUpper())) continue;
        seen.insert(v.toUpper());
        values << v;
    }
    return values;
}

// Returns "heading: value" pairs of the first line whose number is at least wanted; an encoding or
// open failure comes back as a one-item list holding the error.
QStringList ReadLine(const QString& path, const ImportMap::Map& map, int wanted) {
    QString error;
    Delimited::Encoding encoding = Delimited::Encoding::Utf8;
    if (!Delimited::DetectEncoding(path, map.encoding, &encoding, &error)) return {error};
    Delimited::Reader reader(path, encoding, map.delimiter);
    if (!reader.open(&error)) return {error};
    QStringList headings, fields;
    int line = 0;
    if (!reader.next(&headings, &line)) return {};
    while (reader.next(&fields, &line)) {
        // Line numbers come from the reader, so a line holding a quoted line break can jump past
        // wanted and the next line is shown.
        if (line < wanted) continue;
        QStringList out;
        // Pairs run to the longer of headings and values: extra values are labelled "(no
        // heading)", missing ones are empty.
        for (qsizetype i = 0; i < std::max(headings.size(), fields.size()); ++i)
            out << QStringLiteral("%1: %2").arg(i < headings.size() ? headings.at(i) : QStringLiteral("(no heading)"),
                                                i < fields.size() ? fields.at(i) : QString());
        return out;
    }
    return {};
}

// Turns an amount written as a positive dollar figure into cents; every refusal sets reason and
// returns nothing.
std::optional<Currency> ParseAmount(const QString& text, QString* reason) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *reason = QStringLiteral("the amount is missing");
        return std::nullopt;
    }
    // Any minus sign anywhere, or a parenthesis at either end, refuses the amount, so "1-000" is
    // called negative too.
    if (t.contains(QLatin1Char('-')) || t.startsWith(QLatin1Char('(')) || t.endsWith(QLatin1Char(')'))) {
        *reason = QStringLiteral("the amount %1 is negative; the map sends refunds and returned checks to kinds of "
                                 "their own, with the amount written as a positive number")
                      .arg(t);
        return std::nullopt;
    }
    // Accepts an optional dollar sign, then digits with commas only in groups of three, or plain
    // digits, with an optional fraction: "$1,234.5", "1234.", ".75" pass, "12,34" does not.
    static const QRegularExpression form(
        QStringLiteral("^\\$?\\s*((\\d{1,3}(,\\d{3})+|\\d+)(\\.\\d*)?|\\.\\d+)$"));
    const QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch()) {
        *reason = QStringLiteral("the amount \"%1\" is not an amount").arg(t);
        return std::nullopt;
    }
    // Group one is the number without the dollar sign and blanks.
    QString number = m.captured(1);
    number.remove(QLatin1Char(','));
    const qsizetype dot = number.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? number : number.left(dot);
    // Trailing zeros past two places are dropped before judging the fraction: "1234.500" keeps
    // "50", while "0.001" keeps "001" and is refused.
    QString fraction = dot < 0 ? QString() : number.mid(dot + 1);
    while (fraction.size() > 2 && fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
    if (fraction.size() > 2) {
        *reason = QStringLiteral("the amount %1 has fractions of a cent").arg(t);
        return std::nullopt;
    }
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) whole.remove(0, 1);
    // Leading zeros are stripped first, so "0000001" is one dollar; more than twelve whole digits
    // is refused before toLongLong, which keeps the multiply by 100 well within 64 bits.
    if (whole.size() > 12) {
        *reason = QStringLiteral("the amount %1 is too large").arg(t);
        return std::nullopt;
    }
    // The fraction is padded to two places: "1,234.5" gives 1234 * 100 + 50 = 123450 cents, ".75"
    // gives 0 + 75.
    const std::int64_t cents = (whole.isEmpty() ? 0 : whole.toLongLong()) * 100 +
                               fraction.leftJustified(2, QLatin1Char('0')).toLongLong();
    // kMaxCents is 100,000,000,000 cents, so 1,000,000,000.00 passes and 1,000,000,000.01 is
    // refused.
    if (cents > kMaxCents) {
        *reason = QStringLiteral("the amount %1 is too large").arg(t);
        return std::nullopt;
    }
    // Zero is refused after the size checks, so "0.00" and "$.0" both end here.
    if (cents == 0) {
        *reason = QStringLiteral("the amount is 0");
        return std::nullopt;
    }
    return Currency::fromCents(cents);
}

// Reads a date in one of four formats chosen by the map, case-insensitively; anything else,
// including an unknown format, is refused as not written that way.
std::optional<QDate> ParseDate(const QString& text, const QString& format, const QDate& today, QString* reason) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *reason = QStringLiteral("the date is missing");
        return std::nullopt;
    }
    // A time of day after the date, as databases export it, is dropped.
    static const QRegularExpression time(
        QStringLiteral("[ T]\\d{1,2}:\\d{2}(:\\d{2}(\\.\\d+)?)?\\s*([AaPp][Mm])?$"));
    QString d = t;
    const QRegularExpressionMatch tm = time.match(d);
    // The time is cut only when it ends the text, so "3/4/2021 14:05:00" and "2021-03-04T2:05 PM"
    // keep just the date.
    if (tm.hasMatch()) d = d.left(tm.capturedStart()).trimmed();
    int year = 0, month = 0, day = 0;
    bool matched = false;
    // Formats "mm/dd/yyyy" and "m/d/yyyy" read alike: one or two digits for month and day, four
    // for the year.
    const QString f = format.toLower();
    if (f == QLatin1String("mm/dd/yyyy") || f == QLatin1String("m/d/yyyy")) {
        static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
        const QRegularExpressionMatch m = re.match(d);
        if ((matched = m.hasMatch())) {
            month = m.captured(1).toInt();
            day = m.captured(2).toInt();
            year = m.captured(3).toInt();
        }
    } else if (f == QLatin1String("m/d/yy")) {
        static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2})$"));
        const QRegularExpressionMatch m = re.match(d);
        if ((matched = m.hasMatch())) {
            month = m.captured(1).toInt();
            day = m.captured(2).toInt();
            // Two-digit years are of this century unless that lies beyond next year.
            year = 2000 + m.captured(3).toInt();
            if (year > today.year() + 1) year -= 100;
        }
    } else if (f == QLatin1String("yyyy-mm-dd")) {
        static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
        const QRegularExpressionMatch m = re.match(d);
        if ((matched = m.hasMatch())) {
            year = m.captured(1).toInt();
            month = m.captured(2).toInt();
            day = m.captured(3).toInt();
        }
    } else if (f == QLatin1String("yyyymmdd")) {
        static const QRegularExpression re(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
        const QRegularExpressionMatch m = re.match(d);
        if ((matched = m.hasMatch())) {
            year = m.captured(1).toInt();
            month = m.captured(2).toInt();
            day = m.captured(3).toInt();
        }
    }
    if (!matched) {
        *reason = QStringLiteral("the date \"%1\" is not written %2").arg(t, f);
        return std::nullopt;
    }
    // Values that fit the pattern but not the calendar, such as month 13 or February 30, give an
    // invalid QDate and are refused here.
    const QDate date(year, month, day);
    if (!date.isValid()) {
        *reason = QStringLiteral("the date \"%1\" does not exist").arg(t);
        return std::nullopt;
    }
    // The range is checked after parsing, so a two-digit year pushed back a century still passes
    // when it is not before 1900.
    if (date.year() < 1900 || date > today.addYears(1)) {
        *reason = QStringLiteral("the date %1 is not between 1900 and a year from today")
                      .arg(date.toString(QStringLiteral("MM/dd/yyyy")));
        return std::nullopt;
    }
    return date;
}

// Joins the parts as "last, first middle, suffix", skipping empty ones: "Smith", "Ann", "", "Jr"
// gives "Smith, Ann, Jr".
QString PersonName(const QString& last, const QString& first, const QString& middle, const QString& suffix) {
    QString name = last.trimmed();
    const auto add = [&](const QString& sep, const QString& part) {
        const QString p = part.trimmed();
        if (p.isEmpty()) return;
        // No separator goes before the first non-empty part, so with no last name "Ann" comes out
        // without a leading comma.
        name += name.isEmpty() ? p : sep + p;
    };
    add(QStringLiteral(", "), first);
    add(QStringLiteral(" "), middle);
    add(QStringLiteral(", "), suffix);
    return name;
}

// The kinds named here are refused by readRow whatever else the line holds.
bool SettlesAnotherRow(int kind) {
    static const QSet<int> settling = {6, 9, 10, 12, 13, 15, 22, 23};
    return settling.contains(kind);
}

// One tab-separated line per kind: number, title, debit account, credit account, and the name
// types it takes.
QStringList KindLines() {
    QStringList lines;
    for (const TransactionKind& k : TransactionKinds()) {
        QString types;
        // Hidden names and scope None both show as "none", matching where readRow asks no name.
        if (k.nameHidden || k.nameScope == NameTypeScope::None) {
            types = QStringLiteral("none");
        } else if (k.nameScope == NameTypeScope::All) {
            types = QStringLiteral("all");
        } else {
            QStringList t;
            for (int n : k.nameTypes) t << QString::number(n);
            types = t.join(QLatin1Char(','));
        }
        lines << QStringLiteral("%1\t%2\t%3\t%4\t%5").arg(k.number).arg(k.title).arg(k.fromAccount).arg(k.toAccount).arg(types);
    }
    return lines;
}

}  // namespace TransactionImport
