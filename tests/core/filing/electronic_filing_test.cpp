/*
 * Tests the electronic filing of a report: the package helpers, which cover the archive password,
 * time stamp, filer ID check, answer parsing, address classification and escaping, and
 * ElectronicFiling::send against a fake HTTP server. The fixture pins the clock, files with short
 * time limits, and collects the status lines and the file paths the filing made. Each test queues
 * replies for the verify GET and then the upload POST. It checks the status lines, the requests
 * received, the log and the committee's flag. The flag becomes "N" only on acceptance with the
 * record updated, and otherwise stays "Y".
 */
#include <sys/stat.h>

#include <QDir>
#include <QCryptographicHash>
#include <QFileInfo>

#include "core/filing/electronic_filing.h"
#include "core/filing/filing_package.h"
#include "filing_fixture.h"
#include "platform/clock.h"

namespace {

using Reply = FakeHttpServer::Reply;

// Shown alone when the committee's email address is unusable, before any file is made or request
// is sent.
const QString kBadEmail =
    QStringLiteral("You must specify a valid email address in the Committee Properties before proceeding with "
                   "electronic filing.");
// The closing line after every failure to reach the service or to finish a request.
const QString kInternet = QStringLiteral("Please verify your connection to the internet.");

class ElectronicFilingTest : public FilingFixture {
protected:
    void SetUp() override {
        FilingFixture::SetUp();
        // A fixed clock gives the package files a known time stamp, which the tests use to predict
        // their names.
        Clock::setFixed(QDateTime(QDate(2024, 7, 2), QTime(14, 5, 9)));
    }
    // A null QDateTime clears the fixed clock for the tests that follow.
    void TearDown() override { Clock::setFixed(QDateTime()); }

    // Files the quarter's report against the fake service with short time limits.
    FilingOutcome file(bool custom = false, const QString& base = QString()) {
        ElectronicFiling filing(env.dm());
        // The default base URL ends in doubled slashes, and the requests still go to
        // /filing/VerifyFilerid because trailing slashes are trimmed.
        filing.setBaseUrl(base.isEmpty() ? server.url(QStringLiteral("/filing//")) : base);
        FilingLimits limits;
        limits.connectMs = 2000;
        limits.readMs = 300;
        // The short read and overall limits make the stall and trickle replies end in "Time-out"
        // quickly.
        limits.overallMs = 900;
        filing.setLimits(limits);
        // Every status line the filing emits is appended to lines in order; tests clear lines
        // before each call they inspect.
        QObject::connect(&filing, &ElectronicFiling::status, [this](const QString& line) { lines << line; });
        const TLedraReport r = report(custom);
        const FilingOutcome outcome = filing.send(r, request(custom));
        // The paths of the PDF, INI and ZIP are kept so tests can read the archive after send
        // returns.
        files = filing.files();
        return outcome;
    }

    // The URL that connection-failure messages of the verify step are expected to name.
    QString verifyUrl() const { return server.url(QStringLiteral("/filing/VerifyFilerid?Filerid=100-0001")); }
    QString uploadUrl() const { return server.url(QStringLiteral("/filing/PutFile?Filerid=100-0001")); }

