/*
 * Tests NameImport::Import by writing tab-separated files into the fixture's folder and checking
 * three results: the log lines it returns and reports to a ProgressSink, the NAMELIST rows it
 * leaves, and where it saves the log file. RecordingSink captures every log line, status and
 * position, and can ask for a cancel after a set number of checks. crlf builds file bodies with CR
 * LF line ends. Each test relies on ExchangeTest's book, env, dm and helpers such as stored,
 * nameCount and file, and on the fixture's prompter for questions and messages.
 */
#include "core/exchange/name_import.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QObject>

#include "core/exchange/text_file.h"
#include "exchange_fixture.h"
#include "store/columns.h"
#include "store/data_events.h"
#include "store/unit_of_work.h"

using namespace NameImport;

namespace {

// Keeps what the import reports and stops it before the record `cancelBefore` (0: never).
struct RecordingSink : ProgressSink {
    // Log lines and status texts, in the order the import sent them.
    QStringList lines, statuses;
    // Every progress value reported; the tests only look at the last one.
    QList<int> positions;
    // Number of the cancelRequested call that first answers true; zero or less never cancels.
    int cancelBefore = 0;
    // Counts cancelRequested calls, but only while cancelBefore is set, so a sink that never
    // cancels leaves it at zero.
    int asked = 0;
    void addLogLine(const QString& l) override { lines << l; }
    void setStep(const QString& s) override { statuses << s; }
    void setPosition(int p) override { positions << p; }
    // With cancelBefore = 3, the first two calls return false and the third returns true, so the
    // import stops before its third record.
    bool cancelRequested() override { return cancelBefore > 0 && ++asked >= cancelBefore; }
};

// Puts CR LF after every line, the last one included, so each file ends with a line end; an empty
// entry becomes a blank line.
QByteArray crlf(const QList<QByteArray>& lines) {
    QByteArray out;
    for (const QByteArray& l : lines) out += l + "\r\n";
    return out;
}

class NameImportTest : public ExchangeTest {};

// One file covers BOM handling, heading matching, quote handling, cutting, skipping and numbering;
// the expected log fixes the order in which each of these is reported.
TEST_F(NameImportTest, ReadsTheFileAsASpreadsheetWritesIt) {
    const QString name55 = QStringLiteral("WASHINGTON-SMITHERSON-MONTGOMERY, BARTHOLOMEW ALEXANDER");
    // The length is asserted so the later "cut to 50 characters" line really removes five
    // characters, and record 8's stored name is the first fifty.
    ASSERT_EQ(name55.size(), 55);
    // A byte-order mark, CR LF, headings in lower case and another order, one unknown heading,
    // no PHONE; "PEÑA, JOSÉ" in UTF-8, as the mark says; a blank line, which is a record with nothing in it.
    const QByteArray data =
        "\xEF\xBB\xBF" +
        crlf({"zip\tcity\tCounty\tname\ttype\taddress1\tstate\temail\tpacid\tlastname\tfirstname\tmiddlename\tsuffix\taddress2",
              "85701\tyuma\tPIMA\tpe\xc3\xb1" "a, jos\xc3\xa9\tI\t1 main st\taz\tJose@Example.org\t 00123 \t\t\t\t\t",
              "85702\tTUCSON\t\t\tI\t2 ELM\tAZ\t\t\tDOE\tJANE\tQ\tJR\t",
              "\"85703\"\tPHOENIX\t\t\"ACME PRINTING\"\tv\t3 \"A\" ST\tAZ\t\t123-4567\t\t\t\t\t\"\"",
              "85704\t\t\tNO CITY\tI\t4 ELM\tAZ\t\t\t\t\t\t\t",
              "85705\tMESA\t\tODD TYPE\tx\t5 ELM\tAZ\t\t\t\t\t\t\t",
              "85706\tMESA\t\t\"SMITH\tJOHN\"\tI\t6 ELM\tAZ\t\t\t\t\t\t\t",
              "",
              "85707\tMESA\t\t" + name55.toLatin1() + "\tI\t7 ELM\tAZ\t\t\t\t\t\t\t"});
    const QString path = file(QStringLiteral("names.txt"));
    WriteBytes(path, data);

    RecordingSink sink;
    // No Replace argument is given, and no stored name matches, so no question is asked.
    const Result r = Import(*book, path, sink);

    // Heading warnings come first, then the cut warning for record 8, before any record is
    // written. The blank line is record 7 and lists every required field as missing. Record 6's
    // quoted tab still splits the field, which gives 15 fields; the record is counted as an error
    // and not added, even though no "Skipping" line is logged. The totals come to 8 processed (the
    // blank line included), 4 added (records 1, 2, 3, 8) and 4 errors (records 4 to 7).
    const QStringList expected = {
        QStringLiteral("WARNING: Import fields that will be ignored on import:"),
        QStringLiteral("   COUNTY"),
        QStringLiteral("WARNING: ignoring work table column PHONE not found in import data."),
        QStringLiteral("WARNING: ignoring work table column OCCUPATION not found in import data."),
        QStringLiteral("WARNING: ignoring work table column EMPLOYER not found in import data."),
        QStringLiteral("WARNING: ignoring work table column FAXPHONE not found in import data."),
        QStringLiteral("WARNING: ignoring work table column USER1 not found in import data."),
        QStringLiteral("WARNING: ignoring work table column USER2 not found in import data."),
        QStringLiteral("WARNING: ignoring work table column USER3 not found in import data."),
        QStringLiteral("WARNING: ignoring work table column USER4 not found in import data."),
        QStringLiteral("WARNING: ignoring work table column AFFILIATION not found in import data."),
        QStringLiteral("Record 8: NAME \"") + name55 + QStringLiteral("\" cut to 50 characters."),
        QStringLiteral("Added name PE\u00d1A, JOS\u00c9"),
        QStringLiteral("Before post"),
        QStringLiteral("After post"),
        QStringLiteral("Added name DOE, JANE Q, JR"),
        QStringLiteral("Added name ACME PRINTING"),
        QStringLiteral("Record 4 has missing data.  Skipping."),
        QStringLiteral("   Missing: CITY"),
        QStringLiteral("Record 5 is of invalid type (\"X\").  Skipping."),
        QStringLiteral("Record 6 has 15 fields, expected 14."),
        QStringLiteral("Record 7 has missing data.  Skipping."),
        QStringLiteral("   Missing: NAME, ADDRESS1, CITY, STATE, ZIP"),
        QStringLiteral("Added name ") + name55.left(50),
        QString(),
        QStringLiteral("Records processed: 8"),
        QStringLiteral("Names Added:4"),
        QStringLiteral("Names Updated:0"),
        QStringLiteral("Transactions Added:0"),
        QStringLiteral("Errors:4"),
    };
    EXPECT_EQ(r.log, expected);
    // The sink receives the same lines, in the same order, as the result.
    EXPECT_EQ(sink.lines, expected);
    EXPECT_EQ(r.outcome, Result::Outcome::Complete);
    EXPECT_EQ(sink.statuses.first(), QStringLiteral("Reading import file."));
    // At record 4 the status shows three names added and no errors, so it reports the counts
    // before that record is handled.
    EXPECT_TRUE(sink.statuses.contains(
        QStringLiteral("Record: 4  Names Added:3  Names Updated:0  Transactions Added:0  Errors:0")));
    EXPECT_EQ(sink.statuses.last(), QStringLiteral("Import Complete."));
    // Position ends at 100 once the import is complete.
    EXPECT_EQ(sink.positions.last(), 100);

    const QString pena = QStringLiteral("PE\u00d1A, JOS\u00c9");
    // Values are stored in upper case: "yuma" becomes YUMA and the e-mail address is upper-cased
    // too.
    EXPECT_EQ(stored(QStringLiteral("CITY"), pena).toString(), QStringLiteral("YUMA"));
    EXPECT_EQ(stored(QStringLiteral("EMAIL"), pena).toString(), QStringLiteral("JOSE@EXAMPLE.ORG"));
    // PACID " 00123 " is trimmed but keeps its leading zeros.
    EXPECT_EQ(stored(QStringLiteral("PACID"), pena).toString(), QStringLiteral("00123"));
    EXPECT_EQ(stored(QStringLiteral("NAMETYPEID"), pena).toInt(), 1);
    EXPECT_EQ(stored(QStringLiteral("DELETED"), pena).toString(), QStringLiteral("F"));
    EXPECT_EQ(stored(QStringLiteral("MODIFIED_USER"), pena).toString(), QStringLiteral("USER"));
    EXPECT_EQ(stored(QStringLiteral("NAMETS"), pena).toDateTime(), kNow);
    EXPECT_EQ(stored(QStringLiteral("NAMEID"), pena).toInt(), 1);
    // The quotes around "85703" are removed, the inner quotes of 3 "A" ST are kept, and a field
    // holding only two quotes is stored as those two characters.
    EXPECT_EQ(stored(QStringLiteral("ZIP"), QStringLiteral("ACME PRINTING")).toString(), QStringLiteral("85703"));
    EXPECT_EQ(stored(QStringLiteral("ADDRESS1"), QStringLiteral("ACME PRINTING")).toString(), QStringLiteral("3 \"A\" ST"));
    EXPECT_EQ(stored(QStringLiteral("ADDRESS2"), QStringLiteral("ACME PRINTING")).toString(), QStringLiteral("\"\""));
    EXPECT_EQ(stored(QStringLiteral("PACID"), QStringLiteral("ACME PRINTING")).toString(), QStringLiteral("123-4567"));
    // The lower-case type v maps to NAMETYPEID 4, the same as V.
    EXPECT_EQ(stored(QStringLiteral("NAMETYPEID"), QStringLiteral("ACME PRINTING")).toInt(), 4);
    // An empty PACID field is stored as null, not as an empty string.
    EXPECT_TRUE(stored(QStringLiteral("PACID"), QStringLiteral("DOE, JANE Q, JR")).isNull());
    // Skipped records take no number: the fourth name added gets NAMEID 4, even though it is
    // record 8.
    EXPECT_EQ(stored(QStringLiteral("NAMEID"), name55.left(50)).toInt(), 4);
    EXPECT_EQ(nameCount(), 4);
    // Names of the other committee stay untouched.
    EXPECT_EQ(nameCount(kOtherFiler), 0);

    // The log beside the file, in the file's code page, and its full path in the message.
    const QString logPath = QDir::toNativeSeparators(file(QStringLiteral("Import.log")));
    // The log is saved as Import.log in the input's folder, with native separators in the returned
    // path.
    EXPECT_EQ(r.logPath, logPath);
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("Log saved to file: ") + logPath});
    // The saved log is the expected lines joined with CR LF plus a final CR LF, encoded with
    // TextFile::Encode.
    EXPECT_EQ(ReadBytes(logPath), TextFile::Encode(expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

// Runs the same three-record file against a stored SMITH, JOHN under each possible answer, then
// with answers given in advance.
TEST_F(NameImportTest, ANameThatExistsIsReplacedOnlyWhenThePersonSaysSo) {
    // The stored name gets a PHONE and a PACID so the test can see which stored values a
    // replacement clears and which it keeps.
    addName(1, 1, QStringLiteral("SMITH, JOHN"), QStringLiteral("PHONE = '(520)555-1234', PACID = '77'"));
    const QString path = file(QStringLiteral("dup.txt"));
    // The same person twice (the second time with a committee ID), then as a vendor; no PHONE.
    WriteBytes(path, crlf({"TYPE\tNAME\tADDRESS1\tCITY\tSTATE\tZIP\tPACID",
                           "I\tSMITH, JOHN\t9 OAK AVE\tMESA\tAZ\t85201\t",
                           "I\tSMITH, JOHN\t10 OAK AVE\tMESA\tAZ\t85202\t00123",
                           "V\tSMITH, JOHN\t11 OAK AVE\tMESA\tAZ\t85203\t"}));
    // One prompter script and the state it must leave: the number of questions asked, the
    // individual's final ADDRESS1 and PACID, the update count, and whether the import was
    // cancelled.
    struct Case {
        const char* what;
        QList<int> answers;
        int questions;
        const char* address;  // of the individual afterwards
        const char* pacId;
        int updated;
        bool cancelled;
    };
    // Two questions are asked, one per individual record. Yes then No keeps 9 OAK AVE and PACID
    // 77, because an empty PACID field does not clear the stored one. No then Yes takes 10 OAK AVE
    // and 00123. Yes to All and No to All each answer both questions at once.
    const Case cases[] = {
        {"No, No", {Prompter::QrNo, Prompter::QrNo}, 2, "1 ELM ST", "77", 0, false},
        {"Yes, No", {Prompter::QrYes, Prompter::QrNo}, 2, "9 OAK AVE", "77", 1, false},
        {"No, Yes", {Prompter::QrNo, Prompter::QrYes}, 2, "10 OAK AVE", "00123", 1, false},
        {"Yes to All", {Prompter::QrYesToAll}, 1, "10 OAK AVE", "00123", 2, false},
        {"No to All", {Prompter::QrNoToAll}, 1, "1 ELM ST", "77", 0, false},
        {"Cancel", {Prompter::QrCancel}, 1, "1 ELM ST", "77", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resets to the single stored name with its first values, so every case starts from the
        // same row.
        env.exec(QStringLiteral("DELETE FROM NAMELIST WHERE NAMEID <> 1"));
        env.exec(QStringLiteral("UPDATE NAMELIST SET ADDRESS1 = '1 ELM ST', CITY = 'TUCSON', ZIP = '85701', "
                                "PHONE = '(520)555-1234', PACID = '77'"));
        env.prompter().clear();
        for (int a : c.answers) env.prompter().queueQuestionResult(a);
        RecordingSink sink;
        const Result r = Import(*book, path, sink);

        QStringList questions;
        for (const auto& m : env.prompter().messages())
            if (m.title == QLatin1String("Question")) questions << m.text;
        // The vendor record never asks a question, even though it has the same name: a V record
        // with a matching name is added as a new name, not treated as the stored individual.
        ASSERT_EQ(questions.size(), c.questions);
        // The question shows the stored name block, then the imported one, separated by CR; each
        // block has an empty line between the street line and the city line.
        EXPECT_EQ(questions.first(), QStringLiteral("SMITH, JOHN\r1 ELM ST\r\rTUCSON, AZ  85701\r already exists in "
                                                    "names table.\r\rReplace with imported name?\rSMITH, JOHN\r9 OAK "
                                                    "AVE\r\rMESA, AZ  85201"));
        EXPECT_EQ(stored(QStringLiteral("ADDRESS1"), QStringLiteral("SMITH, JOHN") + QString()).toString(),
                  QString::fromLatin1(c.address));
        EXPECT_EQ(env.value(QStringLiteral("SELECT PACID FROM NAMELIST WHERE NAMEID = 1")).toString(),
                  QString::fromLatin1(c.pacId));
        // A replaced name takes the file's empty phone.
        EXPECT_EQ(env.value(QStringLiteral("SELECT PHONE FROM NAMELIST WHERE NAMEID = 1")).isNull(), c.updated > 0);
        EXPECT_EQ(r.updated, c.updated);
        EXPECT_EQ(r.errors, 0);
        // Cancel at the first question stops before the vendor record. No summary is logged and
        // names stay at one.
        if (c.cancelled) {
            EXPECT_EQ(r.outcome, Result::Outcome::Cancelled);
            EXPECT_EQ(nameCount(), 1);
            EXPECT_FALSE(r.log.contains(QStringLiteral("Errors:0")));
            // Cancel at the question ends the import where it stands.
            EXPECT_FALSE(sink.statuses.contains(QStringLiteral("Import Cancelled.")));
        } else {
            EXPECT_EQ(r.outcome, Result::Outcome::Complete);
            EXPECT_EQ(r.added, 1);
            // The vendor is added as NAMEID 2 with NAMETYPEID 4.
            EXPECT_EQ(env.value(QStringLiteral("SELECT NAMETYPEID FROM NAMELIST WHERE NAMEID = 2")).toInt(), 4);
            // The log ends with the last three summary lines.
            EXPECT_EQ(r.log.mid(r.log.size() - 3),
                      (QStringList{QStringLiteral("Names Updated:%1").arg(c.updated),
                                   QStringLiteral("Transactions Added:0"), QStringLiteral("Errors:0")}));
        }
        // The log is saved in every case.
        EXPECT_TRUE(env.prompter().saw(QStringLiteral("Log saved to file: ") +
                                       QDir::toNativeSeparators(file(QStringLiteral("Import.log")))));
    }

    // Answers given in advance (the command line's --replace) ask nothing.
    env.prompter().clear();
    RecordingSink sink;
    // Replace::All replaces both individual records without asking anything.
    const Result all = Import(*book, path, sink, Replace::All);
    EXPECT_EQ(all.updated, 2);
    for (const auto& m : env.prompter().messages()) EXPECT_NE(m.title, QStringLiteral("Question"));
}

// Cancelling partway through keeps the names already written.
TEST_F(NameImportTest, CancelKeepsTheNamesAlreadyWritten) {
    const QString path = file(QStringLiteral("four.txt"));
    WriteBytes(path, crlf({"TYPE\tNAME\tADDRESS1\tCITY\tSTATE\tZIP", "V\tA\t1 ST\tMESA\tAZ\t85201",
                           "V\tB\t1 ST\tMESA\tAZ\t85201", "V\tC\t1 ST\tMESA\tAZ\t85201",
                           "V\tD\t1 ST\tMESA\tAZ\t85201"}));
    RecordingSink sink;
    // The third cancel check answers true, so A and B are written and the import stops before C.
    sink.cancelBefore = 3;
    const Result r = Import(*book, path, sink);
    EXPECT_EQ(r.outcome, Result::Outcome::Cancelled);
    EXPECT_EQ(nameCount(), 2);
    // A cancelled import still logs its summary, counting only the two records processed.
    EXPECT_EQ(r.log.mid(r.log.size() - 6),
              (QStringList{QString(), QStringLiteral("Records processed: 2"), QStringLiteral("Names Added:2"),
                           QStringLiteral("Names Updated:0"), QStringLiteral("Transactions Added:0"),
                           QStringLiteral("Errors:0")}));
    EXPECT_EQ(sink.statuses.last(), QStringLiteral("Import Cancelled."));
}

// Checks that each committed batch is announced once through DataEvents, and that what is written
// before a store failure stays.
TEST_F(NameImportTest, ALongImportIsWrittenInBatchesEachAnnouncedOnceCommitted) {
    QList<QByteArray> lines = {"TYPE\tNAME\tADDRESS1\tCITY\tSTATE\tZIP"};
    // The 600 vendor records are numbered NAME 1 to NAME 600, so NAMEID n belongs to NAME n.
    for (int i = 1; i <= 600; ++i) lines << "V\tNAME " + QByteArray::number(i) + "\t1 ST\tMESA\tAZ\t85201";
    const QString path = file(QStringLiteral("long.txt"));
    WriteBytes(path, crlf(lines));
    // Names 1 to n, as the import numbers them.
    const auto upTo = [](int from, int to) {
        QSet<int> ids;
        for (int i = from; i <= to; ++i) ids.insert(i);
        return ids;
    };
    struct Case {
        const char* what;
        const char* refused;  // a name the store refuses, or none
        Result::Outcome outcome;
        int added;
        QList<QSet<int>> announced;  // the names of each announcement
        QList<int> seen;             // the names another connection counted at each
    };
    // Batches hold 250 names: 600 records give announcements of 1 to 250, 251 to 500 and 501 to
    // 600. When NAME 300 is refused, the batch in progress is committed and announced as far as
    // 299.
    const Case cases[] = {
        {"every record written", nullptr, Result::Outcome::Complete, 600,
         {upTo(1, 250), upTo(251, 500), upTo(501, 600)}, {250, 500, 600}},
        // What was written before the failure stays, and is announced.
        {"the store refuses record 300", "NAME 300", Result::Outcome::Failed, 299, {upTo(1, 250), upTo(251, 299)},
         {250, 299}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty name table, so NAMEIDs start again at 1.
        env.exec(QStringLiteral("DELETE FROM NAMELIST"));
        if (c.refused)
            env.exec(QStringLiteral("ALTER TABLE NAMELIST ADD CONSTRAINT REFUSED_NAME CHECK (NAME <> '%1')")
                         .arg(QLatin1String(c.refused)));
        env.prompter().clear();
        QObject listener;
        QList<QSet<int>> announced;
        QList<int> seen;
        // The listener counts names at each announcement; the counts show that rows are already
        // committed when the signal arrives. Announcements must not touch the other committee's
        // names or any transactions.
        QObject::connect(&dm->events(), &DataEvents::changed, &listener, [&](const ChangeSet& change) {
            EXPECT_FALSE(change.touchesNamesOf(kOtherFiler));
            EXPECT_FALSE(change.touches(ChangeSet::Transactions));
            announced << change.nameIds(kFiler);
            seen << nameCount();
        });
        RecordingSink sink;
        // Replace::None so that no question can stop the run.
        const Result r = Import(*book, path, sink, Replace::None);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.added, c.added);
        EXPECT_EQ(nameCount(), c.added);
        // The largest NAMEID equals the number added, which shows that numbering has no gaps.
        EXPECT_EQ(env.value(QStringLiteral("SELECT MAX(NAMEID) FROM NAMELIST")).toInt(), c.added);
        EXPECT_EQ(stored(QStringLiteral("NAMEID"), QStringLiteral("NAME 251")).toInt(), 251);
        EXPECT_EQ(announced, c.announced);
        EXPECT_EQ(seen, c.seen);
        // No unit of work is left open after either a complete or a failed import.
        EXPECT_FALSE(UnitOfWork::active(dm->db()));
    }
}

// Checks the fallback to the temporary folder when the log cannot be saved beside the input, and
// the log of a file that cannot be opened.
TEST_F(NameImportTest, TheLogGoesToTheTemporaryFolderWhenItCannotBeSavedBesideTheFile) {
    const QString path = file(QStringLiteral("one.txt"));
    WriteBytes(path, crlf({"TYPE\tNAME\tADDRESS1\tCITY\tSTATE\tZIP", "V\tA\t1 ST\tMESA\tAZ\t85201"}));
    // A folder in the way of the log file.
    ASSERT_TRUE(QDir().mkpath(file(QStringLiteral("Import.log"))));
    RecordingSink sink;
    const Result r = Import(*book, path, sink);
    // The fallback is Import.log in dm->temporaryFolder().
    const QString inTemp = QDir::toNativeSeparators(QDir(dm->temporaryFolder()).absoluteFilePath(QStringLiteral("Import.log")));
    EXPECT_EQ(r.logPath, inTemp);
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("Log saved to file: ") + inTemp});
    EXPECT_TRUE(ReadBytes(inTemp).contains("Added name A\r\n"));

    // A file that cannot be opened changes nothing; its log is saved all the same.
    env.prompter().clear();
    // The sink is reused here, so its last status comes from this second import.
    const Result missing = Import(*book, file(QStringLiteral("none.txt")), sink);
    EXPECT_EQ(missing.outcome, Result::Outcome::Failed);
    // Exactly two messages are shown: the file error first, then the log location.
    ASSERT_EQ(env.prompter().texts().size(), 2);
    EXPECT_TRUE(env.prompter().texts().first().startsWith(QStringLiteral("File error: ")));
    EXPECT_TRUE(env.prompter().texts().last().startsWith(QStringLiteral("Log saved to file: ")));
    EXPECT_FALSE(missing.logPath.isEmpty());
    EXPECT_EQ(sink.statuses.last(), QStringLiteral("Import in Error."));
    // The one name from the first import remains; the failed import adds nothing.
    EXPECT_EQ(nameCount(), 1);
}

}  // namespace

