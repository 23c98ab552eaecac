/*
 * Wraps a prepared QSqlQuery so that binding, running and reading go through one object, and
 * refuses to run an INSERT or UPDATE that would leave a required column empty. At construction the
 * SQL is cut into tokens and BoundColumns pairs each column with the placeholder that feeds it;
 * the pairs whose table and column Columns reports as required are kept. run checks each kept
 * placeholder's bound value with IsNullValue before executing and throws DbError without touching
 * the database. Reading uses next, value and the typed getters, and column names are resolved
 * against the result record once and then cached.
 */
#include "store/statement.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "store/columns.h"
#include "store/currency.h"
#include "store/db_error.h"
#include "store/tdm.h"

namespace {

// A statement cut into tokens: identifiers (quotes removed, upper case), placeholders, strings
// and single characters. Enough for the INSERT and UPDATE statements the program writes.
struct Token {
    enum Kind { Word, Placeholder, Literal, Symbol } kind;
    QString text;
    int position = -1;  // placeholders: their number in the statement
};

// Placeholders are numbered in order of appearance whatever their style, so "?, :a, ?" gives 0, 1
// and 2, which matches the positional numbering bindValue uses.
QList<Token> tokenize(const QString& sql) {
    QList<Token> out;
    int placeholders = 0;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == QLatin1Char('\'')) {
                    // A doubled quote is an escaped quote inside the literal, so 'O''Brien' stays
                    // one token.
                    if (j + 1 < n && sql.at(j + 1) == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // With no closing quote, j reaches n and the literal runs to the end of the statement,
            // with its quotes kept; i then passes n and the loop stops.
            out.append({Token::Literal, sql.mid(i, j + 1 - i)});
            i = j + 1;
        } else if (c == QLatin1Char('"')) {
            const qsizetype end = sql.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? n : end;
            // A quoted identifier keeps its case, while unquoted words are upper-cased below.
            out.append({Token::Word, sql.mid(i + 1, stop - i - 1)});
            i = stop + 1;
        } else if (c == QLatin1Char('?')) {
            out.append({Token::Placeholder, QString(), placeholders++});
            ++i;
        } else if (c == QLatin1Char(':') && i + 1 < n && isWordChar(sql.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(sql.at(j))) ++j;
            // The name keeps its colon, as in ":amount", which is how it is later looked up with
            // boundValue.
            out.append({Token::Placeholder, sql.mid(i, j - i), placeholders++});
            i = j;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql.at(j))) ++j;
            out.append({Token::Word, sql.mid(i, j - i).toUpper()});
            i = j;
        } else {
            out.append({Token::Symbol, QString(c)});
            ++i;
        }
    }
    return out;
}

bool isWord(const Token& t, const char* word) {
    return t.kind == Token::Word && t.text == QLatin1String(word);
}
bool isSymbol(const Token& t, char symbol) {
    return t.kind == Token::Symbol && t.text.size() == 1 && t.text.at(0) == QLatin1Char(symbol);
}

// The comma-separated items between tokens [from, to), split at depth zero.
QList<QList<Token>> splitItems(const QList<Token>& tokens, qsizetype from, qsizetype to) {
    // It starts with one empty item, so an empty range gives one empty list and a trailing comma
    // gives an empty last item.
    QList<QList<Token>> items(1);
    int depth = 0;
    for (qsizetype i = from; i < to; ++i) {
        const Token& t = tokens.at(i);
        if (isSymbol(t, '(')) ++depth;
        if (isSymbol(t, ')')) --depth;
        if (depth == 0 && isSymbol(t, ',')) {
            items.append(QList<Token>());
            continue;
        }
        items.last().append(t);
    }
    return items;
}

// The index of the parenthesis closing the one at `open`, or -1.
qsizetype closing(const QList<Token>& tokens, qsizetype open) {
    // Stays -1 when the parentheses never balance.
    int depth = 0;
    for (qsizetype i = open; i < tokens.size(); ++i) {
        if (isSymbol(tokens.at(i), '(')) ++depth;
        if (isSymbol(tokens.at(i), ')') && --depth == 0) return i;
    }
    return -1;
}

}  // namespace

// Example: "INSERT INTO T (A, B) VALUES (?, 'x')" gives one pair, T and A with an empty name and
// position 0; B is skipped because its value is a literal. Statements of any other shape give an
// empty list.
QList<BoundColumn> BoundColumns(const QString& sql) {
    const QList<Token> t = tokenize(sql);
    QList<BoundColumn> out;
    if (t.size() >= 4 && isWord(t.at(0), "INSERT") && isWord(t.at(1), "INTO") && t.at(2).kind == Token::Word &&
        isSymbol(t.at(3), '(')) {
        const QString table = t.at(2).text.toUpper();
        const qsizetype columnsEnd = closing(t, 3);
        if (columnsEnd < 0 || columnsEnd + 2 >= t.size() || !isWord(t.at(columnsEnd + 1), "VALUES") ||
            !isSymbol(t.at(columnsEnd + 2), '('))
            return {};
        const qsizetype valuesEnd = closing(t, columnsEnd + 2);
        if (valuesEnd < 0) return {};
        const QList<QList<Token>> columns = splitItems(t, 4, columnsEnd);
        const QList<QList<Token>> values = splitItems(t, columnsEnd + 3, valuesEnd);
        // Columns and values are paired by index up to the shorter list, and any item of more than
        // one token, such as an expression, is skipped.
        for (qsizetype i = 0; i < columns.size() && i < values.size(); ++i) {
            if (columns.at(i).size() != 1 || values.at(i).size() != 1) continue;
            const Token& value = values.at(i).first();
            if (value.kind != Token::Placeholder) continue;
            out.append({table, columns.at(i).first().text.toUpper(), value.text, value.position});
        }
        return out;
    }
    // Example: "UPDATE T SET A = :a, B = B + 1 WHERE ID = ?" stops the SET list at the top-level
    // WHERE and gives only T, A, ":a" at position 0, since B's item is not a plain assignment.
    if (t.size() >= 3 && isWord(t.at(0), "UPDATE") && t.at(1).kind == Token::Word && isWord(t.at(2), "SET")) {
        const QString table = t.at(1).text.toUpper();
        qsizetype end = 3;
        int depth = 0;
        for (; end < t.size(); ++end) {
            if (isSymbol(t.at(end), '(')) ++depth;
            if (isSymbol(t.at(end), ')')) --depth;
            if (depth == 0 && (isWord(t.at(end), "WHERE") || isWord(t.at(end), "RETURNING"))) break;
        }
        for (const QList<Token>& item : splitItems(t, 3, end)) {
            if (item.size() != 3 || item.at(0).kind != Token::Word || !isSymbol(item.at(1), '=') ||
                item.at(2).kind != Token::Placeholder)
                continue;
            out.append({table, item.at(0).text.toUpper(), item.at(2).text, item.at(2).position});
        }
    }
    return out;
}

