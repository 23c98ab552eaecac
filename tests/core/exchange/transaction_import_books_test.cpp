// A committee's books as a donor database exports them, brought in by ledra-cli and reported:
// the report's beginning and closing cash must be what the rows add up to.
#include <QDir>
#include <QSet>
#include <random>

#include "exchange_fixture.h"
#include "support/cli_runner.h"

namespace {

// One export row's name and address. nameType picks the people list the person is drawn from and
// whether an employer is written.
struct Person {
    QString last, first, middle, organization;
    QString address, city, zip;
    int nameType = 1;
};

// A kind as the export's "Transaction Type" names it, whom it names and which way cash goes. Loans
// made by the committee are left out: the summary keeps them out of its disbursements (the money
// is still the committee's), so its equity is not its cash once one is made.
struct ExportType {
    const char* value;
    int kind;
    int in;              // +1 into cash, -1 out of cash
    int people;          // 0 none, else the name type drawn from
    const char* nameTypeColumn;  // the value written in the Name Type column
};

// Of the 17 entries, Contribution appears three times and Expense twice, so pick() draws them that
// much more often. Entries whose people is 0 write no name columns.
const ExportType kTypes[] = {
    {"Contribution", 0, +1, 1, ""},         {"Contribution", 0, +1, 1, ""},
    {"Contribution", 0, +1, 1, ""},         {"Refund", 1, -1, 1, ""},
    {"PAC Contribution", 3, +1, 2, ""},     {"Unitemized", 2, +1, 0, ""},
    {"Expense", 27, -1, 4, ""},             {"Expense", 27, -1, 4, ""},
    {"Petty Cash", 48, -1, 0, ""},          {"Other Disbursement", 18, -1, 4, ""},
    {"Other Income", 26, +1, 1, "1"},       {"Interest", 17, +1, 3, ""},
    {"Loan", 8, +1, 3, "B"},                {"Transfer Out", 25, -1, 7, "CC"},
    {"Rebate", 16, +1, 4, ""},              {"In-Kind", 5, +1, 1, "I"},
    {"PAC Gift", 44, -1, 2, ""},
};

// The map handed to import-transactions with --map names the CSV's delimiter, encoding, date
// format and columns. Each [kinds] line maps a Transaction Type value to the kind number that
// kTypes gives it.
const QByteArray kMap =
    "; A donor database's export\n"
    "[file]\n"
    "delimiter=,\n"
    "encoding=auto\n"
    "date-format=m/d/yyyy\n"
    "[columns]\n"
    "date=Date Received\n"
    "amount=Amount\n"
    "type=Transaction Type\n"
    "last=Last Name\n"
    "first=First Name\n"
    "middle=Middle Name\n"
    "organization=Organization Name\n"
    "address1=Address Line 1\n"
    "city=City\n"
    "state=State\n"
    "zip=Zip Code\n"
    "employer=Employer\n"
    "memo=Memo\n"
    "check=Check Number\n"
    "nametype=Name Type\n"
    "[kinds]\n"
    "Contribution=0\nRefund=1\nPAC Contribution=3\nUnitemized=2\nExpense=27\nPetty Cash=48\n"
    "Other Disbursement=18\nOther Income=26\nInterest=17\nLoan=8\nTransfer Out=25\nRebate=16\n"
    "In-Kind=5\nPAC Gift=44\nLoan Made=20\n";

// A field holding a comma, quote or newline is quoted and its quotes doubled: Row 5, said "thanks"
// becomes "Row 5, said ""thanks""" followed by the newline and "second line", all inside the
// quotes.
QByteArray csvField(const QString& v) {
    QByteArray b = v.toUtf8();
    if (b.contains(',') || b.contains('"') || b.contains('\n')) b = '"' + b.replace("\"", "\"\"") + '"';
    return b;
}

// The cents "1234.56".
QString cents(qint64 c) { return QStringLiteral("%1.%2").arg(c / 100).arg(c % 100, 2, 10, QLatin1Char('0')); }

// Returns the text after the first "key: " line; a missing key yields "(no key)" so the comparison
// fails with a readable value.
QString reportValue(const QString& out, const QString& key) {
    for (const QString& line : out.split(QLatin1Char('\n')))
        if (line.startsWith(key + QStringLiteral(": "))) return line.mid(key.size() + 2);
    return QStringLiteral("(no %1)").arg(key);
}

TEST(TransactionImportBooksTest, ADonorDatabaseExportImportedAddsUpInTheReport) {
    if (qEnvironmentVariableIsEmpty("LEDRA_CLI")) GTEST_SKIP() << "LEDRA_CLI not set";
    const QString filer = QStringLiteral("300-0003");
    QTemporaryDir home;
    const QString app = home.filePath(QStringLiteral("Quorvane/Ledra7"));
    {
        TestEnv env;
        // The books start with two names, GARCIA, MARIA and TUCSON PRINT SHOP, so export rows for
        // those two are matched, not added.
        env.addCommittee(filer, QStringLiteral("FRIENDS OF THE PARK"), 2);
        // Two names the committee has already: the export's rows of them are matched.
        env.addName(filer, 1, 1, QStringLiteral("GARCIA, MARIA"));
        env.addName(filer, 2, 4, QStringLiteral("TUCSON PRINT SHOP"));
        QDir().mkpath(app);
        // The database is copied into home before env goes out of scope.
        ASSERT_TRUE(QFile::copy(env.databasePath(), app + QStringLiteral("/ledradb.gdb")));
    }

    // A fixed seed makes mt19937 give the same draws on every run, so the export and its expected
    // totals never change. pick(n) returns a value from 0 to n - 1.
    std::mt19937 random(20240607);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const QStringList lasts = {"Garcia", "Smith", "Nguyen", "O'Brien", "Peña", "Johnson", "Lee", "Brown", "Müller",
                               "Davis", "Martinez", "Wilson", "Anderson", "Taylor", "Thomas", "Moore"};
    const QStringList firsts = {"Maria", "John", "Linh", "Sean", "José", "Ann", "Kim", "Ray", "Jürgen", "Pat",
                                "Luis", "Jo", "Eve", "Sam", "Tom", "Ida", "Zoe", "Max"};
    const QStringList cities = {"Tucson", "Phoenix", "Mesa", "Yuma"};
    // cities and zips are read at the same index, so each city always carries its own ZIP.
    const QStringList zips = {"85701", "85001", "85201", "85364"};
    QHash<int, QList<Person>> people;
    QSet<QString> taken;
    for (int i = 0; i < 220; ++i) {
        Person p;
        p.last = lasts.at(pick(lasts.size()));
        p.first = firsts.at(pick(firsts.size()));
        const int c = pick(cities.size());
        p.city = cities.at(c);
        p.zip = zips.at(c);
        // One name text per person, except two John Smiths told apart by their ZIP.
        const QString key = (p.last + p.first).toUpper();
        // A repeated last-and-first name is skipped, except that SMITHJOHN may come back on odd
        // draws. The next check then still refuses it with a ZIP already used. At most 220 people
        // result.
        if (taken.contains(key) && !(key == QLatin1String("SMITHJOHN") && i % 2)) continue;
        if (taken.contains(key + p.zip)) continue;
        taken << key << key + p.zip;
        // 100 + i gives each person a different street number.
        p.address = QStringLiteral("%1 %2 St").arg(100 + i).arg(lasts.at(i % lasts.size()));
        people[1] << p;
    }
    // This entry matches the fixture's GARCIA, MARIA, with her address in upper case, and goes
    // first in the list.
    people[1].prepend({"Garcia", "Maria", "", "", "1 ELM ST", "TUCSON", "85701", 1});
    const auto organizations = [&](int type, const QString& stem, int n) {
        for (int i = 0; i < n; ++i) {
            Person p;
            // Organizations are named stem plus a letter from A upward, all in Tucson 85701.
            p.organization = QStringLiteral("%1 %2").arg(stem).arg(QChar(QLatin1Char('A' + i)));
            p.address = QStringLiteral("%1 Commerce Way, Suite %2").arg(10 + i).arg(i);
            p.city = QStringLiteral("Tucson");
            p.zip = QStringLiteral("85701");
            p.nameType = type;
            people[type] << p;
        }
    };
    organizations(2, QStringLiteral("Committee For Progress"), 8);
    organizations(3, QStringLiteral("First Bank"), 2);
    organizations(4, QStringLiteral("Supply Co"), 25);
    // This entry matches the fixture's TUCSON PRINT SHOP.
    people[4].prepend({"", "", "", "Tucson Print Shop", "1 ELM ST", "TUCSON", "85701", 4});
    organizations(7, QStringLiteral("Elect Neighbor"), 4);

    const QDate first(2023, 1, 1);
    const QDate begin(2024, 1, 1);
    const QDate end(2024, 6, 30);
    // before sums the signed cents of rows dated before begin, and through sums those up to and
    // including end. in and out add up every row regardless of date.
    qint64 before = 0, through = 0, in = 0, out = 0;
    QSet<QString> used, seen;
    QByteArray csv = "\xEF\xBB\xBF" "Date Received,Amount,Transaction Type,Last Name,First Name,Middle Name,"
                     "Organization Name,Address Line 1,City,State,Zip Code,Employer,Memo,Check Number,Name Type\r\n";
    const int rowCount = 3000;
    for (int i = 0; i < rowCount; ++i) {
        const ExportType& t = kTypes[pick(int(std::size(kTypes)))];
        // Dates fall in the 730 days from 2023-01-01, so some rows come after the report's end;
        // they count in the import's totals but not in the report's cash.
        const QDate date = first.addDays(pick(730));
        // Amounts are in cents, from 100 to 250099.
        const qint64 amount = 100 + pick(250000);  // $1.00 to $2,500.99
        QStringList f(15);
        // One row in three carries a time after the date, which the map's m/d/yyyy date must still
        // read.
        f[0] = date.toString(pick(3) == 0 ? QStringLiteral("M/d/yyyy 12:00:00 'AM'") : QStringLiteral("M/d/yyyy"));
        // Half the amounts are written with a dollar sign and English grouping, for example 123456
        // cents as $1,234.56. csvField then quotes that because of its comma.
        f[1] = pick(2) ? QStringLiteral("$") + QLocale(QLocale::English).toString(amount / 100) +
                             QStringLiteral(".%1").arg(amount % 100, 2, 10, QLatin1Char('0'))
                       : cents(amount);
        f[2] = QString::fromLatin1(t.value);
        if (t.people != 0) {
            const QList<Person>& list = people[t.people];
            const Person& p = list.at(pick(list.size()));
            const QString id = p.last + p.first + p.organization + p.zip;
            // Typed differently from row to row; the address left off once the person is known.
            const int casing = pick(3);
            const auto typed = [&](const QString& s) { return casing == 0 ? s.toUpper() : casing == 1 ? s.toLower() : s; };
            f[3] = typed(p.last);
            f[4] = typed(p.first);
            f[6] = typed(p.organization);
            // A person's first row always carries the address. Later rows carry it three times in
            // four, and a ZIP gets a four-digit suffix one time in three.
            if (!seen.contains(id) || pick(4) != 0) {
                f[7] = p.address;
                f[8] = p.city;
                f[9] = QStringLiteral("AZ");
                f[10] = pick(3) == 0 ? p.zip + QStringLiteral("-") + QString::number(1000 + pick(9000)) : p.zip;
            }
            // Only people from list 1 get an employer, and its comma makes the field quoted.
            f[11] = p.nameType == 1 ? QStringLiteral("Self-employed, Inc.") : QString();
            f[14] = QString::fromLatin1(t.nameTypeColumn);
            seen << id;
            used << id;
        }
        // One row in five has a memo with quotes and a line break inside one field. Since "Lines
        // read" must still equal rowCount, that break must not count as a line.
        f[12] = pick(5) == 0 ? QStringLiteral("Row %1, said \"thanks\"\nsecond line").arg(i) : QString();
        f[13] = pick(2) ? QString::number(1000 + i) : QString();
        QByteArray line;
        for (const QString& v : f) line += csvField(v) + ',';
        line.chop(1);
        csv += line + "\r\n";
        // Worked case: a 2023-07-01 expense of 500 cents adds -500 to both before and through; a
        // 2024-03-05 contribution of 1000 adds 1000 to through only.
        const qint64 signedAmount = t.in * amount;
        (t.in > 0 ? in : out) += amount;
        if (date < begin) before += signedAmount;
        if (date <= end) through += signedAmount;
    }
    const QString path = home.filePath(QStringLiteral("export.csv"));
    const QString map = home.filePath(QStringLiteral("export.map"));
    WriteBytes(path, csv);
    WriteBytes(map, kMap);
    // Each bool adds 0 or 1, so existing is how many of the two fixture names appear in the
    // export.
    const int existing = used.contains(QStringLiteral("GarciaMaria85701")) + used.contains(QStringLiteral("Tucson Print Shop85701"));

    const QStringList summary = {
        QStringLiteral("Lines read: %1").arg(rowCount),
        QStringLiteral("Transactions imported: %1").arg(rowCount),
        QStringLiteral("Names matched: %1").arg(existing),
        QStringLiteral("Names added: %1").arg(used.size() - existing),
        QStringLiteral("Amount in: %1").arg(cents(in)),
        QStringLiteral("Amount out: %1").arg(cents(out)),
    };
    const CliRun imported = runCli({QStringLiteral("import-transactions"), filer, path, QStringLiteral("--map"), map},
                                   home.path());
    ASSERT_EQ(imported.status, 0) << imported.out.toStdString() << imported.err.toStdString();
    // Only the first six lines of the import's output are compared.
    EXPECT_EQ(imported.out.split(QLatin1Char('\n')).mid(0, 6), summary) << imported.out.toStdString();

    const CliRun report = runCli({QStringLiteral("report"), filer, QStringLiteral("--custom"), QStringLiteral("01/01/2023"),
                                  QStringLiteral("01/01/2024"), QStringLiteral("06/30/2024")},
                                 home.path());
    ASSERT_EQ(report.status, 0) << report.err.toStdString();
    // The report's values under SummaryData2A and SummaryData7A must equal the sums before
    // 01/01/2024 and through 06/30/2024.
    EXPECT_EQ(reportValue(report.out, QStringLiteral("SummaryData2A")), cents(before));
    EXPECT_EQ(reportValue(report.out, QStringLiteral("SummaryData7A")), cents(through));

    // The same file again: every name is now the committee's own.
    const CliRun again = runCli({QStringLiteral("import-transactions"), filer, path, QStringLiteral("--map"), map,
                                 QStringLiteral("--dry-run")},
                                home.path());
    ASSERT_EQ(again.status, 0) << again.err.toStdString();
    // The dry run's third and fourth lines must now match every person in the export and add none.
    EXPECT_EQ(again.out.split(QLatin1Char('\n')).mid(2, 2),
              QStringList({QStringLiteral("Names matched: %1").arg(used.size()), QStringLiteral("Names to add: 0")}));
}

}  // namespace

