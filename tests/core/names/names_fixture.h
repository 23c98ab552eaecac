/*
 * Sets up the names tests with a test environment holding two committees, the first committee's
 * Book opened on the environment's Tdm, a fixed clock and a sound player that only counts. SetUp
 * must run before any helper, because the helpers and Book need the committees and the open Tdm.
 * TearDown undoes the clock and the player, which are set for the whole process. The helpers
 * insert names and transactions through the environment and read single NAMELIST values back with
 * SQL.
 */
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <ostream>

#include "core/committee/book.h"
#include "platform/clock.h"
#include "platform/sounds.h"
#include "store/opt_data.h"
#include "store/sql_text.h"
#include "support/test_env.h"

// Lets gtest print a QString in failure messages as quoted text instead of raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// Counts the sounds instead of playing them.
class CountingSoundPlayer : public SoundPlayer {
public:
    // Keeps every tone list in call order, so a test can compare what would have been played.
    void playTones(const QList<Tone>& t) override { tones.append(t); }
    void beep() override { ++beeps; }
    QList<Tone> tones;
    int beeps = 0;
};

// Two committees with names; the tests work on the first one's Book.
class NamesTest : public ::testing::Test {
protected:
    static inline const QString kFiler = QStringLiteral("100-0001");
    static inline const QString kOtherFiler = QStringLiteral("200-0002");
    static inline const QDateTime kNow{QDate(2024, 3, 5), QTime(14, 5, 9)};

    void SetUp() override {
        env.addCommittee(kFiler, QStringLiteral("SMITH FOR MAYOR"));
        env.addCommittee(kOtherFiler, QStringLiteral("OTHER COMMITTEE"));
        // The committees are added before the Tdm is opened, and Book is then built on it for
        // kFiler; Book sits in a std::optional because it cannot be made before this point.
        dm = &env.openTdm();
        book.emplace(*dm, kFiler);
        Clock::setFixed(kNow);
        Sounds::setPlayer(&sounds);
    }
    void TearDown() override {
        // Unhooks the counting player before the fixture destroys it, and an invalid QDateTime
        // releases the fixed clock.
        Sounds::setPlayer(nullptr);
        Clock::setFixed(QDateTime());
    }

    void addName(int nameId, int nameType, const QString& name, const QString& filer = kFiler) {
        env.addName(filer, nameId, nameType, name);
        // Every name added here gets the same phone, so any row a test loads already holds one.
        env.exec(QStringLiteral("UPDATE NAMELIST SET PHONE = '5205551234' WHERE FILERID = %1 AND NAMEID = %2")
                     .arg(SqlQuote(filer), QString::number(nameId)));
    }

    // A contribution naming `nameId`, or with `nameId` only as its candidate.
    void addTransaction(int transId, int nameId, bool asCandidate = false,
                        const QString& filer = kFiler) {
        // As a candidate the row names no one (name id 0) and the id goes to CANDIDATEID instead;
        // otherwise CANDIDATEID is set to 0.
        env.addTransaction(filer, transId, asCandidate ? 0 : nameId, 210, 100, 50.0, QDate(2024, 3, 1));
        env.exec(QStringLiteral("UPDATE TRANSACT SET CANDIDATEID = %1 WHERE FILERID = %2 AND TRANSID = %3")
                     .arg(QString::number(asCandidate ? nameId : 0), SqlQuote(filer), QString::number(transId)));
    }

    QVariant stored(int nameId, const QString& column, const QString& filer = kFiler) {
        return env.value(
            QStringLiteral("SELECT %1 FROM NAMELIST WHERE FILERID = %2 AND NAMEID = %3")
                .arg(column, SqlQuote(filer))
                .arg(nameId));
    }
    int nameCount(const QString& filer = kFiler) {
        return env
            .value(QStringLiteral("SELECT COUNT(*) FROM NAMELIST WHERE FILERID = ") +
                   SqlQuote(filer))
            .toInt();
    }

    // Declared before book, so book, which was built on env's Tdm, is destroyed first.
    TestEnv env;
    Tdm* dm = nullptr;
    std::optional<Book> book;  // the committee the tests work on
    CountingSoundPlayer sounds;
};
