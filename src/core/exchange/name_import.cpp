#include "core/exchange/name_import.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <algorithm>
#include <array>
#include <memory>

#include "core/committee/address_line.h"
#include "core/exchange/text_file.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "store/code_page.h"
#include "store/columns.h"
#include "store/data_events.h"
#include "store/db_error.h"
#include "store/helpers.h"
#include "store/index_statistics.h"
#include "store/next_id_retry.h"
#include "store/statement.h"
#include "store/tdm.h"
#include "store/unit_of_work.h"

namespace NameImport {

namespace {

// The columns of the work record, in the order their warnings are logged, with their widths.
enum Col {
    cType, cName, cAddress1, cAddress2, cCity, cState, cZip, cPhone, cOccupation, cEmployer, cPacId,
    cFaxPhone, cEmail, cUser1, cUser2, cUser3, cUser4, cAffiliation, cLastName, cFirstName, cSuffix,
    cMiddleName, kColumnCount
};

struct ColumnDef {
    const char* name;
    int width;  // 0: a column of NAMELIST, as wide as the table's
};
constexpr std::array<ColumnDef, kColumnCount> kColumns = {{
    {"TYPE", 2},    {"NAME", 0},        {"ADDRESS1", 0},    {"ADDRESS2", 0},   {"CITY", 0},
    {"STATE", 0},   {"ZIP", 0},         {"PHONE", 0},       {"OCCUPATION", 0}, {"EMPLOYER", 0},
    {"PACID", 0},   {"FAXPHONE", 0},    {"EMAIL", 0},       {"USER1", 0},      {"USER2", 0},
    {"USER3", 0},   {"USER4", 0},       {"AFFILIATION", 0}, {"LASTNAME", 50},  {"FIRSTNAME", 50},
    {"SUFFIX", 50}, {"MIDDLENAME", 25},
}};

// The columns a replaced name takes over (PACID only when the file has one).
constexpr std::array<Col, 15> kReplaced = {cAddress1, cAddress2, cCity,   cState,  cZip,
                                           cPhone,    cFaxPhone, cEmail,  cOccupation, cEmployer,
                                           cUser1,    cUser2,    cUser3,  cUser4,  cAffiliation};

QString columnName(int c) {
    return QString::fromLatin1(kColumns[static_cast<size_t>(c)].name);
}

int columnWidth(int c) {
    const int width = kColumns[static_cast<size_t>(c)].width;
    return width > 0 ? width : Columns::width(QStringLiteral("NAMELIST"), columnName(c));
}

struct WorkRecord {
    std::array<QString, kColumnCount> values;
    int fieldCount = 0;  // more fields than headings: the record is refused
    QString invalid;     // why the record's characters are refused; empty when they are not
    QString& operator[](Col c) { return values[static_cast<size_t>(c)]; }
    const QString& operator[](Col c) const { return values[static_cast<size_t>(c)]; }
};

// A value of the file as the work record keeps it: trimmed, quotes around it dropped, in capitals.
QString cleanValue(const QString& field) {
    QString v = field.trimmed();
    if (v.size() >= 3 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) v = v.mid(1, v.size() - 2);
    return TextFile::UpperCase(v);
}

QVariant orNull(const QString& v) {
    return v.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v);
}

class Importer {
  public:
    Importer(const Book& book, ProgressSink& sink, Replace replace, Result& result)
        : dm_(book.dm()), sink_(sink), replace_(replace), r_(result), filerId_(book.filerId()) {}

    void log(const QString& line) {
        if (spool_) spoolOut_ << line;
        else if (r_.log.size() < kLogLinesKept || spoolFailed_ || !startSpool()) r_.log << line;
        else spoolOut_ << line;
        sink_.addLogLine(line);
    }

    // Gives every line of the log, in order, to `take`; false when it stops (take returns false)
    // or the kept lines cannot be read back.
    template <typename Take>
    bool eachLogLine(Take take) {
        if (!spool_) {
            for (const QString& line : std::as_const(r_.log))
                if (!take(line)) return false;
            return true;
        }
        if (spoolOut_.status() != QDataStream::Ok || !spool_->flush() || !spool_->seek(0)) return false;
        QDataStream in(spool_.get());
        QString line;
        for (;;) {
            in >> line;
            if (in.status() != QDataStream::Ok) return spool_->atEnd();
            if (!take(line)) return false;
        }
    }

