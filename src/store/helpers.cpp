/*
 * Helpers for names, look-ups and checks used by the data windows. NextID and DuplicateNameCount
 * build SQL with SqlQuote and read a single value through Tdm, while FilerIDExists and the
 * look-ups use Statement. lookupValueOrThrow reads a whole table and compares keys in this file
 * with sameKey, not in SQL. Names are recased word by word by ProperCaseName and split at commas
 * by SplitName, and name types map between the ids 1 to 11, their codes and their labels through
 * two parallel arrays. E-mail checking compiles one PCRE2 pattern on first use.
 */
#include "store/helpers.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <QByteArray>
#include <array>

#include "platform/prompter.h"
#include "store/db_error.h"
#include "store/statement.h"
#include "store/tdm.h"

namespace {

// Name case: every letter counts, so "PEÑA, JOSÉ" becomes "Peña, José".
bool isNameLetter(QChar c) {
    return c.isLetter();
}

// A change of case that stays within the characters the exchanged files can hold (the capital of
// "µ" is Greek, the capital of "ÿ" is the one exception that has a code of its own there).
QChar withinCodePage(QChar original, QChar changed) {
    // A Latin-1 letter whose other case falls outside Latin-1 keeps its case: "µ" (0x00B5) would
    // become 0x039C and stays "µ", while "ÿ" may become 0x0178.
    if (original.unicode() <= 0xFF && changed.unicode() > 0xFF && changed.unicode() != 0x0178) return original;
    return changed;
}

// Index i holds the code of name type id i + 1 and lines up with kNameTypeNames: id 7 is "CC" and
// "Candidate Committee", so both arrays must keep the same order.
const std::array<QString, 11> kNameTypeCodes = {
    QStringLiteral("I"),  QStringLiteral("P"),  QStringLiteral("B"),  QStringLiteral("V"),
    QStringLiteral("C"),  QStringLiteral("O"),  QStringLiteral("CC"), QStringLiteral("PT"),
    QStringLiteral("PA"), QStringLiteral("CO"), QStringLiteral("LA"),
};

const std::array<QString, 11> kNameTypeNames = {
    QStringLiteral("Individual"),
    QStringLiteral("PAC"),
    QStringLiteral("Bank"),
    QStringLiteral("Vendor"),
    QStringLiteral("Candidate/Family Member"),
    QStringLiteral("Other"),
    QStringLiteral("Candidate Committee"),
    QStringLiteral("Party"),
    QStringLiteral("Partnership"),
    QStringLiteral("Corporation/LLC"),
    QStringLiteral("Labor Organization"),
};

// The compiled e-mail rule, made on first use and kept for the run.
class EmailRule {
public:
    // A failed compile leaves code_ null, and matches then rejects every text. A null context
    // makes the match run with PCRE2's default limits.
    EmailRule() {
        // Perl syntax; \w is ASCII only because UCP is not requested. DOLLAR_ENDONLY keeps "$"
        // from accepting a trailing newline, so the rule covers the whole text.
        static const char kPattern[] =
            R"(^[a-zA-Z]([\w\.-]*[a-zA-Z0-9])*@[a-zA-Z0-9]+([\w\.-]*[a-zA-Z0-9])*\.[a-zA-Z][a-zA-Z\.]*[a-zA-Z]$)";
        int error = 0;
        PCRE2_SIZE offset = 0;
        code_ = pcre2_compile_8(reinterpret_cast<PCRE2_SPTR8>(kPattern), PCRE2_ZERO_TERMINATED,
                                PCRE2_UTF | PCRE2_DOLLAR_ENDONLY, &error, &offset, nullptr);
        context_ = pcre2_match_context_create_8(nullptr);
        // The nested repeats of the rule backtrack heavily on long near-misses; a bounded search
        // that gives up counts as no match.
        if (context_) pcre2_set_match_limit_8(context_, kMatchLimit);
    }
    ~EmailRule() {
        pcre2_match_context_free_8(context_);
        pcre2_code_free_8(code_);
    }
    EmailRule(const EmailRule&) = delete;
    EmailRule& operator=(const EmailRule&) = delete;

    // Match data is made and freed on each call, so the object itself never changes while
    // matching. A negative result, including the limit being reached, counts as no match.
    bool matches(const QString& text) const {
        if (!code_) return false;
        const QByteArray subject = text.toUtf8();
        pcre2_match_data_8* data = pcre2_match_data_create_from_pattern_8(code_, nullptr);
        if (!data) return false;
        const int rc = pcre2_match_8(code_, reinterpret_cast<PCRE2_SPTR8>(subject.constData()),
                                     static_cast<PCRE2_SIZE>(subject.size()), 0, 0, data, context_);
        pcre2_match_data_free_8(data);
        return rc > 0;
    }

private:
    static constexpr uint32_t kMatchLimit = 1000000;
    pcre2_code_8* code_ = nullptr;
    pcre2_match_context_8* context_ = nullptr;
};

// Only the stored type counts: a string such as "5" is not a number here.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool isIntegral(const QVariant& v) {
    return isNumber(v) && v.typeId() != QMetaType::Float && v.typeId() != QMetaType::Double;
}

