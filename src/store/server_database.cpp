/*
 * Checks whether a database on a Firebird server can be attached, creates it when it is missing,
 * and turns the engine's refusals into text for the person. offerToCreate drives the flow: check
 * attaches with the login block from loginBlock, and on failure readStatus collects the codes, the
 * system error and the engine's message lines, which decide between Missing and Refused. Only
 * Missing leads to a question through the Prompter and then to create, which runs CREATE DATABASE,
 * detaches, fills the schema through DatabaseFile and drops the database again if filling fails.
 * Every refusal pairs the engine's words with one line from advice.
 */
#include "store/server_database.h"

#include <ibase.h>

#include <cerrno>

#include <QList>

#include "platform/prompter.h"
#include "store/database_file.h"
#include "store/log.h"
#include "store/sql_text.h"

namespace {

// What the engine said: its codes (to decide on) and its words (to show).
struct EngineStatus {
    // Every gds and warning code of the status vector, in order; has looks through all of them, so
    // a code counts wherever it sits in the chain.
    QList<ISC_STATUS> codes;
    // Stays zero when the vector carries no isc_arg_unix cluster; with several, the last one wins.
    long osError = 0;
    QString text;
    bool has(ISC_STATUS code) const { return codes.contains(code); }
};

// The first pass walks the clusters, each led by its kind: gds, warning and unix take one value,
// cstring takes a length and a pointer, and any other kind is taken to take one. Example:
// {isc_arg_gds, isc_io_error, isc_arg_gds, isc_io_open_err, isc_arg_unix, 2, isc_arg_end} gives
// codes {isc_io_error, isc_io_open_err} and osError 2.
EngineStatus readStatus(const ISC_STATUS* status) {
    EngineStatus out;
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        if (kind == isc_arg_gds || kind == isc_arg_warning) out.codes << *p++;
        else if (kind == isc_arg_unix) out.osError = long(*p++);
        else if (kind == isc_arg_cstring) p += 2;
        else ++p;
    }
    // fb_interpret moves p on by itself and returns zero once the vector is spent, so each call
    // adds one message and the messages are joined with newlines.
    char buffer[512];
    const ISC_STATUS* p = status;
    while (fb_interpret(buffer, sizeof buffer, &p)) {
        if (!out.text.isEmpty()) out.text += QLatin1Char('\n');
        out.text += QString::fromLocal8Bit(buffer);
    }
    return out;
}

// "host/port:/folder/file" in its parts.
struct Parts {
    QString host, port, file;
};

// Example: "db1/3051:/data/ledradb.gdb" gives host db1, port 3051 and file /data/ledradb.gdb,
// while "db1:/data/x.gdb" gets port 3050. With no colon, indexOf gives -1, so both server and file
// become the whole name.
Parts split(const QString& databaseName) {
    Parts parts;
    const qsizetype colon = databaseName.indexOf(QLatin1Char(':'));
    QString server = databaseName.left(colon);
    parts.file = databaseName.mid(colon + 1);
    const qsizetype slash = server.indexOf(QLatin1Char('/'));
    parts.host = slash < 0 ? server : server.left(slash);
    parts.port = slash < 0 ? QStringLiteral("3050") : server.mid(slash + 1);
    return parts;
}

// Either slash kind counts, whichever comes last, and the separator is kept: "C:\data\ledradb.gdb"
// gives "C:\data\". A name with no separator comes back whole.
QString folderOf(const QString& file) {
    const qsizetype slash = std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? file : file.left(slash + 1);
}

// The line that tells the person what to check, from what the server said.
QString advice(const EngineStatus& s, const QString& databaseName, const QString& user) {
    // The checks run in this order and the first code present wins, so a status that carries both
    // a network code and isc_login gets the network line.
    const Parts p = split(databaseName);
    if (s.has(isc_net_lookup_err))
        return QStringLiteral("The server name \"%1\" is not known on this network. Check the name in section [db], "
                              "key path, of LEDRAPRG.ini.").arg(p.host);
    if (s.has(isc_network_error) || s.has(isc_net_connect_err) || s.has(isc_net_connect_listen_err) ||
        s.has(isc_conn_lost))
        return QStringLiteral("No Firebird server answers on %1, port %2. Check that the server is running, that the "
                              "port in section [db], key path, of LEDRAPRG.ini is the server's RemoteServicePort, "
                              "and that no firewall closes it.").arg(p.host, p.port);
    if (s.has(isc_login))
        return QStringLiteral("The server refused the user name \"%1\" or its password. Check the keys username and "
                              "password in section [db] of LEDRAPRG.ini, and that the user exists on the server.")
            .arg(user);
    if (s.has(isc_conf_access_denied))
        return QStringLiteral("The server does not allow databases in %1. Add that folder to DatabaseAccess in the "
                              "server's firebird.conf and restart the server, or choose an allowed folder in "
                              "section [db], key path, of LEDRAPRG.ini.").arg(folderOf(p.file));
    if (s.has(isc_no_priv))
        return QStringLiteral("The user \"%1\" may not do this on the server. Grant it CREATE DATABASE on the server "
                              "(as SYSDBA: GRANT CREATE DATABASE TO USER %1), or use the owner's login.").arg(user);
    // Through the network the system's error comes as words only, so the two usual causes are named.
    if (s.has(isc_io_error))
        return QStringLiteral("Check that the folder %1 exists on the server and that the server's user (firebird) "
                              "may read and write in it, or correct section [db], key path, of LEDRAPRG.ini.")
            .arg(folderOf(p.file));
    // Reached when none of the codes above is in the status.
    return QStringLiteral("Check section [db] of LEDRAPRG.ini and that the Firebird server is running.");
}

