#pragma once

#include <QStringList>
#include <QTextStream>

class Prompter;

// ledra-cli create-database: the database named by the settings file, created where it says
// (on a server too) with its credentials, as a first start does.
namespace CreateDatabaseCommand {

QString usage();
// 0 when the database is there afterwards (made now or before), 1 with the message otherwise.
int run(const QStringList& args, QTextStream& out, Prompter& prompter);

}  // namespace CreateDatabaseCommand
