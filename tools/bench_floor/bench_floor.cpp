// The engine's floor for the benchmarks: the same work as Ledra's restore and backup, done the
// shortest way through the client library. Restore: one transaction, DeleteAll, one prepared
// INSERT per table executed once per row. Backup: one ordered SELECT per table writing the same
// file. Text travels as UTF-8 and is converted from and to the file's Windows-1252 here.
//
//   bench_floor restore DATABASE FILE
//   bench_floor backup DATABASE FILE
//   bench_floor measure COMMAND [ARG ...]   prints "SECONDS PEAK_KB" of one run of the command
//                                            (its output goes to /dev/null)
//
// Built by scripts/bench: g++ -O2 bench_floor.cpp -lfbclient
#include <fcntl.h>
#include <ibase.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Shared status vector for every client-library call. fail prints whatever the last failing call
// left in it, so fail must come right after that call.
ISC_STATUS_ARRAY status;

// Prints the caller's label and the library's error text, then ends the process with exit status
// 1; nothing is rolled back or detached by hand.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s: ", what);
    isc_print_status(status);
    std::exit(1);
}

isc_db_handle attach(const char* path) {
    // The attach parameter block: a version byte, then for each option a tag, one length byte and
    // the value, so each value must be shorter than 256 bytes.
    std::string dpb;
    dpb += char(isc_dpb_version1);
    const auto add = [&dpb](char tag, const char* value) {
        dpb += tag;
        dpb += char(std::strlen(value));
        dpb += value;
    };
    add(isc_dpb_user_name, "SYSDBA");
    // UTF8 as the connection character set makes the server send and take text as UTF-8, which
    // toUtf8 and fromUtf8 convert to and from the file's bytes.
    add(isc_dpb_lc_ctype, "UTF8");
    isc_db_handle db = 0;
    if (isc_attach_database(status, 0, path, &db, short(dpb.size()), dpb.data())) fail("attach");
    return db;
}

void execute(isc_db_handle* db, isc_tr_handle* tr, const std::string& sql) {
    // Dialect 3, with no input or output parameters; a failing statement's SQL becomes the error
    // label.
    if (isc_dsql_execute_immediate(status, db, tr, 0, sql.c_str(), 3, nullptr)) fail(sql.c_str());
}

XSQLDA* newSqlda(int n) {
    // calloc zeroes an area sized by XSQLDA_LENGTH for n variables, and sqln tells the library how
    // many it may fill. The caller releases it with std::free.
    auto* d = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    d->version = SQLDA_VERSION1;
    d->sqln = short(n);
    return d;
}

// The characters of the bytes 0x80 to 0x9F of Windows-1252; the other bytes are their own code.
const unsigned short kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void toUtf8(const std::string& in, std::string* out) {
    out->clear();
    for (unsigned char b : in) {
        // Bytes 0x80 to 0x9F are looked up in kHigh; every other byte is its own code point.
        unsigned c = b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b;
        // Plain UTF-8 encoding: under 0x80 one byte, under 0x800 two, otherwise three; four are
        // never needed, since every value here is at most 0xFFFF. For example, 0xE9 becomes C3 A9.
        if (c < 0x80) {
            out->push_back(char(c));
        } else if (c < 0x800) {
            out->push_back(char(0xC0 | (c >> 6)));
            out->push_back(char(0x80 | (c & 0x3F)));
        } else {
            out->push_back(char(0xE0 | (c >> 12)));
            out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out->push_back(char(0x80 | (c & 0x3F)));
        }
    }
}

// Appends without clearing out, unlike toUtf8, so backup can decode straight onto its line.
void fromUtf8(const char* p, size_t n, std::string* out) {
    for (size_t i = 0; i < n;) {
        const unsigned char b = static_cast<unsigned char>(p[i]);
        unsigned c = b;
        int extra = 0;
        // The lead byte sets how many continuation bytes follow and keeps its payload bits. A
        // sequence cut off at n stops early with the bits gathered so far.
        if (b >= 0xF0) { c = b & 0x07; extra = 3; }
        else if (b >= 0xE0) { c = b & 0x0F; extra = 2; }
        else if (b >= 0xC0) { c = b & 0x1F; extra = 1; }
        ++i;
        for (int k = 0; k < extra && i < n; ++k, ++i) c = (c << 6) | (static_cast<unsigned char>(p[i]) & 0x3F);
        // Tabs and line breaks become spaces, so a value can never split its field or its line in
        // the file.
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
        // Code points under 0x80 or from 0xA0 to 0xFF are the same byte in the file; others are
        // searched in kHigh and become '?' when absent.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out->push_back(char(c));
            continue;
        }
        char byte = '?';
        for (int k = 0; k < 32; ++k)
            if (kHigh[k] == c) byte = char(0x80 + k);
        out->push_back(byte);
    }
}