// Only trailing spaces go, and not tabs or leading blanks: "AB  " becomes "AB".
QString withoutTrailingBlanks(QString s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
    s.truncate(n);
    return s;
}

// Null on either side never matches. Two integer types compare as 64-bit values. An integer and a
// floating value compare by neither being less, so column 5 matches key 5.0. Anything else
// compares as text without trailing spaces, so a column holding 5 matches the key "5".
bool sameKey(const QVariant& column, const QVariant& key) {
    if (column.isNull() || key.isNull()) return false;
    if (isNumber(column) && isNumber(key)) {
        if (isIntegral(column) && isIntegral(key)) return column.toLongLong() == key.toLongLong();
        return !(column.toDouble() < key.toDouble()) && !(key.toDouble() < column.toDouble());
    }
    return withoutTrailingBlanks(column.toString()) == withoutTrailingBlanks(key.toString());
}

// The look-up itself; a failed read throws, so that the callers that report it can.
QVariant lookupValueOrThrow(Tdm& dm, const QString& table, const QString& keyColumn, const QVariant& keyValue,
                            const QString& resultColumn) {
    // Reads every row of the table and returns the result column of the first row whose key
    // matches; empty when no row does.
    Statement q(dm, QStringLiteral("select * from ") + table + QLatin1Char(';'));
    q.run();
    const int keyIndex = q.column(keyColumn);
    const int resultIndex = q.column(resultColumn);
    while (q.next()) {
        if (sameKey(q.value(keyIndex), keyValue)) return q.value(resultIndex);
    }
    return {};
}

}  // namespace

// One more than the filer's highest value in the column; a filer with no rows gets 1, and a
// highest value of 41 gives 42.
int NextID(Tdm& dm, const QString& filerId, const QString& table, const QString& column) {
    const QString sql = QStringLiteral("select max(") + column + QStringLiteral(")\n") +
                        QStringLiteral("  from ") + table + QLatin1Char('\n') +
                        QStringLiteral(" where FilerID = ") + SqlQuote(filerId);
    const QVariant highest = dm.queryValue(sql);
    return highest.isNull() ? 1 : highest.toInt() + 1;
}

// Each word gets a capital first letter and lower-case letters after it, and any character other
// than a letter starts a new word: "O'NEIL" becomes "O'Neil". The prefix branches leave wordStart
// true, so "MCDONALD" becomes "McDonald" and "MACARTHUR" becomes "MacArthur". "VAN" clears it, so
// "VANCE" becomes "Vance".
QString ProperCaseName(const QString& text) {
    const qsizetype n = text.size();
    QString out;
    out.reserve(n);
    bool wordStart = true;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (wordStart) {
            // The length tests look at the whole text, not at what is left of it.
            const QString two = text.mid(i, 2).toUpper();
            const QString three = text.mid(i, 3).toUpper();
            if (n > 1 && two == QLatin1String("MC")) {
                out += QLatin1String("Mc");
                i += 2;
                continue;
            }
            if (n > 2 && three == QLatin1String("MAC")) {
                out += QLatin1String("Mac");
                i += 3;
                continue;
            }
            if (n > 2 && three == QLatin1String("VAN")) {
                out += QLatin1String("Van");
                i += 3;
                wordStart = false;
                continue;
            }
            // Roman numerals keep their capitals: "SMITH III" keeps "III".
            if (n > 2 && three == QLatin1String("III")) {
                out += QLatin1String("III");
                i += 3;
                continue;
            }
            // Only the last two characters of the text can be "II" or "IV" here.
            if (n > 2 && (three == QLatin1String("II") || three == QLatin1String("IV"))) {
                out += three;
                i += 2;
                continue;
            }
            if (isNameLetter(c)) {
                out += withinCodePage(c, c.toUpper());
                wordStart = false;
                ++i;
                continue;
            }
        } else if (isNameLetter(c)) {
            out += withinCodePage(c, c.toLower());
            ++i;
            continue;
        }
        out += c;
        wordStart = true;
        ++i;
    }
    return out;
}

