/*
 * Fixture for duplicate-name tests that builds names and transactions for kFiler in cycle 2026 and
 * reads results back as plain text. Tests add names with name() and rows with row(), run the code
 * under test, then compare transactionsSnapshot() or namesSnapshot() strings taken before and
 * after, or check the lines from limitViolations(). NamesTest::SetUp runs first, and the cycle and
 * LIMITS changes are applied on top of it.
 */
#pragma once

#include <QDate>
#include <QStringList>

#include "core/limits/limits.h"
#include "core/names/duplicate_names.h"
#include "core/names/names_fixture.h"
#include "store/statement.h"

// Names of one committee as the duplicate finder and the merge see them, in a candidate committee
// open in cycle 2026 (limit window 01/01/2025 to 12/31/2025) whose individuals' cap is $1000.
class DuplicateNamesTest : public NamesTest {
protected:
    void SetUp() override {
        NamesTest::SetUp();
        dm->opt().CurrentCycle = 2026;  // limit window 01/01/2025 to 12/31/2025
        // Only the cycle 2026 row for CONTRIBUTIONTYPE 1 changes, so limits of other cycles and
        // contribution types stay as the base fixture left them.
        env.exec(QStringLiteral(
            "UPDATE LIMITS SET LOCALLIMIT = 1000 WHERE CYCLE = 2026 AND CONTRIBUTIONTYPE = 1"));
    }
    // The row is created by addName, and the ZIP is then written by a separate UPDATE, so that
    // UPDATE must come second. Passing another filer adds the name under a different committee.
    void name(int id, int type, const QString& name, const QString& zip = QStringLiteral("85701"),
              const QString& filer = kFiler) {
        env.addName(filer, id, type, name, type == 1 ? QStringLiteral("IND") : QString());
        env.exec(QStringLiteral("UPDATE NAMELIST SET ZIP = %1 WHERE FILERID = %2 AND NAMEID = %3")
                     .arg(SqlQuote(zip), SqlQuote(filer))
                     .arg(id));
    }
    // The default date 03/01/2025 falls inside the 2025 limit window set in SetUp.
    void row(int transId, int nameId, int from, int to, const QString& amount, int masterId = 0,
             const QDate& date = QDate(2025, 3, 1)) {
        env.addTransaction(kFiler, transId, nameId, from, to, amount, date, masterId);
    }
    QList<int> idsOf(const DuplicateGroup& g) {
        QList<int> ids;
        for (const DuplicateName& d : g.names) ids << d.nameId;
        return ids;
    }
    // Each row becomes its seven cells joined by commas, and rows are joined by semicolons in
    // TRANSID order. Two equal snapshots mean no row of kFiler changed in these columns.
    QString transactionsSnapshot() {
        QStringList out;
        Statement q(*dm,
                    QStringLiteral(
                        "SELECT TRANSID, MASTERTRANSID, NAMEID, CECSOLICITORNAMEID, CANDIDATEID, "
                        "AMOUNT, PAID FROM TRANSACT WHERE FILERID = :F ORDER BY TRANSID"));
        q.bind(QStringLiteral(":F"), kFiler).run();
        while (q.next()) {
            QStringList cells;
            // The 7 must match the number of columns in the SELECT above, so change both together.
            for (int c = 0; c < 7; ++c) cells << q.text(c);
            out << cells.join(QLatin1Char(','));
        }
        return out.join(QLatin1Char(';'));
    }
    // Built like transactionsSnapshot, but over six NAMELIST columns in NAMEID order.
    QString namesSnapshot() {
        QStringList out;
        Statement q(
            *dm,
            QStringLiteral("SELECT NAMEID, NAME, OCCUPATION, EMPLOYER, EMAIL, USER4 FROM NAMELIST "
                           "WHERE FILERID = :F ORDER BY NAMEID"));
        q.bind(QStringLiteral(":F"), kFiler).run();
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < 6; ++c) cells << q.text(c);
            out << cells.join(QLatin1Char(','));
        }
        return out.join(QLatin1Char(';'));
    }
    // Keeps only the text of callbacks of kind kLimitLogLine with the Violation tone, in the order
    // they are reported. Other kinds and tones are dropped.
    QStringList limitViolations() {
        QStringList lines;
        CheckLimitViolations(*book, [&](int kind, LimitTone tone, const QString& text) {
            if (kind == kLimitLogLine && tone == LimitTone::Violation) lines << text;
        });
        return lines;
    }
};