    // Opens the file and reads it once: the headings and the warnings about values cut to their
    // column's width, which open the log, and the number of records. False when the file cannot
    // be read.
    bool read(const QString& path) {
        reader_ = std::make_unique<TextFile::Reader>(path);
        QString error;
        if (!reader_->open(&error)) {
            r_.error = QStringLiteral("File error: ") + error;
            return false;
        }
        sink_.setStep(QStringLiteral("Reading import file."));
        QString line;
        headingLine_ = reader_->next(&line);
        readHeadings(headingLine_ ? line : QString());
        int number = 0;
        while (reader_->next(&line)) {
            // A blank line is a record too: it is counted as one with missing data, so that the
            // numbers in the log match the lines of the file.
            ++number;
            readRecord(line, number, true);
            sink_.setPosition(reader_->percent());
        }
        count_ = number;
        if (!reader_->error().isEmpty()) {
            r_.error = QStringLiteral("File error: ") + reader_->error();
            return false;
        }
        return true;
    }

    // Reads the records again, one at a time, and writes each; throws DbError when the database
    // refuses a statement. A file that cannot be read again stops the import as Failed.
    void process() {
        bool stopped = false;
        QString line;
        const bool again = reader_->rewind() && (!headingLine_ || reader_->next(&line));
        try {
            for (int number = 1; again && reader_->next(&line); ++number) {
                if (sink_.cancelRequested()) {
                    r_.outcome = Result::Outcome::Cancelled;
                    break;
                }
                WorkRecord rec = readRecord(line, number, false);
                r_.records = number;
                sink_.setStep(StatusLine(number, r_));
                sink_.setPosition(count_ > 0 ? static_cast<int>(std::min<qint64>(100, qint64(number) * 100 / count_)) : 100);
                if (!processRecord(rec, number)) {  // cancelled at a question
                    stopped = true;
                    break;
                }
                if (++written_ >= kBatch) nextBatch();
            }
            commit();
        } catch (const DbError&) {
            // What was written before the failure stays.
            try {
                commit();
            } catch (const DbError&) {
                // The batch has been rolled back.
            }
            throw;
        }
        if (stopped) return;
        if (r_.outcome != Result::Outcome::Cancelled && (!reader_->error().isEmpty() || r_.records < count_)) {
            // A file cut short after the first reading was not imported whole.
            r_.outcome = Result::Outcome::Failed;
            r_.error = QStringLiteral("File error: ") +
                       (reader_->error().isEmpty() ? QStringLiteral("the file changed while it was imported.")
                                                   : reader_->error());
            return;
        }
        if (r_.outcome != Result::Outcome::Cancelled) r_.outcome = Result::Outcome::Complete;
        r_.summary = {QStringLiteral("Records processed: %1").arg(r_.records),
                      QStringLiteral("Names Added:%1").arg(r_.added),
                      QStringLiteral("Names Updated:%1").arg(r_.updated),
                      QStringLiteral("Transactions Added:%1").arg(r_.transactions),
                      QStringLiteral("Errors:%1").arg(r_.errors)};
        log(QString());
        for (const QString& closing : std::as_const(r_.summary)) log(closing);
    }

  private:
    // Names are written in batches of this many records, each batch committed at once: one
    // commit per name would make a large import crawl.
    static constexpr int kBatch = 250;
    // A number still taken after this many tries is a fault worth showing, not a clash.
    static constexpr int kClashAttempts = 1000;

    void begin() {
        if (work_) return;
        work_ = std::make_unique<UnitOfWork>(dm_, QStringLiteral("Import names"));
        written_ = 0;
    }
    // Each commit announces the names its batch wrote (see UnitOfWork::restart).
    ChangeSet batchWritten() {
        ChangeSet made = touched_.isEmpty() ? ChangeSet() : ChangeSet::names(filerId_, touched_);
        touched_.clear();
        return made;
    }
    // The driver ties a prepared statement to the transaction it was prepared in.
    void endStatements() {
        find_.reset();
        insert_.reset();
        update_.reset();
        updateWithPacId_.reset();
        written_ = 0;
    }
    // Commits the batch and begins the next one.
    void nextBatch() {
        if (!work_) return;
        endStatements();
        work_->note(batchWritten());
        work_->restart();
    }
    // Commits the batch; the next record begins a new one. A failed commit rolls the batch back.
    void commit() {
        if (!work_) return;
        endStatements();
        const std::unique_ptr<UnitOfWork> work = std::move(work_);
        work->commit(batchWritten());
    }

