/*
 * Shared helpers and a gtest fixture for the exchange tests. PrintTo makes gtest show QString
 * values as quoted text. ReadBytes and WriteBytes read and write whole files. ExchangeTest adds
 * two committees, opens the database, builds a Book for the first committee once the database is
 * open, sets the current cycle and fixes Clock at kNow; TearDown clears the fixed clock again.
 */
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <ostream>

#include "core/committee/book.h"
#include "platform/clock.h"
#include "store/opt_data.h"
#include "store/sql_text.h"
#include "support/test_env.h"

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

inline QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, so byte comparisons fail instead of throwing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // An ASSERT here returns only from this helper, so the calling test carries on after a failed
    // open.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Two committees; the tests work on the first one's Book, in the cycle 2026.
class ExchangeTest : public ::testing::Test {
protected:
    static inline const QString kFiler = QStringLiteral("100-0001");
    static inline const QString kOtherFiler = QStringLiteral("200-0002");
    static inline const QDateTime kNow{QDate(2025, 8, 5), QTime(14, 5, 9)};

    void SetUp() override {
        env.addCommittee(kFiler, QStringLiteral("SMITH FOR MAYOR"));
        env.addCommittee(kOtherFiler, QStringLiteral("OTHER COMMITTEE"));
        dm = &env.openTdm();
        book.emplace(*dm, kFiler);
        dm->opt().CurrentCycle = 2026;
        Clock::setFixed(kNow);
    }
    void TearDown() override { Clock::setFixed(QDateTime()); }

    QString file(const QString& name) const { return dir.filePath(name); }

    // A name with every column the files carry; `extra` is pasted into the SET list.
    void addName(int nameId, int type, const QString& name, const QString& extra = QString(),
                 const QString& filer = kFiler) {
        env.addName(filer, nameId, type, name);
        if (!extra.isEmpty())
            env.exec(QStringLiteral("UPDATE NAMELIST SET %1 WHERE FILERID = %2 AND NAMEID = %3")
                         .arg(extra, SqlQuote(filer))
                         .arg(nameId));
    }

    // Looks the row up by NAME, not by NAMEID, in the given committee.
    QVariant stored(const QString& column, const QString& name, const QString& filer = kFiler) {
        return env.value(QStringLiteral("SELECT %1 FROM NAMELIST WHERE FILERID = %2 AND NAME = %3")
                             .arg(column, SqlQuote(filer), SqlQuote(name)));
    }
    int nameCount(const QString& filer = kFiler) {
        return env.value(QStringLiteral("SELECT COUNT(*) FROM NAMELIST WHERE FILERID = ") + SqlQuote(filer)).toInt();
    }

    TestEnv env;
    Tdm* dm = nullptr;
    std::optional<Book> book;  // the committee the tests work on
    QTemporaryDir dir;
};