// Splits a line at tabs.
void split(const std::string& line, std::vector<std::string>* fields) {
    // An empty line gives one empty field, a trailing tab an empty last field, and two tabs in a
    // row an empty field between, so positions always match columns.
    fields->clear();
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        if (tab == std::string::npos) {
            fields->push_back(line.substr(start));
            return;
        }
        fields->push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

// Reads up to a newline and drops one trailing carriage return, so CR LF and LF lines read alike.
// A last line without a newline still counts; false comes only at end of file with nothing read.
bool readLine(FILE* f, std::string* line) {
    line->clear();
    int c;
    while ((c = std::getc(f)) != EOF) {
        if (c == '\n') break;
        line->push_back(char(c));
    }
    if (c == EOF && line->empty()) return false;
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
}

std::string trim(const std::string& s) {
    // Only spaces are stripped, from both ends; an all-space value becomes empty.
    size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    return s.substr(a, b - a);
}

// "mm/dd/yyyy" with an optional " h:mm:ss AM".
bool parseTimestamp(const std::string& s, ISC_TIMESTAMP* out) {
    int mo = 0, d = 0, y = 0, h = 0, mi = 0, se = 0;
    char ampm[3] = {0};
    // n counts the converted fields: 3 is a date alone, and 7 adds the time with its AM or PM;
    // fewer than 3 is rejected. Fields not converted stay 0, so a date alone means midnight.
    const int n = std::sscanf(s.c_str(), "%d/%d/%d %d:%d:%d %2s", &mo, &d, &y, &h, &mi, &se, ampm);
    if (n < 3) return false;
    if (n == 7) {
        // 12-hour to 24-hour: 12 AM becomes 0, 12 PM goes to 0 and back to 12, and 1 PM becomes
        // 13.
        if (h == 12) h = 0;
        if (ampm[0] == 'P' || ampm[0] == 'p') h += 12;
    }
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = se;
    isc_encode_timestamp(&t, out);
    return true;
}

int restore(const char* database, const char* path) {
    // Binary mode keeps the CR LF bytes for readLine to handle itself.
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::perror(path);
        return 1;
    }
    isc_db_handle db = attach(database);
    isc_tr_handle tr = 0;
    // The delete and every insert run in one transaction, committed only after the whole file is
    // read.
    if (isc_start_transaction(status, &tr, 1, &db, 0, nullptr)) fail("start");
    execute(&db, &tr, "Execute Procedure DeleteAll");

    std::string line;
    std::vector<std::string> fields;
    // The two header lines, names and values, are skipped unread.
    readLine(f, &line);  // header names
    readLine(f, &line);  // header values
    bool haveLine = readLine(f, &line);
    while (haveLine) {
        split(line, &fields);
        // The end mark closes the file: no table of that name.
        if (fields[0] == "!END") break;
        // A table header line starts with '!' followed by the table name, its other fields being
        // column names; substr(1) drops the mark.
        const std::string table = fields[0].substr(1);
        std::vector<std::string> columns(fields.begin() + 1, fields.end());
        std::string sql = "INSERT INTO " + table + " (";
        std::string marks;
        for (size_t i = 0; i < columns.size(); ++i) {
            // Column names are quoted so they are taken exactly as written in the file.
            sql += (i ? ", \"" : "\"") + columns[i] + "\"";
            marks += i ? ", ?" : "?";
        }
        sql += ") VALUES (" + marks + ")";
        isc_stmt_handle st = 0;
        if (isc_dsql_allocate_statement(status, &db, &st)) fail("allocate");
        if (isc_dsql_prepare(status, &tr, &st, 0, sql.c_str(), 3, nullptr)) fail(sql.c_str());
        XSQLDA* in = newSqlda(int(columns.size()));
        // The server describes each parameter's type and length from the prepared statement.
        if (isc_dsql_describe_bind(status, &st, 1, in)) fail("describe");
        std::vector<std::vector<char>> buffers(columns.size());
        std::vector<short> nulls(columns.size());
        std::vector<int> types(columns.size());
        for (int i = 0; i < in->sqld; ++i) {
            XSQLVAR& v = in->sqlvar[i];
            // The low bit of sqltype is the null flag. It is cleared to read the type, then set
            // again so every parameter can take a null.
            types[i] = v.sqltype & ~1;
            v.sqltype = short(types[i] | 1);
            v.sqlind = &nulls[i];
            // CHAR and VARCHAR parameters are both sent as fixed text in a 1024-byte buffer, with
            // sqllen set per row to the value's length. Other types get 16 bytes, enough for a
            // 64-bit integer, a double or a timestamp.
            if (types[i] == SQL_VARYING || types[i] == SQL_TEXT) {
                v.sqltype = SQL_TEXT | 1;
                types[i] = SQL_TEXT;
                buffers[i].resize(1024);
            } else {
                buffers[i].resize(16);
            }
            v.sqldata = buffers[i].data();
        }
        std::string utf8;
        // Reads rows until a line starting with '!' or end of file. That '!' line stays in line
        // and haveLine stays true, so the outer loop takes it as the next table's header or as the
        // end mark.
        while ((haveLine = readLine(f, &line))) {
            if (line.empty()) continue;
            if (line[0] == '!') break;
            split(line, &fields);
            for (int i = 0; i < in->sqld; ++i) {
                XSQLVAR& v = in->sqlvar[i];
                // Field 0 is the table name, so parameter i takes field i + 1. A row with too few
                // fields leaves the rest null, and a value that is empty after trimming is null
                // too.
                const std::string value = size_t(i) + 1 < fields.size() ? trim(fields[size_t(i) + 1]) : std::string();
                nulls[i] = value.empty() ? -1 : 0;
                if (value.empty()) continue;
                switch (types[i]) {
                    case SQL_TEXT:
                        toUtf8(value, &utf8);
                        std::memcpy(v.sqldata, utf8.data(), utf8.size());
                        v.sqllen = short(utf8.size());
                        break;
                    case SQL_SHORT:
                        *reinterpret_cast<short*>(v.sqldata) = short(std::atoi(value.c_str()));
                        break;
                    case SQL_LONG:
                        *reinterpret_cast<ISC_LONG*>(v.sqldata) = ISC_LONG(std::atol(value.c_str()));
                        break;
                    case SQL_INT64:
                        *reinterpret_cast<ISC_INT64*>(v.sqldata) = std::atoll(value.c_str());
                        break;
                    case SQL_DOUBLE:
                        *reinterpret_cast<double*>(v.sqldata) = std::strtod(value.c_str(), nullptr);
                        break;
                    case SQL_TIMESTAMP:
                        // A timestamp that does not parse is stored as null rather than stopping
                        // the restore.
                        if (!parseTimestamp(value, reinterpret_cast<ISC_TIMESTAMP*>(v.sqldata))) nulls[i] = -1;
                        break;
                    default:
                        // An unknown column type stops the restore with exit status 1, before
                        // anything is committed.
                        std::fprintf(stderr, "column type %d not handled\n", types[i]);
                        return 1;
                }
            }
            if (isc_dsql_execute(status, &tr, &st, 1, in)) fail("insert");
        }
        isc_dsql_free_statement(status, &st, DSQL_drop);
        std::free(in);
    }
    // After all rows, and still in the same transaction, the ClearAllTriggers procedure runs. Then
    // rows with no MasterTransID are made to point at their own TransID, and name types 2 and 1
    // get default user4 values.
    execute(&db, &tr, "Execute Procedure ClearAllTriggers");
    execute(&db, &tr, "update Transact set MasterTransID = Transid where MasterTransid is null or MasterTransid = 0");
    execute(&db, &tr, "update namelist set user4 = 'PAC' where nametypeid = 2 and user4 is null");
    execute(&db, &tr, "update namelist set user4 = 'IND' where nametypeid = 1 and user4 is null");
    if (isc_commit_transaction(status, &tr)) fail("commit");
    isc_detach_database(status, &db);
    std::fclose(f);
    return 0;
}

