#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/limits/limits.h"
#include "store/columns.h"

class Tdm;

// The checks a contribution cap passes before it is written, shared by the Campaign Limits
// window and the import of a caps file, and the writes of the caps.

enum class LimitField {
    None,
    Cycle,
    ContributionType,
    Description,
    RevisedDate,
    Local,
    Statewide,
    Statutes,
    Legislative,
    CcecLegislative,
    CcecStatewide,
};

struct LimitProblem {
    LimitField field = LimitField::None;
    QString message;  // empty when the row passes
    bool ok() const { return message.isEmpty(); }
};

inline const int kLimitDescriptionWidth =
    Columns::width(QStringLiteral("LIMITS"), QStringLiteral("DESCRIPTION"));
inline const int kLimitStatutesWidth =
    Columns::width(QStringLiteral("LIMITS"), QStringLiteral("STATUTES"));

// The message for a cap that is not a whole number of dollars of 0 or more (or is missing).
QString LimitAmountMessage(LimitField field);
// A cap as typed or read from a file ("6750", "6,750", "$6,750.00"): the amount when it is a
// whole number of dollars, 0 or more.
std::optional<Currency> ParseWholeDollars(const QString& text);
// A cap as written to a file and shown for editing: "6750"; empty when not set.
QString WholeDollarsText(const std::optional<Currency>& amount);

// The first value of the row that breaks a rule, in the order of the fields. `existing` holds the
// caps already stored; when `isNew`, a cap with the same cycle and contribution type is refused.
LimitProblem CheckLimit(const LimitRow& row, const QList<LimitRow>& existing, bool isNew);

// Inserts the row, or replaces the row with the same CYCLE and CONTRIBUTIONTYPE; true when it
// was new. Throws DbError; announces the caps as changed once committed.
bool SaveLimit(Tdm& dm, const LimitRow& row);

// The start of a new cycle: the rows of the latest cycle before `cycle` written again for
// `cycle`, in one transaction. Returns the cycle copied from, 0 when there was none to copy (and
// nothing was written). Refused (nothing written, `problem` set) when `cycle` is not an even
// year or already has caps. Throws DbError.
int CopyPreviousCycleLimits(Tdm& dm, int cycle, QString* problem);

// "OK" of the cap window: the first broken rule is shown as a warning, then the row is written
// (a store error is shown). `field` tells where the cursor goes when nothing was saved.
struct LimitSaveResult {
    bool saved = false;
    LimitField field = LimitField::None;
};
LimitSaveResult SaveLimitChecked(Tdm& dm, const LimitRow& row, bool isNew);