    // Moves the log to a temporary file once it is long: a log line per name would otherwise grow
    // with the file. False when no such file can be made; the log then stays in memory.
    bool startSpool() {
        const QString folder = dm_.temporaryFolder().isEmpty() ? QDir::tempPath() : dm_.temporaryFolder();
        auto spool = std::make_unique<QTemporaryFile>(QDir(folder).absoluteFilePath(QStringLiteral("import-log-XXXXXX")));
        if (!spool->open()) {
            spoolFailed_ = true;
            return false;
        }
        spool_ = std::move(spool);
        spoolOut_.setDevice(spool_.get());
        for (const QString& line : std::as_const(r_.log)) spoolOut_ << line;
        return true;
    }

    // A statement prepared once for the whole import.
    Statement& prepared(std::unique_ptr<Statement>& q, const QString& sql) {
        if (!q) q = std::make_unique<Statement>(dm_, sql);
        return *q;
    }

    void readHeadings(const QString& line) {
        const QStringList headings = line.isEmpty() ? QStringList() : line.split(QLatin1Char('\t'));
        headingCount_ = static_cast<int>(headings.size());
        QHash<QString, int> known;
        for (int c = 0; c < kColumnCount; ++c) known.insert(columnName(c), c);
        std::array<bool, kColumnCount> named{};
        QStringList ignored;
        for (const QString& h : headings) {
            const QString upper = TextFile::UpperCase(h);
            const int c = known.value(upper, -1);
            // A second heading of the same column would overwrite the first one's values.
            if (c < 0 || named[static_cast<size_t>(c)]) {
                target_.append(-1);
                ignored << upper;
                continue;
            }
            named[static_cast<size_t>(c)] = true;
            target_.append(c);
        }
        if (!ignored.isEmpty()) {
            log(QStringLiteral("WARNING: Import fields that will be ignored on import:"));
            for (const QString& h : ignored) log(QStringLiteral("   ") + h);
        }
        for (int c = 0; c < kColumnCount; ++c)
            if (!named[static_cast<size_t>(c)])
                log(QStringLiteral("WARNING: ignoring work table column %1 not found in import data.")
                        .arg(columnName(c)));
    }

    // The record of a line of the file. The first reading logs the values cut to their column's
    // width, the second one (which writes the record) does not log them again.
    WorkRecord readRecord(const QString& line, int number, bool first) {
        WorkRecord rec;
        const QStringList fields = line.split(QLatin1Char('\t'));
        // A tab inside a quoted value would shift every later value into the wrong column.
        if (fields.size() > headingCount_) {
            rec.fieldCount = static_cast<int>(fields.size());
            return rec;
        }
        for (qsizetype f = 0; f < fields.size(); ++f) {
            const int c = target_.at(f);
            if (c < 0) continue;
            // Control characters (NUL, ESC ...) and characters the backup cannot hold would be
            // stored in silence: the record is refused instead.
            const QString& raw = fields.at(f);
            if (!first && rec.invalid.isEmpty()) {
                for (const QChar ch : raw)
                    if (ch.unicode() < 0x20 || (ch.unicode() >= 0x7F && ch.unicode() < 0xA0)) {
                        rec.invalid = QStringLiteral("   %1 holds the control character %2.")
                                          .arg(columnName(c))
                                          .arg(QStringLiteral("0x%1").arg(ch.unicode(), 2, 16, QLatin1Char('0')));
                        break;
                    }
            }
            if (!first && rec.invalid.isEmpty()) {
                const QString unwritable = CodePage::UnwritableTextMessage(columnName(c), raw);
                if (!unwritable.isEmpty()) rec.invalid = QStringLiteral("   ") + unwritable;
            }
            QString v = cleanValue(raw);
            const int width = columnWidth(c);
            if (v.size() > width) {
                if (first)
                    log(QStringLiteral("Record %1: %2 \"%3\" cut to %4 characters.")
                            .arg(number)
                            .arg(columnName(c), v)
                            .arg(width));
                v.truncate(width);
            }
            rec.values[static_cast<size_t>(c)] = v;
        }
        return rec;
    }

