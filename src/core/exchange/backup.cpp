/*
 * Converts the database to and from a tab-separated backup file. The file holds a header, then one
 * section per table in kTables (a column-name line followed by row lines), an optional history
 * section, and an end mark that counts the rows written. WriteBackup reads every section inside
 * one read transaction through BackupWriter, and the text file replaces its target only when
 * everything was written. RestoreBackupFile checks the header, clears the database and lets
 * SectionReader insert each section, all in one native transaction that is rolled back on any
 * failure. The BackupFormat functions describe columns, format values and parse fields for both
 * directions, so a change to a written format must be matched in its parser. SectionReader hands
 * one kept-back line from each call to the next, so readSection for each table, readHistory and
 * readEnd must run in that order.
 */
#include "core/exchange/backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <cmath>
#include <limits>
#include <optional>

#include "core/exchange/text_file.h"
#include "platform/clock.h"
#include "platform/prompter.h"
#include "store/change_log.h"
#include "store/code_page.h"
#include "store/columns.h"
#include "store/currency.h"
#include "store/data_events.h"
#include "store/db_error.h"
#include "store/index_statistics.h"
#include "store/native_statement.h"
#include "store/opt_data.h"
#include "store/sql_text.h"
#include "store/statement.h"
#include "store/tdm.h"
#include "store/version_info.h"