namespace {

// Plants a symbolic link named Import.log that points at another file, then checks where the log
// goes in a folder open to everyone and in a folder open only to its owner.
TEST_F(NameImportTest, TheLogIsNeverWrittenThroughALinkNorIntoAFolderOthersCanWriteTo) {
    const QString victim = file(QStringLiteral("budget.ods"));
    WriteBytes(victim, "the treasurer's budget");
    const QByteArray names = crlf({"TYPE\tNAME\tADDRESS1\tCITY\tSTATE\tZIP", "V\tA\t1 ST\tMESA\tAZ\t85201"});
    // The log folder path is built by appending the file name directly to dm->log().folder().
    const QString logFolder = QDir::toNativeSeparators(dm->log().folder() + QStringLiteral("Import.log"));
    const QString tempFolder =
        QDir::toNativeSeparators(QDir(dm->temporaryFolder()).absoluteFilePath(QStringLiteral("Import.log")));
    struct Case {
        const char* name;
        const char* folder;
        int mode;
        QString expectedLog;
    } cases[] = {
        // Another user could have put the link in a folder open to all: the log goes to the log folder.
        {"shared folder", "shared", 0777, logFolder},
        // In the user's own folder the link is refused and the log goes to the work folder.
        {"own folder", "own", 0700, tempFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = file(QString::fromLatin1(c.folder));
        ASSERT_TRUE(QDir().mkpath(folder));
        // chmod sets the folder's permission bits exactly: 0777 opens it to every user and 0700
        // limits it to the owner.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode_t(c.mode)), 0);
        WriteBytes(folder + QStringLiteral("/names.txt"), names);
        // Import.log is created as a link to the budget file before each import.
        ASSERT_TRUE(QFile::link(victim, folder + QStringLiteral("/Import.log")));
        env.prompter().clear();
        RecordingSink sink;
        const Result r = Import(*book, folder + QStringLiteral("/names.txt"), sink, Replace::All);
        EXPECT_EQ(r.logPath, c.expectedLog);
        EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("Log saved to file: ") + c.expectedLog});
        // The linked file keeps its contents, and the link itself is neither replaced nor removed.
        EXPECT_EQ(ReadBytes(victim), QByteArray("the treasurer's budget"));
        EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/Import.log")).isSymLink());
    }
}

}  // namespace