// Shortest decimal form that reads back as the same double.
void formatDouble(double v, std::string* out) {
    char buffer[64];
    // Tries 1 to 17 significant digits and keeps the first that reads back exactly; 17 always does
    // for a double. For example, 0.1 stops at 1 digit and 1234.5 at 5.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, v);
        if (std::strtod(buffer, nullptr) == v) break;
    }
    // Fixed notation (the file never uses exponents for amounts).
    if (std::strchr(buffer, 'e')) {
        std::snprintf(buffer, sizeof buffer, "%.0f", v);
    }
    *out += buffer;
}

void formatTimestamp(const ISC_TIMESTAMP& ts, std::string* out) {
    std::tm t{};
    isc_decode_timestamp(const_cast<ISC_TIMESTAMP*>(&ts), &t);
    char buffer[40];
    int n = std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
    // Exactly midnight writes the date alone, which parseTimestamp reads back as midnight.
    if (t.tm_hour || t.tm_min || t.tm_sec) {
        // Hours 0 and 12 show as 12: 13:05:09 is written 1:05:09 PM, and 0:30:00 is written
        // 12:30:00 AM.
        const int h12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
        std::snprintf(buffer + n, sizeof buffer - size_t(n), " %d:%02d:%02d %s", h12, t.tm_min, t.tm_sec,
                      t.tm_hour < 12 ? "AM" : "PM");
    }
    *out += buffer;
}

