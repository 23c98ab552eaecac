/*
 * Tests FilteredExport. The fixture builds five contributors of kFiler with a city and an
 * affiliation, gives them type 210 and 500 contributions, and adds rows that must not count.
 * Contributors, filtered by a Criteria, is read back as "NAME=sum" lines. One test walks filter
 * and sort cases. The other checks one contributor's Fields against the export's Columns.
 */
#include "core/names/filtered_export.h"

#include <gtest/gtest.h>

#include "names_fixture.h"

using namespace FilteredExport;

namespace {

class FilteredExportTest : public NamesTest {
protected:
    // Worked sums: Adams has 100 (210) plus 50 (500), giving 150.00. Evans gives only under 220,
    // so Evans never appears in the results.
    void SetUp() override {
        NamesTest::SetUp();
        // name ID, name, city, affiliation
        addContributor(1, QStringLiteral("ADAMS, ANN"), QStringLiteral("PHOENIX"), QStringLiteral("DEM"));
        addContributor(2, QStringLiteral("BAKER, BOB"), QStringLiteral("GLENDALE"), QStringLiteral("REP"));
        addContributor(3, QStringLiteral("CRUZ, CARLA"), QStringLiteral("O'FALLON"), QString());
        addContributor(4, QStringLiteral("DIAZ, DAN"), QStringLiteral("phoenix"), QString());
        addContributor(5, QStringLiteral("EVANS, EVE"), QStringLiteral("GLENDALE"), QString());
        env.addName(kOtherFiler, 1, 1, QStringLiteral("OTHER, ONE"));
        // Cash and in kind, counted together.
        give(1, 210, QStringLiteral("100"), QDate(2024, 6, 30));
        give(1, 500, QStringLiteral("50"), QDate(2024, 7, 1));
        give(2, 210, QStringLiteral("500"), QDate(2024, 1, 1), QStringLiteral("GALA"));
        give(3, 210, QStringLiteral("99.99"), QDate(2024, 3, 3));
        give(4, 210, QStringLiteral("500.01"), QDate(2024, 3, 3), QStringLiteral("gala24"));
        // Not contributions of this export: a PAC contribution (220), a refund, another committee's
        // row with the same name ID.
        give(5, 220, QStringLiteral("300"), QDate(2024, 3, 3));
        // A row from 100 to 210, the reverse of give(). Adams' sum staying at 150.00 shows it is
        // not added.
        env.addTransaction(kFiler, ++transId_, 1, 100, 210, QStringLiteral("20"), QDate(2024, 8, 1));
        // Another filer's row with name ID 2. Baker's sum staying at 500.00 shows it is not
        // counted.
        env.addTransaction(kOtherFiler, 1, 2, 210, 100, QStringLiteral("1000"), QDate(2024, 3, 3));
    }

    void addContributor(int id, const QString& name, const QString& city, const QString& affiliation) {
        env.addName(kFiler, id, 1, name);
        // An empty affiliation is stored as NULL. SqlQuote escapes the quote in O'FALLON, which
        // the "a quote in the text" case relies on.
        env.exec(QStringLiteral("UPDATE NAMELIST SET CITY = %1, AFFILIATION = %2 WHERE FILERID = %3 AND NAMEID = %4")
                     .arg(SqlQuote(city), affiliation.isEmpty() ? QStringLiteral("NULL") : SqlQuote(affiliation),
                          SqlQuote(kFiler))
                     .arg(id));
    }
    void give(int nameId, int from, const QString& amount, const QDate& date, const QString& event = QString()) {
        // The counter is incremented before use, so IDs start at 1 and never repeat.
        env.addTransaction(kFiler, ++transId_, nameId, from, 100, amount, date);
        // TRANSTS gets the same date as the contribution, so the entered-date criteria follow the
        // date passed in.
        env.exec(QStringLiteral("UPDATE TRANSACT SET EVENTCODE = %1, TRANSTS = %2 WHERE FILERID = %3 AND TRANSID = %4")
                     .arg(event.isEmpty() ? QStringLiteral("NULL") : SqlQuote(event), SqlDateLiteral(date),
                          SqlQuote(kFiler))
                     .arg(transId_));
    }

    // "NAME=sum" of each contributor kept, in order.
    QStringList run(const Criteria& c) {
        QStringList out;
        // The sum is written with two decimals, for example 150.00 for Adams.
        for (const Contributor& k : Contributors(*book, c)) out << k.name + QLatin1Char('=') + k.contribution.toPlainString();
        return out;
    }

