/*
 * Gives the periods command its usage text and hands the call to the routine the limits command
 * uses, with the periods table chosen. Argument checks, store access and statuses are therefore
 * the same for both commands.
 */
#include "cli/periods_command.h"

#include "cli/limits_command.h"

QString PeriodsCommand::usage() {
    return QStringLiteral(
        "  periods list | export FILE | import FILE\n"
        "              the reporting periods of every cycle (shared by all committees): list\n"
        "              them, write them to FILE, or add and replace them from FILE; the file\n"
        "              is tab-delimited with a first line of column names (CYCLE, PERIODID,\n"
        "              PERIODNAME, BEGINDATE, ENDDATE, BEGINFILINGDATE, ENDFILINGDATE,\n"
        "              SPECIALREPORT), dates mm/dd/yyyy; ENDFILINGDATE is the day after the\n"
        "              last filing day. An import writes every row or, when a line is wrong,\n"
        "              none\n");
}

// args[0] is "periods", so a wrong call's usage line names this command.
int PeriodsCommand::run(const QStringList& args, QTextStream& out, Prompter& prompter) {
    return LimitsCommand::runTableCommand(CalendarFile::Table::Periods, args, out, prompter);
}
