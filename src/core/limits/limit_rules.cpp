/*
 * Validates and writes rows of the LIMITS table, which are keyed by CYCLE and CONTRIBUTIONTYPE.
 * CheckLimit walks a row's fields in a fixed order and returns the first broken rule along with
 * the field to focus. SaveLimitChecked runs that check against the caps freshly read from the
 * store, then calls SaveLimit, which chooses between insert and update by counting the key.
 * CopyPreviousCycleLimits reuses SaveLimit to clone the latest earlier cycle. The five cap amounts
 * are handled through the kAmounts table, so validation, messages and column order share one list.
 */
#include "core/limits/limit_rules.h"

#include "platform/prompter.h"
#include "store/db_error.h"
#include "store/period_rules.h"
#include "store/statement.h"
#include "store/tdm.h"
#include "store/unit_of_work.h"

namespace {

// Ties a cap field to its message caption and to the LimitRow member that holds it, so CheckLimit
// and LimitAmountMessage can loop over the caps instead of repeating each column.
struct AmountColumn {
    LimitField field;
    const char* caption;
    std::optional<Currency> LimitRow::*member;
};
// In the order of the table's columns.
const AmountColumn kAmounts[] = {
    {LimitField::Local, "The local cap", &LimitRow::localLimit},
    {LimitField::Statewide, "The statewide cap", &LimitRow::statewideLimit},
    {LimitField::Legislative, "The legislative cap", &LimitRow::legislativeLimit},
    {LimitField::CcecLegislative, "The clean elections legislative cap", &LimitRow::ccecLegislativeLimit},
    {LimitField::CcecStatewide, "The clean elections statewide cap", &LimitRow::ccecStatewideLimit},
};

// A missing cap fails, so every cap column must be set; a negative or fractional amount also
// fails. The test is on the raw value, where any remainder of raw modulo kScale is a fraction of a
// dollar.
bool wholeDollars(const std::optional<Currency>& a) {
    return a && *a >= Currency() && a->raw() % Currency::kScale == 0;
}

// The cap is bound as a double of whole dollars, and the integer division is exact for amounts
// that passed wholeDollars. For example, raw 6750·kScale binds as 6750. A missing cap binds as
// null.
QVariant amountValue(const std::optional<Currency>& a) {
    return a ? QVariant(static_cast<double>(a->raw() / Currency::kScale)) : QVariant();
}

}  // namespace

// Returns an empty message for a field outside kAmounts, such as Cycle.
QString LimitAmountMessage(LimitField field) {
    for (const AmountColumn& c : kAmounts)
        if (c.field == field)
            return QString::fromLatin1(c.caption) + QStringLiteral(" must be a whole number of dollars, 0 or more.");
    return {};
}

// Blank text, text that Currency::parse rejects, and negative or fractional amounts all give
// nullopt, so a caller cannot tell the three apart.
std::optional<Currency> ParseWholeDollars(const QString& text) {
    Currency c;
    if (text.trimmed().isEmpty() || !Currency::parse(text.trimmed(), &c)) return std::nullopt;
    if (!wholeDollars(c)) return std::nullopt;
    return c;
}

// A fractional amount, which ParseWholeDollars would refuse, is still shown through toPlainString
// rather than rounded.
QString WholeDollarsText(const std::optional<Currency>& amount) {
    if (!amount) return {};
    if (amount->raw() % Currency::kScale == 0) return QString::number(amount->raw() / Currency::kScale);
    return amount->toPlainString();
}

// The order of the checks decides which field gets focus when several are wrong: cycle, type,
// duplicate key, description, date, statutes, then the amounts in column order.
LimitProblem CheckLimit(const LimitRow& row, const QList<LimitRow>& existing, bool isNew) {
    if (!IsCycleYear(row.cycle))
        return {LimitField::Cycle, QStringLiteral("The cycle must be an even year, the year of the election (such as 2026).")};
    if (row.contributionType < 1)
        return {LimitField::ContributionType, QStringLiteral("The contribution type must be a whole number of 1 or more.")};
    // Only a new row is compared with the stored ones; an edited row keeps its own key, which
    // would otherwise match itself.
    if (isNew) {
        for (const LimitRow& l : existing)
            if (l.cycle == row.cycle && l.contributionType == row.contributionType)
                return {LimitField::ContributionType,
                        QStringLiteral("Cycle %1 already has a cap of contribution type %2 (%3). Choose another type.")
                            .arg(row.cycle)
                            .arg(row.contributionType)
                            .arg(l.description)};
    }
    if (row.description.trimmed().isEmpty())
        return {LimitField::Description, QStringLiteral("Enter the description of the cap.")};
    if (row.description.size() > kLimitDescriptionWidth)
        return {LimitField::Description,
                QStringLiteral("The description can hold at most %1 characters.").arg(kLimitDescriptionWidth)};
    if (!row.revisedDate.isValid())
        return {LimitField::RevisedDate, QStringLiteral("Enter the date from which the cap applies.")};
    if (row.statutes.size() > kLimitStatutesWidth)
        return {LimitField::Statutes, QStringLiteral("The statute can hold at most %1 characters.").arg(kLimitStatutesWidth)};
    // row.*(c.member) reads each optional cap through the member pointer in kAmounts.
    for (const AmountColumn& c : kAmounts)
        if (!wholeDollars(row.*(c.member))) return {c.field, LimitAmountMessage(c.field)};
    return {};
}