    QStringList lines;
    FilingFiles files;
};

TEST(FilingPackageTest, PasswordTimeStampAndFilerIdRules) {
    // The second expectation shows how the password is formed: the uppercase hex MD5 of the user
    // name and password joined with nothing between.
    EXPECT_EQ(FilingArchivePassword(QStringLiteral("treasurer"), QStringLiteral("s3cret")),
              QStringLiteral("BA5093928715EA48595E3A0CC9C51949"));
    // Single bytes of the code page, not UTF-8: "é" is one byte 0xE9.
    EXPECT_EQ(FilingArchivePassword(QStringLiteral("jos\u00e9"), QStringLiteral("x")),
              QString::fromLatin1(QCryptographicHash::hash("jos\xe9x", QCryptographicHash::Md5).toHex().toUpper()));
    // An underscore, then year, month, day, hour, minute and second, each zero-padded, with a
    // 24-hour hour: 4:05:09 gives "040509".
    EXPECT_EQ(FilingTimeStamp(QDateTime(QDate(2024, 7, 2), QTime(4, 5, 9))), QStringLiteral("_20240702040509"));
    // Only letters, digits and hyphens pass. Empty IDs, spaces, path separators of either kind,
    // dots and colons are refused, since the ID becomes part of file names.
    for (const char* id : {"100-0001", "ABC123", "a-b"}) EXPECT_TRUE(FilerIdUsableInFileName(QString::fromLatin1(id))) << id;
    for (const char* id : {"", "100 0001", "../100", "100/0001", "100\\0001", "100.0001", "1:2"})
        EXPECT_FALSE(FilerIdUsableInFileName(QString::fromLatin1(id))) << id;
}

TEST(FilingPackageTest, AnswerLinesAreSplitTrimmedAndFirstStatusCounts) {
    // Lines split on CR LF or LF, blank ones dropped and the rest kept untrimmed. Keys are matched
    // without regard to case and values are trimmed, so the first "status" line gives OK. Only the
    // first '=' separates, so "x=a=b" yields "a=b".
    const FilingAnswer a = ParseFilingAnswer("Junk line\r\n  STATUS = OK \r\nstatus=failed\nReceipt= R-17 \r\n\r\nx=a=b");
    EXPECT_EQ(a.lines, QStringList({"Junk line", "  STATUS = OK ", "status=failed", "Receipt= R-17 ", "x=a=b"}));
    EXPECT_EQ(a.value(QStringLiteral("status")), QStringLiteral("OK"));
    EXPECT_EQ(a.value(QStringLiteral("receipt")), QStringLiteral("R-17"));
    EXPECT_EQ(a.value(QStringLiteral("x")), QStringLiteral("a=b"));
    EXPECT_FALSE(a.value(QStringLiteral("missing")).has_value());
    // All trailing slashes are removed from the base.
    EXPECT_EQ(FilingBaseUrl(QStringLiteral("http://h:8887///")), QStringLiteral("http://h:8887"));
}

TEST_F(ElectronicFilingTest, AcceptedFilingSendsTheArchiveAndClearsTheFlag) {
    server.enqueue(Reply::ok("status=ok\r\n"));
    // The first reply answers the verify request and the second the upload.
    server.enqueue(Reply::ok("Status=OK\r\nReceipt=R-2024-0042\r\n"));
    const FilingOutcome outcome = file();
    EXPECT_TRUE(outcome.accepted);
    EXPECT_TRUE(outcome.recordUpdated);
    EXPECT_EQ(outcome.receipt, QStringLiteral("R-2024-0042"));
    EXPECT_EQ(lines, QStringList({"Generating electronic filing.", "Compressing filing.", "Validating Organization Filerid",
                                  "FilerID validated", "Transmitting Filing",
                                  "Your filing was accepted. Receipt: R-2024-0042"}));
    // Acceptance clears the committee's flag.
    EXPECT_EQ(flag(), QStringLiteral("N"));

    // One time stamp names all three files, in the working folder.
    const QString stem = env.dm().temporaryFolder() + QStringLiteral("100-0001_20240702140509");
    EXPECT_EQ(files.pdf, stem + ".PDF");
    EXPECT_EQ(files.ini, stem + ".INI");
    EXPECT_EQ(files.zip, stem + ".ZIP");

    // Exactly two requests, in order, the upload carrying the archive unchanged.
    const QList<FakeHttpServer::Request>& requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/filing/VerifyFilerid?Filerid=100-0001");
    // The verify GET sends this Accept header, and the upload carries no Authorization header at
    // all.
    EXPECT_EQ(requests[0].header("Accept"), "text/html, */*");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].target, "/filing/PutFile?Filerid=100-0001");
    EXPECT_TRUE(requests[1].header("Authorization").isEmpty());
    EXPECT_EQ(requests[1].body, fileBytes(files.zip));

    // The archive holds the PDF, then the INI, under bare names, readable only with the password.
    EXPECT_EQ(zipNames(files.zip), QStringList({"100-0001_20240702140509.PDF", "100-0001_20240702140509.INI"}));
    const QByteArray password = kArchivePassword.toLatin1();
    EXPECT_EQ(zipEntry(files.zip, 0, password.constData()), fileBytes(files.pdf));
    EXPECT_TRUE(fileBytes(files.pdf).startsWith("%PDF"));
    EXPECT_EQ(zipEntry(files.zip, 1, password.constData()),
              QByteArray("[Committee]\r\nName=FRIENDS OF THE PARK\r\nFilerID=100-0001\r\n"
                         "EmailAddress=treasurer@example.org\r\n\r\n[Report]\r\nCustomReport=0\r\n"
                         "Name=2024 2nd Quarter Report\r\nCycle=2024\r\nPeriod=2\r\nStartDate=04/01/2024\r\n"
                         "EndDate=06/30/2024\r\n"));
    // Neither entry opens without a password, with the lowercase hex form, or with the raw joined
    // text, so only the uppercase hex password works.
    for (const char* wrong : {static_cast<const char*>(nullptr), "ba5093928715ea48595e3a0cc9c51949", "treasurers3cret"})
        for (int i : {0, 1}) EXPECT_FALSE(zipEntry(files.zip, i, wrong).has_value()) << (wrong ? wrong : "none") << i;

    const QStringList log = logLines();
    const QStringList expected = {"Validating Organization FilerID", "Transmitting Filing",
                                  "Filing was accepted with receipt R-2024-0042"};
    // Each expected log line is searched from where the previous one was found, so they must
    // appear in this order, with other lines allowed between them.
    qsizetype at = 0;
    for (const QString& line : expected) {
        at = log.indexOf(line, at);
        EXPECT_GE(at, 0) << line.toStdString();
    }
}

