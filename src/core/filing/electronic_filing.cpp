/*
 * Runs one electronic filing, from a prepared report to an accepted receipt. send checks the
 * committee's e-mail address and filer ID, prepares the temporary folder and names the package
 * files in it, then renders the PDF. buildPackage then writes the description and the
 * password-protected archive. Only then is the archive handed to a FilingExchange, whose status
 * and progress signals are forwarded. After the service has accepted, a failure to record the
 * filing or to clear the filing-due flag is reported, but the outcome still says accepted and
 * carries the receipt.
 */
#include "core/filing/electronic_filing.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

#include "core/committee/book.h"
#include "core/committee/committee_record.h"
#include "platform/clock.h"
#include "core/reports/filed_reports.h"
#include "core/reports/ledra_report.h"
#include "platform/prompter.h"
#include "platform/safe_file.h"
#include "store/unit_of_work.h"
#include "store/db_error.h"
#include "store/helpers.h"
#include "store/opt_data.h"
#include "store/tdm.h"

namespace {
// Emitted through transmissionError, after the failing step's own message, and only while nothing
// has been accepted.
const QString kTransmissionError = QStringLiteral("There was an error during the process of transmitting your filing.");
}  // namespace

ElectronicFiling::ElectronicFiling(Tdm& dm, QObject* parent) : QObject(parent), dm_(dm) {}

void ElectronicFiling::transmissionError() { emit status(kTransmissionError); }

// Relies on send having named files_ first. It writes the description file, then zips the PDF and
// the description into the archive. It returns false after the first failure, with the reason
// logged.
bool ElectronicFiling::buildPackage(const TLedraReport& report, const FilingRequest& request) {
    emit status(QStringLiteral("Generating electronic filing."));
    emit status(QStringLiteral("Compressing filing."));
    const ReportCommittee& committee = report.committee();
    FilingDescription description;
    description.committeeName = committee.name;
    description.filerId = committee.filerId;
    description.email = committee.email;
    description.custom = request.custom;
    description.reportName = request.reportName;
    description.cycle = request.cycle;
    description.period = request.periodId;
    description.startDate = request.periodBegin;
    description.endDate = request.periodEnd;
    QString error;
    // A description that cannot be written stops the filing before any archive exists; the reason
    // goes both to the log and to status.
    if (!WriteFileBytes(files_.ini, DescriptionIniBytes(description), &error)) {
        dm_.log().write(QStringLiteral("The filing description could not be written: ") + error);
        emit status(error);
        transmissionError();
        return false;
    }
    // The password is derived from the same user name and password that the exchange later
    // authenticates with.
    const QString password = FilingArchivePassword(request.userName, request.password);
    // CheckFilingArchive is given the bare file names of the two entries, not their paths;
    // short-circuiting runs it only when the build succeeded.
    if (!BuildFilingArchive(files_.zip, {files_.pdf, files_.ini}, password, &error) ||
        !CheckFilingArchive(files_.zip, {QFileInfo(files_.pdf).fileName(), QFileInfo(files_.ini).fileName()}, &error)) {
        dm_.log().write(QStringLiteral("The filing archive could not be built: ") + error);
        transmissionError();
        return false;
    }
    return true;
}

// Sets GENREPORTFLAG to "N" in a unit of work of its own and commits it as a change to that
// committee. A DbError comes back as false with its message in error, not as an exception, so send
// can still report the filing as accepted.
bool ElectronicFiling::clearFilingDueFlag(const QString& filerId, QString* error) {
    try {
        // The committee of the report filed.
        const Book filed(dm_, filerId);
        CommitteeTable& orgs = filed.record();
        // A negative position means no record for filerId; nothing is written then.
        if (orgs.position() < 0) {
            *error = QStringLiteral("the committee %1 was not found.").arg(filerId);
            return false;
        }
        // The inner handler cancels the pending edit before the exception goes on, so a failed
        // post or commit does not leave the record being edited. The outer handler turns a DbError
        // into the message.
        try {
            UnitOfWork work(dm_, QStringLiteral("Electronic Filing"));
            orgs.setValue(QStringLiteral("GENREPORTFLAG"), QStringLiteral("N"));
            orgs.post();
            work.commit(ChangeSet::committee(filerId));
        } catch (...) {
            orgs.cancel();
            throw;
        }
    } catch (const DbError& e) {
        *error = e.message();
        return false;
    }
    return true;
}

