/*
 * Builds a small committee with two second-quarter 2024 contributions, its flag set to Y and a
 * report date. It also supplies matching TLedraReport and FilingRequest values, a fake HTTP server
 * and readers for the flag, the log and zip archives. SetUp fills the database through env and
 * opens the connection last, so derived fixtures must call it before using env. The SQL strings
 * repeat the filer ID as a literal, so changing kFiler means changing them too.
 */
#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include <QDate>
#include <QFile>
#include <QStringList>
#include <ostream>

#include "core/reports/ledra_report.h"
#include "core/reports/report_for_filing.h"
#include "support/fake_http_server.h"
#include "support/test_env.h"

// Lets gtest print QString and QStringList values readably in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QLatin1String("|")).toStdString() << ']'; }

// A small PAC with two contributions in the second quarter of 2024, a report due, and an e-mail
// address; the report of that quarter, and a filing service of our own on 127.0.0.1.
class FilingFixture : public ::testing::Test {
protected:
    static inline const QString kFiler = QStringLiteral("100-0001");
    static inline const QString kUser = QStringLiteral("treasurer");
    static inline const QString kPassword = QStringLiteral("s3cret");
    // MD5 of "treasurers3cret", upper-case hexadecimal.
    static inline const QString kArchivePassword = QStringLiteral("BA34BF5974D5F0AE2429E71FC04DC4AD");

    // Both contributions fall inside April 1 to June 30, 2024, the period used by report() and
    // request().
    void SetUp() override {
        env.addCommittee(kFiler, QStringLiteral("FRIENDS OF THE PARK"), 2);
        env.exec(QStringLiteral("UPDATE ORGS SET EMAIL = 'treasurer@example.org', GENREPORTFLAG = 'Y', "
                                "GENREPORTDATE = '07/16/2024' WHERE FILERID = '100-0001'"));
        env.addName(kFiler, 1, 1, QStringLiteral("DOE, JANE"));
        env.addTransaction(kFiler, 1, 1, 210, 100, QStringLiteral("150"), QDate(2024, 4, 2));
        env.addTransaction(kFiler, 2, 1, 210, 100, QStringLiteral("75.25"), QDate(2024, 5, 9));
        env.openTdm();
    }

    // Builds and prepares a report for the fixture's quarter, or for a custom report when custom
    // is true. A missing committee fails the test through EXPECT but still returns a report built
    // from an empty ReportCommittee.
    TLedraReport report(bool custom = false) {
        std::optional<ReportCommittee> c = ReadReportCommittee(env.dm(), kFiler);
        EXPECT_TRUE(c.has_value());
        ReportContext ctx;
        ctx.custom = custom;
        ctx.cycleStart = QDate(2023, 1, 1);
        ctx.periodBegin = QDate(2024, 4, 1);
        ctx.periodEnd = QDate(2024, 6, 30);
        ctx.reportName = custom ? QStringLiteral("Spring Report") : QStringLiteral("2024 2nd Quarter Report");
        // Custom reports carry cycle and period 0. request() sets the same values, and the two
        // must stay in step.
        ctx.cycle = custom ? 0 : 2024;
        ctx.periodId = custom ? 0 : 2;
        ctx.reportingPeriod = QStringLiteral("April 1,2024 through June 30,2024");
        ctx.filingPeriod = QStringLiteral("July 1,2024 through July 16,2024");
        TLedraReport r(env.dm(), c.value_or(ReportCommittee{}), ctx);
        r.prepare();
        return r;
    }

    FilingRequest request(bool custom = false) const {
        FilingRequest r;
        r.custom = custom;
        r.reportName = custom ? QStringLiteral("Spring Report") : QStringLiteral("2024 2nd Quarter Report");
        r.userName = kUser;
        r.password = kPassword;
        r.periodBegin = QDate(2024, 4, 1);
        r.periodEnd = QDate(2024, 6, 30);
        r.cycle = custom ? 0 : 2024;
        r.periodId = custom ? 0 : 2;
        return r;
    }

    // Reads the fixture's own database. FileCliTest's cliFlag reads the CLI's copy instead.
    QString flag() {
        return env.value(QStringLiteral("SELECT GENREPORTFLAG FROM ORGS WHERE FILERID = '100-0001'")).toString();
    }

    // Returns an empty list when the log file cannot be opened.
    QStringList logLines() {
        QFile f(env.dm().log().currentFileName());
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList out;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line).trimmed();
            // "hh:mm:ss.zzz " in front of each entry.
            if (text.size() > 13 && text.at(2) == QLatin1Char(':')) out << text.mid(13);
        }
        return out;
    }

    // The names in an archive, in order.
    static QStringList zipNames(const QString& path) {
        QStringList names;
        int code = 0;
        // On any open failure the list stays empty. zip_discard closes the archive without writing
        // to it.
        zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        if (!za) return names;
        for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) names << QString::fromUtf8(zip_get_name(za, i, 0));
        zip_discard(za);
        return names;
    }

    // An entry of an archive read with a password (null: none); empty optional when it cannot be read.
    static std::optional<QByteArray> zipEntry(const QString& path, int index, const char* password) {
        int code = 0;
        zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        if (!za) return std::nullopt;
        std::optional<QByteArray> out;
        // A wrong password or a missing index leaves f null, so the result stays empty.
        zip_file_t* f = password ? zip_fopen_index_encrypted(za, zip_uint64_t(index), 0, password)
                                 : zip_fopen_index(za, zip_uint64_t(index), 0);
        if (f) {
            QByteArray data;
            char buffer[8192];
            zip_int64_t n = 0;
            while ((n = zip_fread(f, buffer, sizeof buffer)) > 0) data.append(buffer, qsizetype(n));
            // zip_fread returns 0 at the end of the entry and a negative value on error. Only a
            // read that ends cleanly sets the result.
            if (n == 0) out = data;
            zip_fclose(f);
        }
        zip_discard(za);
        return out;
    }

    // An unreadable file and an empty one both give an empty QByteArray.
    static QByteArray fileBytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TestEnv env;
    // Shared by every run within one test, so its request list keeps growing across runs.
    FakeHttpServer server;
};
