#pragma once

#include <QStringList>
#include <QTextStream>

class Prompter;

// ledra-cli kinds: the transaction kinds, one per line, for writing an import map.
namespace KindsCommand {

QString usage();
// 0; 2 for a wrong call.
int run(const QStringList& args, QTextStream& out, Prompter& prompter);

}  // namespace KindsCommand