namespace {

TEST(TransactionImportCliTest, ListsTheKindsAndRefusesWrongCallsAndBadLines) {
    if (qEnvironmentVariableIsEmpty("LEDRA_CLI")) GTEST_SKIP() << "LEDRA_CLI not set";
    QTemporaryDir home;
    const QString app = home.filePath(QStringLiteral("Quorvane/Ledra7"));
    {
        TestEnv env;
        env.addCommittee(QStringLiteral("100-0001"), QStringLiteral("SMITH FOR MAYOR"));
        QDir().mkpath(app);
        ASSERT_TRUE(QFile::copy(env.databasePath(), app + QStringLiteral("/ledradb.gdb")));
    }
    const CliRun kinds = runCli({QStringLiteral("kinds")}, home.path());
    ASSERT_EQ(kinds.status, 0);
    const QStringList lines = kinds.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Line i starts with kind i, so 49 lines list kinds 0 to 48. Their last column names the name
    // types a kind takes, or "none" or "all".
    ASSERT_EQ(lines.size(), 49);
    EXPECT_EQ(lines.at(0), QStringLiteral("0\tReceive Individual/Personal/Family Contribution\t210\t100\t1"));
    EXPECT_EQ(lines.at(2), QStringLiteral("2\tRecord Aggregate Small Contributions\t200\t100\tnone"));
    EXPECT_EQ(lines.at(24), QStringLiteral("24\tReceive Transfer From Another Committee\t610\t100\t2,8,7"));
    EXPECT_EQ(lines.at(26), QStringLiteral("26\tOther Receipts\t240\t100\tall"));

    const QString csv = home.filePath(QStringLiteral("rows.csv"));
    const QString map = home.filePath(QStringLiteral("rows.ini"));
    const QString badMap = home.filePath(QStringLiteral("bad.ini"));
    WriteBytes(csv, "Date,Amount,Payee\r\n01/02/2025,10,Acme\r\n01/03/2025,-5,Acme\r\n");
    WriteBytes(map, "[columns]\ndate=Date\namount=Amount\norganization=Payee\n[defaults]\nkind=27\n");
    WriteBytes(badMap, "[columns]\nbirthday=Born\n");
    struct Call {
        QStringList args;
        int status;
        const char* said;  // in the output or the error
    };
    // Usage errors exit with 2 and the others with 1. The dry run still exits with 1 on the
    // negative line while saying it would import the other one.
    const Call calls[] = {
        {{"kinds", "extra"}, 2, "no arguments"},
        {{"import-transactions", "100-0001", csv}, 2, "--map"},
        {{"import-transactions", "100-0001", csv, "--map", map, "--force"}, 2, "Unknown option --force"},
        {{"import-transactions", "100-0001", home.filePath("none.csv"), "--map", map}, 1, "File doesn't exist."},
        {{"import-transactions", "999-9999", csv, "--map", map}, 1, "No committee with the filer ID 999-9999"},
        {{"import-transactions", "100-0001", csv, "--map", badMap}, 1, "Line 2 of the map"},
        {{"import-transactions", "100-0001", csv, "--map", map}, 1, "Line 3: the amount -5 is negative"},
        {{"import-transactions", "100-0001", csv, "--map", map, "--dry-run"}, 1, "Transactions to import: 1"},
    };
    for (const Call& c : calls) {
        const CliRun r = runCli(c.args, home.path());
        EXPECT_EQ(r.status, c.status) << c.args.join(' ').toStdString();
        EXPECT_TRUE((r.out + r.err).contains(QString::fromLatin1(c.said)))
            << c.args.join(' ').toStdString() << "\n" << (r.out + r.err).toStdString();
    }
    // Nothing was written by any of them.
    const CliRun report = runCli({QStringLiteral("register"), QStringLiteral("100-0001"), QStringLiteral("100")}, home.path());
    EXPECT_TRUE(report.out.contains(QStringLiteral("Ending Balance: 0.00"))) << report.out.toStdString();
}

}  // namespace
