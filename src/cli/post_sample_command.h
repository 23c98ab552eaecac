#pragma once

#include <QStringList>
#include <QTextStream>

class Prompter;

// ledra-cli post-sample FILERID COUNT: enters COUNT made-up contributions through the posting
// routine, each in a unit of work of its own as the entry window saves one, to measure posting.
namespace PostSampleCommand {
QString usage();
// `args` starts with "post-sample". 0 on success, 1 with the message otherwise, 2 for a wrong call.
int run(const QStringList& args, QTextStream& out, Prompter& prompter);
}  // namespace PostSampleCommand
