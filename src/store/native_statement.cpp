/*
 * Talks to the Firebird client C API directly. NativeTransaction takes the isc_db_handle of an
 * open Qt InterBase-driver connection and starts a transaction of its own on it. NativeStatement
 * prepares SQL in that transaction, binds parameters by index and executes it, or opens a cursor
 * and fetches rows into buffers set up once per column. A statement keeps a reference to its
 * transaction's Handles, so the transaction must outlive its statements. A transaction destroyed
 * before its commit is rolled back. Each failed client call throws DbError with the engine's text
 * and its SQLCODE.
 */
#include "store/native_statement.h"

#include <ibase.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "store/db_error.h"

namespace {

const QDate kBaseDate(1858, 11, 17);  // day 0 of the engine's dates

// fb_interpret moves p along the status vector one message at a time; the messages are joined with
// blanks.
QString statusText(const ISC_STATUS* status) {
    QString text;
    const ISC_STATUS* p = status;
    char buffer[1024];
    while (fb_interpret(buffer, sizeof buffer, &p)) {
        if (!text.isEmpty()) text += QLatin1Char(' ');
        text += QString::fromUtf8(buffer);
    }
    return text;
}

[[noreturn]] void raise(const ISC_STATUS* status) {
    throw DbError(statusText(status), QString::number(isc_sqlcode(status)));
}

// Room for at least one variable, even for a statement without parameters or columns. calloc
// leaves every field zero.
XSQLDA* newSqlda(int n) {
    auto* d = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(std::max(n, 1))));
    d->version = SQLDA_VERSION1;
    d->sqln = short(std::max(n, 1));
    return d;
}

}  // namespace

struct NativeTransaction::Handles {
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    ISC_STATUS_ARRAY status{};
};

NativeTransaction::NativeTransaction(QSqlDatabase& db, Mode mode) : handles_(std::make_unique<Handles>()) {
    const QVariant handle = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    // The driver hands out its isc_db_handle (an unsigned int) as the variant's value.
    if (!handle.isValid() || db.driver()->dbmsType() != QSqlDriver::Interbase ||
        handle.metaType().sizeOf() != sizeof(isc_db_handle))
        throw DbError(QStringLiteral("The database connection is not open."));
    handles_->db = *static_cast<const isc_db_handle*>(handle.constData());
    // Read committed with record versions: readers see committed rows and do not wait for writers.
    // WriteNoWait makes a lock conflict fail at once instead of waiting.
    const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                        mode == Mode::WriteNoWait ? char(isc_tpb_nowait) : char(isc_tpb_wait)};
    if (isc_start_transaction(handles_->status, &handles_->tr, 1, &handles_->db, short(sizeof tpb), tpb))
        raise(handles_->status);
}

NativeTransaction::~NativeTransaction() {
    // A successful commit or rollback sets tr back to 0, so only an unfinished transaction is
    // rolled back here.
    if (handles_->tr) isc_rollback_transaction(handles_->status, &handles_->tr);
}

void NativeTransaction::execute(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    // The 3 is the SQL dialect passed to the call.
    if (isc_dsql_execute_immediate(handles_->status, &handles_->db, &handles_->tr, 0, text.constData(), 3, nullptr))
        raise(handles_->status);
}

void NativeTransaction::commit() {
    if (isc_commit_transaction(handles_->status, &handles_->tr)) raise(handles_->status);
}

void NativeTransaction::rollback() {
    if (handles_->tr && isc_rollback_transaction(handles_->status, &handles_->tr)) raise(handles_->status);
}

struct NativeStatement::Impl {
    NativeTransaction::Handles& h;
    isc_stmt_handle stmt = 0;
    XSQLDA* in = nullptr;
    XSQLDA* out = nullptr;
    std::vector<std::vector<char>> inBuffers, outBuffers;
    std::vector<short> inNulls, outNulls;
    std::vector<short> inCharsets;  // character set of text parameters (UTF8 for the others)
    ISC_STATUS_ARRAY status{};
    bool cursorOpen = false;

    explicit Impl(NativeTransaction::Handles& handles) : h(handles) {}
    ~Impl() {
        if (stmt) isc_dsql_free_statement(status, &stmt, DSQL_drop);
        std::free(in);
        std::free(out);
    }
    XSQLVAR& param(int i) {
        if (i < 0 || i >= in->sqld) throw DbError(QStringLiteral("Parameter %1 out of range").arg(i));
        return in->sqlvar[i];
    }
    const XSQLVAR& column(int i) const { return out->sqlvar[i]; }
};