namespace BackupFormat {

namespace {
// ParseField compares this date only together with a time of exactly midnight; with any other time
// of day the same date stays a real value.
const QDate kZeroDate(1899, 12, 30);

// Wraps a column name in double quotes for the column lists of the SELECT and INSERT statements,
// so the name is matched exactly as it is spelled.
QString quotedIdentifier(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Range of an integer column of `bytes` bytes.
bool fitsInteger(qlonglong v, int bytes) {
    // Only 2- and 4-byte columns are range-checked; 8-byte columns and any other width pass,
    // because toLongLong has already limited the value to 64 bits. Example: 40000 fails for 2
    // bytes and fits for 4.
    switch (bytes) {
        case 2:
            return v >= std::numeric_limits<qint16>::min() &&
                   v <= std::numeric_limits<qint16>::max();
        case 4:
            return v >= std::numeric_limits<qint32>::min() &&
                   v <= std::numeric_limits<qint32>::max();
        default:
            return true;
    }
}

// Reads up to `maxDigits` ASCII digits at `*i`; false when there is none.
bool digits(QStringView text, qsizetype* i, int maxDigits, int* value) {
    // Accumulates digits left to right and moves the caller's index past them, stopping at
    // maxDigits. So "123" read with maxDigits 2 yields 12 and leaves the index on the 3, which the
    // caller's separator check then refuses.
    int n = 0;
    *value = 0;
    while (*i < text.size() && n < maxDigits && text[*i] >= u'0' && text[*i] <= u'9') {
        *value = *value * 10 + (text[*i].unicode() - u'0');
        ++*i;
        ++n;
    }
    return n > 0;
}

// "m/d/yyyy", optionally followed by blanks and "h:mm", ":ss" and "AM" or "PM" (blanks before
// it allowed). The date and the time of day as parts: no time zone is involved.
bool parseDateParts(QStringView text, QDate* date, int* msecs) {
    qsizetype i = 0;
    int month = 0, day = 0, year = 0;
    // Month and day take one or two digits, each followed by a slash. The year must be exactly
    // four digits, so a two-digit year fails.
    if (!digits(text, &i, 2, &month) || i >= text.size() || text[i] != u'/') return false;
    ++i;
    if (!digits(text, &i, 2, &day) || i >= text.size() || text[i] != u'/') return false;
    ++i;
    const qsizetype yearStart = i;
    if (!digits(text, &i, 4, &year) || i - yearStart != 4) return false;
    *date = QDate(year, month, day);
    // QDate refuses impossible dates such as month 13 or day 31 of a 30-day month, so they fail
    // here instead of rolling over into the next month.
    if (!date->isValid()) return false;
    *msecs = 0;
    // A bare date means midnight; msecs was zeroed just above, so the caller still gets a complete
    // timestamp.
    if (i == text.size()) return true;
    const qsizetype blanks = i;
    while (i < text.size() && text[i].isSpace()) ++i;
    // At least one blank must separate the date from the time, so a fifth year digit or a letter
    // straight after the year is refused.
    if (i == blanks) return false;
    int hour = 0, minute = 0, second = 0;
    // Once a time starts, hour and minutes are required; seconds are optional after a second
    // colon.
    if (!digits(text, &i, 2, &hour) || i >= text.size() || text[i] != u':') return false;
    ++i;
    if (!digits(text, &i, 2, &minute)) return false;
    if (i < text.size() && text[i] == u':') {
        ++i;
        if (!digits(text, &i, 2, &second)) return false;
    }
    while (i < text.size() && text[i].isSpace()) ++i;
    // Whatever follows the time and its blanks must be exactly the two letters AM or PM, in any
    // case, and must end the text.
    if (i < text.size()) {
        const QChar ap = text[i].toUpper();
        if ((ap != u'A' && ap != u'P') || i + 2 != text.size() || text[i + 1].toUpper() != u'M') return false;
        if (hour < 1 || hour > 12) return false;
        // Turns a 12-hour clock into 24-hour form: 12 AM gives 0, 12 PM gives 12, 1 PM gives 13
        // and 11 AM stays 11.
        hour = hour % 12 + (ap == u'P' ? 12 : 0);
    }
    // Without AM or PM the hour is read as 24-hour. QTime refuses hour 24, minute 60 and second
    // 60, so those fail.
    const QTime time(hour, minute, second);
    if (!time.isValid()) return false;
    *msecs = time.msecsSinceStartOfDay();
    return true;
}
}  // namespace

// Reads the table's live column list from the database's system tables in field-position order, so
// a backup writes every column the database has now. Names come back trimmed and upper-cased, so
// callers can compare them with upper-case literals such as FILERID.
QList<Column> TableColumns(QSqlDatabase& db, const QString& table) {
    Statement q(
        db,
        QStringLiteral(
            "SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, f.RDB$FIELD_SCALE, "
            "COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0), COALESCE(f.RDB$CHARACTER_LENGTH, 0) "
            "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = "
            "rf.RDB$FIELD_SOURCE "
            "WHERE rf.RDB$RELATION_NAME = ? ORDER BY rf.RDB$FIELD_POSITION"));
    q.bind(0, table.toUpper()).run();
    QList<Column> columns;
    while (q.next()) {
        Column c;
        c.name = q.text(0).toUpper();
        const int type = q.integer(1);
        const int scale = q.integer(2);
        // The NOT NULL flag of the column itself, else that of its domain, else 0 (nullable).
        c.required = q.integer(3) != 0;
        c.length = q.integer(4);
        // Codes 7, 8 and 16 become integers of 2, 4 and 8 bytes, unless the scale is negative; a
        // negative scale means decimals, so those are written as floats. Codes 10, 11 and 27 are
        // floats, 12 and 35 date-times and 14 fixed-width text; any other code is written as plain
        // text.
        switch (type) {
            case 7:
                c.kind = scale < 0 ? ColumnKind::Float : ColumnKind::Integer;
                c.bytes = 2;
                break;
            case 8:
                c.kind = scale < 0 ? ColumnKind::Float : ColumnKind::Integer;
                c.bytes = 4;
                break;
            case 16:
                c.kind = scale < 0 ? ColumnKind::Float : ColumnKind::Integer;
                c.bytes = 8;
                break;
            case 10:
            case 11:
            case 27:
                c.kind = ColumnKind::Float;
                break;
            case 12:
            case 35:
                c.kind = ColumnKind::DateTime;
                break;
            case 14:
                c.kind = ColumnKind::FixedText;
                break;
            default:
                c.kind = ColumnKind::Text;
                break;
        }
        columns.append(c);
    }
    // An empty result means no table of that name. The DbError stops WriteBackup, which reports it
    // as the failure.
    if (columns.isEmpty()) throw DbError(QStringLiteral("Table %1 not found").arg(table));
    return columns;
}

// Describes the table from the program's own column definitions instead of the database, so a
// restore builds its INSERT from the columns this program expects, whatever the file's column line
// lists. Only SmallInt and Integer get a byte width, which fitsInteger later checks.
QList<Column> KnownTableColumns(const QString& table) {
    const TableInfo* described = Columns::table(table);
    if (!described) throw DbError(QStringLiteral("Table %1 not found").arg(table));
    QList<Column> columns;
    for (const ColumnInfo& column : described->columns) {
        Column c;
        c.name = column.columnName();
        c.required = column.required;
        c.length = column.width;
        switch (column.type) {
            case ColumnType::SmallInt:
                c.kind = ColumnKind::Integer;
                c.bytes = 2;
                break;
            case ColumnType::Integer:
                c.kind = ColumnKind::Integer;
                c.bytes = 4;
                break;
            case ColumnType::Double:
                c.kind = ColumnKind::Float;
                break;
            case ColumnType::Timestamp:
                c.kind = ColumnKind::DateTime;
                break;
            case ColumnType::Char:
                c.kind = ColumnKind::FixedText;
                break;
            case ColumnType::VarChar:
                c.kind = ColumnKind::Text;
                break;
        }
        columns.append(c);
    }
    return columns;
}

// A tab would split a field and a line break would split a row line, so each becomes one blank;
// the text keeps its length.
QString CleanText(const QString& text) {
    QString out = text;
    for (QChar& ch : out)
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n'))
            ch = QLatin1Char(' ');
    return out;
}

// Uses fixed notation with the fewest digits that read back to the same double, e.g. 1000000 gives
// "1000000" and 0.1 gives "0.1". Magnitudes below 1e-5 or from 1e15 up use the general form, e.g.
// 1e-6 gives "1e-06". Zero is tested separately because its magnitude is below the lower bound.
QString FormatFloat(double value) {
    const double magnitude = std::fabs(value);
    // Fixed notation for every amount a committee can hold; Qt's shortest general form would
    // write 1000000 as "1e+06".
    if (value == 0 || (magnitude >= 1e-5 && magnitude < 1e15))
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Example: 00:00:00.500 gives 0 seconds and so no time part at all, while 12:00:00.900 gives 43200
// seconds.
QString FormatDateTime(const QDateTime& value) {
    // Below a second counts as midnight: the file keeps whole seconds only.
    return FormatDateTime(value.date(), value.time().msecsSinceStartOfDay() / 1000);
}

// Writes a two-digit month and day and a four-digit year, so year 987 becomes "0987". A 12-hour
// time follows only when seconds is above 0: 49530 seconds gives hour 13, minute 45 and second 30,
// written " 1:45:30 PM". Exactly midnight has no time part, which parseDateParts reads back as
// midnight.
QString FormatDateTime(const QDate& date, int seconds) {
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    char buffer[32];
    // The longest result, "mm/dd/yyyy hh:mm:ss PM", is 22 characters, well inside the buffer.
    char* p = buffer;
    const auto two = [&p](int v) {
        *p++ = char('0' + v / 10 % 10);
        *p++ = char('0' + v % 10);
    };
    two(month);
    *p++ = '/';
    two(day);
    *p++ = '/';
    two(year / 100);
    two(year % 100);
    if (seconds > 0) {
        const int hour = seconds / 3600;
        // Hours 0 and 12 both print as 12; the A or P written below tells them apart.
        const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
        *p++ = ' ';
        // The hour has no leading zero: only 10, 11 and 12 get the leading "1".
        if (hour12 >= 10) *p++ = '1';
        *p++ = char('0' + hour12 % 10);
        *p++ = ':';
        two(seconds / 60 % 60);
        *p++ = ':';
        two(seconds % 60);
        *p++ = ' ';
        *p++ = hour < 12 ? 'A' : 'P';
        *p++ = 'M';
    }
    return QString::fromLatin1(buffer, p - buffer);
}

// Formats a QVariant the same way writeSection formats native column values. A null gives an empty
// field, which ParseField reads back as null, or as the marker for a required text column.
QString FormatValue(const QVariant& value, ColumnKind kind) {
    if (value.isNull()) return {};
    switch (kind) {
        case ColumnKind::Text:
            return CleanText(value.toString());
        case ColumnKind::FixedText:
            // Fixed-width text loses its leading and trailing blanks here, matching the trimmed
            // field that ParseField receives on restore.
            return CleanText(value.toString()).trimmed();
        case ColumnKind::Integer:
            return QString::number(value.toLongLong());
        case ColumnKind::Float:
            return FormatFloat(value.toDouble());
        case ColumnKind::DateTime:
            // A plain date becomes midnight of that day, which FormatDateTime writes without a
            // time part.
            if (value.typeId() == QMetaType::QDate)
                return FormatDateTime(QDateTime(value.toDate(), QTime(0, 0)));
            return FormatDateTime(value.toDateTime());
    }
    return {};
}

// Turns a name from a file's column line into the name the program's columns use: trimmed and
// upper-cased, then replaced when the hash knows an older spelling. Example: " fax " becomes
// FAXPHONE. Any other name passes through as is, and an empty name stays empty, which tells
// readSection to skip that field.
QString MapColumnName(const QString& nameInFile) {
    static const QHash<QString, QString> oldNames = {
        {QStringLiteral("CANDINCUMBENT"), QStringLiteral("CANDINCUMBANT")},
        {QStringLiteral("FAX"), QStringLiteral("FAXPHONE")},
        {QStringLiteral("MEMO"), QStringLiteral("TRANSMEMO")},
        {QStringLiteral("ENTERED_DATE"), QStringLiteral("TRANSTS")},
        {QStringLiteral("CANDOFFICE"), QStringLiteral("CANDOFFICEID")},
        {QStringLiteral("CANDCOUNTY"), QStringLiteral("CANDCOUNTYID")},
    };
    const QString upper = nameInFile.trimmed().toUpper();
    return oldNames.value(upper, upper);
}

// Gives a null of the column's type, so whoever binds or reads the value still sees what kind it
// is.
QVariant NullValue(ColumnKind kind) {
    switch (kind) {
        case ColumnKind::Text:
        case ColumnKind::FixedText:
            return QVariant(QMetaType::fromType<QString>());
        case ColumnKind::Integer:
            return QVariant(QMetaType::fromType<qlonglong>());
        case ColumnKind::Float:
            return QVariant(QMetaType::fromType<double>());
        case ColumnKind::DateTime:
            return QVariant(QMetaType::fromType<QDateTime>());
    }
    return {};
}

// Text fields keep a view into the given text, so `out` is valid only as long as that text lives.
// False with an error comes only from numbers or dates that do not parse; an empty field never
// fails.
bool ParseField(QStringView text, const Column& column, Field* out, QString* error) {
    out->null = false;
    switch (column.kind) {
        case ColumnKind::Text:
        case ColumnKind::FixedText:
            // An empty text field is null when the column allows null. When the column is required
            // it gets kMissingValue cut to the column length, so the NOT NULL insert still
            // succeeds. The text is filled in both cases but ignored when null.
            if (text.isEmpty()) {
                out->null = !column.required;
                // A narrow column gets as much of the marker as it holds, so the row still loads.
                out->text = column.length > 0 ? QStringView(kMissingValue).left(column.length)
                                              : QStringView(kMissingValue);
            } else {
                out->text = text;
            }
            return true;
        case ColumnKind::Integer: {
            if (text.isEmpty()) {
                out->null = true;
                return true;
            }
            bool ok = false;
            // toLongLong refuses decimals and inner blanks, so "12.0" fails. The range check then
            // refuses, for example, 70000 for a 2-byte column.
            const qlonglong v = text.toLongLong(&ok);
            if (!ok || !fitsInteger(v, column.bytes)) {
                *error = QStringLiteral("'%1' is not a valid integer value").arg(text);
                return false;
            }
            out->integer = v;
            return true;
        }
        case ColumnKind::Float: {
            if (text.isEmpty()) {
                out->null = true;
                return true;
            }
            bool ok = false;
            // The C locale fixes '.' as the decimal point, matching FormatFloat whatever the
            // user's locale. Infinities and NaN are refused.
            const double v = QLocale::c().toDouble(text, &ok);
            if (!ok || !std::isfinite(v)) {
                *error = QStringLiteral("'%1' is not a valid floating point value").arg(text);
                return false;
            }
            out->floating = v;
            return true;
        }
        case ColumnKind::DateTime: {
            // Any text that starts with an all-zero date counts as no date, whatever follows it.
            if (text.isEmpty() || text.startsWith(QLatin1String("00/00/0000"))) {
                out->null = true;
                return true;
            }
            // On success date and msecs are both set, even when the value is turned into null just
            // below.
            if (!parseDateParts(text, &out->date, &out->msecs)) {
                *error = QStringLiteral("'%1' is not a valid date and time").arg(text);
                return false;
            }
            // The zero date of the program that wrote older files stands for "no date".
            if (out->date == kZeroDate && out->msecs == 0) out->null = true;
            return true;
        }
    }
    return false;
}

// Wraps ParseField for callers that want a QVariant. Nulls come back typed through NullValue, text
// is copied out of the view, and a date-time is rebuilt from its date and milliseconds of the day.
bool ParseValue(const QString& text, const Column& column, QVariant* value, QString* error) {
    Field field;
    if (!ParseField(text, column, &field, error)) return false;
    if (field.null) {
        *value = NullValue(column.kind);
        return true;
    }
    switch (column.kind) {
        case ColumnKind::Text:
        case ColumnKind::FixedText:
            *value = field.text.toString();
            break;
        case ColumnKind::Integer:
            *value = field.integer;
            break;
        case ColumnKind::Float:
            *value = field.floating;
            break;
        case ColumnKind::DateTime:
            *value = QDateTime(field.date, QTime::fromMSecsSinceStartOfDay(field.msecs));
            break;
    }
    return true;
}

// There is no case in which this returns false.
bool CodePageAvailable() {
    // The text-file module carries its own table where the platform has no converter.
    return true;
}

// Encoding and decoding forward to TextFile, so the backup reader and writer share one code page
// conversion.
QByteArray Encode(const QString& text) {
    return TextFile::Encode(text);
}

QString Decode(const QByteArray& bytes) {
    return TextFile::Decode(bytes);
}

}  // namespace BackupFormat

using namespace BackupFormat;

namespace {

// Captions and messages for the progress sink and the prompter; kBackupFailed also starts the log
// line of a failed write.
const QString kBackupCaption = QStringLiteral("Backing up Campaign Finance Data");
const QString kBackupDone = QStringLiteral(
    "Data backed up successfully. This file is for your security and is not intended to be used "
    "for "
    "electronic filing.");
const QString kBackupFailed = QStringLiteral("Error writing backup file. Disk may be full.");
const QString kRestoreCaption = QStringLiteral("Restoring data");
const QString kRestoreStep = QStringLiteral("File Processing Progress");
const QString kInvalidFile = QStringLiteral("Error: invalid backup file");
const QString kReadFailed = QStringLiteral("Error reading backup file.");

// Any table other than the three named gets the transactions caption.
QString sectionStep(const QString& table) {
    if (table == QLatin1String("ORGS")) return QStringLiteral("Writing Organization Data");
    if (table == QLatin1String("NAMELIST")) return QStringLiteral("Writing Names Data");
    if (table == QLatin1String("FILINGS")) return QStringLiteral("Writing Filings Data");
    return QStringLiteral("Writing Transactions Data");
}

// Rows are written in key order, so the same data always gives the same file. A table added to
// kTables without an entry here would be sorted by FILERID, TRANSID, and the SELECT fails if it
// lacks those columns.
QString keyOrder(const QString& table) {
    if (table == QLatin1String("ORGS")) return QStringLiteral("FILERID");
    if (table == QLatin1String("NAMELIST")) return QStringLiteral("FILERID, NAMEID");
    if (table == QLatin1String("FILINGS")) return QStringLiteral("FILERID, FILINGID");
    return QStringLiteral("FILERID, TRANSID");
}

// A failure of the file itself (creating, writing, replacing).
struct FileError {
    // The writer's message, possibly empty; WriteBackup then reports "Unknown error".
    QString text;
};
// A stored value the file's code page cannot hold: the backup is refused rather than written
// with "?" in its place.
struct UnwritableValue {
    // The complete message built by writeSection's refuse; WriteBackup returns it as the refusal
    // and logs it.
    QString text;
};

// The column that tells a row of the table from the others of its committee.
QString rowKey(const QString& table) {
    // Used only to name the offending row in the refusal message. Tables other than NAMELIST and
    // TRANSACT, FILINGS included, name the row by FILERID alone.
    if (table == QLatin1String("NAMELIST")) return QStringLiteral("NAMEID");
    if (table == QLatin1String("TRANSACT")) return QStringLiteral("TRANSID");
    return QStringLiteral("FILERID");
}

// Writes the header, each table section, the optional history and the end mark through one read
// transaction and one TextFile writer, both held by reference. Errors leave as exceptions
// (FileError, DbError or UnwritableValue) for WriteBackup to catch, so nothing is reported here.
class BackupWriter {
  public:
    BackupWriter(Tdm& dm, NativeTransaction& reading, TextFile::Writer& file, ProgressSink& progress)
        : dm_(dm), reading_(reading), file_(file), progress_(progress) {}

