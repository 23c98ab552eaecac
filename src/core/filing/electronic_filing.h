#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "core/filing/filing_exchange.h"
#include "core/filing/filing_package.h"
#include "core/reports/report_for_filing.h"
#include "core/reports/report_output.h"

class Tdm;
class TLedraReport;

// How a filing ended.
struct FilingOutcome {
    bool accepted = false;       // the service accepted the filing
    QString receipt;             // empty when it gave none
    bool recordUpdated = false;  // the committee's filing-due flag was cleared
    bool interrupted = false;    // stopped before anything was sent
    bool filingRecorded = false; // the filing was added to the committee's FILINGS
};

// "Send Filing": checks the committee, renders the prepared report to a PDF, writes the
// description, zips both with the password derived from the credentials, verifies the filer ID
// with the filing web service and uploads the archive; on acceptance clears the committee's
// filing-due flag. Every step reports through `status` (and the log); nothing here shows a window
// except the report renderer's message when rendering fails.
class ElectronicFiling : public QObject {
    Q_OBJECT
public:
    explicit ElectronicFiling(Tdm& dm, QObject* parent = nullptr);

    // The service's base address; the FilingURL preference unless set.
    void setBaseUrl(const QString& url) { baseUrl_ = url; }
    void setLimits(const FilingLimits& limits) { limits_ = limits; }
    // Told each page while the PDF is generated; returning false cancels the filing.
    void setRenderProgress(ProgressSink* progress) { renderProgress_ = progress; }
    // Asked at the points where the filing can stop with nothing sent; true stops it there.
    void setStopCheck(std::function<bool()> check) { stopCheck_ = std::move(check); }

    FilingOutcome send(const TLedraReport& report, const FilingRequest& request);

    // The package files of the last send (empty before the names were made).
    const FilingFiles& files() const { return files_; }

signals:
    void status(const QString& line);
    void progress(int percent);

private:
    void transmissionError();
    bool buildPackage(const TLedraReport& report, const FilingRequest& request);
    bool clearFilingDueFlag(const QString& filerId, QString* error);

    Tdm& dm_;
    std::optional<QString> baseUrl_;
    FilingLimits limits_;
    ProgressSink* renderProgress_ = nullptr;
    FilingFiles files_;
    std::function<bool()> stopCheck_;
};