TEST_F(ElectronicFilingTest, CustomReportDescriptionAndDebugMode) {
    // Debug mode adds DebugMode=T to the upload address and shows the service's answer lines and
    // connection progress among the status lines.
    env.dm().setDebugMode(true);
    server.enqueue(Reply::ok("status=ok\nfiler=known\n"));
    server.enqueue(Reply::ok("status=ok\nReceipt=77\n"));
    ASSERT_TRUE(file(true).accepted);
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[1].target, "/filing/PutFile?Filerid=100-0001&DebugMode=T");
    EXPECT_TRUE(lines.contains(QStringLiteral("filer=known")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Receipt=77")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Connection: Request sent")));
    const std::optional<QByteArray> ini = zipEntry(files.zip, 1, kArchivePassword.toLatin1().constData());
    ASSERT_TRUE(ini.has_value());
    // A custom report writes CustomReport=1, its own name, and zero for cycle and period.
    EXPECT_TRUE(ini->contains("\r\n[Report]\r\nCustomReport=1\r\nName=Spring Report\r\nCycle=0\r\nPeriod=0\r\n"));
}

// Answers of the upload that do not confirm the filing: never called accepted, the flag kept, and
// nothing of the answer reaching the person or the log with its control characters.
TEST_F(ElectronicFilingTest, AnswersWithoutAReceiptAreNotAcceptances) {
    struct Case {
        const char* what;
        Reply reply;
        QStringList shown;  // lines between the verdict and the closing message
    };
    const QString page = QStringLiteral("<html><body>");
    // An HTML page is refused even though it contains status=ok. A missing or blank receipt is not
    // acceptance, nor is one of 65 characters. Control characters are shown escaped. An empty body
    // and HTTP 204 each get a sentence of their own.
    const QList<Case> cases = {
        {"error page holding status=ok",
         Reply::ok("<html><body>\r\nstatus=ok\r\nError 500: your filing was rejected\r\n</body></html>\r\n", "text/html"),
         {page, "status=ok", "Error 500: your filing was rejected", "</body></html>"}},
        {"no receipt", Reply::ok("status=ok\r\n"), {"status=ok"}},
        {"blank receipt", Reply::ok("status=ok\r\nReceipt=  \r\n"), {"status=ok", "Receipt=  "}},
        {"receipt too long", Reply::ok("status=ok\r\nReceipt=" + QByteArray(65, '7') + "\r\n"),
         {"status=ok", "Receipt=" + QString(65, QLatin1Char('7'))}},
        {"control characters", Reply::ok("status=ok\r\nReceipt=R\x1b[2J-1\x07\r\n"),
         {"status=ok", "Receipt=R\\x1b[2J-1\\x07"}},
        {"empty 200", Reply::ok(""), {"The filing web site gave an empty answer."}},
        {"204", Reply::status(204), {"The filing web site answered \"No Content\" (HTTP 204)."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good verify reply comes first so that each case reaches the upload.
        server.enqueue(Reply::ok("status=ok\r\n"));
        server.enqueue(c.reply);
        lines.clear();
        const FilingOutcome outcome = file();
        EXPECT_FALSE(outcome.accepted);
        EXPECT_TRUE(outcome.receipt.isEmpty());
        const qsizetype at = lines.indexOf(QStringLiteral("Transmitting Filing"));
        ASSERT_GE(at, 0);
        // The verdict comes first, then the answer's lines, then the warning not to resend
        // blindly.
        EXPECT_EQ(lines.mid(at + 1),
                  QStringList{"Your filing was NOT accepted."} + c.shown +
                      QStringList{"The filing service gave no receipt: the filing is not confirmed. Check with the "
                                  "filing office before sending it again."});
        EXPECT_EQ(flag(), QStringLiteral("Y"));
        const QString log = logLines().join(QLatin1Char('\n'));
        // No status line and no log text may hold a character below 0x20 other than the newline
        // used to join the log.
        for (const QString& text : lines + QStringList{log})
            for (QChar ch : text) EXPECT_FALSE(ch.unicode() < 0x20 && ch != QLatin1Char('\n')) << text.toStdString();
    }
}

// The service's own refusal: the verdict first, then its lines, shown without control characters.
TEST_F(ElectronicFilingTest, RefusalShowsTheVerdictFirst) {
    server.enqueue(Reply::ok("status=ok\r\n"));
    // The reason value carries an escape sequence and a bell, which must appear as \x1b and \x07
    // text.
    server.enqueue(Reply::ok("status=rejected\r\nreason=period\x1b]0;closed\x07\r\n"));
    EXPECT_FALSE(file().accepted);
    EXPECT_EQ(lines.mid(lines.indexOf(QStringLiteral("Transmitting Filing")) + 1),
              QStringList({"Your filing was NOT accepted.", "status=rejected", "reason=period\\x1b]0;closed\\x07"}));
    EXPECT_EQ(flag(), QStringLiteral("Y"));
}

TEST(FilingPackageTest, UnencryptedAddressesAndEscapes) {
    struct Case {
        const char* url;
        bool plain, unencrypted;
    };
    for (const Case& c : {Case{"http://filing.example.org/svc", true, true}, Case{"HTTP://10.0.0.5:8887", true, true},
                          Case{"http://127.0.0.1:8887/x", true, false}, Case{"http://127.4.5.6/x", true, false},
                          Case{"http://localhost/x", true, false}, Case{"http://[::1]:80/", true, false},
                          Case{"http://128.0.0.1/", true, true}, Case{"https://filing.example.org/", false, false}}) {
        EXPECT_EQ(FilingUrlIsPlainHttp(QString::fromLatin1(c.url)), c.plain) << c.url;
        EXPECT_EQ(FilingUrlIsUnencrypted(QString::fromLatin1(c.url)), c.unencrypted) << c.url;
    }
    EXPECT_EQ(EscapeControlCharacters(QStringLiteral("a\tb\\c\u0085\u202e\u00e9")), QStringLiteral("a\\x09b\\\\c\\x85\\u{202e}\u00e9"));
    EXPECT_TRUE(ParseFilingAnswer("status=ok\r\nReceipt=R-1\r\n").wellFormed);
    // Well-formed means every non-blank line is key=value with a plain, non-empty key; empty
    // bodies, HTML tags, stray text and keys holding spaces all fail.
    for (const char* body : {"", "status=ok\r\n<br>\r\n", "status=ok\r\nhello\r\n", "<b>status</b>=ok", "st atus=ok", "=ok"})
        EXPECT_FALSE(ParseFilingAnswer(body).wellFormed) << body;
}

// Each failure of the verify request: the lines, no upload, the flag left as it was.
TEST_F(ElectronicFilingTest, FailedVerifyStopsBeforeTheUpload) {
    const QString notAnAnswer = QStringLiteral(
        "Error during account validation: the answer of the filing web site is not one of its key=value answers.");
    struct Case {
        const char* what;
        Reply reply;
        QString error;  // the line before "Error contacting filing web site: "; empty: a status failure
        QString validation;
    };
    // HTTP error statuses fail even when their body says status=ok. A redirect is reported with
    // its target and never followed. An answer over 65536 bytes is refused. A stalled or trickling
    // answer times out.
    const QList<Case> cases = {
        {"status not ok", Reply::ok("status=Unknown filer\r\n"), {}, "Error during account validation: Unknown filer"},
        {"no status", Reply::ok("hello\r\n"), {}, notAnAnswer},
        {"garbage", Reply::ok(QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)), {}, notAnAnswer},
        {"error page holding status=ok", Reply::ok("<p>\r\nstatus=ok\r\n</p>"), {}, notAnAnswer},
        {"empty", Reply::ok(""), {}, "Error during account validation: the filing web site gave an empty answer."},
        {"401", Reply::status(401, "status=ok"), "HTTP 401 Unauthorized", {}},
        {"404", Reply::status(404, "status=ok"), "HTTP 404 Not Found", {}},
        {"500", Reply::status(500, "status=ok"), "HTTP 500 Internal Server Error", {}},
        {"redirect", Reply::redirect(302, "http://127.0.0.1:1/ok"),
         "HTTP 302 Found (the filing web site sent the request on to http://127.0.0.1:1/ok; it was not followed)", {}},
        {"stall", Reply::stall(), "Time-out", {}},
        {"trickle", Reply::trickle("status=ok\r\n" + QByteArray(200, ' '), 1, 100), "Time-out", {}},
        {"oversized", Reply::oversized(200 * 1024, false),
         "The answer of the filing web site is larger than 65536 bytes.", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing is scripted for an upload: one would get the default 500 and be counted.
        server.enqueue(c.reply);
        lines.clear();
        const qsizetype before = server.requests().size();
        EXPECT_FALSE(file().accepted);
        // Exactly one request, the GET: no failure of the verify step may lead to an upload.
        EXPECT_EQ(server.requests().size(), before + 1);
        EXPECT_EQ(server.requests().last().method, "GET");
        QStringList expected = {"Generating electronic filing.", "Compressing filing.", "Validating Organization Filerid",
                                "Your filing was NOT accepted."};
        // A status failure gives one validation line, while a transport failure gives its error,
        // the URL tried, and the connection hint.
        if (c.error.isEmpty()) expected << c.validation;
        else expected << c.error << "Error contacting filing web site: " + verifyUrl() << kInternet;
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(flag(), QStringLiteral("Y"));
    }
}

// Each failure of the upload: the lines and log line, the flag left as it was.
TEST_F(ElectronicFilingTest, FailedUploadLeavesTheFlag) {
    struct Case {
        const char* what;
        Reply reply;
        QStringList lines;  // after "Transmitting Filing"; an empty first line: any error text
        const char* log;
    };
    // The log line expected last for transport failures, naming the upload URL.
    const QString failed = QStringLiteral("Error during filing transmission: ") + uploadUrl();
    // A rejected or status-less answer lists its lines, while transport failures add the URL and
    // the hint. For a connection dropped mid-upload, the error text comes from the network layer,
    // so only its presence is checked.
    const QList<Case> cases = {
        {"status not ok", Reply::ok("status=rejected\r\nreason=archive unreadable\r\n"),
         {"status=rejected", "reason=archive unreadable"}, "Error during file transmission or processing"},
        {"no status", Reply::ok("Receipt=5\r\n"), {"Receipt=5"}, "Error during file transmission or processing"},
        {"500", Reply::status(500), {"HTTP 500 Internal Server Error", failed, kInternet}, "Exception Posting Filing"},
        {"redirect", Reply::redirect(307, "/filing/elsewhere"),
         {"HTTP 307 Temporary Redirect (the filing web site sent the request on to /filing/elsewhere; it was not "
          "followed)",
          failed, kInternet},
         "Exception Posting Filing"},
        {"stall", Reply::stall(), {"Time-out", failed, kInternet}, "Exception Posting Filing"},
        {"trickle", Reply::trickle("status=ok\r\nReceipt=1\r\n" + QByteArray(200, ' '), 1, 100),
         {"Time-out", failed, kInternet}, "Exception Posting Filing"},
        {"dropped mid-upload", Reply::dropMidRequest(512), {"", failed, kInternet}, "Exception Posting Filing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.enqueue(Reply::ok("status=ok\r\n"));
        server.enqueue(c.reply);
        lines.clear();
        const qsizetype before = server.requests().size();
        EXPECT_FALSE(file().accepted);
        ASSERT_EQ(server.requests().size(), before + 2);
        EXPECT_EQ(server.requests().last().method, "POST");
        const qsizetype at = lines.indexOf(QStringLiteral("Transmitting Filing"));
        ASSERT_GE(at, 0);
        QStringList after = lines.mid(at + 1);
        ASSERT_FALSE(after.isEmpty());
        EXPECT_EQ(after.takeFirst(), QStringLiteral("Your filing was NOT accepted."));
        // The variable error text is checked to be non-empty and then blanked so that the rest of
        // the list compares exactly.
        if (c.lines.first().isEmpty() && !after.isEmpty()) {
            EXPECT_FALSE(after.first().isEmpty());
            after[0].clear();
        }
        EXPECT_EQ(after, c.lines);
        // After a transport failure the log ends with the failed-URL line, and after a service
        // refusal it ends with the case's own log text; either way that text appears somewhere in
        // the log.
        EXPECT_EQ(logLines().last(), c.log == std::string("Exception Posting Filing") ? failed : QString::fromLatin1(c.log));
        EXPECT_TRUE(logLines().contains(QString::fromLatin1(c.log)));
        EXPECT_EQ(flag(), QStringLiteral("Y"));
    }
}

TEST_F(ElectronicFilingTest, RefusedConnection) {
    // A port where the fake server guarantees nothing listens, so the verify connection is
    // refused.
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(FakeHttpServer::refusedPort());
    EXPECT_FALSE(file(false, base).accepted);
    // Three progress lines, the verdict, the network error text, the URL and the hint make seven.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[3], QStringLiteral("Your filing was NOT accepted."));
    EXPECT_FALSE(lines[4].isEmpty());
    // chopped(1) removes the base's trailing slash, because the URL shown is the trimmed base plus
    // the verify path.
    EXPECT_EQ(lines.mid(5), QStringList({"Error contacting filing web site: " + base.chopped(1) +
                                             "/VerifyFilerid?Filerid=100-0001",
                                         kInternet}));
    EXPECT_TRUE(logLines().contains(QStringLiteral("Exception Verifying FilerID")));
    EXPECT_EQ(flag(), QStringLiteral("Y"));
}

// Over plain HTTP a password challenge is not answered: Basic would send the password in clear.
TEST_F(ElectronicFilingTest, PasswordChallengeOverPlainHttpIsNotAnswered) {
    // Three challenges are queued, but only one request arrives, so the password is never retried
    // with credentials.
    for (int i = 0; i < 3; ++i) server.enqueue(Reply::status(401).withHeader("WWW-Authenticate", "Basic realm=\"filing\""));
    EXPECT_FALSE(file().accepted);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests()[0].header("Authorization").isEmpty());
    EXPECT_TRUE(lines.contains(QStringLiteral("The filing web site asked for the password over a connection that is not "
                                              "encrypted; it was not sent.")));
    EXPECT_TRUE(lines.contains(QStringLiteral("HTTP 401 Unauthorized")));
    EXPECT_EQ(flag(), QStringLiteral("Y"));
}

TEST_F(ElectronicFilingTest, CommitteeWithoutUsableEmailOrFilerIdSendsNothing) {
    // An empty address, one with no '@', one with nothing after '@' and one with a space are each
    // refused with the single email line.
    for (const char* email : {"", "treasurer", "treasurer@", "a b@example.org"}) {
        SCOPED_TRACE(email);
        env.exec(QStringLiteral("UPDATE ORGS SET EMAIL = '%1' WHERE FILERID = '100-0001'").arg(QLatin1String(email)));
        lines.clear();
        EXPECT_FALSE(file().accepted);
        EXPECT_EQ(lines, QStringList({kBadEmail}));
    }
    env.exec(QStringLiteral("UPDATE ORGS SET EMAIL = 'treasurer@example.org' WHERE FILERID = '100-0001'"));
    ReportCommittee committee = *ReadReportCommittee(env.dm(), kFiler);
    // A filer ID with path parts would place the package outside the work folder, so it is refused
    // by name before anything is made.
    committee.filerId = QStringLiteral("../100-0001");
    TLedraReport bad(env.dm(), committee, report().context());
    ElectronicFiling filing(env.dm());
    filing.setBaseUrl(server.url());
    lines.clear();
    QObject::connect(&filing, &ElectronicFiling::status, [this](const QString& line) { lines << line; });
    EXPECT_FALSE(filing.send(bad, request()).accepted);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("The filer ID \"../100-0001\" cannot be used"))) << lines[0].toStdString();

    EXPECT_TRUE(server.requests().isEmpty());
    // No request was sent and no file was left in the work folder.
    EXPECT_TRUE(QDir(env.dm().temporaryFolder()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(flag(), QStringLiteral("Y"));
}

// The service took the filing: the person must hear that, not "error ... transmitting".
TEST_F(ElectronicFilingTest, AcceptedFilingWhoseFlagCannotBeStored) {
    // The trigger makes every update of ORGS raise an error, so the flag cannot be stored after
    // acceptance; the data manager is closed and reopened around the schema change.
    env.closeTdm();
    env.exec(QStringLiteral("CREATE EXCEPTION E_ORGS_LOCKED 'committee record locked'"));
    env.exec(QStringLiteral("CREATE TRIGGER ORGS_LOCKED FOR ORGS BEFORE UPDATE AS BEGIN EXCEPTION E_ORGS_LOCKED; END"));
    env.openTdm();
    server.enqueue(Reply::ok("status=ok\r\n"));
    server.enqueue(Reply::ok("status=ok\r\nReceipt=R-9\r\n"));
    const FilingOutcome outcome = file();
    EXPECT_TRUE(outcome.accepted);
    EXPECT_FALSE(outcome.recordUpdated);
    ASSERT_FALSE(lines.isEmpty());
    // The acceptance with its receipt comes second to last, and the last line explains the failed
    // record update with the database's own message.
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("Your filing was accepted. Receipt: R-9"));
    EXPECT_TRUE(lines.last().startsWith(
        QStringLiteral("Filing accepted with receipt R-9, but the committee record could not be updated: ")));
    EXPECT_TRUE(lines.last().contains(QStringLiteral("committee record locked"))) << lines.last().toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("There was an error during the process of transmitting your filing.")));
    EXPECT_EQ(flag(), QStringLiteral("Y"));
}


}  // namespace

