/*
 * Writes a committee's names as tab-delimited text files with a column line, each value passed
 * through TextFile::Field and SpreadsheetText. ExportNames and ExportContributors read their rows
 * inside one UnitOfWork and hand them one at a time through a LineSource to the streaming
 * WriteExport. ExportFiltered gathers its rows into a Rows first and uses the overload that wraps
 * them in a LineSource. WriteExport writes the column line, then each line, counts values holding
 * characters the code page lacks, and puts the file in place through commit(). It then reports the
 * outcome through the prompter and records the path as ExportFile.
 */
#include "core/exchange/name_export.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>

#include "core/exchange/backup.h"
#include "core/exchange/text_file.h"
#include "store/code_page.h"
#include "core/limits/limits.h"
#include "platform/prompter.h"
#include "store/currency.h"
#include "store/db_error.h"
#include "store/helpers.h"
#include "store/opt_data.h"
#include "store/statement.h"
#include "store/tdm.h"
#include "store/unit_of_work.h"

namespace NameExport {

namespace {

// Step captions the progress sink shows while the matching export runs.
const QString kNamesStep = QStringLiteral("Writing Name Data");
const QString kCombinedStep = QStringLiteral("Writing Combined Data");
const QString kNamesFailed = QStringLiteral("Error writing name data to export file!");
// The date written for a contributor who only has refunds in the window.
const QString kNoDate = QStringLiteral("12/30/1899");

// The value made a field by TextFile::Field, then proper-cased; used for NAME, and for AFFILIATION
// in the names file only.
QString nameCase(const QString& value) {
    return ProperCaseName(TextFile::Field(value));
}

// net is the amount received less the amount refunded; lastReceived stays invalid when the
// contributor has only refunds, and then kNoDate is written.
struct Totals {
    Currency net;
    QDateTime lastReceived;
};

// The net contributions and the last day received of each contributor with rows in the limit
// window of the current cycle, by NAMEID: one entry per contributor, whatever the rows.
QHash<int, Totals> contributorTotals(const Book& book) {
    Tdm& dm = book.dm();
    QHash<int, Totals> totals;
    const int cycle = dm.opt().CurrentCycle;
    // An invalid start leaves the window without a lower bound: the TRANSDATE >= clause is only
    // added when start is valid.
    const QDate start = LimitWindowStart(book, cycle);
    // The end is exclusive, since the query keeps TRANSDATE < :WINDOWEND.
    const QDate end = LimitWindowEnd(dm, cycle);
    // Without periods in the current cycle the window holds nothing.
    if (!end.isValid()) return totals;

    // Summed by the engine, one row per contributor: received less refunded, and the last day
    // received.
    const QString exact = ExactAmountSql(QStringLiteral("AMOUNT"));
    // Rows crediting 100 against 210 or 220 add their amount, and rows the other way subtract it.
    // MAX looks only at the former, so it is NULL for a contributor with only the latter. Example:
    // receipts of 50 and 30 and a refund of 20 give a net of 60, with the date of the later
    // receipt.
    QString sql = QStringLiteral(
                      "SELECT NAMEID, SUM(CASE WHEN CREDITACCOUNTID = 100 THEN %1 ELSE -%1 END),\n"
                      "MAX(CASE WHEN CREDITACCOUNTID = 100 THEN TRANSDATE END) FROM TRANSACT\n"
                      "WHERE FILERID = :FILERID AND TRANSDATE < :WINDOWEND\n"
                      "AND ((CREDITACCOUNTID = 100 AND DEBITACCOUNTID IN (210, 220))\n"
                      "  OR (CREDITACCOUNTID IN (210, 220) AND DEBITACCOUNTID = 100))")
                      .arg(exact);
    // The binds are collected beside the text because the start clause and its parameter are
    // appended only when start is valid.
    QList<std::pair<QString, QVariant>> values = {{QStringLiteral(":FILERID"), book.filerId()},
                                                  {QStringLiteral(":WINDOWEND"), QDateTime(end, QTime(0, 0))}};
    if (start.isValid()) {
        sql += QStringLiteral("\nAND TRANSDATE >= :WINDOWSTART");
        values.append({QStringLiteral(":WINDOWSTART"), QDateTime(start, QTime(0, 0))});
    }
    sql += QStringLiteral("\nGROUP BY NAMEID");
    Statement t(dm, sql);
    for (const auto& [name, v] : values) t.bind(name, v);
    t.run();
    while (t.next()) {
        // operator[] creates the entry. GROUP BY NAMEID gives each contributor one row, so each
        // entry is filled once.
        Totals& sum = totals[t.integer(0)];
        sum.net = t.exactAmount(1);
        if (!t.isNull(2)) sum.lastReceived = t.value(2).toDateTime();
    }
    return totals;
}

}  // namespace

// Only the first character is checked. "=SUM(A1)" becomes "'=SUM(A1)", while "-5" and "a=b" are
// left as they are.
QString SpreadsheetText(const QString& value) {
    if (value.startsWith(QLatin1Char('=')) || value.startsWith(QLatin1Char('+')) || value.startsWith(QLatin1Char('@')))
        return QLatin1Char('\'') + value;
    return value;
}

// Eighteen headings, in the order of the fields ExportNames builds from its SELECT.
const QStringList& NamesColumns() {
    static const QStringList columns = {
        QStringLiteral("Type"),  QStringLiteral("Name"),       QStringLiteral("Address1"), QStringLiteral("Address2"),
        QStringLiteral("City"),  QStringLiteral("State"),      QStringLiteral("Zip"),      QStringLiteral("Phone"),
        QStringLiteral("Occupation"), QStringLiteral("Employer"), QStringLiteral("PACID"), QStringLiteral("FaxPhone"),
        QStringLiteral("Email"), QStringLiteral("User1"),      QStringLiteral("User2"),    QStringLiteral("User3"),
        QStringLiteral("User4"), QStringLiteral("Affiliation")};
    return columns;
}

// Twenty-four headings, in the order of the fields built in ExportContributors. Unlike the names
// file, PACID comes after the name parts, followed by the sums.
const QStringList& ContributorsColumns() {
    static const QStringList columns = {
        QStringLiteral("Type"),        QStringLiteral("Name"),         QStringLiteral("Address1"),
        QStringLiteral("Address2"),    QStringLiteral("City"),         QStringLiteral("State"),
        QStringLiteral("Zip"),         QStringLiteral("Phone"),        QStringLiteral("Occupation"),
        QStringLiteral("Employer"),    QStringLiteral("FaxPhone"),     QStringLiteral("Email"),
        QStringLiteral("User1"),       QStringLiteral("User2"),        QStringLiteral("User3"),
        QStringLiteral("User4"),       QStringLiteral("AFFILIATION"),  QStringLiteral("lastname"),
        QStringLiteral("firstname"),   QStringLiteral("suffix"),       QStringLiteral("middlename"),
        QStringLiteral("PACID"),       QStringLiteral("CONTRIBUTION"), QStringLiteral("LASTDATE")};
    return columns;
}

bool WriteExport(Tdm& dm, const QString& path, const Rows& rows, const QString& step, const QString& failureMessage,
                 bool withReason, ProgressSink* progress) {
    // `at` and `rows` are captured by reference, so `next` is only valid during the call below.
    qsizetype at = 0;
    const LineSource next = [&rows, &at](QStringList& fields) {
        if (at >= rows.lines.size()) return false;
        fields = rows.lines.at(at++);
        return true;
    };
    return WriteExport(dm, path, rows.columns, rows.lines.size(), next, step, failureMessage, withReason, progress);
}

bool WriteExport(Tdm& dm, const QString& path, const QStringList& columns, qint64 total, const LineSource& next,
                 const QString& step, const QString& failureMessage, bool withReason, ProgressSink* progress) {
    // A local sink stands in when no progress is given, so the calls below need no null checks.
    ProgressSink none;
    ProgressSink& sink = progress ? *progress : none;
    sink.setCaption(kCaption);
    sink.setStep(step);
    sink.setPosition(0);
    QString error;
    int replaced = 0;    // values holding characters the file cannot
    QStringList where;  // the first of them, by line and column
    {
        TextFile::Writer file(path, &dm.log());
        // When the file cannot be opened or the column line fails, `ok` is false, the loop is
        // skipped, and the failure path reports `error`.
        bool ok = file.open(&error) && file.writeFields(columns, &error);
        qint64 written = 0;
        int shown = 0;
        bool stopped = false;
        QStringList fields;
        try {
            while (ok) {
                // Cancel is checked before each line is fetched, so a cancel leaves the partial
                // file to be discarded by file.cancel().
                if ((stopped = sink.cancelRequested())) break;
                fields.clear();
                if (!next(fields)) break;
                for (qsizetype f = 0; f < fields.size(); ++f) {
                    fields[f] = SpreadsheetText(TextFile::Field(fields.at(f)));
                    // A negative result means every character can be written; any other value
                    // counts the field once, however many characters it lacks.
                    if (CodePage::FirstUnwritable(fields.at(f)) < 0) continue;
                    ++replaced;
                    // Line 1 is the column line.
                    if (where.size() < 10) where << QStringLiteral("line %1 %2").arg(written + 2).arg(columns.value(f));
                }
                ok = file.writeFields(fields, &error);
                ++written;
                // Dividing by the larger of total and written keeps the percentage at or below 100
                // when more lines arrive than expected, and written is at least 1 here, so there
                // is no division by zero. Example: total 200 and written 50 give 25; total 0 and
                // written 3 give 100.
                const int percent = static_cast<int>(written * 100 / std::max(total, written));
                // The sink is only told when the whole percentage changes.
                if (percent != shown) sink.setPosition(shown = percent);
            }
        } catch (const DbError& e) {
            ok = false;
            error = e.message();
        }
        // The last point to stop: the file is put in place by the rename of commit().
        if (ok && !stopped && sink.cancelRequested()) stopped = true;
        if (stopped) {
            // The interrupted path returns before ExportFile is set and shows its own message
            // instead of failureMessage.
            file.cancel();
            sink.finish();
            const QString text = QStringLiteral("Export interrupted: nothing was written; %1 was left as it was.").arg(path);
            dm.log().write(text);
            dm.prompter().error(text);
            return false;
        }
        if (ok) ok = file.commit(&error);
        if (!ok) {
            // A failure without a message still gets one, because the report below tests `error`
            // and not `ok`.
            if (error.isEmpty()) error = QStringLiteral("Unknown error");
            file.cancel();
        }
    }
    sink.finish();
    // Set after the block closes, once the writer is gone; the success and failure paths both
    // reach this line.
    dm.opt().ExportFile = path;
    if (!error.isEmpty()) {
        dm.log().write(failureMessage.trimmed() + QLatin1Char(' ') + path + QStringLiteral(": ") + error);
        // The log always gets the reason; the person sees it only when withReason is set.
        dm.prompter().error(withReason ? failureMessage + error : failureMessage);
        return false;
    }
    dm.prompter().information(kDone);
    // The note lists at most ten places and adds ", ..." when more values were affected.
    if (replaced > 0) {
        const QString note = QStringLiteral("%1 value(s) held characters that Windows-1252 lacks; they were written with "
                                            "\"?\" in their place: %2%3.")
                                 .arg(replaced)
                                 .arg(where.join(QStringLiteral(", ")), replaced > where.size() ? QStringLiteral(", ...")
                                                                                              : QString());
        dm.log().write(path + QStringLiteral(": ") + note);
        dm.prompter().warning(note);
    }
    return true;
}

bool ExportNames(const Book& book, const QString& path, ProgressSink* progress) {
    Tdm& dm = book.dm();
    try {
        // The count and the rows at one moment; each row is written as it is read, so that a
        // large list is never held whole.
        UnitOfWork reading(dm);
        Statement count(dm, QStringLiteral("SELECT COUNT(*) FROM NAMELIST WHERE FILERID = :FILERID"));
        const qint64 total = count.bind(QStringLiteral(":FILERID"), book.filerId()).single().toLongLong();
        // The columns in the order of the file; the name type and number after the name keep
        // the order of equal names the same each time.
        Statement q(dm, QStringLiteral("SELECT NAMETYPEID, NAME, ADDRESS1, ADDRESS2, CITY, STATE, ZIP, PHONE, "
                                       "OCCUPATION, EMPLOYER, PACID, FAXPHONE, EMAIL, USER1, USER2, USER3, USER4, "
                                       "AFFILIATION FROM NAMELIST WHERE FILERID = :FILERID "
                                       "ORDER BY NAME, NAMETYPEID, NAMEID"));
        q.bind(QStringLiteral(":FILERID"), book.filerId()).run();
        // Result indexes: NAME is column 1 and AFFILIATION column 17; the columns between them are
        // copied as read.
        constexpr int kName = 1;
        constexpr int kAffiliation = 17;
        const LineSource next = [&q](QStringList& fields) {
            if (!q.next()) return false;
            // The stored type number is written as its code through NameTypeCode.
            fields << NameTypeCode(q.value(0).toInt());
            fields << nameCase(q.value(kName).toString());
            for (int c = kName + 1; c < kAffiliation; ++c) fields << q.value(c).toString();
            fields << nameCase(q.value(kAffiliation).toString());
            return true;
        };
        const bool done = WriteExport(dm, path, NamesColumns(), total, next, kNamesStep, kNamesFailed, false, progress);
        // The reading unit is committed after the file is written or has failed; WriteExport
        // catches any DbError thrown while reading rows.
        reading.commit();
        return done;
    } catch (const DbError& e) {
        // The statements could not be made: nothing was written.
        dm.opt().ExportFile = path;
        // A DbError here comes from preparing or running the count or the query, before
        // WriteExport started.
        dm.log().write(kNamesFailed + QLatin1Char(' ') + e.message());
        dm.prompter().error(kNamesFailed);
        return false;
    }
}

bool ExportContributors(const Book& book, const QString& path, ProgressSink* progress) {
    Tdm& dm = book.dm();
    try {
        // The sums and the names at one moment; each contributor's line is written as it is read.
        UnitOfWork reading(dm);
        // Every name outside the window's sums is skipped below, so the totals are also the line
        // count for the progress.
        const QHash<int, Totals> totals = contributorTotals(book);
        // Only the columns the file writes; the name type and number after the name keep the
        // order of equal names the same each time.
        Statement q(dm, QStringLiteral("SELECT NAMEID, NAMETYPEID, NAME, ADDRESS1, ADDRESS2, CITY, STATE, ZIP, PHONE, "
                                       "OCCUPATION, EMPLOYER, FAXPHONE, EMAIL, USER1, USER2, USER3, USER4, "
                                       "AFFILIATION, PACID FROM NAMELIST WHERE FILERID = :FILERID "
                                       "ORDER BY NAME, NAMETYPEID, NAMEID"));
        q.bind(QStringLiteral(":FILERID"), book.filerId()).run();
        constexpr int kName = 2;
        constexpr int kAffiliation = 17;
        constexpr int kPacId = 18;
        const LineSource next = [&q, &totals](QStringList& fields) {
            // The loop passes over names without a total until it finds one to write, and returns
            // false at the end of the rows.
            while (q.next()) {
                const auto found = totals.constFind(q.integer(0));
                if (found == totals.constEnd()) continue;
                // The name is split from its field form, before proper-casing; each part is
                // proper-cased on its own when written.
                const NameParts parts = SplitName(TextFile::Field(q.value(kName).toString()));
                fields << NameTypeCode(q.integer(1)) << nameCase(q.value(kName).toString());
                // Here the loop runs up to AFFILIATION inclusive, so the affiliation is written as
                // read, not proper-cased.
                for (int c = kName + 1; c <= kAffiliation; ++c) fields << q.value(c).toString();
                fields << ProperCaseName(parts.last) << ProperCaseName(parts.first) << ProperCaseName(parts.suffix)
                       << ProperCaseName(parts.middle) << q.value(kPacId).toString() << found->net.toPlainString()
                       << (found->lastReceived.isValid() ? BackupFormat::FormatDateTime(found->lastReceived) : kNoDate);
                return true;
            }
            return false;
        };
        // withReason is true, so the person sees the failure message followed by the reason.
        const bool done = WriteExport(dm, path, ContributorsColumns(), totals.size(), next, kCombinedStep,
                                      kCombinedFailed, true, progress);
        reading.commit();
        return done;
    } catch (const DbError& e) {
        // Unlike ExportNames, this path shows the reason but writes nothing to the log.
        dm.opt().ExportFile = path;
        dm.prompter().error(kCombinedFailed + e.message());
        return false;
    }
}

bool ExportFiltered(const Book& book, const QString& path, const FilteredExport::Criteria& criteria,
                    ProgressSink* progress) {
    Tdm& dm = book.dm();
    Rows rows;
    rows.columns = FilteredExport::Columns();
    try {
        // Unlike the two exports above, every row is built and held in memory before anything is
        // written.
        for (const FilteredExport::Contributor& c : FilteredExport::Contributors(book, criteria))
            rows.lines.append(FilteredExport::Fields(c));
    } catch (const DbError& e) {
        dm.opt().ExportFile = path;
        dm.log().write(kCombinedFailed + e.message());
        dm.prompter().error(kCombinedFailed + e.message());
        return false;
    }
    // The Rows overload feeds the gathered lines one by one to the streaming WriteExport.
    return WriteExport(dm, path, rows, FilteredExport::kStep, kCombinedFailed, true, progress);
}

}  // namespace NameExport