    // Two lines: the field names, then their values. The restore finds PROD and VER by name, so
    // their order may change but their names may not. The date has no separator between day and
    // hour.
    void writeHeader() {
        writeLine({QStringLiteral("!HDR"), QStringLiteral("PROD"), QStringLiteral("VER"),
                   QStringLiteral("NAME"), QStringLiteral("DATE")});
        writeLine({QStringLiteral("HDR"), kProduct, QString::number(VersionNumber()), kName,
                   Clock::now().toString(QStringLiteral("yyyyMMddHH:mm:ss"))});
    }

    // Writes the section and returns the number of its row lines.
    qint64 writeSection(const QString& table) {
        progress_.setStep(sectionStep(table));
        progress_.setPosition(0);
        // Columns come from the live database, not the program's definitions; the restore maps
        // them back by name, and an unknown name stops it.
        const QList<Column> columns = TableColumns(dm_.db(), table);
        QStringList names{QLatin1Char('!') + table};
        QStringList selected;
        for (const Column& c : columns) {
            names << c.name;
            selected << quotedIdentifier(c.name);
        }
        writeLine(names);
        // Positions of FILERID and the row key, used only for the refusal message; -1 when the
        // table lacks the column, which leaves that part of the message empty.
        int filerColumn = -1, keyColumn = -1;
        for (int i = 0; i < columns.size(); ++i) {
            if (columns.at(i).name == QLatin1String("FILERID")) filerColumn = i;
            if (columns.at(i).name == rowKey(table)) keyColumn = i;
        }
        // Stops the whole backup at the first character the code page cannot hold. The message
        // names committee, table, row key and column, so the user can find the value.
        const auto refuse = [&](const NativeStatement& row, int column, const QString& text) {
            const qsizetype at = CodePage::FirstUnwritable(text);
            const QString committee = filerColumn >= 0 ? row.text(filerColumn).trimmed() : QString();
            const QString key = keyColumn >= 0 ? (columns.at(keyColumn).kind == ColumnKind::Integer
                                                      ? QString::number(row.integer(keyColumn))
                                                      : row.text(keyColumn).trimmed())
                                               : QString();
            throw UnwritableValue{
                QStringLiteral("The backup was not written: committee %1, table %2, %3 %4, field %5 holds the "
                               "character \"%6\", which a backup file (Windows-1252) cannot hold. Correct the "
                               "value and back up again.")
                    .arg(committee, table, rowKey(table), key, columns.at(column).name,
                         CodePage::CharacterAt(text, at))};
        };

        NativeTransaction& reading = reading_;
        // Counted in the same transaction as the SELECT below, so both see the same moment and the
        // percentage can reach 100.
        NativeStatement counting(reading, QStringLiteral("SELECT COUNT(*) FROM ") + table);
        counting.open();
        // An empty table gives 0 and no rows are read, so its position stays at 0.
        const qint64 total = counting.next() ? counting.integer(0) : 0;
        NativeStatement q(reading, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                       .arg(selected.join(QStringLiteral(", ")), table, keyOrder(table)));
        q.open();
        qint64 written = 0;
        int shown = 0;
        // One string is cleared and reused for every row, instead of a new one per line.
        QString line;
        while (q.next()) {
            line.clear();
            line += table;
            for (int i = 0; i < columns.size(); ++i) {
                line += QLatin1Char('\t');
                // A null leaves only the tab. The restore reads the empty field back as null, or
                // as the marker for required text.
                if (q.isNull(i)) continue;
                switch (columns.at(i).kind) {
                    case ColumnKind::Text:
                    case ColumnKind::FixedText: {
                        const QString text = q.text(i);
                        // The check runs on the stored text before CleanText, so tabs and line
                        // breaks never cause a refusal, while any character outside the code page
                        // does.
                        if (CodePage::FirstUnwritable(text) >= 0) refuse(q, i, text);
                        line += columns.at(i).kind == ColumnKind::Text ? CleanText(text) : CleanText(text).trimmed();
                        break;
                    }
                    case ColumnKind::Integer:
                        line += QString::number(q.integer(i));
                        break;
                    case ColumnKind::Float:
                        line += FormatFloat(q.floating(i));
                        break;
                    case ColumnKind::DateTime:
                        // Milliseconds are dropped: 10:00:00.750 is written as 10:00:00.
                        line += FormatDateTime(q.date(i), q.msecsOfDay(i) / 1000);
                        break;
                }
            }
            QString error;
            if (!file_.writeLine(line, &error)) throw FileError{error};
            ++written;
            // The position changes only when the whole percent changes, e.g. 3 rows of 7 give 42,
            // so a large table costs at most one call per percent.
            const int percent = total > 0 ? int(written * 100 / total) : 100;
            if (percent != shown) progress_.setPosition(shown = percent);
        }
        return written;
    }

