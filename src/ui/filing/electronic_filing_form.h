#pragma once

#include <QDialog>

#include "core/filing/electronic_filing.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class Tdm;

// "Electronic Filing": a start page with "Send Filing >>", then the status list, the progress
// bar and "Done". It cannot be closed while the filing runs, so its outcome is always seen.
class TElectronicFilingForm : public QDialog {
    Q_OBJECT
public:
    TElectronicFilingForm(Tdm& dm, const TLedraReport& report, const FilingRequest& request, QWidget* parent = nullptr);

    // Shows the window for the prepared report and returns when it has been closed.
    static void run(Tdm& dm, const TLedraReport& report, const FilingRequest& request, QWidget* parent);

    ElectronicFiling& filing() { return filing_; }
    QPushButton* btnSend() const { return btnSend_; }
    QPushButton* btnDone() const { return btnDone_; }
    QListWidget* lstStatus() const { return lstStatus_; }
    QProgressBar* progress() const { return progress_; }
    // The outcome in one line above the status list, once the filing has ended.
    QLabel* lblVerdict() const { return lblVerdict_; }
    const FilingOutcome& outcome() const { return outcome_; }
    bool finished() const { return finished_; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void btnSendClick();
    void addStatus(const QString& line);

    // Lets the window repaint while the report's pages are made; the filing goes on regardless.
    class RenderProgress : public ProgressSink {
    public:
        void setStep(const QString&) override;
    };

    Tdm& dm_;
    const TLedraReport& report_;
    FilingRequest request_;
    RenderProgress renderProgress_;
    ElectronicFiling filing_;
    FilingOutcome outcome_;
    bool finished_ = false;
    bool running_ = false;
    QStackedWidget* pages_ = nullptr;
    QPushButton* btnSend_ = nullptr;
    QListWidget* lstStatus_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* btnDone_ = nullptr;
    QLabel* lblVerdict_ = nullptr;
};
