#pragma once

#include <QString>

class Log;
class Prompter;

// A database on a Firebird server ("host:/folder/ledradb.gdb", "host/port:/folder/..."): whether
// it is there, creating it, and what to tell the person when the server refuses.
namespace ServerDatabase {

enum class State { Exists, Missing, Refused };

struct Outcome {
    State state = State::Refused;
    // For Refused: the engine's words, then a line that says what to check.
    QString message;
};

// Attaches to the database and tells whether the server has it.
Outcome check(const QString& databaseName, const QString& user, const QString& password);

// Creates the database on the server with the given login (the server's user becomes its owner)
// and fills it as a first local start does (schema and reference rows at revision 22; the data
// module applies the revision steps when it opens it). State Exists when created; Refused with
// the message otherwise, leaving nothing half-made behind.
Outcome create(const QString& databaseName, const QString& user, const QString& password);

// After the data module failed to open a database on a server: when the server does not have it,
// asks whether to create it and does so. True when the database is there now; otherwise
// `message` holds what to show after "Error opening database ".
bool offerToCreate(Prompter& prompter, Log& log, const QString& databaseName, const QString& user,
                   const QString& password, QString* message);

// The question asked before creating it.
QString createQuestion(const QString& databaseName);

}  // namespace ServerDatabase