    // The end mark with the rows of the three tables, the file's last line.
    void writeEnd(qint64 orgs, qint64 names, qint64 transactions) {
        writeLine({kEndMark, QString::number(orgs), QString::number(names), QString::number(transactions)});
    }

    // The change log, after the tables: CHANGES in Base64 of its UTF-8 text, which holds line
    // breaks and characters outside the file's code page.
    void writeHistory() {
        progress_.setStep(QStringLiteral("Writing Change History"));
        progress_.setPosition(0);
        writeLine({QStringLiteral("!HISTORY"), QStringLiteral("CHANGEID"), QStringLiteral("UNITID"),
                   QStringLiteral("CHANGED_AT"), QStringLiteral("OSUSER"), QStringLiteral("WORKSTATION"),
                   QStringLiteral("COMMANDNAME"), QStringLiteral("TABLENAME"), QStringLiteral("CHANGEKIND"),
                   QStringLiteral("FILERID"), QStringLiteral("ROWKEY"), QStringLiteral("CHANGES")});
        // CHANGES is cast to text so the native statement can return it as a string. The ORDER BY
        // keeps the file's history in the order of its ids.
        NativeStatement q(reading_, QStringLiteral(
                                        "SELECT CHANGEID, UNITID, CHANGED_AT, OSUSER, WORKSTATION, COMMANDNAME, "
                                        "TABLENAME, CHANGEKIND, FILERID, ROWKEY, CAST(CHANGES AS VARCHAR(8191)) "
                                        "FROM CHANGELOG ORDER BY CHANGEID"));
        q.open();
        while (q.next()) {
            QStringList f{QStringLiteral("HISTORY"), QString::number(q.integer(0)), QString::number(q.integer(1)),
                          FormatDateTime(q.date(2), q.msecsOfDay(2) / 1000)};
            // Fields 3 to 8 (user, workstation, command, table, kind, filer) are plain text
            // cleaned of tabs and line breaks; nulls become empty fields.
            for (int i = 3; i <= 8; ++i) f << (q.isNull(i) ? QString() : CleanText(q.text(i)));
            f << (q.isNull(9) ? QString() : QString::number(q.integer(9)));
            // Base64 output is pure ASCII, so fromLatin1 converts it exactly and the field passes
            // through the code page unchanged.
            f << (q.isNull(10) ? QString() : QString::fromLatin1(q.text(10).toUtf8().toBase64()));
            writeLine(f);
        }
        progress_.setPosition(100);
    }

  private:
    // A false from the writer becomes a FileError carrying its message, so callers of writeLine
    // need no checks of their own.
    void writeLine(const QStringList& fields) {
        QString error;
        if (!file_.writeFields(fields, &error)) throw FileError{error};
    }

    Tdm& dm_;
    NativeTransaction& reading_;
    TextFile::Writer& file_;
    ProgressSink& progress_;
};

// The file cannot be a backup file (bad first line or section header); nothing is restored.
struct InvalidFile {
    // A short reason for the log; the user is shown only kInvalidFile.
    QString detail;
};
// Reading stopped; the specific message, if any, has been shown.
struct ReadFailure {
    // The cause, written to the log and shown after kReadFailed. Where a line number applies, the
    // prompter has already shown it.
    QString text;
};

// Reads the sections in the order the caller asks for and inserts their rows through one prepared
// statement per section, inside the restore's transaction. The line that ends a section (the next
// "!" header) is kept in pending_ and returned first by the next call, so sections must be read in
// file order. Row lines are counted per table in rows_ for readEnd. Failures leave as InvalidFile
// or ReadFailure.
class SectionReader {
  public:
    SectionReader(Tdm& dm, NativeTransaction& work, TextFile::Reader& lines, ProgressSink& progress)
        : dm_(dm), work_(work), lines_(lines), progress_(progress) {}

