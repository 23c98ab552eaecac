#pragma once

#include <QStringList>
#include <QTextStream>

class Prompter;

// ledra-cli dashboard: the committee's figures at a glance, printed or drawn into a PNG.
namespace DashboardCommand {
QString usage();
// Whether the call draws a picture (and so needs the widgets of a GUI application).
bool drawsPicture(const QStringList& args);
// `args` starts with "dashboard". 0 on success, 1 with the message otherwise, 2 for a wrong call.
int run(const QStringList& args, QTextStream& out, Prompter& prompter);
}  // namespace DashboardCommand