// An invalid date, time or timestamp counts as no value, so a default-made QDate bound to a
// required column is refused by run.
bool IsNullValue(const QVariant& value) {
    if (value.isNull()) return true;
    switch (value.typeId()) {
        case QMetaType::QDate:
            return !value.toDate().isValid();
        case QMetaType::QDateTime:
            return !value.toDateTime().isValid();
        case QMetaType::QTime:
            return !value.toTime().isValid();
        default:
            return false;
    }
}

struct Statement::Impl {
    explicit Impl(QSqlDatabase& db) : q(db) {}
    QSqlQuery q;
    QString sql;
    QList<BoundColumn> required;  // the placeholders that feed a required column
    // Mutable so that the const lookups can fill it; misses are stored too, as -1.
    mutable QHash<QString, int> positions;
};

Statement::Statement(Tdm& dm, const QString& sql) : Statement(dm.db(), sql) {}

// Prepare failures throw at once, and the required placeholders are found once here rather than on
// each run.
Statement::Statement(QSqlDatabase& db, const QString& sql) : d_(std::make_unique<Impl>(db)) {
    d_->sql = sql;
    d_->q.setForwardOnly(true);
    if (!d_->q.prepare(sql)) throw DbError::fromSql(d_->q.lastError());
    for (const BoundColumn& c : BoundColumns(sql))
        if (Columns::isRequired(c.table, c.column)) d_->required.append(c);
}

Statement::~Statement() = default;
Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;

Statement& Statement::bind(const QString& placeholder, const QVariant& value) {
    d_->q.bindValue(placeholder, value);
    return *this;
}

Statement& Statement::bind(int position, const QVariant& value) {
    d_->q.bindValue(position, value);
    return *this;
}

Statement& Statement::run() {
    for (const BoundColumn& c : d_->required) {
        // An empty placeholder name means a positional '?', read by its number; a named one is
        // read by its name.
        const QVariant value = c.placeholder.isEmpty() ? d_->q.boundValue(c.position)
                                                       : d_->q.boundValue(c.placeholder);
        if (IsNullValue(value))
            throw DbError(QStringLiteral("No value for %1 of %2, which must have one; nothing was stored.")
                              .arg(c.column, c.table));
    }
    // The rows of the run before, if any, are let go first so that the cursor can open again.
    if (d_->q.isActive()) d_->q.finish();
    // A failed exec throws, so callers never see a half-run statement as a success.
    if (!d_->q.exec()) throw DbError::fromSql(d_->q.lastError());
    return *this;
}

// A failed fetch throws rather than looking like the end of the rows.
bool Statement::next() {
    if (d_->q.next()) return true;
    if (d_->q.lastError().isValid()) throw DbError::fromSql(d_->q.lastError());
    return false;
}

void Statement::finish() {
    d_->q.finish();
}

// Gives the first column of the first row, or an invalid QVariant when there are none; the cursor
// stays open until the next run or finish.
QVariant Statement::single() {
    run();
    return next() ? value(0) : QVariant();
}

// The cache is kept across runs, so every run of this statement is assumed to give the same column
// layout.
int Statement::columnOrMissing(const QString& name) const {
    const QString key = name.toUpper();
    const auto it = d_->positions.constFind(key);
    if (it != d_->positions.constEnd()) return *it;
    const int position = d_->q.record().indexOf(key);
    d_->positions.insert(key, position);
    return position;
}

int Statement::column(const QString& name) const {
    const int position = columnOrMissing(name);
    if (position < 0) throw DbError(QStringLiteral("Field '%1' not found").arg(name));
    return position;
}

int Statement::columnCount() const {
    return d_->q.record().count();
}
QSqlRecord Statement::record() const {
    return d_->q.record();
}
QVariant Statement::value(int column) const {
    return d_->q.value(column);
}
bool Statement::isNull(int column) const {
    return d_->q.isNull(column);
}
QString Statement::text(int column) const {
    // Trimmed, so blank padding at either end is dropped.
    return d_->q.value(column).toString().trimmed();
}
int Statement::integer(int column) const {
    return d_->q.value(column).toInt();
}
Currency Statement::amount(int column) const {
    return Currency::fromVariant(d_->q.value(column));
}
Currency Statement::exactAmount(int column) const {
    return Currency::fromExact(d_->q.value(column));
}
int Statement::rowsAffected() const {
    return d_->q.numRowsAffected();
}
const QString& Statement::sql() const {
    return d_->sql;
}