namespace {
// A second filing in the same run goes out whole, though the first one's connection was kept open.
TEST_F(ElectronicFilingTest, TwoFilingsInOneRunEachSendTheirArchive) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The flag is set back to "Y" before each round so that each filing starts pending and the
        // round's clearing to "N" can be seen.
        env.exec(QStringLiteral("UPDATE ORGS SET GENREPORTFLAG = 'Y' WHERE FILERID = '100-0001'"));
        server.enqueue(Reply::ok("status=ok\r\n"));
        server.enqueue(Reply::ok("status=ok\r\nReceipt=R-" + QByteArray::number(round) + "\r\n"));
        lines.clear();
        const FilingOutcome outcome = file();
        EXPECT_TRUE(outcome.accepted);
        EXPECT_EQ(outcome.receipt, QStringLiteral("R-%1").arg(round));
        // Requests accumulate across rounds: two after the first round and four after the second.
        ASSERT_EQ(server.requests().size(), 2 * (round + 1));
        EXPECT_EQ(server.requests().last().body, fileBytes(files.zip));
        EXPECT_EQ(flag(), QStringLiteral("N"));
        // A kept-alive connection of an earlier request is not used: the service may have dropped it
        // meanwhile, and the upload cannot be sent again on a new one.
        EXPECT_EQ(server.connectionCount(), server.requests().size());
    }
}

