#pragma once

#include <QStringList>
#include <QTextStream>

class Prompter;

// ledra-cli import-names, export-names and export-contributors.
namespace NamesExchangeCommand {

// The lines of these commands in `ledra-cli --help`.
QString usage();

// `args` starts with the command's name. 0 on success, 1 with the message otherwise, 2 for a
// wrong call.
int importNames(const QStringList& args, QTextStream& out, Prompter& prompter);
int exportNames(const QStringList& args, QTextStream& out, Prompter& prompter);
int exportContributors(const QStringList& args, QTextStream& out, Prompter& prompter);

}  // namespace NamesExchangeCommand