// Every early return gives the default outcome: all flags false. The only exception is
// interrupted, set when the stop check or the exchange reports a stop.
FilingOutcome ElectronicFiling::send(const TLedraReport& report, const FilingRequest& request) {
    FilingOutcome outcome;
    // Cleared first, so files() names nothing of an earlier send when this one stops before the
    // new names are made.
    files_ = {};
    const ReportCommittee& committee = report.committee();
    // The service answers by e-mail.
    if (!IsValidEmail(committee.email)) {
        emit status(QStringLiteral("You must specify a valid email address in the Committee Properties before "
                                   "proceeding with electronic filing."));
        return outcome;
    }
    // This trimmed ID is the one used for the file names, the exchange and the flag update alike.
    const QString filerId = committee.filerId.trimmed();
    if (!FilerIdUsableInFileName(filerId)) {
        emit status(QStringLiteral("The filer ID \"%1\" cannot be used for filing: it may hold only digits, letters "
                                   "and \"-\". Correct it before filing electronically.")
                        .arg(filerId));
        return outcome;
    }
    const QString folder = dm_.temporaryFolder();
    QString folderProblem;
    // If the folder cannot be prepared, files_ stays empty and nothing is rendered.
    if (!SafeFile::preparePrivateFolder(folder, &folderProblem)) {
        dm_.log().write(folderProblem);
        emit status(folderProblem);
        return outcome;
    }
    files_ = FilingFileNames(folder, filerId, Clock::now());

    // The renderer shows its own message when it fails.
    if (!RenderReportToFile(dm_, report, files_.pdf, dm_.prompter(), renderProgress_) || !QFileInfo::exists(files_.pdf)) {
        if (stopCheck_ && stopCheck_()) {
            outcome.interrupted = true;
            emit status(QStringLiteral("Interrupted before sending: nothing was filed."));
        }
        return outcome;
    }

    // Exceptions from packaging, the exchange or the database are logged below. They add the
    // transmission error only if the filing had not yet been accepted.
    try {
        if (!buildPackage(report, request)) return outcome;
        FilingExchangeSettings settings;
        // A base address given through setBaseUrl wins over the FilingURL preference.
        settings.baseUrl = baseUrl_ ? *baseUrl_ : dm_.opt().FilingURL;
        settings.filerId = filerId;
        settings.userName = request.userName;
        settings.password = request.password;
        settings.debugMode = dm_.debugMode();
        FilingExchange exchange(dm_.log(), settings);
        // The exchange lives only for this send; its forwarded connections end with it.
        exchange.setLimits(limits_);
        exchange.setStopCheck(stopCheck_);
        connect(&exchange, &FilingExchange::status, this, &ElectronicFiling::status);
        connect(&exchange, &FilingExchange::progress, this, &ElectronicFiling::progress);
        // A failed exchange has already given its reasons through status.
        if (!exchange.run(files_.zip)) {
            outcome.interrupted = exchange.interrupted();
            return outcome;
        }
        outcome.accepted = true;
        outcome.receipt = exchange.receipt();
        // The record the next report's check is held against.
        try {
            // A failure here leaves the acceptance standing: the message names the receipt so the
            // filing is not taken as lost.
            RecordFiling(dm_, report, outcome.receipt, Clock::now());
            outcome.filingRecorded = true;
        } catch (const DbError& e) {
            const QString text = QStringLiteral("Filing accepted with receipt %1, but it could not be recorded in "
                                                "the list of filings: ")
                                     .arg(outcome.receipt) +
                                 e.message();
            emit status(text);
            dm_.log().write(text);
        }
        // A treasurer told of a transmission error would file again: say what did happen.
        QString error;
        // Runs even when recording failed; each of the two follow-ups reports its own failure.
        outcome.recordUpdated = clearFilingDueFlag(filerId, &error);
        if (!outcome.recordUpdated) {
            const QString text = QStringLiteral("Filing accepted with receipt %1, but the committee record could not be "
                                                "updated: ")
                                     .arg(outcome.receipt) +
                                 error;
            emit status(text);
            dm_.log().write(text);
        }
    } catch (const DbError& e) {
        dm_.log().write(QStringLiteral("Electronic filing: ") + e.message());
        if (!outcome.accepted) transmissionError();
    } catch (const std::exception& e) {
        dm_.log().write(QStringLiteral("Electronic filing: ") + QString::fromLocal8Bit(e.what()));
        if (!outcome.accepted) transmissionError();
    }
    return outcome;
}