    // A missing section is tolerated only for the optional table. There the line read belongs to a
    // later section and is kept back.
    void readSection(const QString& table) {
        QString line;
        if (!nextLine(&line)) {
            if (isOptional(table)) return;
            throw InvalidFile{table + QStringLiteral(" header invalid")};
        }
        QStringList fields = line.split(QLatin1Char('\t'));
        // Files written before a table was backed up simply lack its section.
        if (isOptional(table) && fields.first().trimmed() != QLatin1Char('!') + table) {
            pending_ = line;
            hasPending_ = true;
            return;
        }
        if (fields.first().trimmed() != QLatin1Char('!') + table)
            throw InvalidFile{table + QStringLiteral(" header invalid")};

        // The INSERT lists every column the program knows, in its own order. A column the file
        // lacks stays null, or is filled by the rules below.
        const QList<Column> columns = KnownTableColumns(table);
        QHash<QString, int> byName;
        for (int i = 0; i < columns.size(); ++i) byName.insert(columns.at(i).name, i);
        // Where each field of a row line goes (-1: a field without a column name, skipped).
        QList<int> target;
        // Field i of a row line goes to target[i-1], since field 0 is the table name. An unknown
        // column name stops the restore instead of dropping its values.
        for (qsizetype i = 1; i < fields.size(); ++i) {
            const QString name = MapColumnName(fields.at(i));
            if (name.isEmpty()) {
                target << -1;
                continue;
            }
            if (!byName.contains(name))
                throw ReadFailure{
                    QStringLiteral("Unknown column %1 in the %2 section").arg(name, table)};
            target << byName.value(name);
        }

        QStringList placeholders;
        QStringList names;
        for (const Column& c : columns) {
            names << quotedIdentifier(c.name);
            placeholders << QStringLiteral("?");
        }
        // The optional lets only the prepare be wrapped in try, turning its DbError into a
        // ReadFailure with the engine's message.
        std::optional<NativeStatement> prepared;
        try {
            prepared.emplace(work_, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(table, names.join(QStringLiteral(", ")),
                                             placeholders.join(QStringLiteral(", "))));
        } catch (const DbError& e) {
            throw ReadFailure{e.message()};
        }
        NativeStatement& insert = *prepared;

        // Indexes into the program's columns, -1 when the table has no such column; every use
        // below checks for -1 first.
        const int idxNameTs = byName.value(QStringLiteral("NAMETS"), -1);
        const int idxTransTs = byName.value(QStringLiteral("TRANSTS"), -1);
        const int idxTransId = byName.value(QStringLiteral("TRANSID"), -1);
        const int idxMaster = byName.value(QStringLiteral("MASTERTRANSID"), -1);
        const int idxFlag = byName.value(QStringLiteral("GENREPORTFLAG"), -1);
        const int idxFlagDate = byName.value(QStringLiteral("GENREPORTDATE"), -1);
        const bool nameList = table == QLatin1String("NAMELIST");
        const bool transactions = table == QLatin1String("TRANSACT");
        const bool orgs = table == QLatin1String("ORGS");
        static const QString kNo = QStringLiteral("N");
        // "Now" for the creation stamps a file lacks, read once per section.
        std::optional<QDateTime> now;
        // All stamps filled in one section share a single moment; Clock::now() is asked only when
        // the first one is needed.
        const auto stampNow = [&now](Field* f) {
            if (!now) now = Clock::now();
            f->null = false;
            f->date = now->date();
            f->msecs = now->time().msecsSinceStartOfDay();
        };

        int lineNumber = 0;
        // One Field per program column, reset for every row, so fields the line does not reach
        // stay null.
        QList<Field> values(columns.size());
        while (nextLine(&line)) {
            const QList<QStringView> parts = QStringView(line).split(QLatin1Char('\t'));
            // A line whose first field starts with '!' ends the section and is kept back for
            // whatever is read next.
            if (parts.first().trimmed().startsWith(QLatin1Char('!'))) {
                pending_ = line;
                hasPending_ = true;
                break;
            }
            ++lineNumber;
            // Counts row lines. Each one is either inserted or stops the restore, so the count
            // equals the rows stored.
            rows_[table] = lineNumber;
            for (Field& f : values) f = Field();
            // A line with fewer fields than the header leaves the rest null; fields beyond the
            // header are ignored, and the table name in field 0 is not checked.
            for (qsizetype f = 0; f < target.size() && f + 1 < parts.size(); ++f) {
                const int col = target.at(f);
                if (col < 0) continue;
                const Column& column = columns.at(col);
                QString error;
                // The line number in the message counts row lines of this section from 1, not
                // lines of the file.
                if (!ParseField(parts.at(f + 1).trimmed(), column, &values[col], &error)) {
                    dm_.prompter().error(QStringLiteral("Error parsing data: Line: %1 Field: %2;%3")
                                             .arg(lineNumber)
                                             .arg(column.name, error));
                    throw ReadFailure{error};
                }
            }
            // Required columns the line leaves empty or does not reach: text gets the marker, a
            // date today (a creation stamp gets its own fix below). Any other required value left
            // empty is refused when the row is stored.
            for (int col = 0; col < columns.size(); ++col) {
                const Column& column = columns.at(col);
                if (!column.required || !values[col].null) continue;
                if (column.kind == ColumnKind::Text || column.kind == ColumnKind::FixedText) {
                    QString unused;
                    // An empty view makes ParseField fill in the marker, because the column is
                    // required.
                    ParseField(QStringView(), column, &values[col], &unused);
                } else if (column.kind == ColumnKind::DateTime && col != idxNameTs && col != idxTransTs) {
                    dm_.prompter().warning(QStringLiteral("Warning: null date for ") + column.name +
                                           QStringLiteral(". Setting to current date"));
                    values[col].null = false;
                    values[col].date = Clock::today();
                    values[col].msecs = 0;
                }
            }
            if (nameList && idxNameTs >= 0 && values[idxNameTs].null) stampNow(&values[idxNameTs]);
            if (transactions) {
                if (idxTransTs >= 0 && values[idxTransTs].null) stampNow(&values[idxTransTs]);
                // A transaction without MASTERTRANSID becomes its own master by copying the parsed
                // TRANSID. The UPDATE after loading also covers masters stored as 0.
                if (idxMaster >= 0 && idxTransId >= 0 && values[idxMaster].null)
                    values[idxMaster] = values[idxTransId];
            }
            // An ORGS row flagged "Y" but without a GENREPORTDATE is stored with "N", so a "Y"
            // never goes without its date.
            if (orgs && idxFlag >= 0 && idxFlagDate >= 0 && !values[idxFlag].null &&
                values[idxFlag].text == QLatin1String("Y") && values[idxFlagDate].null)
                values[idxFlag].text = kNo;

            try {
                for (int i = 0; i < columns.size(); ++i) {
                    const Field& v = values.at(i);
                    if (v.null) {
                        insert.setNull(i);
                        continue;
                    }
                    switch (columns.at(i).kind) {
                        case ColumnKind::Text:
                        case ColumnKind::FixedText:
                            insert.setText(i, v.text);
                            break;
                        case ColumnKind::Integer:
                            insert.setInteger(i, v.integer);
                            break;
                        case ColumnKind::Float:
                            // Amounts must fit the money type that every sum of the program uses.
                            Currency::fromDouble(v.floating);
                            // Reached only after the amount passed the check above. The double
                            // itself is bound, not the Currency value.
                            insert.setDouble(i, v.floating);
                            break;
                        case ColumnKind::DateTime:
                            insert.setTimestamp(i, v.date, v.msecs);
                            break;
                    }
                }
                // One execute per row through the prepared statement; a failure here is undone by
                // the caller's transaction, not by this method.
                insert.execute();
            } catch (const DbError& e) {
                // The user sees the row line number; the engine's message goes into the
                // ReadFailure.
                dm_.prompter().error(QStringLiteral("Error on line: %1").arg(lineNumber));
                throw ReadFailure{e.message()};
            }
        }
    }