NativeStatement::NativeStatement(NativeTransaction& transaction, const QString& sql)
    : d_(std::make_unique<Impl>(transaction.handles())) {
    const QByteArray text = sql.toUtf8();
    if (isc_dsql_allocate_statement(d_->status, &d_->h.db, &d_->stmt)) raise(d_->status);
    // Prepared with room for one column; a statement with more columns is described again into a
    // larger descriptor.
    d_->out = newSqlda(1);
    if (isc_dsql_prepare(d_->status, &d_->h.tr, &d_->stmt, 0, text.constData(), 3, d_->out)) raise(d_->status);
    if (d_->out->sqld > d_->out->sqln) {
        const int n = d_->out->sqld;
        std::free(d_->out);
        d_->out = newSqlda(n);
        if (isc_dsql_describe(d_->status, &d_->stmt, 1, d_->out)) raise(d_->status);
    }
    d_->outBuffers.resize(size_t(d_->out->sqld));
    d_->outNulls.assign(size_t(d_->out->sqld), 0);
    for (int i = 0; i < d_->out->sqld; ++i) {
        XSQLVAR& v = d_->out->sqlvar[i];
        // Eight spare bytes also cover the two-byte length in front of a VARCHAR.
        d_->outBuffers[size_t(i)].resize(size_t(v.sqllen) + 8);
        v.sqldata = d_->outBuffers[size_t(i)].data();
        v.sqlind = &d_->outNulls[size_t(i)];
    }

    d_->in = newSqlda(1);
    if (isc_dsql_describe_bind(d_->status, &d_->stmt, 1, d_->in)) raise(d_->status);
    if (d_->in->sqld > d_->in->sqln) {
        const int n = d_->in->sqld;
        std::free(d_->in);
        d_->in = newSqlda(n);
        if (isc_dsql_describe_bind(d_->status, &d_->stmt, 1, d_->in)) raise(d_->status);
    }
    const int n = d_->in->sqld;
    d_->inBuffers.resize(size_t(n));
    // Every parameter starts as null until one of the setters gives it a value.
    d_->inNulls.assign(size_t(n), -1);
    d_->inCharsets.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = d_->in->sqlvar[i];
        const int type = v.sqltype & ~1;
        d_->inCharsets[size_t(i)] = type == SQL_TEXT || type == SQL_VARYING ? v.sqlsubtype : short(4);
        // Room for any value this class sets: text up to the column's length, 8-byte numbers and
        // timestamps.
        d_->inBuffers[size_t(i)].resize(size_t(std::max<int>(v.sqllen, 0)) + 16);
        v.sqldata = d_->inBuffers[size_t(i)].data();
        v.sqlind = &d_->inNulls[size_t(i)];
        // Each parameter is retyped as nullable text of length 0; the setters then give it the
        // type of their value, and the engine converts that to the parameter's declared type.
        v.sqltype = SQL_TEXT | 1;
        v.sqllen = 0;
    }
}

NativeStatement::~NativeStatement() = default;

int NativeStatement::parameterCount() const { return d_->in->sqld; }

void NativeStatement::setNull(int i) {
    // Called only for its range check.
    d_->param(i);
    d_->inNulls[size_t(i)] = -1;
}

void NativeStatement::setInteger(int i, qint64 value) {
    XSQLVAR& v = d_->param(i);
    v.sqltype = SQL_INT64 | 1;
    v.sqlscale = 0;
    v.sqllen = sizeof(ISC_INT64);
    std::memcpy(v.sqldata, &value, sizeof value);
    d_->inNulls[size_t(i)] = 0;
}

void NativeStatement::setDouble(int i, double value) {
    XSQLVAR& v = d_->param(i);
    v.sqltype = SQL_DOUBLE | 1;
    v.sqlscale = 0;
    v.sqllen = sizeof(double);
    std::memcpy(v.sqldata, &value, sizeof value);
    d_->inNulls[size_t(i)] = 0;
}

void NativeStatement::setTimestamp(int i, const QDate& date, int msecsOfDay) {
    XSQLVAR& v = d_->param(i);
    ISC_TIMESTAMP ts;
    // Days since kBaseDate: 2000-01-01 gives 51544.
    ts.timestamp_date = ISC_DATE(kBaseDate.daysTo(date));
    // The engine counts time in tenths of a millisecond: noon, 43,200,000 ms, is stored as
    // 432,000,000.
    ts.timestamp_time = ISC_TIME(msecsOfDay) * 10;
    v.sqltype = SQL_TIMESTAMP | 1;
    v.sqlscale = 0;
    v.sqllen = sizeof ts;
    std::memcpy(v.sqldata, &ts, sizeof ts);
    d_->inNulls[size_t(i)] = 0;
}

void NativeStatement::setText(int i, QStringView value) {
    XSQLVAR& v = d_->param(i);
    const QByteArray bytes = value.toUtf8();
    // 32765 bytes is the most text this sets.
    if (bytes.size() > 32765) throw DbError(QStringLiteral("Text too long for parameter %1").arg(i));
    std::vector<char>& buffer = d_->inBuffers[size_t(i)];
    // A buffer shorter than the text grows, and sqldata is pointed at its new storage.
    if (buffer.size() < size_t(bytes.size())) {
        buffer.resize(size_t(bytes.size()));
        v.sqldata = buffer.data();
    }
    v.sqltype = SQL_TEXT | 1;
    v.sqlsubtype = d_->inCharsets[size_t(i)];
    v.sqllen = short(bytes.size());
    std::memcpy(v.sqldata, bytes.constData(), size_t(bytes.size()));
    d_->inNulls[size_t(i)] = 0;
}