int backup(const char* database, const char* path) {
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::perror(path);
        return 1;
    }
    isc_db_handle db = attach(database);
    isc_tr_handle tr = 0;
    if (isc_start_transaction(status, &tr, 1, &db, 0, nullptr)) fail("start");
    const std::time_t now = std::time(nullptr);
    char date[32];
    // Year, month and day run together, then the time with colons.
    std::strftime(date, sizeof date, "%Y%m%d%H:%M:%S", std::localtime(&now));
    std::fprintf(f, "!HDR\tPROD\tVER\tNAME\tDATE\r\nHDR\tLEDRA BOOKS 7\t%s\tDATA BACKUP\t%s\r\n",
                 std::getenv("LEDRA_VERSION_NUMBER") ? std::getenv("LEDRA_VERSION_NUMBER") : "0", date);
    // Table names with their ORDER BY keys, so rows come out in key order.
    const char* tables[][2] = {{"ORGS", "FILERID"}, {"NAMELIST", "FILERID, NAMEID"}, {"TRANSACT", "FILERID, TRANSID"}};
    std::string out;
    long long rows[3] = {0, 0, 0};
    int tableIndex = 0;
    for (const auto& table : tables) {
        const std::string sql = std::string("SELECT * FROM ") + table[0] + " ORDER BY " + table[1];
        isc_stmt_handle st = 0;
        if (isc_dsql_allocate_statement(status, &db, &st)) fail("allocate");
        XSQLDA* outda = newSqlda(1);
        // Prepared with room for one column only, to learn the count from sqld; the statement is
        // then described again into an area sized for all columns.
        if (isc_dsql_prepare(status, &tr, &st, 0, sql.c_str(), 3, outda)) fail(sql.c_str());
        const int n = outda->sqld;
        std::free(outda);
        outda = newSqlda(n);
        if (isc_dsql_describe(status, &st, 1, outda)) fail("describe");
        std::vector<std::vector<char>> buffers{static_cast<size_t>(n)};
        std::vector<short> nulls(static_cast<size_t>(n), 0);
        // Header line: '!' with the table name, then the column names, tab separated, as restore
        // expects.
        out = std::string("!") + table[0];
        for (int i = 0; i < n; ++i) {
            XSQLVAR& v = outda->sqlvar[i];
            out += '\t';
            out.append(v.sqlname, size_t(v.sqlname_length));
            // Two extra bytes hold the length prefix a VARYING value carries before its text.
            buffers[size_t(i)].resize(size_t(v.sqllen) + 2);
            v.sqldata = buffers[size_t(i)].data();
            v.sqlind = &nulls[size_t(i)];
        }
        out += "\r\n";
        std::fwrite(out.data(), 1, out.size(), f);
        if (isc_dsql_execute(status, &tr, &st, 1, nullptr)) fail("execute");
        // Fetch returns 0 for each row; end of the set and an error both end the loop.
        while (isc_dsql_fetch(status, &st, 1, outda) == 0) {
            // Data lines start with the bare table name, so restore, which looks only at a line's
            // first character for '!', tells them from headers.
            out = table[0];
            for (int i = 0; i < n; ++i) {
                XSQLVAR& v = outda->sqlvar[i];
                out += '\t';
                // A null leaves its field empty, which restore reads back as null.
                if (nulls[size_t(i)] < 0) continue;
                switch (v.sqltype & ~1) {
                    case SQL_VARYING: {
                        // A VARYING value starts with its length in two bytes, then the text.
                        const auto len = *reinterpret_cast<unsigned short*>(v.sqldata);
                        fromUtf8(v.sqldata + 2, len, &out);
                        break;
                    }
                    case SQL_TEXT: {
                        std::string s;
                        fromUtf8(v.sqldata, size_t(v.sqllen), &s);
                        // CHAR values come padded to their full length; trimming removes the
                        // padding.
                        out += trim(s);
                        break;
                    }
                    case SQL_SHORT: out += std::to_string(*reinterpret_cast<short*>(v.sqldata)); break;
                    case SQL_LONG: out += std::to_string(*reinterpret_cast<ISC_LONG*>(v.sqldata)); break;
                    case SQL_INT64: out += std::to_string(*reinterpret_cast<ISC_INT64*>(v.sqldata)); break;
                    case SQL_DOUBLE: formatDouble(*reinterpret_cast<double*>(v.sqldata), &out); break;
                    case SQL_TIMESTAMP: formatTimestamp(*reinterpret_cast<ISC_TIMESTAMP*>(v.sqldata), &out); break;
                    default: std::fprintf(stderr, "column type %d not handled\n", v.sqltype & ~1); return 1;
                }
            }
            out += "\r\n";
            if (std::fwrite(out.data(), 1, out.size(), f) != out.size()) {
                std::perror(path);
                return 1;
            }
            // Counted per table for the end mark.
            ++rows[tableIndex];
        }
        isc_dsql_free_statement(status, &st, DSQL_drop);
        std::free(outda);
        ++tableIndex;
    }
    // The end mark with the rows of the three tables, as Ledra's backup ends.
    std::fprintf(f, "!END\t%lld\t%lld\t%lld\r\n", rows[0], rows[1], rows[2]);
    // The transaction only read, so committing just ends it.
    isc_commit_transaction(status, &tr);
    isc_detach_database(status, &db);
    return std::fclose(f) == 0 ? 0 : 1;
}