// The count and the write share one unit of work, so the choice between insert and update and the
// write commit together.
bool SaveLimit(Tdm& dm, const LimitRow& row) {
    UnitOfWork work(dm);
    Statement count(
        dm, QStringLiteral(
                "select count(*) from LIMITS where CYCLE = :CYCLE and CONTRIBUTIONTYPE = :TYPE"));
    count.bind(QStringLiteral(":CYCLE"), row.cycle)
        .bind(QStringLiteral(":TYPE"), row.contributionType)
        .run();
    // When the count query yields no row, added is false and the update path runs.
    const bool added = count.next() && count.integer(0) == 0;
    Statement q(
        dm,
        added ? QStringLiteral(
                    "insert into LIMITS (CYCLE, CONTRIBUTIONTYPE, DESCRIPTION, REVISEDDATE, "
                    "LOCALLIMIT, "
                    "STATEWIDELIMIT, STATUTES, LEGLIMIT, CCECLEGLIMIT, CCECSTATEWIDELIMIT) values "
                    "(:CYCLE, :TYPE, :DESCRIPTION, :REVISEDDATE, :LOCALLIMIT, :STATEWIDELIMIT, "
                    ":STATUTES, :LEGLIMIT, :CCECLEGLIMIT, :CCECSTATEWIDELIMIT)")
              : QStringLiteral(
                    "update LIMITS set DESCRIPTION = :DESCRIPTION, REVISEDDATE = :REVISEDDATE, "
                    "LOCALLIMIT = :LOCALLIMIT, STATEWIDELIMIT = :STATEWIDELIMIT, STATUTES = "
                    ":STATUTES, "
                    "LEGLIMIT = :LEGLIMIT, CCECLEGLIMIT = :CCECLEGLIMIT, "
                    "CCECSTATEWIDELIMIT = :CCECSTATEWIDELIMIT "
                    "where CYCLE = :CYCLE and CONTRIBUTIONTYPE = :TYPE"));
    q.bind(QStringLiteral(":CYCLE"), row.cycle);
    q.bind(QStringLiteral(":TYPE"), row.contributionType);
    q.bind(QStringLiteral(":DESCRIPTION"), row.description);
    // The date is bound as midnight of that day; an invalid date binds as null.
    q.bind(QStringLiteral(":REVISEDDATE"), row.revisedDate.isValid()
                                               ? QVariant(QDateTime(row.revisedDate, QTime(0, 0)))
                                               : QVariant());
    q.bind(QStringLiteral(":LOCALLIMIT"), amountValue(row.localLimit));
    q.bind(QStringLiteral(":STATEWIDELIMIT"), amountValue(row.statewideLimit));
    q.bind(QStringLiteral(":STATUTES"), row.statutes);
    q.bind(QStringLiteral(":LEGLIMIT"), amountValue(row.legislativeLimit));
    q.bind(QStringLiteral(":CCECLEGLIMIT"), amountValue(row.ccecLegislativeLimit));
    q.bind(QStringLiteral(":CCECSTATEWIDELIMIT"), amountValue(row.ccecStatewideLimit));
    q.run();
    work.commit(ChangeSet::limits());
    return added;
}

// Example: with caps stored for 2020, 2022 and 2024, a request for 2026 sets from to 2024 and
// writes each 2024 row again with CYCLE 2026. A request for 2022 copies 2020 instead.
int CopyPreviousCycleLimits(Tdm& dm, int cycle, QString* problem) {
    if (!IsCycleYear(cycle)) {
        *problem = QStringLiteral("The cycle must be an even year, the year of the election (such as 2026).");
        return 0;
    }
    const QList<LimitRow> all = ReadLimits(dm);
    int from = 0;
    for (const LimitRow& l : all) {
        // Any row already in the target cycle refuses the whole copy, so no existing cap is
        // overwritten.
        if (l.cycle == cycle) {
            *problem = QStringLiteral("Cycle %1 has caps already: edit them instead.").arg(cycle);
            return 0;
        }
        if (l.cycle < cycle && l.cycle > from) from = l.cycle;
    }
    if (from == 0) {
        *problem = QStringLiteral("There are no caps of an earlier cycle to copy. Add the caps of cycle %1 one by one.")
                       .arg(cycle);
        return 0;
    }
    UnitOfWork work(dm);
    // l is a copy, so changing its cycle leaves the list read from the store unchanged. Each copy
    // goes through SaveLimit, which inserts it because the target cycle had no rows.
    for (LimitRow l : all) {
        if (l.cycle != from) continue;
        l.cycle = cycle;
        SaveLimit(dm, l);
    }
    work.commit();
    return from;
}

// The caps are read again on each call, so the duplicate check sees the store's current rows. A
// broken rule is shown as a warning with the field to focus. A store error from either the read or
// the write is shown as an error, with no field.
LimitSaveResult SaveLimitChecked(Tdm& dm, const LimitRow& row, bool isNew) {
    Prompter& prompter = dm.prompter();
    try {
        const LimitProblem problem = CheckLimit(row, ReadLimits(dm), isNew);
        if (!problem.ok()) {
            prompter.warning(problem.message);
            return {false, problem.field};
        }
        SaveLimit(dm, row);
        return {true, LimitField::None};
    } catch (const DbError& e) {
        prompter.error(QStringLiteral("The cap was not saved: ") + e.message());
        return {false, LimitField::None};
    }
}