    // False when the person cancelled at a question.
    bool processRecord(WorkRecord& rec, int number) {
        if (rec.fieldCount > 0) {
            log(QStringLiteral("Record %1 has %2 fields, expected %3.").arg(number).arg(rec.fieldCount).arg(headingCount_));
            ++r_.errors;
            return true;
        }
        if (!rec.invalid.isEmpty()) {
            log(QStringLiteral("Record %1 has invalid characters.  Skipping.").arg(number));
            log(rec.invalid);
            ++r_.errors;
            return true;
        }
        if (rec[cName].isEmpty() && !rec[cLastName].isEmpty()) {
            QString name = rec[cLastName];
            if (!rec[cFirstName].isEmpty()) name += QStringLiteral(", ") + rec[cFirstName];
            if (!rec[cMiddleName].isEmpty()) name += QLatin1Char(' ') + rec[cMiddleName];
            if (!rec[cSuffix].isEmpty()) name += QStringLiteral(", ") + rec[cSuffix];
            log(QStringLiteral("Before post"));
            if (name.size() > columnWidth(cName)) {
                log(QStringLiteral("Record %1: NAME \"%2\" cut to %3 characters.")
                        .arg(number)
                        .arg(name)
                        .arg(columnWidth(cName)));
                name.truncate(columnWidth(cName));
            }
            rec[cName] = name;
            log(QStringLiteral("After post"));
        }
        QStringList missing;
        for (Col c : {cName, cAddress1, cCity, cState, cZip})
            if (rec[c].isEmpty()) missing << columnName(c);
        if (!missing.isEmpty()) {
            log(QStringLiteral("Record %1 has missing data.  Skipping.").arg(number));
            log(QStringLiteral("   Missing: ") + missing.join(QStringLiteral(", ")));
            ++r_.errors;
            return true;
        }
        const int type = NameTypeFromCode(rec[cType]);
        if (type < 0) {
            log(QStringLiteral("Record %1 is of invalid type (\"%2\").  Skipping.").arg(number).arg(rec[cType]));
            ++r_.errors;
            return true;
        }

        begin();
        Statement& find = prepared(
            find_, QStringLiteral("SELECT NAMEID, NAME, ADDRESS1, ADDRESS2, CITY, STATE, ZIP "
                                  "FROM NAMELIST\n"
                                  "WHERE FILERID = :FILERID AND NAMETYPEID = :NAMETYPEID "
                                  "AND NAME = :NAME"));
        find.bind(QStringLiteral(":FILERID"), filerId_);
        find.bind(QStringLiteral(":NAMETYPEID"), type);
        find.bind(QStringLiteral(":NAME"), rec[cName]);
        find.run();
        if (find.next()) {
            const int nameId = find.value(0).toInt();
            const QStringList existing = {
                find.value(1).toString(),
                find.value(2).toString(),
                find.value(3).toString(),
                CityLine(find.value(4).toString(), find.value(5).toString(), find.value(6).toString(), ZipStyle::AsStored),
            };
            find.finish();
            bool replace = replace_ == Replace::All;
            if (replace_ == Replace::Ask) {
                const QStringList lines = existing + QStringList{
                    QStringLiteral(" already exists in names table."),
                    QString(),
                    QStringLiteral("Replace with imported name?"),
                    rec[cName],
                    rec[cAddress1],
                    rec[cAddress2],
                    CityLine(rec[cCity], rec[cState], rec[cZip], ZipStyle::AsStored),
                };
                // Nothing waits on the person's answer: what was written so far is committed
                // (which also ends the prepared statements, `find` among them).
                commit();
                const int answer = dm_.prompter().question(
                    lines.join(QLatin1Char('\r')),
                    Prompter::QbYes | Prompter::QbNo | Prompter::QbYesToAll | Prompter::QbNoToAll);
                switch (answer) {
                    case Prompter::QrYes: replace = true; break;
                    case Prompter::QrYesToAll: replace = true; replace_ = Replace::All; break;
                    case Prompter::QrNoToAll: replace_ = Replace::None; break;
                    case Prompter::QrNo: break;
                    default:
                        r_.outcome = Result::Outcome::Cancelled;
                        r_.cancelledAt = rec[cName];
                        return false;
                }
            }
            if (replace) {
                begin();
                update(rec, nameId, type);
                log(QStringLiteral("Updated name ") + rec[cName]);
                ++r_.updated;
            }
            return true;
        }
        find.finish();
        insert(rec, type);
        log(QStringLiteral("Added name ") + rec[cName]);
        ++r_.added;
        return true;
    }