// "Doe, John Q, Jr" gives last "Doe", first "John", middle "Q" and suffix "Jr". Without a comma
// the whole trimmed text is the last name, and everything after the first blank of the first name
// becomes the middle: "Mary Ann Lee" after the comma gives first "Mary", middle "Ann Lee".
NameParts SplitName(const QString& fullName) {
    NameParts parts;
    const QString text = fullName.trimmed();
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0) {
        parts.last = text;
        return parts;
    }
    parts.last = text.left(comma).trimmed();
    const QString rest = text.mid(comma + 1).trimmed();
    const qsizetype secondComma = rest.indexOf(QLatin1Char(','));
    if (secondComma >= 0) {
        parts.first = rest.left(secondComma).trimmed();
        parts.suffix = rest.mid(secondComma + 1).trimmed();
    } else {
        parts.first = rest;
    }
    const qsizetype blank = parts.first.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        parts.middle = parts.first.mid(blank + 1).trimmed();
        parts.first = parts.first.left(blank).trimmed();
    }
    return parts;
}

bool IsValidEmail(const QString& text) {
    if (text.isEmpty()) return false;
    static const EmailRule rule;
    return rule.matches(text);
}

// Counts the filer's other rows of the same type whose name is exactly equal, leaving out the row
// with nameId itself; 0 means the name is not taken.
int DuplicateNameCount(Tdm& dm, const QString& filerId, const QString& name, int nameTypeId, int nameId) {
    const QString sql = QStringLiteral("select count(*)\n") + QStringLiteral("from namelist\n") +
                        QStringLiteral("where filerid = ") + SqlQuote(filerId) + QLatin1Char('\n') +
                        QStringLiteral("AND NAME = ") + SqlQuote(name) + QLatin1Char('\n') +
                        QStringLiteral("AND NAMETYPEID = ") + QString::number(nameTypeId) + QLatin1Char('\n') +
                        QStringLiteral("AND NAMEID <> ") + QString::number(nameId);
    return dm.queryValue(sql).toInt();
}

// Ids outside 1 to 11 give "U", which NameTypeFromCode does not know and turns into -1.
QString NameTypeCode(int nameTypeId) {
    if (nameTypeId < 1 || nameTypeId > 11) return QStringLiteral("U");
    return kNameTypeCodes[static_cast<size_t>(nameTypeId - 1)];
}

// An exact, case-sensitive match against the codes: "CC" gives 7, while "cc" gives -1.
int NameTypeFromCode(const QString& code) {
    for (size_t i = 0; i < kNameTypeCodes.size(); ++i) {
        if (kNameTypeCodes[i] == code) return static_cast<int>(i) + 1;
    }
    return -1;
}

// Only Individual (1) and PAC (2) have a default class; every other type gives an empty text.
QString DefaultContributorClass(int nameTypeId) {
    if (nameTypeId == 1) return QStringLiteral("IND");
    if (nameTypeId == 2) return QStringLiteral("PAC");
    return {};
}

// -1 gives the label "Name"; any other id outside 1 to 11 gives an empty text.
QString NameTypeName(int nameTypeId) {
    if (nameTypeId == -1) return QStringLiteral("Name");
    if (nameTypeId < 1 || nameTypeId > 11) return QString();
    return kNameTypeNames[static_cast<size_t>(nameTypeId - 1)];
}

// True when Orgs has at least one row for the filer.
bool FilerIDExists(Tdm& dm, const QString& filerId) {
    Statement q(dm, QStringLiteral("select * from Orgs where filerid = ") + SqlQuote(filerId));
    return q.run().next();
}

// A failed read gives a null value, the same as a key that no row has.
QVariant LookupValue(Tdm& dm, const QString& table, const QString& keyColumn, const QVariant& keyValue,
                     const QString& resultColumn) {
    try {
        return lookupValueOrThrow(dm, table, keyColumn, keyValue, resultColumn);
    } catch (const DbError&) {
        return {};
    }
}

// Failures are reported through the prompter with the caller's name as prefix; an unknown office
// and a failure both give an empty text.
QString OfficeLookup(Tdm& dm, int officeId) {
    try {
        const QVariant name = lookupValueOrThrow(dm, QStringLiteral("OFFCODE"), QStringLiteral("OFFICEID"), officeId,
                                                 QStringLiteral("OFFICENAME"));
        return name.isNull() ? QString() : name.toString();
    } catch (const DbError& e) {
        dm.prompter().error(QStringLiteral("OfficeLookup: ") + e.message());
        return QString();
    }
}

// An unknown office, a null term and a failed read all give 0.
int LookupTerm(Tdm& dm, int officeId) {
    try {
        const QVariant term = lookupValueOrThrow(dm, QStringLiteral("OFFCODE"), QStringLiteral("OFFICEID"), officeId,
                                                 QStringLiteral("OFFICETERM"));
        return term.isNull() ? 0 : term.toInt();
    } catch (const DbError& e) {
        dm.prompter().error(QStringLiteral("LookupTerm: ") + e.message());
        return 0;
    }
}