    // After the last section read: sections this program does not know are passed over up to the
    // end mark, whose counts must be the rows read; the file's last line must have its line end.
    // Returns whether the file had the end mark.
    bool readEnd() {
        QString line;
        bool marked = false;
        qint64 markLine = 0;
        // Blank lines are skipped by nextLine, so empty lines after the mark are allowed, but any
        // other line after it fails.
        while (nextLine(&line)) {
            const QString first = line.section(QLatin1Char('\t'), 0, 0).trimmed();
            if (marked) {
                dm_.prompter().error(QStringLiteral("Error on line: %1").arg(lines_.lineNumber()));
                throw ReadFailure{QStringLiteral("The file goes on after its end mark (line %1).").arg(markLine)};
            }
            if (first != kEndMark) continue;  // a later section, or its rows
            marked = true;
            markLine = lines_.lineNumber();
            const QStringList fields = line.split(QLatin1Char('\t'));
            QStringList found, expected;
            // The mark must carry a count for every counted table. A missing or non-numeric count
            // fails, and so does one that differs from rows_; a table counted 10 in the mark but
            // read 9 times fails. A table whose section had no rows is absent from rows_ and
            // counts as 0.
            bool same = fields.size() >= 1 + kCountedTables.size();
            for (qsizetype i = 0; i < kCountedTables.size(); ++i) {
                const QString& table = kCountedTables.at(i);
                bool ok = false;
                const qint64 count = i + 1 < fields.size() ? fields.at(i + 1).trimmed().toLongLong(&ok) : -1;
                same = same && ok && count == rows_.value(table);
                expected << QStringLiteral("%1 %2").arg(table, i + 1 < fields.size() ? fields.at(i + 1).trimmed()
                                                                                       : QStringLiteral("-"));
                found << QStringLiteral("%1 %2").arg(table).arg(rows_.value(table));
            }
            if (!same) {
                dm_.prompter().error(QStringLiteral("Error on line: %1").arg(markLine));
                throw ReadFailure{QStringLiteral("The end mark counts %1 rows, the file holds %2: it is not the "
                                                 "complete backup. Nothing was restored.")
                                      .arg(expected.join(QStringLiteral(", ")), found.join(QStringLiteral(", ")))};
            }
        }
        // A read error is checked before the line-end test, so a failed read is reported as
        // itself, not as a cut-off file.
        if (!lines_.error().isEmpty()) throw ReadFailure{lines_.error()};
        if (!lines_.lineEnded()) {
            dm_.prompter().error(QStringLiteral("Error on line: %1").arg(lines_.lineNumber()));
            throw ReadFailure{QStringLiteral("The last line of the file has no line end: the file was cut off. "
                                             "Nothing was restored.")};
        }
        // A file without a mark still passes: the caller only logs kNoEndMarkWarning. Only a mark
        // that is present but wrong fails.
        return marked;
    }

    // The change log of the file, when it has one (older files have none). Units get new numbers
    // from the database's sequence, so that they never meet the numbers of later work.
    void readHistory() {
        QString line;
        // No further line, or a first line other than "!HISTORY", means the file has no history;
        // that line is kept back for readEnd.
        if (!nextLine(&line)) return;
        QStringList header = line.split(QLatin1Char('\t'));
        if (header.first().trimmed() != QLatin1String("!HISTORY")) {
            pending_ = line;
            hasPending_ = true;
            return;
        }
        QHash<QString, int> at;
        // Columns are found by name, so extra or reordered header fields are accepted; only the
        // four checked next must be present.
        for (qsizetype i = 1; i < header.size(); ++i) at.insert(header.at(i).trimmed().toUpper(), int(i));
        for (const char* needed : {"UNITID", "CHANGED_AT", "TABLENAME", "CHANGEKIND"})
            if (!at.contains(QString::fromLatin1(needed)))
                throw ReadFailure{QStringLiteral("The HISTORY section lacks the column %1").arg(QString::fromLatin1(needed))};
        // CHANGEID always comes from the sequence, so the file's CHANGEID field is never read.
        NativeStatement insert(work_, QStringLiteral(
                                          "INSERT INTO CHANGELOG (CHANGEID, UNITID, CHANGED_AT, OSUSER, WORKSTATION, "
                                          "COMMANDNAME, TABLENAME, CHANGEKIND, FILERID, ROWKEY, CHANGES) VALUES "
                                          "(GEN_ID(LEDRA_CHANGE_ID, 1), ?, ?, ?, ?, ?, ?, ?, ?, ?, CAST(? AS VARCHAR(8191)))"));
        // Each distinct UNITID text of the file gets one new unit number, taken the first time it
        // appears, so entries of one unit stay together.
        NativeStatement nextUnit(work_, QStringLiteral("SELECT GEN_ID(LEDRA_CHANGE_UNIT, 1) FROM RDB$DATABASE"));
        QHash<QString, qint64> units;
        int lineNumber = 0;
        // A fixed column description, so CHANGED_AT goes through the same date parser as table
        // rows.
        static const Column kWhen{QStringLiteral("CHANGED_AT"), ColumnKind::DateTime, true};
        while (nextLine(&line)) {
            const QStringList parts = line.split(QLatin1Char('\t'));
            if (parts.first().trimmed().startsWith(QLatin1Char('!'))) {
                pending_ = line;
                hasPending_ = true;
                return;
            }
            ++lineNumber;
            const auto field = [&](const char* name) {
                const int i = at.value(QString::fromLatin1(name), -1);
                return i >= 0 && i < parts.size() ? parts.at(i).trimmed() : QString();
            };
            const auto bad = [&](const QString& why) {
                dm_.prompter().error(QStringLiteral("Error parsing data: Line: %1 of HISTORY; %2").arg(lineNumber).arg(why));
                return ReadFailure{why};
            };
            const QString unitText = field("UNITID");
            if (unitText.isEmpty()) throw bad(QStringLiteral("no unit number"));
            if (!units.contains(unitText)) {
                nextUnit.open();
                if (!nextUnit.next()) throw bad(QStringLiteral("no unit number"));
                units.insert(unitText, nextUnit.integer(0));
            }
            Field when;
            QString error;
            // An empty or zero-date CHANGED_AT parses as null and is refused like text that does
            // not parse.
            if (!ParseField(field("CHANGED_AT"), kWhen, &when, &error) || when.null) throw bad(error);
            const QString kind = field("CHANGEKIND");
            // The kind must be exactly one of the letters I, U, D or R.
            if (kind.size() != 1 || !QStringLiteral("IUDR").contains(kind)) throw bad(QStringLiteral("unknown kind of change"));
            const QString table = field("TABLENAME");
            if (!ChangeLog::kLoggedTables.contains(table)) throw bad(QStringLiteral("unknown table ") + table);
            const QByteArray encoded = field("CHANGES").toLatin1();
            // Decoding mirrors writeHistory: Base64 to bytes, then the bytes as UTF-8 to text.
            // DecodeChanges only checks that text; the decoded text itself is what gets stored.
            const QString changes = QString::fromUtf8(QByteArray::fromBase64(encoded));
            QList<ChangeLog::ColumnChange> decoded;
            if (!ChangeLog::DecodeChanges(changes, &decoded)) throw bad(QStringLiteral("changed columns unreadable"));
            insert.setInteger(0, units.value(unitText));
            insert.setTimestamp(1, when.date, when.msecs);
            // Empty text binds null; longer text is cut to the given width, e.g. 60 characters for
            // user and workstation.
            const auto text = [&insert](int i, const QString& v, int width) {
                if (v.isEmpty()) insert.setNull(i);
                else insert.setText(i, QStringView(v).left(width));
            };
            text(2, field("OSUSER"), 60);
            text(3, field("WORKSTATION"), 60);
            text(4, field("COMMANDNAME"), 200);
            insert.setText(5, table);
            insert.setText(6, kind);
            text(7, field("FILERID"), 20);
            bool ok = false;
            // A ROWKEY that is empty or not an integer is stored as null instead of refused.
            const int key = field("ROWKEY").toInt(&ok);
            if (ok) insert.setInteger(8, key);
            else insert.setNull(8);
            // An empty CHANGES field stores null; otherwise the decoded text is stored, not the
            // Base64.
            if (encoded.isEmpty()) insert.setNull(9);
            else insert.setText(9, changes);
            try {
                insert.execute();
            } catch (const DbError& e) {
                dm_.prompter().error(QStringLiteral("Error on line: %1 of HISTORY").arg(lineNumber));
                throw ReadFailure{e.message()};
            }
        }
    }