    void update(const WorkRecord& rec, int nameId, int type) {
        QStringList assignments;
        for (Col c : kReplaced)
            if (c != cUser4) assignments << columnName(c) + QStringLiteral(" = :") + columnName(c);
        // A file without a class keeps the name's class, or gives it the class of a new name of
        // its type: a name without one drops out of the committee-wide limit check.
        assignments << QStringLiteral("USER4 = COALESCE(CAST(:USER4 AS VARCHAR(%1)), USER4, CAST(:USER4DEFAULT AS "
                                      "VARCHAR(%1)))")
                           .arg(columnWidth(cUser4));
        if (!rec[cPacId].isEmpty()) assignments << QStringLiteral("PACID = :PACID");
        Statement& q =
            prepared(rec[cPacId].isEmpty() ? update_ : updateWithPacId_,
                     QStringLiteral("UPDATE NAMELIST SET MODIFIED_DATE = :MODIFIED_DATE, "
                                    "MODIFIED_USER = 'USER', %1\n"
                                    "WHERE FILERID = :FILERID AND NAMEID = :NAMEID")
                         .arg(assignments.join(QStringLiteral(", "))));
        q.bind(QStringLiteral(":MODIFIED_DATE"), Clock::now());
        for (Col c : kReplaced) q.bind(QLatin1Char(':') + columnName(c), orNull(rec[c]));
        q.bind(QStringLiteral(":USER4DEFAULT"), orNull(DefaultContributorClass(type)));
        if (!rec[cPacId].isEmpty()) q.bind(QStringLiteral(":PACID"), rec[cPacId]);
        q.bind(QStringLiteral(":FILERID"), filerId_);
        q.bind(QStringLiteral(":NAMEID"), nameId);
        q.run();
        touched_ << nameId;
    }

