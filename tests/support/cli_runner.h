#pragma once

#include <QString>
#include <QStringList>

// Runs the built ledra-cli (path in LEDRA_CLI, set by CTest) with its application folder in
// `dataHome`/Quorvane/Ledra7/.
struct CliRun {
    int status;
    QString out, err;
};
CliRun runCli(const QStringList& args, const QString& dataHome);

// The same, letting this thread's events run while ledra-cli works (a fake server of the test
// answers it meanwhile); `input` is written to its standard input.
CliRun runCliServing(const QStringList& args, const QString& dataHome, const QByteArray& input = QByteArray());