    int transId_ = 0;
};

TEST_F(FilteredExportTest, CriteriaChooseTheContributorsAndTheirSums) {
    // Wrapping the amount in an optional lets unset bounds stay empty.
    const auto dollars = [](int d) { return std::optional<Currency>(Currency::fromDollars(d)); };
    struct Case {
        const char* what;
        Criteria criteria;
        QStringList expected;
    };
    Criteria city;
    // The pattern "pho%" matches both PHOENIX and phoenix.
    city.city = QStringLiteral("pho%");
    Criteria quote;
    quote.city = QStringLiteral("O'FALLON");
    Criteria range;
    // Both bounds count: Baker's 500.00 is kept, while Diaz's 500.01 and Cruz's 99.99 are dropped.
    range.minimum = dollars(100);
    range.maximum = dollars(500);
    Criteria dates;
    dates.from = QDate(2024, 1, 1);
    dates.to = QDate(2024, 7, 1);
    Criteria entered;
    entered.enteredFrom = QDate(2024, 3, 3);
    // Only Cruz and Diaz have rows entered on 03/03, which falls in this range.
    entered.enteredTo = QDate(2024, 3, 4);
    Criteria event;
    // Matches both GALA and gala24, so case is ignored here as well.
    event.event = QStringLiteral("GALA%");
    Criteria nothing;
    // No contributor's state is NM, so the result is empty.
    nothing.state = QStringLiteral("NM");
    Criteria byCity;
    byCity.sort = {QStringLiteral("CITY"), QStringLiteral("NAME")};
    Criteria byAmount;
    // Sorting by CONTRIBUTION puts the sums in ascending order, from 99.99 to 500.01.
    byAmount.sort = {QStringLiteral("CONTRIBUTION")};
    const Case cases[] = {
        {"none", {}, {"ADAMS, ANN=150.00", "BAKER, BOB=500.00", "CRUZ, CARLA=99.99", "DIAZ, DAN=500.01"}},
        {"city, any case", city, {"ADAMS, ANN=150.00", "DIAZ, DAN=500.01"}},
        {"a quote in the text", quote, {"CRUZ, CARLA=99.99"}},
        {"sum from 100 to 500", range, {"ADAMS, ANN=150.00", "BAKER, BOB=500.00"}},
        // The end day is not counted: of Adams only the cash of 06/30 remains.
        {"contribution dates", dates, {"ADAMS, ANN=100.00", "BAKER, BOB=500.00", "CRUZ, CARLA=99.99", "DIAZ, DAN=500.01"}},
        {"entered dates", entered, {"CRUZ, CARLA=99.99", "DIAZ, DAN=500.01"}},
        {"event", event, {"BAKER, BOB=500.00", "DIAZ, DAN=500.01"}},
        {"no match", nothing, {}},
        {"city then name", byCity, {"BAKER, BOB=500.00", "CRUZ, CARLA=99.99", "ADAMS, ANN=150.00", "DIAZ, DAN=500.01"}},
        {"contribution", byAmount, {"CRUZ, CARLA=99.99", "ADAMS, ANN=150.00", "BAKER, BOB=500.00", "DIAZ, DAN=500.01"}},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.criteria), c.expected) << c.what;
}

TEST_F(FilteredExportTest, LineHoldsTheNamePartsPhonePatternAndSum) {
    // The name has a middle initial and a suffix, so the name parts can be checked. The phone has
    // digits only, and the fax is already written in a pattern.
    env.exec(QStringLiteral("UPDATE NAMELIST SET NAME = 'ADAMS, ANN B, SR', PHONE = '5205551234', "
                            "FAXPHONE = '(   )555-9999', PACID = '00123' WHERE FILERID = '100-0001' AND NAMEID = 1"));
    Criteria c;
    // The lowercase "dem" still selects Adams' DEM.
    c.affiliation = QStringLiteral("dem");
    const QList<Contributor> list = Contributors(*book, c);
    ASSERT_EQ(list.size(), 1);
    // Expected values: the phone 5205551234 becomes (520)555-1234, the fax is kept as written, and
    // PACID keeps its leading zeros. The name splits into ADAMS, ANN, suffix SR and middle B.
    EXPECT_EQ(Fields(list.first()),
              (QStringList{"I", "ADAMS, ANN B, SR", "1 ELM ST", "", "PHOENIX", "AZ", "85701", "(520)555-1234", "", "",
                           "00123", "(   )555-9999", "", "", "", "", "", "DEM", "ADAMS", "ANN", "SR", "B", "150.00"}));
    // Each field of the line must have a matching column.
    EXPECT_EQ(Columns().size(), Fields(list.first()).size());
}

}  // namespace