QString refusal(const EngineStatus& s, const QString& databaseName, const QString& user) {
    // The engine's words come first, then the advice, separated by a CRLF.
    return s.text + QStringLiteral("\r\n") + advice(s, databaseName, user);
}

// The parameter block is a version byte, then for each item a tag, one length byte and the bytes;
// both values are cut to 255 bytes because the length must fit in that one byte.
QByteArray loginBlock(const QString& user, const QString& password) {
    const QByteArray u = user.toUtf8().left(255);
    const QByteArray pw = password.toUtf8().left(255);
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_user_name)).append(char(u.size())).append(u);
    dpb.append(char(isc_dpb_password)).append(char(pw.size())).append(pw);
    return dpb;
}

}  // namespace

namespace ServerDatabase {

// A successful attach is detached at once and only reported as Exists, with no message.
Outcome check(const QString& databaseName, const QString& user, const QString& password) {
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    const QByteArray name = databaseName.toLocal8Bit();
    const QByteArray dpb = loginBlock(user, password);
    if (!isc_attach_database(status, 0, name.constData(), &db, short(dpb.size()), dpb.constData())) {
        isc_detach_database(status, &db);
        return {State::Exists, {}};
    }
    const EngineStatus s = readStatus(status);
    // The server cannot open the file: taken as missing unless the system's error says otherwise
    // (a server reports it as words only); the create then says what is wrong if it is not.
    if (s.has(isc_io_error) && s.has(isc_io_open_err) && (s.osError == 0 || s.osError == ENOENT))
        return {State::Missing, s.text};
    return {State::Refused, refusal(s, databaseName, user)};
}

Outcome create(const QString& databaseName, const QString& user, const QString& password) {
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // Each value goes through SqlQuote before being put into the statement, which is run in
    // dialect 3.
    const QByteArray sql = (QStringLiteral("CREATE DATABASE ") + SqlQuote(databaseName) + QStringLiteral(" USER ") +
                            SqlQuote(user) + QStringLiteral(" PASSWORD ") + SqlQuote(password) +
                            QStringLiteral(" PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8"))
                               .toUtf8();
    // With db and tr both zero, CREATE DATABASE attaches db to the new database on success; on
    // failure nothing was made, so nothing is dropped.
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), 3, nullptr))
        return {State::Refused, refusal(readStatus(status), databaseName, user)};
    // Detached before filling, because fillWithSchema opens the database by name with the same
    // login.
    isc_detach_database(status, &db);
    QString error;
    if (DatabaseFile::fillWithSchema(databaseName, user, password, &error)) return {State::Exists, {}};
    // A half-made database would be taken for a good one next time: it goes.
    const QByteArray name = databaseName.toLocal8Bit();
    const QByteArray dpb = loginBlock(user, password);
    // The attach needs a zero handle again after the detach above.
    db = 0;
    // The drop is tried only when this attach succeeds; either way the message returned is the
    // fill error.
    if (!isc_attach_database(status, 0, name.constData(), &db, short(dpb.size()), dpb.constData()))
        isc_drop_database(status, &db);
    return {State::Refused, error};
}

QString createQuestion(const QString& databaseName) {
    return QStringLiteral("The database %1 does not exist on the server.\nCreate it now?").arg(databaseName);
}

// message is written on every false path, so it must point to a string; it is left untouched when
// true is returned.
bool offerToCreate(Prompter& prompter, Log& log, const QString& databaseName, const QString& user,
                   const QString& password, QString* message) {
    const Outcome found = check(databaseName, user, password);
    if (found.state == State::Exists) return true;
    if (found.state == State::Refused) {
        *message = found.message;
        return false;
    }
    // Declining keeps the engine's words from check and adds how to create the database later.
    if (!prompter.confirm(createQuestion(databaseName))) {
        *message = found.message + QStringLiteral("\r\nThe database was not created. Create it with "
                                                  "\"ledra-cli create-database\", or correct section [db], key "
                                                  "path, of LEDRAPRG.ini.");
        return false;
    }
    // The log line is written only after the person has agreed.
    log.write(QStringLiteral("Creating database ") + databaseName);
    const Outcome made = create(databaseName, user, password);
    if (made.state == State::Exists) return true;
    *message = made.message;
    return false;
}

}  // namespace ServerDatabase