// Wall time and peak resident memory of one run of a command.
int measure(char** argv) {
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    // The clock starts before fork, so the time includes starting the process.
    const pid_t pid = fork();
    if (pid == 0) {
        // The child's stdout and stderr go to /dev/null, so only the timing line reaches the
        // caller.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execvp(argv[0], argv);
        // Reached only when exec fails; 127 is the shell's code for a command not found.
        _exit(127);
    }
    int wstatus = 0;
    rusage usage{};
    // wait4 also fills in the child's resource usage, whose ru_maxrss is the peak resident size in
    // kilobytes on Linux.
    if (wait4(pid, &wstatus, 0, &usage) < 0) {
        std::perror("wait4");
        return 1;
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
    std::printf("%.3f %ld\n", seconds, usage.ru_maxrss);
    // The measured command's exit status passes through; a run ended by a signal gives 1.
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // measure needs at least a command after it, and restore and backup need exactly a database
    // and a file; anything else prints usage and exits with 2.
    if (argc >= 3 && std::strcmp(argv[1], "measure") == 0) return measure(argv + 2);
    if (argc == 4 && std::strcmp(argv[1], "restore") == 0) return restore(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "backup") == 0) return backup(argv[2], argv[3]);
    std::fprintf(stderr, "usage: bench_floor restore|backup DATABASE FILE | measure COMMAND [ARG ...]\n");
    return 2;
}
