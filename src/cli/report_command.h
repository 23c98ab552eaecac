#pragma once

#include <QStringList>
#include <QTextStream>

class Prompter;

namespace Cli {
// ledra-cli report FILERID (--period CYCLE PERIODID [--year Y --term T] | --custom CYCLESTART BEGIN END
// [--name TEXT] [--description TEXT]) [--pdf FILE]: the summary amounts and the schedule rows on
// standard output, the pages as a PDF file on request. `args` starts with "report".
int report(const QStringList& args, QTextStream& out, Prompter& prompter);
QString reportUsage();
}  // namespace Cli
