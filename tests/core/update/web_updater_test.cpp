/*
 * Tests the update check. It covers how the update file's entries are read (versions, comma text,
 * dates and times, placeholders), the proxy lookup, and TWebUpdater::check against a
 * FakeHttpServer. The check takes the URL and the last version from the UPDATER settings and
 * fetches the file into the temporary folder as ledraupdate.ini. It reads the File entries of the
 * FILES section and returns 1 when a readable entry is newer than the last version, 0 when none
 * is, and -1 when it cannot check. Some failures are shown as an HTTP Error through the prompter;
 * others are only logged.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "store/ini_file.h"
#include "support/fake_http_server.h"
#include "support/test_env.h"
#include "core/update/proxy_lookup.h"
#include "core/update/web_updater.h"

namespace {
using Reply = FakeHttpServer::Reply;

const QString kFailedToDownload = QStringLiteral("Failed to download updates ini file. Please check internet connection. \r");

// Builds a [FILES] section with CRLF line ends. Keys are File1, File2 and so on, in list order.
QByteArray filesSection(const QList<QByteArray>& values) {
    QByteArray text = "[FILES]\r\n";
    int n = 1;
    for (const QByteArray& v : values) text += "File" + QByteArray::number(n++) + '=' + v + "\r\n";
    return text;
}

// Builds a seven-item entry. Only the version, date and time vary; the URL, target and flag are
// fixed.
QByteArray entry(const QByteArray& version, const QByteArray& date = "03/15/2026", const QByteArray& time = "14:05:09") {
    return "ledra.exe," + version + ',' + date + ',' + time + ",http://downloads.example.org/ledra,<INSTALLDIR>,1";
}

// Returns empty text when the log cannot be opened, so log checks fail instead of throwing.
QString readLog(Tdm& dm) {
    QFile f(dm.log().currentFileName());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// Fixed folders let expanded paths be compared. installDir and tempDir end in a slash, so
// <installdir>Sub becomes /opt/ledra/Sub.
PlaceholderFolders testFolders() {
    PlaceholderFolders f;
    f.winSysDir = QStringLiteral("/sys32");
    f.winDir = QStringLiteral("/win");
    f.tempDir = QStringLiteral("/tmp/t/");
    f.installDir = QStringLiteral("/opt/ledra/");
    return f;
}
}  // namespace

// --- Reading the description file ------------------------------------------------------------

TEST(UpdateFileTest, VersionsCompareNumericallyPartByPart) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"10.0.0.93", "10.0.0.92", 1}, {"10.0.0.92", "10.0.0.92", 0}, {"10.0.0.91", "10.0.0.92", -1},
        {"10.1", "10.0.0.92", 1},      {"10", "10.0.0.0", 0},         {"10.0.0.100", "10.0.0.99", 1},
        {"9.9.9.9", "10.0.0.0", -1},   {"10.x.0.5", "10.0.0.4", 1},   {"7.1.0.1", "7.1.0.1", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.expected) << c.a << " vs " << c.b;
}

// Only commas split, and spaces stay in the item. A quoted item keeps its commas, a doubled quote
// becomes one quote, and a trailing comma adds an empty last item.
TEST(UpdateFileTest, CommaTextSplitsOnlyOnCommasAndKeepsQuotedCommas) {
    EXPECT_EQ(SplitCommaText(QStringLiteral("a b,c")), (QStringList{QStringLiteral("a b"), QStringLiteral("c")}));
    EXPECT_EQ(SplitCommaText(QStringLiteral("\"x, y\",\"say \"\"hi\"\"\",")),
              (QStringList{QStringLiteral("x, y"), QStringLiteral("say \"hi\""), QString()}));
}

// An entry needs exactly seven items. The date is month first, with one or two digits. The time
// may be 24-hour with or without seconds, or 12-hour with AM/PM. Day-first, ISO and named-month
// dates are refused, and so are hour 25 and words.
TEST(UpdateFileTest, EntriesNeedSevenItemsAndAReadableDateAndTime) {
    const PlaceholderFolders folders = testFolders();
    struct Case {
        QString value;
        bool accepted;
    } cases[] = {
        {QStringLiteral("a.exe,10.0.0.93,03/15/2026,14:05:09,http://h/x,<INSTALLDIR>,1"), true},
        {QStringLiteral("a.exe,10.0.0.93,3/5/2026,2:05 PM,http://h/x,<INSTALLDIR>,1"), true},
        {QStringLiteral("a.exe,10.0.0.93,03/15/2026,14:05,http://h/x,<INSTALLDIR>,1"), true},
        {QStringLiteral("a.exe,10.0.0.93,03/15/2026,14:05:09,http://h/x,<INSTALLDIR>"), false},       // six items
        {QStringLiteral("a.exe,10.0.0.93,03/15/2026,14:05:09,http://h/x,<INSTALLDIR>,1,8"), false},   // eight
        {QStringLiteral("a.exe,10.0.0.93,15/03/2026,14:05:09,http://h/x,<INSTALLDIR>,1"), false},     // day first
        {QStringLiteral("a.exe,10.0.0.93,2026-03-15,14:05:09,http://h/x,<INSTALLDIR>,1"), false},     // ISO
        {QStringLiteral("a.exe,10.0.0.93,15 mars 2026,14:05:09,http://h/x,<INSTALLDIR>,1"), false},   // a language's
        {QStringLiteral("a.exe,10.0.0.93,03/15/2026,25:00:00,http://h/x,<INSTALLDIR>,1"), false},
        {QStringLiteral("a.exe,10.0.0.93,03/15/2026,noon,http://h/x,<INSTALLDIR>,1"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseUpdateEntry(c.value, folders).has_value(), c.accepted) << c.value.toStdString();

    // The quoted file name keeps its space. Lowercase <installdir> is still expanded and Sub is
    // added with a closing slash. The URL also gains a closing slash, and the flag "1" reads as
    // true.
    const auto item = ParseUpdateEntry(QStringLiteral("\"my file.exe\",10.1,3/5/2026,2:05 PM,http://h/x,<installdir>Sub,1"), folders);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->fileName, QStringLiteral("my file.exe"));
    EXPECT_EQ(item->version, QStringLiteral("10.1"));
    EXPECT_EQ(item->dateTime, QDateTime(QDate(2026, 3, 5), QTime(14, 5)));
    EXPECT_EQ(item->downloadUrl, QStringLiteral("http://h/x/"));
    EXPECT_EQ(item->targetFolder, QStringLiteral("/opt/ledra/Sub/"));
    EXPECT_TRUE(item->flag);
    // This URL already ends in a slash, and the flag "2" reads as false.
    EXPECT_FALSE(ParseUpdateEntry(QStringLiteral("a,1,03/15/2026,14:05,http://h/x/,<TEMPDIR>,2"), folders)->flag);
}

// Placeholder names match in any case. Unknown ones such as <NOTAFOLDER> stay as written.
TEST(UpdateFileTest, PlaceholdersAreReplacedOnceWhateverTheirCase) {
    PlaceholderFolders folders = testFolders();
    EXPECT_EQ(ExpandPlaceholders(QStringLiteral("<WinDir>/a<WINSYSDIR>b<tempdir>c"), folders),
              QStringLiteral("/win/a/sys32b/tmp/t/c"));
    // A folder whose own name holds a placeholder is taken as it is, not expanded again.
    folders.tempDir = QStringLiteral("/tmp/<TEMPDIR>/<INSTALLDIR>/");
    EXPECT_EQ(ExpandPlaceholders(QStringLiteral("<TEMPDIR>x"), folders), QStringLiteral("/tmp/<TEMPDIR>/<INSTALLDIR>/x"));
    EXPECT_EQ(ExpandPlaceholders(QStringLiteral("<NOTAFOLDER>x"), folders), QStringLiteral("<NOTAFOLDER>x"));
}

// The http= entry is taken from a list whatever its case, and empty parts are skipped. A bare host
// gets the default port passed in (80). Local hosts are found but not used, a list without an http
// entry gives no host, and a disabled proxy gives neither host nor port.
TEST(UpdateFileTest, ProxyLookupFollowsTheDesktopsValues) {
    struct Case {
        int enable;
        QString server;
        QString host;
        QString port;
        bool use;
    } cases[] = {
        {1, QStringLiteral("http=proxy.lan:3128;https=secure.lan:8443"), QStringLiteral("proxy.lan"), QStringLiteral("3128"), true},
        {1, QStringLiteral("https=secure.lan:8443;;HTTP=plain.lan:8080"), QStringLiteral("plain.lan"), QStringLiteral("8080"), true},
        {1, QStringLiteral("proxy.lan"), QStringLiteral("proxy.lan"), QStringLiteral("80"), true},
        {1, QStringLiteral("proxy.lan:8080"), QStringLiteral("proxy.lan"), QStringLiteral("8080"), true},
        {1, QStringLiteral("LOCALHOST:3128"), QStringLiteral("LOCALHOST"), QStringLiteral("3128"), false},
        {1, QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), QStringLiteral("80"), false},
        {1, QStringLiteral("https=secure.lan:8443"), QString(), QStringLiteral("80"), false},
        {0, QStringLiteral("proxy.lan:8080"), QString(), QString(), false},
    };
    for (const Case& c : cases) {
        SystemProxyValues v;
        v.proxyEnable = c.enable;
        v.proxyServer = c.server;
        const ProxyLookupResult r = LookupProxy(v, QStringLiteral("HTTP"), 80);
        EXPECT_EQ(r.host, c.host) << c.server.toStdString();
        EXPECT_EQ(r.port, c.port) << c.server.toStdString();
        EXPECT_EQ(r.useProxy, c.use) << c.server.toStdString();
    }
    SystemProxyValues unreadable;
    unreadable.readable = false;
    unreadable.proxyEnable = 1;
    unreadable.proxyServer = QStringLiteral("proxy.lan:8080");
    // Values that could not be read give no host even though the proxy is enabled.
    EXPECT_TRUE(LookupProxy(unreadable, QStringLiteral("HTTP"), 80).host.isEmpty());
}

// --- The check against a server ----------------------------------------------------------------

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.openTdm();
        setLastVersion(QStringLiteral("10.0.0.92"));
        setUrl(server.url(QStringLiteral("/software/ledra7updatepima.ini")));
    }
    void setUrl(const QString& url) { env.dm().settings().writeString(QStringLiteral("UPDATER"), QStringLiteral("UpdateURL"), url); }
    void setLastVersion(const QString& v) {
        env.dm().settings().writeString(QStringLiteral("UPDATER"), QStringLiteral("LastVersion"), v);
    }
    // A check with short limits, no proxy, and placeholder folders inside the test's directory.
    int runCheck(UpdateRequestLimits limits = shortLimits()) {
        // A new updater for each check, so nothing is carried over from an earlier check in the
        // same test.
        updater = std::make_unique<TWebUpdater>(env.dm());
        updater->setLimits(limits);
        // The lookup returns the fixture's proxy member, which has no host unless a test sets one.
        updater->setProxyLookup([this](const QString&, int) { return proxy; });
        PlaceholderFolders folders = testFolders();
        // The install and temp folders are inside the test's own directory, so nothing outside it
        // is read.
        folders.installDir = env.path(QStringLiteral("install/"));
        folders.tempDir = env.path(QStringLiteral("temp/"));
        updater->setPlaceholderFolders(folders);
        return updater->check();
    }
    static UpdateRequestLimits shortLimits() {
        UpdateRequestLimits l;
        l.connectMs = 2000;
        l.readMs = 300;
        l.overallMs = 3000;
        return l;
    }
    QString downloaded() { return env.dm().temporaryFolder() + QStringLiteral("ledraupdate.ini"); }
    // Expects exactly one message and lists every text when that fails. Returns null when there is
    // none, so callers can stop with ASSERT.
    const RecordingPrompter::Message* onlyMessage() {
        const auto& m = env.prompter().messages();
        EXPECT_EQ(m.size(), 1) << env.prompter().texts().join(QLatin1Char('|')).toStdString();
        return m.isEmpty() ? nullptr : &m.first();
    }

    TestEnv env;
    FakeHttpServer server;
    ProxyLookupResult proxy;
    std::unique_ptr<TWebUpdater> updater;
};

// Each case answers one check. An unreadable entry is skipped while the others are still compared,
// and entries under a later section are ignored. Items are kept only when an update is found, and
// the downloaded file stays after a successful check.
TEST_F(UpdateCheckTest, ListedVersionsAreComparedWithTheLastVersion) {
    struct Case {
        const char* name;
        QByteArray body;
        int expected;
    } cases[] = {
        {"newer", filesSection({entry("10.0.0.93")}), 1},
        {"equal", filesSection({entry("10.0.0.92")}), 0},
        {"older", filesSection({entry("10.0.0.91")}), 0},
        {"missing parts count as 0", filesSection({entry("10.1")}), 1},
        {"six items skipped", filesSection({"ledra.exe,99.0.0.0,03/15/2026,14:05:09,http://h/x,<INSTALLDIR>", entry("10.0.0.92")}), 0},
        {"unreadable date skipped", filesSection({entry("99.0.0.0", "2026-03-15"), entry("10.0.0.90")}), 0},
        {"malformed beside a newer one", filesSection({entry("99.0.0.0", "03/15/2026", "late"), entry("10.0.0.100")}), 1},
        {"empty section", "[FILES]\r\n[OTHER]\r\nFile1=" + entry("99.0.0.0") + "\r\n", 0},
    };
    for (const Case& c : cases) {
        env.prompter().clear();
        server.enqueue(Reply::ok(c.body));
        EXPECT_EQ(runCheck(), c.expected) << c.name;
        EXPECT_TRUE(env.prompter().messages().isEmpty()) << c.name;
        EXPECT_EQ(updater->items().size(), c.expected == 1 ? 1 : 0) << c.name;
        EXPECT_TRUE(QFile::exists(downloaded())) << c.name;
    }
    // One request per case; the first shows the method, the path and the headers the check sends.
    ASSERT_EQ(server.requests().size(), int(std::size(cases)));
    const FakeHttpServer::Request& r = server.requests().first();
    EXPECT_EQ(r.method, QByteArray("GET"));
    EXPECT_EQ(r.path, QStringLiteral("/software/ledra7updatepima.ini"));
    EXPECT_EQ(r.header("Accept"), QByteArray("text/plain"));
    EXPECT_EQ(r.header("User-Agent"), QByteArray("Quorvane"));
    const QString log = readLog(env.dm());
    // The log line names the entry's version first, then the last version.
    EXPECT_TRUE(log.contains(QStringLiteral("Checking mod version 10.0.0.93 against update date 10.0.0.92")));
    EXPECT_TRUE(log.contains(QStringLiteral("Update available...")));
    EXPECT_TRUE(log.contains(QStringLiteral("No update available...")));
    EXPECT_TRUE(log.contains(QStringLiteral("Checking for updates on web site... ") + server.url(QStringLiteral("/software/ledra7updatepima.ini"))));
}

// <INSTALLDIR>bin is expanded to install/bin/, but the check must not create that folder.
TEST_F(UpdateCheckTest, AnOfferedFilesTargetFolderIsOnlyReadNeverWritten) {
    server.enqueue(Reply::ok(filesSection({"ledra.exe,10.0.0.93,03/15/2026,14:05:09,http://h/x,<INSTALLDIR>bin,1"})));
    ASSERT_EQ(runCheck(), 1);
    ASSERT_EQ(updater->items().size(), 1);
    EXPECT_EQ(updater->items().first().targetFolder, env.path(QStringLiteral("install/bin/")));
    EXPECT_FALSE(QFileInfo::exists(env.path(QStringLiteral("install"))));
}

TEST_F(UpdateCheckTest, AnAnswerWithoutAFilesSectionOffersNoUpdate) {
    // A public network's sign-in page, and a page of the right kind without its section.
    const QByteArray pages[] = {
        "<html><head><title>Sign in</title></head><body>[Welcome] a=b</body></html>",
        "[GENERAL]\r\nFile1=" + entry("99.0.0.0") + "\r\n",
    };
    // The content type given is text/html; the body alone decides that there is no FILES section.
    for (const QByteArray& page : pages) {
        server.enqueue(Reply::ok(page, "text/html"));
        EXPECT_EQ(runCheck(), TWebUpdater::kNoUpdate);
        EXPECT_TRUE(updater->items().isEmpty());
        EXPECT_TRUE(env.prompter().messages().isEmpty());
    }
    const QString log = readLog(env.dm());
    // Each of the two checks logs both lines once.
    EXPECT_EQ(log.count(QStringLiteral("The update file has no FILES section.")), 2);
    EXPECT_EQ(log.count(QStringLiteral("No update available...")), 2);
}

// Each unreadable entry is logged with its key and its reason.
TEST_F(UpdateCheckTest, UnreadableEntriesAreLoggedWithWhatCouldNotBeRead) {
    const QByteArray sixItems = "ledra.exe,99.0.0.0,03/15/2026,14:05:09,http://h/x,<INSTALLDIR>";
    const QByteArray badDate = entry("99.0.0.0", "2026-03-15");
    const QByteArray badTime = entry("99.0.0.0", "03/15/2026", "late");
    // Only unreadable entries: nothing was compared, and the log does not claim there is no update.
    server.enqueue(Reply::ok(filesSection({sixItems, badDate, badTime})));
    EXPECT_EQ(runCheck(), TWebUpdater::kNoUpdate);
    EXPECT_TRUE(env.prompter().messages().isEmpty());
    QString log = readLog(env.dm());
    EXPECT_TRUE(log.contains(QStringLiteral("Update entry File1 cannot be read, it has 6 items where 7 are expected: ") +
                             QString::fromLatin1(sixItems)));
    EXPECT_TRUE(log.contains(QStringLiteral("Update entry File2 cannot be read, its date \"2026-03-15\" is not a date")));
    EXPECT_TRUE(log.contains(QStringLiteral("Update entry File3 cannot be read, its time \"late\" is not a time")));
    // When every entry is unreadable, a summary gives their count, and no comparison or "no
    // update" line is logged.
    EXPECT_TRUE(log.contains(QStringLiteral("No entry of the FILES section could be read (3 entries)")));
    EXPECT_FALSE(log.contains(QStringLiteral("No update available...")));
    EXPECT_FALSE(log.contains(QStringLiteral("Checking mod version")));

    // Beside a readable entry that is not newer, the readable one was compared: no update.
    server.enqueue(Reply::ok(filesSection({badDate, entry("10.0.0.92")})));
    EXPECT_EQ(runCheck(), TWebUpdater::kNoUpdate);
    log = readLog(env.dm());
    EXPECT_TRUE(log.contains(QStringLiteral("Checking mod version 10.0.0.92 against update date 10.0.0.92")));
    EXPECT_TRUE(log.contains(QStringLiteral("No update available...")));
}

TEST_F(UpdateCheckTest, StatusFailuresAreShownWithTheirCode) {
    const QString url = server.url(QStringLiteral("/software/ledra7updatepima.ini"));
    {
        // A 404 gets its own short message with the code in brackets and the URL.
        server.enqueue(Reply::status(404));
        EXPECT_EQ(runCheck(), -1);
        const auto* m = onlyMessage();
        ASSERT_TRUE(m);
        EXPECT_EQ(m->text, QStringLiteral("Could not download updates ini file from web. (404). ") + url);
    }
    // A redirect is not followed: the address in the settings is the one to correct.
    struct Case {
        // Other statuses give "RC(code) reason\r" after the fixed opening and end with "\r" and
        // the URL.
        Reply reply;
        QString start;
    } cases[] = {
        {Reply::status(500), QStringLiteral("RC(500) Internal Server Error\r")},
        {Reply::status(503), QStringLiteral("RC(503) Service Unavailable\r")},
        {Reply::redirect(302, "http://elsewhere.invalid/update.ini"), QStringLiteral("RC(302) Found\r")},
    };
    for (const Case& c : cases) {
        env.prompter().clear();
        server.enqueue(c.reply);
        EXPECT_EQ(runCheck(), -1);
        const auto* m = onlyMessage();
        ASSERT_TRUE(m);
        EXPECT_EQ(m->title, QStringLiteral("HTTP Error"));
        EXPECT_EQ(m->kind, Prompter::Kind::Error);
        EXPECT_TRUE(m->text.startsWith(kFailedToDownload + c.start)) << m->text.toStdString();
        EXPECT_TRUE(m->text.endsWith(QLatin1Char('\r') + url)) << m->text.toStdString();
    }
    // 1 + 3 requests: the 302 was not followed to another address.
    EXPECT_EQ(server.requests().size(), 4);
}

// Each failure returns -1, shows an HTTP Error starting with the fixed opening, the URL and "\r",
// and leaves no downloaded file. A stall is ended by the read limit, a slow answer by the overall
// limit, and an answer over 1048576 bytes by the size cap, whether or not its length was
// announced.
TEST_F(UpdateCheckTest, ConnectionFailuresEndWithinTheirLimitsAndSaySo) {
    // Each case is given one short limit that is to end it and generous others, so that a busy
    // machine cannot end it through another limit.
    auto limits = [](int readMs, int overallMs) {
        UpdateRequestLimits l;
        l.connectMs = 10000;
        l.readMs = readMs;
        l.overallMs = overallMs;
        return l;
    };
    struct Case {
        const char* name;
        Reply reply;
        UpdateRequestLimits limits;
        QString reason;  // part of the message; empty: the network layer's own text
    } cases[] = {
        {"stalled", Reply::stall(), limits(300, 20000), QStringLiteral("stopped answering")},
        {"trickled past the overall limit", Reply::trickle(filesSection({entry("99.0.0.0")}), 1, 20), limits(10000, 600),
         QStringLiteral("did not complete its answer")},
        {"oversized, announced", Reply::oversized(2 * 1024 * 1024, true), limits(10000, 20000),
         QStringLiteral("larger than 1048576 bytes")},
        {"oversized, not announced", Reply::oversized(2 * 1024 * 1024, false), limits(10000, 20000),
         QStringLiteral("larger than 1048576 bytes")},
        {"dropped mid-answer", Reply::dropMidAnswer(filesSection({entry("99.0.0.0")}), 10), limits(10000, 20000), QString()},
    };
    for (const Case& c : cases) {
        env.prompter().clear();
        // A stale file of an earlier check must not be read as this check's answer.
        QDir().mkpath(env.dm().temporaryFolder());
        QFile stale(downloaded());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write(filesSection({entry("99.0.0.0")}));
        stale.close();
        // The network layer may send a GET again on a fresh connection after a drop; it meets the
        // same answer.
        server.setDefaultReply(c.reply);
        // setDefaultReply is used instead of enqueue, so a repeated GET gets the same reply.
        EXPECT_EQ(runCheck(c.limits), -1) << c.name;
        const auto* m = onlyMessage();
        ASSERT_TRUE(m) << c.name;
        EXPECT_EQ(m->title, QStringLiteral("HTTP Error")) << c.name;
        EXPECT_TRUE(m->text.startsWith(kFailedToDownload + server.url(QStringLiteral("/software/ledra7updatepima.ini")) +
                                       QLatin1Char('\r')))
            << c.name << ": " << m->text.toStdString();
        if (!c.reason.isEmpty()) {
            EXPECT_TRUE(m->text.contains(c.reason)) << c.name << ": " << m->text.toStdString();
        }
        // The stale file must also be gone after the failure.
        EXPECT_FALSE(QFile::exists(downloaded())) << c.name;
    }
}

TEST_F(UpdateCheckTest, ARefusedConnectionIsReported) {
    // No server listens on this port, so the connection is refused.
    setUrl(QStringLiteral("http://127.0.0.1:%1/update.ini").arg(FakeHttpServer::refusedPort()));
    EXPECT_EQ(runCheck(), -1);
    const auto* m = onlyMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->title, QStringLiteral("HTTP Error"));
    // The message carries the network error's enum name.
    EXPECT_TRUE(m->text.contains(QStringLiteral("ConnectionRefusedError"))) << m->text.toStdString();
}

TEST_F(UpdateCheckTest, OnlyPlainHttpAddressesAreFetchedOthersAreOnlyLogged) {
    const QString port = QString::number(server.port());
    server.setDefaultReply(Reply::ok(filesSection({entry("10.0.0.92")})));
    // The comma operator sets the URL first, then runs the check.
    EXPECT_EQ((setUrl(QStringLiteral("HTTP://127.0.0.1:") + port + QStringLiteral("/u.ini")), runCheck()), 0);
    const QString refused[] = {QStringLiteral("https://127.0.0.1:") + port + QStringLiteral("/u.ini"),
                               QStringLiteral(" http://127.0.0.1:") + port + QStringLiteral("/u.ini"),
                               QStringLiteral("ftp://127.0.0.1/u.ini"), QString()};
    for (const QString& url : refused) {
        env.prompter().clear();
        setUrl(url);
        EXPECT_EQ(runCheck(), -1);
        EXPECT_TRUE(env.prompter().messages().isEmpty()) << url.toStdString();
        EXPECT_TRUE(readLog(env.dm()).contains(QStringLiteral("Update URL is not set correctly in Ledra INI. \"") + url +
                                               QLatin1Char('"')));
    }
    // Only the accepted address reached the server.
    EXPECT_EQ(server.requests().size(), 1);
}

// An empty, all-space or unreadable last version gives -1 before any request and shows nothing.
TEST_F(UpdateCheckTest, AnEmptyOrUnreadableLastVersionFailsWithoutAsking) {
    server.setDefaultReply(Reply::ok(filesSection({entry("10.0.0.93")})));
    for (const QString& v : {QString(), QStringLiteral("  "), QStringLiteral("unknown")}) {
        setLastVersion(v);
        EXPECT_EQ(runCheck(), -1) << v.toStdString();
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(env.prompter().messages().isEmpty());
    // A missing key compares with the default version.
    env.dm().settings().deleteKey(QStringLiteral("UPDATER"), QStringLiteral("LastVersion"));
    server.setDefaultReply(Reply::ok(filesSection({entry("10.0.0.2")})));
    EXPECT_EQ(runCheck(), 1);
    EXPECT_TRUE(readLog(env.dm()).contains(QStringLiteral("Last Version:10.0.0.1")));
}

TEST_F(UpdateCheckTest, TheRequestGoesThroughTheProxyTheLookupFound) {
    proxy.host = QStringLiteral("127.0.0.1");
    proxy.port = QString::number(server.port());
    // A found host is used even though useProxy is false, unlike what LookupProxy's useProxy alone
    // would suggest.
    proxy.useProxy = false;  // a local proxy is still applied when a host was found
    setUrl(QStringLiteral("http://updates.example.invalid/software/ledra7updatepima.ini"));
    server.enqueue(Reply::ok(filesSection({entry("10.0.0.93")})));
    EXPECT_EQ(runCheck(), 1);
    ASSERT_EQ(server.requests().size(), 1);
    // The fake server gets the full URL as the request target, which shows that it was asked as a
    // proxy for the .invalid host.
    EXPECT_EQ(server.requests().first().target, QByteArray("http://updates.example.invalid/software/ledra7updatepima.ini"));
}

// A symbolic link to the database is placed at the download path after the request has gone out.
// The check must then fail, leave the database's bytes unchanged and log the link.
TEST_F(UpdateCheckTest, ALinkPlantedWhileTheAnswerComesIsNotWrittenThrough) {
    // The database the link points at must keep its bytes.
    const QString victim = env.databasePath();
    // The database's bytes before the check, to compare afterwards; empty if the file cannot be
    // read.
    const QByteArray before = [&] {
        QFile f(victim);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    server.enqueue(Reply::ok(filesSection({entry("10.0.0.93")})));
    updater = std::make_unique<TWebUpdater>(env.dm());
    updater->setProxyLookup([](const QString&, int) { return ProxyLookupResult{}; });
    // start() is called apart from check() so the link can be made between the request going out
    // and the answer being written.
    updater->start();
    // The old file is gone and the request is out: the moment another user would plant a link.
    ASSERT_FALSE(QFile::exists(downloaded()));
    ASSERT_TRUE(QFile::link(victim, downloaded()));
    // check() then completes the request; finding the link, it must fail.
    EXPECT_EQ(updater->check(), TWebUpdater::kFailed);
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_TRUE(readLog(env.dm()).contains(QStringLiteral("is a link to another file")));
}
