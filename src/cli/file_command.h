#pragma once

#include <QStringList>
#include <QTextStream>

class Prompter;

namespace Cli {
// ledra-cli file FILERID (--period CYCLE PERIODID | --custom CYCLESTART BEGIN END --name TEXT
// --description TEXT) --user NAME --password-file FILE [--url URL] [--debug]: files the report
// electronically and prints the status lines; 0 only when the service accepted the filing.
// `args` starts with "file".
int file(const QStringList& args, QTextStream& out, Prompter& prompter);
QString fileUsage();
}  // namespace Cli