TEST_F(ElectronicFilingTest, PackageFilesAreNeverWrittenThroughALinkNorIntoAForeignWorkFolder) {
    const QString stem = env.dm().temporaryFolder() + QStringLiteral("100-0001_20240702140509");
    // A file outside the work folder whose contents must survive every attempt.
    const QString victim = env.path(QStringLiteral("letter.odt"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the treasurer's letter");
    }
    for (const char* suffix : {".PDF", ".INI"}) {
        SCOPED_TRACE(suffix);
        // The work folder is emptied first; QDir::System is needed because it lists dangling
        // symbolic links that a plain Files filter skips.
        for (const QString& name : QDir(env.dm().temporaryFolder()).entryList(QDir::Files | QDir::System))
            QFile::remove(env.dm().temporaryFolder() + name);
        // The link sits at the exact name the filing will write, which the fixed clock makes
        // predictable.
        ASSERT_TRUE(QFile::link(victim, stem + QLatin1String(suffix)));
        env.prompter().clear();
        lines.clear();
        EXPECT_FALSE(file().accepted);
        // The linked-to file is unchanged, nothing was sent and the flag was kept.
        EXPECT_EQ(fileBytes(victim), QByteArray("the treasurer's letter"));
        EXPECT_TRUE(server.requests().isEmpty());
        EXPECT_EQ(flag(), QStringLiteral("Y"));
    }
    // A work folder others can write to is refused, by name, before anything is made.
    const QString folder = env.dm().temporaryFolder();
    // Mode 0777 makes the work folder writable by everyone, which the filing must refuse before
    // making any file.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    lines.clear();
    EXPECT_FALSE(file().accepted);
    ASSERT_FALSE(lines.isEmpty());
    // The first status line names the folder, without its trailing separator.
    EXPECT_TRUE(lines.first().contains(folder.chopped(1))) << lines.first().toStdString();
    EXPECT_TRUE(server.requests().isEmpty());
}

}  // namespace