    void insert(const WorkRecord& rec, int type) {
        static const QList<Col> copied = {cName,  cAddress1, cAddress2, cCity,  cState,      cZip,
                                          cPhone, cFaxPhone, cEmail,    cOccupation, cEmployer, cUser1,
                                          cUser2, cUser3,    cUser4,    cAffiliation, cPacId};
        QStringList names;
        QStringList params;
        for (Col c : copied) {
            names << columnName(c);
            params << QLatin1Char(':') + columnName(c);
        }
        // The committee's highest number is read at the start of each batch; within a batch the
        // names this import writes are the only new ones it could see. Another import or
        // workstation writing names of the committee at the same time may take a number first:
        // the engine refuses it, the batch so far is committed, and the number is read again in
        // the new batch, which sees the other's committed names (a look-up inside the old one
        // would not), as postings take the next free number.
        int nameId = 0;
        for (int attempt = 1;; ++attempt) {
            if (written_ == 0 || nextId_ == 0)
                nextId_ = std::max(nextId_, NextID(dm_, filerId_, QStringLiteral("NameList"), QStringLiteral("NameID")));
            const QDateTime now = Clock::now();
            Statement& q = prepared(
                insert_, QStringLiteral("INSERT INTO NAMELIST (FILERID, NAMEID, NAMETYPEID, NAMETS, "
                                        "DELETED, MODIFIED_DATE, MODIFIED_USER, %1)\n"
                                        "VALUES (:FILERID, :NAMEID, :NAMETYPEID, :NAMETS, 'F', "
                                        ":MODIFIED_DATE, 'USER', %2)")
                             .arg(names.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
            q.bind(QStringLiteral(":FILERID"), filerId_);
            q.bind(QStringLiteral(":NAMEID"), nextId_);
            q.bind(QStringLiteral(":NAMETYPEID"), type);
            q.bind(QStringLiteral(":NAMETS"), now);
            q.bind(QStringLiteral(":MODIFIED_DATE"), now);
            for (Col c : copied) q.bind(QLatin1Char(':') + columnName(c), orNull(rec[c]));
            if (rec[cUser4].isEmpty() && !DefaultContributorClass(type).isEmpty())
                q.bind(QStringLiteral(":USER4"), DefaultContributorClass(type));
            try {
                q.run();
                nameId = nextId_++;
                break;
            } catch (const DbError& e) {
                if (!IsDuplicateKey(e) || attempt >= kClashAttempts) throw;
            }
            ++nextId_;
            nextBatch();
        }
        touched_ << nameId;
    }

    Tdm& dm_;
    ProgressSink& sink_;
    Replace replace_;
    Result& r_;
    const QString filerId_;
    int headingCount_ = 0;
    QList<int> target_;  // the work column of each heading, -1 when ignored
    std::unique_ptr<TextFile::Reader> reader_;  // the file, open from the first reading to the second
    bool headingLine_ = false;                  // whether the file has a first line
    int count_ = 0;                             // the records the first reading found
    std::unique_ptr<QTemporaryFile> spool_;     // the log's lines once it is long
    QDataStream spoolOut_;
    bool spoolFailed_ = false;
    std::unique_ptr<UnitOfWork> work_;  // the open batch
    QList<int> touched_;                // the names the open batch wrote
    int written_ = 0;                   // records processed in the open batch
    int nextId_ = 0;
    std::unique_ptr<Statement> find_, insert_, update_, updateWithPacId_;
};

// Saves the log beside the imported file when that folder is the user's own (elsewhere another
// user could have placed a file or link under the log's name), otherwise in the program's log
// folder; in the work folder when that fails.
void saveLog(Tdm& dm, const QString& importPath, Importer& importer, Result& r) {
    const QString importFolder = QFileInfo(importPath).absolutePath();
    const QStringList folders = {SafeFile::isOwnFolder(importFolder) ? importFolder : dm.log().folder(),
                                 dm.temporaryFolder()};
    for (const QString& folder : folders) {
        if (folder.isEmpty()) continue;
        const QString path = QDir(folder).absoluteFilePath(kLogFileName);
        TextFile::Writer writer(path, &dm.log(), SafeFile::kPrivateMode);
        QString error;
        bool ok = writer.open(&error);
        if (ok && !importer.eachLogLine([&](const QString& line) { return ok = writer.writeLine(line, &error); })) {
            if (ok) error = QStringLiteral("The log could not be kept in the temporary folder.");
            ok = false;
        }
        if (ok) ok = writer.commit(&error);
        if (ok) {
            r.logPath = QDir::toNativeSeparators(path);
            r.logError.clear();
            return;
        }
        writer.cancel();
        r.logError = QDir::toNativeSeparators(path) + QStringLiteral(": ") + error;
    }
}

void saveLogAndSay(Tdm& dm, const QString& importPath, Importer& importer, Result& r) {
    saveLog(dm, importPath, importer, r);
    if (!r.logPath.isEmpty())
        dm.prompter().information(QStringLiteral("Log saved to file: ") + r.logPath);
    else
        dm.prompter().error(QStringLiteral("The import log could not be saved: ") + r.logError);
}

}  // namespace

QString StatusLine(int record, const Result& counts) {
    return QStringLiteral("Record: %1  Names Added:%2  Names Updated:%3  Transactions Added:%4  Errors:%5")
        .arg(record)
        .arg(counts.added)
        .arg(counts.updated)
        .arg(counts.transactions)
        .arg(counts.errors);
}

Result Import(const Book& book, const QString& path, ProgressSink& sink, Replace replace) {
    Tdm& dm = book.dm();
    Result r;
    Prompter& prompter = dm.prompter();
    Importer importer(book, sink, replace, r);
    if (!importer.read(path)) {
        r.outcome = Result::Outcome::Failed;
        sink.setStep(QStringLiteral("Import in Error."));
        dm.log().write(QStringLiteral("Import of ") + path + QStringLiteral(": ") + r.error);
        prompter.error(r.error);
        saveLogAndSay(dm, path, importer, r);
        return r;
    }
    try {
        importer.process();
    } catch (const DbError& e) {
        r.outcome = Result::Outcome::Failed;
        r.error = e.message();
    }
    // Batches written before a cancel or a failure stay, so they count too.
    if (r.added + r.updated >= kIndexStatisticsRows) RecomputeIndexStatistics(dm, QStringLiteral("the import"));
    switch (r.outcome) {
        case Result::Outcome::Complete: sink.setStep(QStringLiteral("Import Complete.")); break;
        case Result::Outcome::Cancelled:
            // Cancel at a replace question ends the import where it stands; the status keeps its
            // last record line.
            if (r.cancelledAt.isEmpty()) sink.setStep(QStringLiteral("Import Cancelled."));
            break;
        case Result::Outcome::Failed:
            sink.setStep(QStringLiteral("Import in Error."));
            dm.log().write(QStringLiteral("Import of ") + path + QStringLiteral(" stopped: ") + r.error);
            prompter.error(r.error);
            break;
    }
    saveLogAndSay(dm, path, importer, r);
    return r;
}

}  // namespace NameImport