void NativeStatement::execute() {
    if (isc_dsql_execute(d_->status, &d_->h.tr, &d_->stmt, 1, d_->in)) raise(d_->status);
}

void NativeStatement::open() {
    // A cursor left open from an earlier open() is closed before the statement runs again.
    if (d_->cursorOpen) isc_dsql_free_statement(d_->status, &d_->stmt, DSQL_close);
    if (isc_dsql_execute(d_->status, &d_->h.tr, &d_->stmt, 1, d_->in->sqld > 0 ? d_->in : nullptr))
        raise(d_->status);
    d_->cursorOpen = true;
}

bool NativeStatement::next() {
    // The client returns 100 when the cursor has no more rows; any other nonzero status is an
    // error.
    const ISC_STATUS r = isc_dsql_fetch(d_->status, &d_->stmt, 1, d_->out);
    if (r == 100) return false;
    if (r) raise(d_->status);
    return true;
}

int NativeStatement::columnCount() const { return d_->out->sqld; }

// Meaningful only after next() has returned true.
bool NativeStatement::isNull(int column) const { return d_->outNulls[size_t(column)] < 0; }

NativeStatement::Kind NativeStatement::kind(int column) const {
    const XSQLVAR& v = d_->column(column);
    switch (v.sqltype & ~1) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            // A scaled integer, such as NUMERIC(18,2), reports Floating.
            return v.sqlscale < 0 ? Kind::Floating : Kind::Integer;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return Kind::Floating;
        case SQL_TIMESTAMP:
        case SQL_TYPE_DATE:
            return Kind::Timestamp;
        case SQL_TEXT:
        case SQL_VARYING:
            return Kind::Text;
        default:
            return Kind::Other;
    }
}

// Gives the stored integer unscaled: 12345 in a column of scale -2 gives 12345. Other types go
// through floating() and are truncated toward zero.
qint64 NativeStatement::integer(int column) const {
    const XSQLVAR& v = d_->column(column);
    switch (v.sqltype & ~1) {
        case SQL_SHORT: {
            ISC_SHORT x;
            std::memcpy(&x, v.sqldata, sizeof x);
            return x;
        }
        case SQL_LONG: {
            ISC_LONG x;
            std::memcpy(&x, v.sqldata, sizeof x);
            return x;
        }
        case SQL_INT64: {
            ISC_INT64 x;
            std::memcpy(&x, v.sqldata, sizeof x);
            return x;
        }
        default:
            return qint64(floating(column));
    }
}

double NativeStatement::floating(int column) const {
    const XSQLVAR& v = d_->column(column);
    switch (v.sqltype & ~1) {
        case SQL_FLOAT: {
            float x;
            std::memcpy(&x, v.sqldata, sizeof x);
            return x;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double x;
            std::memcpy(&x, v.sqldata, sizeof x);
            return x;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            qint64 raw = 0;
            if ((v.sqltype & ~1) == SQL_SHORT) {
                ISC_SHORT x;
                std::memcpy(&x, v.sqldata, sizeof x);
                raw = x;
            } else if ((v.sqltype & ~1) == SQL_LONG) {
                ISC_LONG x;
                std::memcpy(&x, v.sqldata, sizeof x);
                raw = x;
            } else {
                std::memcpy(&raw, v.sqldata, sizeof raw);
            }
            // The stored integer times ten to the power of the scale: 12345 with scale -2 gives
            // 123.45.
            return double(raw) * std::pow(10.0, v.sqlscale);
        }
        default:
            return 0;
    }
}

QDate NativeStatement::date(int column) const {
    const XSQLVAR& v = d_->column(column);
    ISC_DATE days = 0;
    // A DATE column holds only the day count; a TIMESTAMP holds it as its first half.
    if ((v.sqltype & ~1) == SQL_TIMESTAMP) {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, v.sqldata, sizeof ts);
        days = ts.timestamp_date;
    } else {
        std::memcpy(&days, v.sqldata, sizeof days);
    }
    return kBaseDate.addDays(days);
}

int NativeStatement::msecsOfDay(int column) const {
    const XSQLVAR& v = d_->column(column);
    // A DATE column has no time of day; it gives 0.
    if ((v.sqltype & ~1) != SQL_TIMESTAMP) return 0;
    ISC_TIMESTAMP ts;
    std::memcpy(&ts, v.sqldata, sizeof ts);
    // Back from tenths of a millisecond: 432,000,000 gives 43,200,000, noon.
    return int(ts.timestamp_time / 10);
}

QString NativeStatement::text(int column) const {
    const XSQLVAR& v = d_->column(column);
    if ((v.sqltype & ~1) == SQL_VARYING) {
        unsigned short length;
        std::memcpy(&length, v.sqldata, sizeof length);
        // A VARCHAR value begins with its two-byte length, followed by the text.
        return QString::fromUtf8(v.sqldata + 2, length);
    }
    if ((v.sqltype & ~1) == SQL_TEXT) {
        // A CHAR(n) column of UTF8 comes as n x 4 bytes, blank-filled.
        return QString::fromUtf8(v.sqldata, v.sqllen);
    }
    return {};
}
