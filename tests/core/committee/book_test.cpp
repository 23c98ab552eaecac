/*
 * Checks that a Book keeps the filer ID it is given, trimmed of spaces, and reads only that
 * committee's ORGS record. The record is read on first use, is shared between copies of the Book,
 * and picks up outside writes only through reloadRecord.
 */
#include <gtest/gtest.h>

#include "core/committee/book.h"
#include "core/committee/committee_record.h"
#include "support/test_env.h"

namespace {

TEST(Book, StandsOnItsOwnCommitteeRecordWhicheverOthersExist) {
    TestEnv env;
    env.addCommittee(QStringLiteral("100-0001"), QStringLiteral("FIRST"));
    env.addCommittee(QStringLiteral("200-0002"), QStringLiteral("SECOND"));
    Tdm& dm = env.openTdm();

    const struct {
        QString given;
        QString filerId;
        QString name;  // empty: the committee is not stored
    } cases[] = {
        {QStringLiteral("200-0002"), QStringLiteral("200-0002"), QStringLiteral("SECOND")},
        {QStringLiteral(" 100-0001  "), QStringLiteral("100-0001"), QStringLiteral("FIRST")},
        {QStringLiteral("300-0003"), QStringLiteral("300-0003"), QString()},
        {QString(), QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        const Book book(dm, c.given);
        EXPECT_EQ(&book.dm(), &dm);
        EXPECT_EQ(book.filerId(), c.filerId);
        const CommitteeTable& record = book.record();
        // A found record has a position of 0 or more; an unknown or empty filer ID gives a
        // negative position and an empty name.
        EXPECT_EQ(record.position() >= 0, !c.name.isEmpty());
        EXPECT_EQ(record.currentName(), c.name);
        if (!c.name.isEmpty()) {
            EXPECT_EQ(record.filerId(), c.filerId);
        }
    }
}

TEST(Book, CopiesShareTheRecordAndAReloadSeesChangesWrittenElsewhere) {
    TestEnv env;
    env.addCommittee(QStringLiteral("100-0001"), QStringLiteral("FIRST"));
    Tdm& dm = env.openTdm();
    const Book book(dm, QStringLiteral("100-0001"));
    const Book copy = book;

    // Read on first use: a change made before that is seen.
    env.exec(QStringLiteral("UPDATE ORGS SET CITY = 'YUMA'"));
    // The record is first read here, after the UPDATE, so it already shows YUMA.
    EXPECT_EQ(book.record().text(QStringLiteral("CITY")), QStringLiteral("YUMA"));

    // A change posted through one copy is the other's too, and is stored.
    book.record().setValue(QStringLiteral("CITY"), QStringLiteral("TUCSON"));
    book.record().post();
    EXPECT_EQ(copy.record().text(QStringLiteral("CITY")), QStringLiteral("TUCSON"));
    EXPECT_EQ(env.value(QStringLiteral("SELECT CITY FROM ORGS")).toString().trimmed(), QStringLiteral("TUCSON"));

    // Written elsewhere: kept until the record is read again.
    env.exec(QStringLiteral("UPDATE ORGS SET CITY = 'MESA'"));
    // The shared record keeps TUCSON until reloadRecord, and a reload through one copy refreshes
    // the other copy too.
    EXPECT_EQ(copy.record().text(QStringLiteral("CITY")), QStringLiteral("TUCSON"));
    book.reloadRecord();
    EXPECT_EQ(copy.record().text(QStringLiteral("CITY")), QStringLiteral("MESA"));
    EXPECT_EQ(copy.record().filerId(), QStringLiteral("100-0001"));
}

}  // namespace