  private:
    // FILINGS is the only section a file may lack.
    static bool isOptional(const QString& table) { return table == QLatin1String("FILINGS"); }

    // The next line that is not blank, a line kept back by the previous section first.
    bool nextLine(QString* line) {
        // A kept-back line is returned once, without a progress update.
        if (hasPending_) {
            hasPending_ = false;
            *line = pending_;
            return true;
        }
        while (lines_.next(line)) {
            const int percent = lines_.percent();
            // Progress follows the reader's position in the whole file, so one bar runs across all
            // sections.
            if (percent != shown_) progress_.setPosition(shown_ = percent);
            // Lines of blanks only are skipped everywhere, between rows as well as between
            // sections.
            if (!line->trimmed().isEmpty()) return true;
        }
        return false;
    }

    Tdm& dm_;
    NativeTransaction& work_;
    TextFile::Reader& lines_;
    ProgressSink& progress_;
    // The line that ended the previous section, returned by the next nextLine when hasPending_ is
    // set.
    QString pending_;
    bool hasPending_ = false;
    // Starts at -1, so the first percent read is always sent to the sink.
    int shown_ = -1;
    QHash<QString, qint64> rows_;  // row lines read, by table
};

}  // namespace

namespace {
// A version number above the program's own; one too large for any integer is newer too. Text
// that is not a number counts as 0 (older).
bool isNewerVersion(const QString& text) {
    // Plain digits with an optional plus are read as 64-bit; a value too large for qlonglong makes
    // ok false and counts as newer. Other text goes through toInt, which gives 0 for text that is
    // not a number, so "abc" counts as older and the restore goes on.
    static const QRegularExpression digits(QStringLiteral("^[+]?\\d+$"));
    if (!digits.match(text).hasMatch()) return text.toInt() > VersionNumber();
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    return !ok || v > VersionNumber();
}
}  // namespace

// The question defaults to No, so dismissing it cancels the restore.
bool ConfirmRestore(Prompter& prompter) {
    return prompter.confirmDefaultNo(kRestoreQuestion);
}

// Looks only at the last non-blank line within the final 4096 bytes. The mark counts when that
// line is "!END" alone or followed by a tab or blank; its counts are not compared here.
bool HasEndMark(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // The mark is short: the last few kilobytes hold it, whatever the size of the file.
    const qint64 tail = 4096;
    // After the seek the first line read may be partial, which matters only when no non-blank line
    // follows it.
    if (file.size() > tail) file.seek(file.size() - tail);
    const QByteArray bytes = file.readAll();
    const QList<QByteArray> lines = bytes.split('\n');
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QByteArray line = it->trimmed();
        if (line.isEmpty()) continue;
        return line == "!END" || line.startsWith("!END\t") || line.startsWith("!END ");
    }
    return false;
}

bool ConfirmRestoreOf(Prompter& prompter, const QString& path) {
    // A file without the mark gets the warning first, but the user may still confirm. A path that
    // is not a file skips the check.
    if (QFileInfo(path).isFile() && !HasEndMark(path)) prompter.warning(kNoEndMarkWarning);
    return ConfirmRestore(prompter);
}

// Writes the backup and returns its outcome without prompting; only the log hears of a failure.
// result.rows holds the rows written per table.
BackupWriteResult WriteBackup(Tdm& dm, const QString& path, ProgressSink* progress, bool withHistory) {
    // A default ProgressSink is used when the caller passes none, so the code below never tests
    // for null.
    ProgressSink none;
    ProgressSink& sink = progress ? *progress : none;
    sink.setCaption(kBackupCaption);
    sink.setPosition(0);
    BackupWriteResult result;
    {
        // Written beside the target and renamed over it only when complete.
        TextFile::Writer file(path, &dm.log());
        try {
            QString fileError;
            if (!file.open(&fileError)) throw FileError{fileError};
            // One transaction for the three sections, so the file is one moment of the database.
            NativeTransaction reading(dm.db());
            BackupWriter writer(dm, reading, file, sink);
            writer.writeHeader();
            // Rows per table are collected as they are written and reused for the end mark, so the
            // mark always matches what the file holds.
            for (const QString& table : kTables) result.rows.insert(table, writer.writeSection(table));
            // Without history, readHistory finds no history section, and the restored change log
            // holds only the restore's own entries.
            if (withHistory) writer.writeHistory();
            writer.writeEnd(result.rows.value(QStringLiteral("ORGS")), result.rows.value(QStringLiteral("NAMELIST")),
                            result.rows.value(QStringLiteral("TRANSACT")));
            // The read transaction ends before the file is committed, so a failure to end it
            // leaves the old target untouched.
            reading.commit();
            // Only this commit puts the new file in place; until then any earlier file at `path`
            // stays as it was.
            if (!file.commit(&fileError)) throw FileError{fileError};
            result.ok = true;
        } catch (const FileError& e) {
            // File and database failures go to error, an unwritable character to refusal;
            // message() later prefers the refusal.
            result.error = e.text.isEmpty() ? QStringLiteral("Unknown error") : e.text;
        } catch (const DbError& e) {
            result.error = e.message();
        } catch (const UnwritableValue& e) {
            result.refusal = e.text;
        }
        // The partial file is dropped while the writer is still in scope; the block ends before
        // the progress is finished.
        if (!result.ok) file.cancel();
    }
    sink.finish();
    // Both outcomes are logged: the refusal as it stands, a write error after kBackupFailed.
    if (!result.refusal.isEmpty()) dm.log().write(result.refusal);
    if (!result.error.isEmpty()) dm.log().write(kBackupFailed + QLatin1Char(' ') + result.error);
    return result;
}

// The refusal comes before a write error; an empty string means the backup succeeded.
QString BackupWriteResult::message() const {
    if (!refusal.isEmpty()) return refusal;
    if (!error.isEmpty()) return kBackupFailed + QLatin1Char('\n') + error;
    return {};
}

// The path is remembered in the options whether or not the write worked; the user sees either the
// failure or kBackupDone.
bool WriteBackupFile(Tdm& dm, const QString& path, ProgressSink* progress, bool withHistory) {
    const BackupWriteResult result = WriteBackup(dm, path, progress, withHistory);
    dm.opt().BackupFile = path;
    if (!result.ok) {
        dm.prompter().error(result.message());
        return false;
    }
    dm.prompter().information(kBackupDone);
    return true;
}

// Checks the header before anything changes and then calls beforeClearing. Clearing, loading and
// follow-up statements all run inside one native transaction, so only its commit makes them
// visible, and a failure after the clearing undoes all of it. Returns true only after that commit.
bool RestoreBackupFile(Tdm& dm, const QString& path, ProgressSink* progress,
                       const std::function<void()>& beforeClearing) {
    ProgressSink none;
    ProgressSink& sink = progress ? *progress : none;
    Prompter& prompter = dm.prompter();

    TextFile::Reader lines(path);
    QString openError;
    if (!lines.open(&openError)) {
        prompter.error(QStringLiteral("File error: ") + openError);
        return false;
    }

    // The header, before anything changes.
    QString line1;
    QString line2;
    const bool hasLine1 = lines.next(&line1);
    // A byte-order mark written by an editor (UTF-8 read in the file's code page, or decoded).
    if (line1.startsWith(QStringLiteral("\u00EF\u00BB\u00BF")))
        line1.remove(0, 3);
    else if (line1.startsWith(QChar(0xFEFF)))
        line1.remove(0, 1);
    const QStringList names = line1.split(QLatin1Char('\t'));
    // The first line must begin with !HDR and a second line must exist. The database has not been
    // touched yet, so returning leaves everything as it was.
    if (!hasLine1 || names.first().trimmed() != QLatin1String("!HDR") || !lines.next(&line2)) {
        dm.log().write(QStringLiteral("Restore: no backup header in ") + path);
        prompter.error(kInvalidFile);
        return false;
    }
    const QStringList values = line2.split(QLatin1Char('\t'));
    // Header values are matched to their names. PROD must equal kProduct exactly, and a missing
    // value counts as empty and fails that test. A VER above this program's version refuses. Other
    // names, such as NAME and DATE, are not checked.
    for (qsizetype i = 1; i < names.size(); ++i) {
        const QString name = names.at(i).trimmed().toUpper();
        const QString value = i < values.size() ? values.at(i) : QString();
        if (name == QLatin1String("PROD") && value != kProduct) {
            prompter.error(
                QStringLiteral("Backup file is different product (") + value +
                QStringLiteral(").  Cannot restore.\nContact provider for more information."));
            return false;
        }
        if (name == QLatin1String("VER") && isNewerVersion(value.trimmed())) {
            prompter.error(QStringLiteral(
                "Backup file is up version.  Cannot restore.\nUpgrade your software."));
            return false;
        }
    }

    // Called only once the header is accepted, and before anything in the database changes.
    if (beforeClearing) beforeClearing();
    dm.log().write(QStringLiteral("Restoring from ") + path);

    // One transaction from the clearing to the last follow-up statement: a restore that stops
    // anywhere leaves the database as it was.
    // Through the client library: Qt's driver would pay an engine error text for every row.
    std::optional<NativeTransaction> work;
    // Two restores at once would clear each other's rows: each first writes the control row and
    // holds it to its end. A second restore waits there for the first; the engine then refuses its
    // write as a conflict, and it begins again, now after the first.
    for (int attempt = 1;; ++attempt) {
        try {
            // Opening the transaction and then writing the control row takes the row's lock before
            // anything is cleared.
            work.emplace(dm.db());
            work->execute(QStringLiteral("update GLOBALCONTROL set DATABASEREVISION = DATABASEREVISION"));
            break;
        } catch (const DbError& e) {
            work.reset();
            // Only these two native codes count as a conflict, with at most three attempts before
            // the user is told another restore is running; any other error fails at once.
            const bool conflict = e.nativeCode() == QLatin1String("-913") || e.nativeCode() == QLatin1String("-901");
            if (conflict && attempt < 3) continue;
            prompter.error(conflict ? QStringLiteral("Another restore is running on this database.")
                                    : QStringLiteral("Error clearing database: ") + e.message());
            return false;
        }
    }
    try {
        // The rows written here are logged as one entry per committee, not a row per row; the
        // log itself is replaced by the file's.
        work->execute(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER; BEGIN "
                                     "I = RDB$SET_CONTEXT('USER_TRANSACTION', 'LEDRA_NOLOG', '1'); END"));
        // Clearing runs in the same transaction as the load, so a load that fails brings the old
        // rows back.
        work->execute(QStringLiteral("Execute Procedure DeleteAll;"));
        work->execute(QStringLiteral("DELETE FROM CHANGELOG"));
    } catch (const DbError& e) {
        work.reset();
        prompter.error(QStringLiteral("Error clearing database: ") + e.message());
        return false;
    }

