/*
 * Reads a bank statement into statement lines, from either a delimited text export or an OFX/QFX
 * file. Read peeks at the first 4096 bytes and the file extension to choose the path: delimited
 * files go through readDelimited, which finds the columns by the map's headings or by guessed
 * headings, and OFX bytes go through ParseOfx, which scans STMTTRN records. Both paths use
 * signedAmount for amounts and skip lines whose amount is zero. Any bad line empties the whole
 * result, leaving only an error that names the line or transaction number.
 */
#include "core/exchange/bank_statement.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include "core/exchange/transaction_import.h"
#include "platform/clock.h"

namespace BankStatement {

using Reconciliation::StatementLine;

namespace {

// A statement is a few thousand lines; a file far larger is no statement and is not read whole.
constexpr qint64 kMaxOfxBytes = 64 * 1024 * 1024;

// An amount with its sign ("-12.50", "(12.50)", "$1,234.56"); none when it is no amount or holds
// fractions of a cent.
std::optional<Currency> signedAmount(const QString& text, QString* reason) {
    const QString t = text.trimmed();
    Currency c;
    if (t.isEmpty()) {
        *reason = QStringLiteral("the amount is missing");
        return std::nullopt;
    }
    if (!Currency::parse(t, &c)) {
        *reason = QStringLiteral("\"%1\" is not an amount").arg(t);
        return std::nullopt;
    }
    // A raw value that is not a multiple of 100 is refused as holding a fraction of a cent.
    if (c.raw() % 100 != 0) {
        *reason = QStringLiteral("the amount \"%1\" has fractions of a cent").arg(t);
        return std::nullopt;
    }
    return c;
}

// The usual headings of a bank's export, for a file read without a map.
QString guessField(const QString& heading) {
    // Headings are trimmed and lower-cased before an exact match, so " Posted Date" reads as
    // "date", while "Amount ($)" matches nothing and gives an empty field.
    const QString h = heading.trimmed().toLower();
    static const QList<QPair<QString, QStringList>> names = {
        {QStringLiteral("date"), {QStringLiteral("date"), QStringLiteral("posted date"), QStringLiteral("posting date"),
                                  QStringLiteral("transaction date")}},
        {QStringLiteral("amount"), {QStringLiteral("amount")}},
        {QStringLiteral("debit"), {QStringLiteral("debit"), QStringLiteral("withdrawal"), QStringLiteral("withdrawals")}},
        {QStringLiteral("credit"), {QStringLiteral("credit"), QStringLiteral("deposit"), QStringLiteral("deposits")}},
        {QStringLiteral("description"), {QStringLiteral("description"), QStringLiteral("memo"), QStringLiteral("payee"),
                                         QStringLiteral("name")}},
        {QStringLiteral("check"), {QStringLiteral("check"), QStringLiteral("check number"), QStringLiteral("check #"),
                                   QStringLiteral("check no"), QStringLiteral("check no.")}},
        {QStringLiteral("id"), {QStringLiteral("id"), QStringLiteral("reference"), QStringLiteral("transaction id")}},
    };
    for (const auto& [field, headings] : names)
        if (headings.contains(h)) return field;
    return {};
}

// The date of a line in the map's format; without a map, in the first format that reads it.
std::optional<QDate> lineDate(const QString& text, const ImportMap::Map* map, QString* reason) {
    const QDate today = Clock::today();
    // With a map only its own format is tried, and that parse's reason is the one reported.
    if (map) return TransactionImport::ParseDate(text, map->dateFormat, today, reason);
    for (const QString& f : ImportMap::DateFormats()) {
        QString ignored;
        if (auto d = TransactionImport::ParseDate(text, f, today, &ignored)) return d;
    }
    // No format read the text, so it is parsed again as mm/dd/yyyy only to get a reason for the
    // refusal.
    return TransactionImport::ParseDate(text, QStringLiteral("mm/dd/yyyy"), today, reason);
}

Result readDelimited(const QString& path, const ImportMap::Map* map) {
    Result r;
    // A default map stands in when none is given, so the encoding and delimiter settings come from
    // its defaults.
    const ImportMap::Map none;
    const ImportMap::Map& m = map ? *map : none;
    Delimited::Encoding encoding = Delimited::Encoding::Utf8;
    QString error;
    if (!Delimited::DetectEncoding(path, m.encoding, &encoding, &error)) {
        r.error = error;
        return r;
    }
    Delimited::Reader reader(path, encoding, m.delimiter);
    if (!reader.open(&error)) {
        r.error = error;
        return r;
    }
    QStringList headings;
    int line = 0;
    // The first row holds the headings; a failed read with no reader error means the file has no
    // rows at all.
    if (!reader.next(&headings, &line)) {
        r.error = reader.error().isEmpty() ? QStringLiteral("The statement file is empty.") : reader.error();
        return r;
    }
    QHash<QString, int> column;  // field, column
    for (int i = 0; i < headings.size(); ++i) {
        const QString heading = headings.at(i).trimmed();
        // Every field whose map heading matches this column, ignoring case and outer blanks, is
        // taken unless an earlier column already claimed it. One column may serve several fields.
        if (map) {
            for (const QString& f : Fields())
                if (!m.heading(f).isEmpty() && m.heading(f).trimmed().compare(heading, Qt::CaseInsensitive) == 0 &&
                    !column.contains(f))
                    column.insert(f, i);
        } else if (const QString f = guessField(heading); !f.isEmpty() && !column.contains(f)) {
            column.insert(f, i);
        }
    }
    // Each heading the map names must be present, so the refusal comes before any row is read.
    if (map)
        for (const QString& f : Fields())
            if (!m.heading(f).isEmpty() && !column.contains(f)) {
                r.error = QStringLiteral("The file has no column \"%1\" that the map names for %2.").arg(m.heading(f), f);
                return r;
            }
    // A date column is required, plus either an amount column or both a debit and a credit column.
    if (!column.contains(QStringLiteral("date")) ||
        !(column.contains(QStringLiteral("amount")) ||
          (column.contains(QStringLiteral("debit")) && column.contains(QStringLiteral("credit"))))) {
        r.error = QStringLiteral("The statement needs a date column and an amount column (or debit and credit columns).");
        return r;
    }
    QStringList fields;
    bool unclosed = false;
    while (reader.next(&fields, &line, &unclosed)) {
        // A row counts as blank only when every field is empty and no quote was left open, so a
        // row with an unclosed quote always reaches the refusal below.
        bool blank = !unclosed;
        for (const QString& f : fields) blank = blank && f.trimmed().isEmpty();
        if (blank) continue;
        // A missing column, or a row shorter than the headings, gives an empty value rather than
        // an error.
        const auto value = [&](const QString& field) {
            const int c = column.value(field, -1);
            return c >= 0 && c < fields.size() ? fields.at(c).trimmed() : QString();
        };
        // Lines collected so far are dropped, so a statement is taken whole or not at all.
        const auto refuse = [&](const QString& reason) {
            r.lines.clear();
            r.error = QStringLiteral("Line %1: %2").arg(line).arg(reason);
            return r;
        };
        if (unclosed) return refuse(QStringLiteral("a quoted value runs to the end of the file"));
        QString reason;
        StatementLine s;
        s.line = line;
        const auto date = lineDate(value(QStringLiteral("date")), map, &reason);
        if (!date) return refuse(reason);
        s.date = *date;
        // The amount column is used when this row fills it. Otherwise the debit/credit pair
        // decides, which also refuses a row whose amount is empty when the file has no debit or
        // credit column.
        if (column.contains(QStringLiteral("amount")) && !value(QStringLiteral("amount")).isEmpty()) {
            const auto a = signedAmount(value(QStringLiteral("amount")), &reason);
            if (!a) return refuse(reason);
            s.amount = *a;
        } else {
            const QString debit = value(QStringLiteral("debit")), credit = value(QStringLiteral("credit"));
            // Exactly one of debit and credit must be filled; both filled or both empty is
            // refused.
            if (debit.isEmpty() == credit.isEmpty())
                return refuse(QStringLiteral("give either a debit or a credit"));
            const auto a = signedAmount(debit.isEmpty() ? credit : debit, &reason);
            if (!a) return refuse(reason);
            // Banks write both as positive amounts; some write debits with a minus.
            const Currency size = *a < Currency() ? -*a : *a;
            s.amount = debit.isEmpty() ? size : -size;
        }
        if (s.amount.isZero()) continue;  // a zero line moves no money (balance notes)
        s.description = value(QStringLiteral("description"));
        s.checkNumber = value(QStringLiteral("check"));
        s.fitId = value(QStringLiteral("id"));
        r.lines << s;
    }
    // A read error after the last row discards every line already read.
    if (!reader.error().isEmpty()) {
        r.lines.clear();
        r.error = reader.error();
    }
    return r;
}

QString decodeEntities(QString s) {
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    s.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    // "&amp;" is replaced last so that "&amp;lt;" becomes the literal "&lt;" and not "<".
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

}  // namespace

// The fields a map can name headings for; readDelimited checks the map's headings in this order.
const QStringList& Fields() {
    static const QStringList f = {QStringLiteral("date"),  QStringLiteral("amount"),      QStringLiteral("debit"),
                                  QStringLiteral("credit"), QStringLiteral("description"), QStringLiteral("check"),
                                  QStringLiteral("id")};
    return f;
}

bool LooksLikeOfx(const QByteArray& start) {
    // Only the first 4096 bytes are searched, upper-cased, so the markers count in any letter
    // case.
    const QByteArray s = start.left(4096).toUpper();
    return s.contains("OFXHEADER") || s.contains("<OFX>");
}

Result ParseOfx(const QByteArray& bytes) {
    Result r;
    // OFX 1 declares its character set in the header; UTF-8 when the bytes are, else the
    // Windows code page banks use, read here as Latin-1 (the same for every letter of a name).
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Bytes that are not valid UTF-8 are taken as Latin-1, which never fails.
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    const QString kOpen = QStringLiteral("<STMTTRN>");
    // <TAG>value, closed (XML) or not (SGML): the value runs to the next "<" or line end.
    static const QRegularExpression element(QStringLiteral("<([A-Za-z0-9.]+)>([^<\\r\\n]*)"));
    // Only the leading eight digits (year, month, day) are read; any time or zone that follows is
    // ignored.
    static const QRegularExpression ofxDate(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})"));
    qsizetype from = 0;
    int number = 0;
    for (;;) {
        // Plain searches: a pattern search is handed the whole text each time, which on a file of
        // many records takes hours.
        const qsizetype found = text.indexOf(kOpen, from, Qt::CaseInsensitive);
        if (found < 0) break;
        ++number;
        const qsizetype start = found + kOpen.size();
        // An SGML file may leave STMTTRN unclosed: the record then ends at the next one or at the
        // end of the list. Each search stays within the record, so a large file is read in one pass.
        const qsizetype next = text.indexOf(kOpen, start, Qt::CaseInsensitive);
        // Without another STMTTRN the record runs to the end of the text.
        const qsizetype bound = next >= 0 ? next : text.size();
        QString record = text.mid(start, bound - start);
        // The record is cut at the earlier of the two closing tags when either appears inside it.
        for (const QString& end : {QStringLiteral("</STMTTRN>"), QStringLiteral("</BANKTRANLIST>")}) {
            const qsizetype at = record.indexOf(end, 0, Qt::CaseInsensitive);
            if (at >= 0) record.truncate(at);
        }
        // The next search starts at the next record's tag, so each record is visited exactly once.
        from = bound;

        StatementLine s;
        // The ordinal of the STMTTRN record, counting skipped zero-amount records too, is what
        // error messages and callers see.
        s.line = number;
        QString dt, amount;
        auto it = element.globalMatch(record);
        while (it.hasNext()) {
            const QRegularExpressionMatch e = it.next();
            const QString tag = e.captured(1).toUpper();
            const QString value = decodeEntities(e.captured(2).trimmed());
            // A repeated tag keeps its last value. NAME overrides any MEMO, while MEMO only fills
            // a description that is still empty.
            if (tag == QLatin1String("DTPOSTED")) dt = value;
            else if (tag == QLatin1String("TRNAMT")) amount = value;
            else if (tag == QLatin1String("CHECKNUM")) s.checkNumber = value;
            else if (tag == QLatin1String("NAME")) s.description = value;
            else if (tag == QLatin1String("MEMO") && s.description.isEmpty()) s.description = value;
            else if (tag == QLatin1String("FITID")) s.fitId = value;
        }
        const auto refuse = [&](const QString& reason) {
            r.lines.clear();
            r.error = QStringLiteral("Transaction %1 of the statement: %2").arg(number).arg(reason);
            return r;
        };
        const QRegularExpressionMatch d = ofxDate.match(dt);
        if (!d.hasMatch()) return refuse(QStringLiteral("the date \"%1\" is not an OFX date").arg(dt));
        s.date = QDate(d.captured(1).toInt(), d.captured(2).toInt(), d.captured(3).toInt());
        // QDate rejects impossible dates such as month 13, and years before 1900 are refused as
        // well.
        if (!s.date.isValid() || s.date.year() < 1900) return refuse(QStringLiteral("the date \"%1\" is no date").arg(dt));
        QString reason;
        const auto a = signedAmount(amount, &reason);
        if (!a) return refuse(reason);
        s.amount = *a;
        // A zero amount is skipped without error but still counts toward the numbering.
        if (s.amount.isZero()) continue;
        r.lines << s;
    }
    // The error is set only when no STMTTRN appears at all; a file whose records all have zero
    // amounts gives no lines and no error.
    if (number == 0) r.error = QStringLiteral("The file holds no statement transactions (STMTTRN).");
    return r;
}

Result Read(const QString& path, const ImportMap::Map* map) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Result r;
        r.error = path + QStringLiteral(": ") + file.errorString();
        return r;
    }
    const QByteArray start = file.peek(4096);
    // Content or extension alone is enough to treat the file as OFX; the extension check ignores
    // case.
    const bool ofx = LooksLikeOfx(start) || path.endsWith(QLatin1String(".ofx"), Qt::CaseInsensitive) ||
                     path.endsWith(QLatin1String(".qfx"), Qt::CaseInsensitive);
    if (!ofx) {
        // readDelimited opens the path itself, so this handle is closed first.
        file.close();
        return readDelimited(path, map);
    }
    // The size limit applies only to OFX, which is read into memory whole; delimited files are
    // read row by row.
    if (file.size() > kMaxOfxBytes) {
        Result r;
        r.error = path + QStringLiteral(": the file is too large for a bank statement.");
        return r;
    }
    return ParseOfx(file.readAll());
}

}  // namespace BankStatement