namespace {

// What a file may carry that no one typed: the records holding it are refused one by one, the
// others imported; any line end ends a line; a byte-order mark says how the text is written.
TEST_F(NameImportTest, CharactersNoOneTypedAreRefusedPerRecordAndEveryLineEndCounts) {
    // All three cases share this six-column heading.
    const QByteArray heading = "TYPE\tNAME\tADDRESS1\tCITY\tSTATE\tZIP";
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList added;     // names stored
        QStringList refused;   // log lines of refused records
    } cases[] = {
        {"NUL and ESC", heading + "\r\nI\tNUL" + QByteArray(1, '\0') + "MAN\t1 ST\tMESA\tAZ\t85201\r\n"
                                  "I\tESC\x1B[2J\t2 ST\tMESA\tAZ\t85201\r\nI\tPLAIN, PAT\t3 ST\tMESA\tAZ\t85201\r\n",
         {"PLAIN, PAT"},
         {"Record 1 has invalid characters.  Skipping.", "   NAME holds the control character 0x00.",
          "Record 2 has invalid characters.  Skipping.", "   NAME holds the control character 0x1b."}},
        {"CR only", heading + "\rI\tONE, ANN\t1 ST\tMESA\tAZ\t85201\rI\tTWO, BEN\t2 ST\tMESA\tAZ\t85201\r",
         {"ONE, ANN", "TWO, BEN"}, {}},
        {"UTF-8 mark", "\xEF\xBB\xBF" + heading + "\nI\tJOS\xC3\x89 PE\xC3\x91" "A\t1 ST\tMESA\tAZ\t85201\n"
                       "I\t\xC5\x81UKASZ, ADAM\t2 ST\tMESA\tAZ\t85201\n",
         {"JOS\u00c9 PE\u00d1A"},
         {"Record 2 has invalid characters.  Skipping.",
          "   The character \"\u0141\" in NAME cannot be kept: the backup, the reports and the filings hold only "
          "the characters of Windows-1252. Type it without its accent or mark."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears every name so that the count checked below covers only this case.
        env.exec(QStringLiteral("DELETE FROM NAMELIST"));
        const QString path = file(QStringLiteral("names.txt"));
        WriteBytes(path, QByteArray(c.bytes));
        RecordingSink sink;
        const Result r = Import(*book, path, sink);
        EXPECT_EQ(r.outcome, Result::Outcome::Complete);
        EXPECT_EQ(r.added, c.added.size());
        // Each refused record logs exactly two lines, the reason and its detail, so the error
        // count is half the number of expected lines.
        EXPECT_EQ(r.errors * 2, c.refused.size());
        EXPECT_EQ(nameCount(), c.added.size());
        for (const QString& name : c.added) EXPECT_EQ(stored(QStringLiteral("NAME"), name).toString(), name);
        for (const QString& line : c.refused) EXPECT_TRUE(r.log.contains(line)) << line.toStdString();
    }
}

// A name replaced from a file without USER4 keeps its class, or gets the class of a new name of
// its type; it stays in the committee-wide limit check.
TEST_F(NameImportTest, AReplacedNameKeepsAContributorClass) {
    // ADAMS has the class FAM, BAKER has none, and GROWERS PAC is stored with type 2 and the class
    // SPAC; the file has no USER4 column.
    addName(1, 1, QStringLiteral("ADAMS, LINDA"), QStringLiteral("USER4 = 'FAM'"));
    addName(2, 1, QStringLiteral("BAKER, BOB"), QStringLiteral("USER4 = NULL"));
    addName(3, 2, QStringLiteral("GROWERS PAC"), QStringLiteral("USER4 = 'SPAC'"));
    const QString path = file(QStringLiteral("names.txt"));
    WriteBytes(path, crlf({"TYPE\tNAME\tADDRESS1\tCITY\tSTATE\tZIP", "I\tADAMS, LINDA\t9 NEW ST\tMESA\tAZ\t85201",
                           "I\tBAKER, BOB\t9 NEW ST\tMESA\tAZ\t85201", "P\tGROWERS PAC\t9 NEW ST\tMESA\tAZ\t85201"}));
    RecordingSink sink;
    // Replace::All so that all three stored names are replaced without questions.
    const Result r = Import(*book, path, sink, Replace::All);
    EXPECT_EQ(r.updated, 3);
    EXPECT_EQ(stored(QStringLiteral("ADDRESS1"), QStringLiteral("ADAMS, LINDA")).toString(), QStringLiteral("9 NEW ST"));
    EXPECT_EQ(stored(QStringLiteral("USER4"), QStringLiteral("ADAMS, LINDA")).toString(), QStringLiteral("FAM"));
    // A replaced name with no stored class gets IND, the class the test expects for a new
    // individual.
    EXPECT_EQ(stored(QStringLiteral("USER4"), QStringLiteral("BAKER, BOB")).toString(), QStringLiteral("IND"));
    EXPECT_EQ(stored(QStringLiteral("USER4"), QStringLiteral("GROWERS PAC")).toString(), QStringLiteral("SPAC"));

    // A class in the file replaces the stored one.
    WriteBytes(path, crlf({"TYPE\tNAME\tADDRESS1\tCITY\tSTATE\tZIP\tUSER4", "I\tADAMS, LINDA\t9 NEW ST\tMESA\tAZ\t85201\tind"}));
    Import(*book, path, sink, Replace::All);
    // The file's value is upper-cased and replaces FAM.
    EXPECT_EQ(stored(QStringLiteral("USER4"), QStringLiteral("ADAMS, LINDA")).toString(), QStringLiteral("IND"));
}

}  // namespace

namespace {

// A long log is not held whole: the result keeps its first lines and the closing ones, the saved
// log holds every line in order, and the temporary file that held them is gone.
TEST_F(NameImportTest, ALongLogIsSavedWholeWhileTheResultKeepsItsFirstLines) {
    // The COUNTY heading is ignored, and 16 known columns are missing, which makes 18 warning
    // lines before any record.
    QList<QByteArray> lines = {"TYPE\tNAME\tADDRESS1\tCITY\tSTATE\tZIP\tCOUNTY"};
    QStringList expected = {QStringLiteral("WARNING: Import fields that will be ignored on import:"),
                            QStringLiteral("   COUNTY")};
    for (const char* c : {"ADDRESS2", "PHONE", "OCCUPATION", "EMPLOYER", "PACID", "FAXPHONE", "EMAIL", "USER1",
                          "USER2", "USER3", "USER4", "AFFILIATION", "LASTNAME", "FIRSTNAME", "SUFFIX", "MIDDLENAME"})
        expected << QStringLiteral("WARNING: ignoring work table column %1 not found in import data.").arg(QLatin1String(c));
    // kLogLinesKept + 100 records give more log lines than the result keeps.
    const int records = kLogLinesKept + 100;
    // The last record's city is cut: its warning comes before every record's line.
    expected << QStringLiteral("Record %1: CITY \"%2\" cut to %3 characters.")
                    .arg(records)
                    .arg(QString(200, QLatin1Char('C')))
                    .arg(Columns::width(QStringLiteral("NAMELIST"), QStringLiteral("CITY")));
    for (int i = 1; i <= records; ++i) {
        // Only the last record's city is too long, which shows that its cut warning is logged
        // during the first reading, before record 1's line.
        const QByteArray city = i == records ? QByteArray(200, 'C') : QByteArray("MESA");
        lines << "V\tNAME " + QByteArray::number(i) + "\t1 ST\t" + city + "\tAZ\t85201\tPIMA";
        expected << QStringLiteral("Added name NAME %1").arg(i);
    }
    const QStringList summary = {QStringLiteral("Records processed: %1").arg(records),
                                 QStringLiteral("Names Added:%1").arg(records), QStringLiteral("Names Updated:0"),
                                 QStringLiteral("Transactions Added:0"), QStringLiteral("Errors:0")};
    expected << QString() << summary;
    const QString path = file(QStringLiteral("long.txt"));
    WriteBytes(path, crlf(lines));

    RecordingSink sink;
    const Result r = Import(*book, path, sink, Replace::None);
    EXPECT_EQ(r.outcome, Result::Outcome::Complete);
    EXPECT_EQ(r.added, records);
    EXPECT_EQ(nameCount(), records);
    // The result holds only the first kLogLinesKept lines, while the summary is kept separately in
    // r.summary.
    EXPECT_EQ(r.log, expected.mid(0, kLogLinesKept));
    EXPECT_EQ(r.summary, summary);
    // The sink and the saved file both get every line, none dropped.
    EXPECT_EQ(sink.lines, expected);
    EXPECT_EQ(ReadBytes(file(QStringLiteral("Import.log"))),
              TextFile::Encode(expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    // The temporary import-log-* file used to hold the lines is removed after saving.
    EXPECT_TRUE(QDir(dm->temporaryFolder()).entryList({QStringLiteral("import-log-*")}, QDir::Files).isEmpty());
}

}  // namespace

namespace {

// The file is read twice; one cut short between the readings is not taken for a whole import.
TEST_F(NameImportTest, AFileCutShortBetweenItsTwoReadingsFailsTheImport) {
    // Checks that a file cut short between the first reading and the second fails the import
    // instead of completing it.
    const QString path = file(QStringLiteral("three.txt"));
    const QByteArray head = crlf({"TYPE\tNAME\tADDRESS1\tCITY\tSTATE\tZIP", "V\tA\t1 ST\tMESA\tAZ\t85201"});
    // Three records at first; head keeps only the heading and record A.
    WriteBytes(path, head + crlf({"V\tB\t1 ST\tMESA\tAZ\t85201", "V\tC\t1 ST\tMESA\tAZ\t85201"}));
    // Cuts the file once the first reading has reached its end.
    struct CuttingSink : RecordingSink {
        QString path;
        QByteArray kept;
        bool cut = false;
        // Position 100 marks the end of the first reading, and the cut flag makes the rewrite
        // happen only once.
        void setPosition(int p) override {
            if (p == 100 && !cut) {
                WriteBytes(path, kept);
                cut = true;
            }
            RecordingSink::setPosition(p);
        }
    } sink;
    sink.path = path;
    sink.kept = head;
    // No Replace argument is given; no question is asked, because the name table holds no match.
    const Result r = Import(*book, path, sink);
    EXPECT_EQ(r.outcome, Result::Outcome::Failed);
    EXPECT_EQ(r.error, QStringLiteral("File error: the file changed while it was imported."));
    // The second reading finds one record, and A is still written, which gives one stored name.
    EXPECT_EQ(r.records, 1);
    // A failed import logs no summary.
    EXPECT_TRUE(r.summary.isEmpty());
    EXPECT_EQ(nameCount(), 1);
    EXPECT_EQ(sink.statuses.last(), QStringLiteral("Import in Error."));
}

}  // namespace