    sink.setCaption(kRestoreCaption);
    sink.setStep(kRestoreStep);
    sink.setPosition(0);
    // failed stays true unless the commit below is reached; invalid picks the short message for a
    // file that is not a backup.
    QString failure;
    bool failed = true;
    bool invalid = false;
    try {
        SectionReader reader(dm, *work, lines, sink);
        // Sections are read in kTables order, then the history, then the end, because each call
        // may leave one line for the next.
        for (const QString& table : kTables) reader.readSection(table);
        reader.readHistory();
        // A read error of the file during the sections stops the restore here, before the end mark
        // is looked at.
        if (!lines.error().isEmpty()) throw ReadFailure{lines.error()};
        // A file without the mark is still restored and only logged.
        if (!reader.readEnd()) dm.log().write(QStringLiteral("Restore: ") + path + QStringLiteral(": ") + kNoEndMarkWarning);
        // Follow-up statements: ClearAllTriggers, a master for every transaction whose master is
        // null or 0, and a default USER4 by NAMETYPEID (2 gets PAC, 1 gets IND) where USER4 is
        // null.
        work->execute(QStringLiteral("Execute Procedure ClearAllTriggers;"));
        work->execute(
            QStringLiteral("update Transact set MasterTransID = Transid where MasterTransid is "
                           "null or MasterTransid = 0"));
        work->execute(QStringLiteral(
            "update namelist set user4 = 'PAC' where nametypeid = 2 and user4 is null"));
        work->execute(QStringLiteral(
            "update namelist set user4 = 'IND' where nametypeid = 1 and user4 is null"));
        {
            // One new unit number groups all of the restore's log entries; 0 when the sequence
            // query returns no row.
            NativeStatement unit(*work, QStringLiteral("SELECT GEN_ID(LEDRA_CHANGE_UNIT, 1) FROM RDB$DATABASE"));
            unit.open();
            const qint64 number = unit.next() ? unit.integer(0) : 0;
            // Adds one 'R' entry per restored ORGS row with the committee id trimmed. The command
            // text is cut to 200 characters and quoted through SqlQuote before it goes into the
            // SQL.
            work->execute(QStringLiteral(
                              "INSERT INTO CHANGELOG (CHANGEID, UNITID, CHANGED_AT, OSUSER, WORKSTATION, COMMANDNAME, "
                              "TABLENAME, CHANGEKIND, FILERID) SELECT GEN_ID(LEDRA_CHANGE_ID, 1), %1, CURRENT_TIMESTAMP, "
                              "%2, %3, %4, 'ORGS', 'R', TRIM(FILERID) FROM ORGS ORDER BY FILERID")
                              .arg(QString::number(number), SqlQuote(ChangeLog::osUser()),
                                   SqlQuote(ChangeLog::workstation()),
                                   SqlQuote((QStringLiteral("Restore from ") + QDir::toNativeSeparators(path)).left(200))));
        }
        // Programs that have the database open hear of the restore when it commits.
        work->execute(QStringLiteral("EXECUTE BLOCK AS BEGIN POST_EVENT '") + DataEvents::kRestored +
                      QStringLiteral("'; END"));
        work->commit();
        // Noted only after the commit that delivers the event to other programs.
        dm.events().notePosted(DataEvents::kRestored);
        failed = false;
    } catch (const InvalidFile& e) {
        invalid = true;
        failure = e.detail;
    } catch (const ReadFailure& e) {
        failure = e.text;
    } catch (const DbError& e) {
        failure = e.message();
    }
    sink.finish();
    // The path is remembered whether or not the restore worked.
    dm.opt().BackupFile = path;
    if (failed) {
        work.reset();  // rolls back
        // The log keeps the cause even when the user is shown only kInvalidFile.
        dm.log().write(QStringLiteral("Restore of ") + path + QStringLiteral(" undone: ") +
                       failure);
        if (invalid)
            prompter.error(kInvalidFile);
        else
            prompter.error(kReadFailed + QLatin1Char('\n') + failure);
        return false;
    }
    // Reached only after a successful commit; a failed restore leaves the change cutoff as it was.
    dm.resetChangeCutoff();
    // The restored rows are there for good; statistics that still count the empty tables would
    // only slow what follows.
    RecomputeIndexStatistics(dm, QStringLiteral("the restore"));
    return true;
}
