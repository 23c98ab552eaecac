/*
 * Shows open and save file dialogs, or answers them from a queue of names set in advance with
 * setNextFileName, and records each request so requests() can read it back. Both entry points
 * build a Request and hand it to run. run logs the request, takes the next queued name if there is
 * one and otherwise runs a QFileDialog, then adds the default suffix to save names.
 * getSaveFileNameAskingToReplace loops over getSaveFileName until the path is new or the prompter
 * confirms replacing it. nameFilters turns a pipe-separated filter into Qt's ";;" form.
 */
#include "ui/base/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <deque>

#include "platform/prompter.h"

namespace {
// Function-local static, so the queue is built on first use. Names are used front first, in the
// order setNextFileName pushed them.
std::deque<QString>& nextNames() {
    static std::deque<QString> names;
    return names;
}

// run appends every request here, including those answered from the queue. Only clearRequests
// empties it.
QList<FileDialogs::Request>& requestList() {
    static QList<FileDialogs::Request> list;
    return list;
}

// The pre-answered name, when there is one.
bool takeNextName(QString* name) {
    // An empty queue means the real dialog is shown.
    if (nextNames().empty()) return false;
    *name = nextNames().front();
    nextNames().pop_front();
    return true;
}

QString run(QWidget* parent, const FileDialogs::Request& r) {
    // The request is logged before the queue is checked, so answered requests are recorded too.
    requestList().append(r);
    QString answer;
    // A queued name skips the dialog entirely, so the filter, title and start name have no effect
    // on it.
    if (!takeNextName(&answer)) {
        QFileDialog dialog(parent, r.title, QString(), FileDialogs::nameFilters(r.filter));
        dialog.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Replacing is asked through the prompter in getSaveFileNameAskingToReplace, so the
        // dialog's own overwrite question is turned off to avoid asking twice.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!r.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(r.defaultSuffix);
        if (!r.startName.isEmpty()) {
            // The start name is split into folder and file: "/data/out/report.csv" opens in
            // "/data/out" with "report.csv" selected.
            const QFileInfo start(r.startName);
            dialog.setDirectory(start.absolutePath());
            dialog.selectFile(start.fileName());
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        answer = dialog.selectedFiles().constFirst();
    }
    // A queued empty name counts as a cancel.
    if (answer.isEmpty()) return {};
    // The suffix is added only to save names: "out" with suffix "csv" gives "out.csv".
    return r.save ? FileDialogs::withDefaultSuffix(answer, r.defaultSuffix) : answer;
}
}  // namespace

namespace FileDialogs {

QString getSaveFileName(QWidget* parent, const QString& title, const QString& startName, const QString& filter,
                        const QString& defaultSuffix) {
    return run(parent, Request{true, title, startName, filter, defaultSuffix});
}

// A refused replace reopens the dialog at the refused path so the name can be edited. Cancelling
// the dialog returns empty.
QString getSaveFileNameAskingToReplace(QWidget* parent, Prompter& prompter, const QString& title,
                                       const QString& startName, const QString& filter, const QString& defaultSuffix) {
    QString start = startName;
    for (;;) {
        const QString path = getSaveFileName(parent, title, start, filter, defaultSuffix);
        if (path.isEmpty()) return {};
        if (!QFileInfo::exists(path) ||
            prompter.confirm(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName())))
            return path;
        start = path;
    }
}

// The own name goes into the folder of the last file: lastFile "/data/old.bak" with ownName
// "names.csv" gives "/data/names.csv".
QString exportStartName(const QString& lastFile, const QString& ownName) {
    if (lastFile.isEmpty()) return ownName;
    return QFileInfo(lastFile).dir().filePath(ownName);
}

QString getOpenFileName(QWidget* parent, const QString& title, const QString& startName, const QString& filter) {
    return run(parent, Request{false, title, startName, filter, QString()});
}

// Parts alternate description and patterns. "Text files (*.txt)|*.txt;*.TXT" gives "Text files
// (*.txt *.TXT)". A trailing part without a partner is dropped.
QString nameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i).trimmed();
        // The patterns shown in the description are replaced by the ones that apply.
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        // open > 0 leaves a description that starts with '(' unchanged.
        if (open > 0 && description.endsWith(QLatin1Char(')'))) description = description.left(open).trimmed();
        QStringList patterns;
        for (const QString& p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // Each pattern is added in lower and upper case, skipping duplicates, so both
            // spellings of an extension match on case-sensitive file systems.
            for (const QString& variant : {p.trimmed().toLower(), p.trimmed().toUpper()})
                if (!patterns.contains(variant)) patterns << variant;
        }
        out << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

QString withDefaultSuffix(const QString& fileName, const QString& suffix) {
    // A name that already has a suffix is left as it is: "out.txt" with suffix "csv" stays
    // "out.txt".
    if (suffix.isEmpty() || fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty()) return fileName;
    return fileName + QLatin1Char('.') + suffix;
}

// Queued names are used one per dialog. pendingFileNames tells how many are still unused.
void setNextFileName(const QString& fileName) { nextNames().push_back(fileName); }
void clearNextFileNames() { nextNames().clear(); }
int pendingFileNames() { return int(nextNames().size()); }
const QList<Request>& requests() { return requestList(); }
void clearRequests() { requestList().clear(); }

}  // namespace FileDialogs
