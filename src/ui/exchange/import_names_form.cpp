/*
 * Runs the tab-delimited name import from a modal window. The constructor lays out the file field,
 * buttons, status line, progress bar and log list. btnImportClick checks the file, offers a
 * backup, then hands the book and path to NameImport::Import together with an ImportWindowSink.
 * The sink writes the import's steps, percent and log lines straight into the form's widgets
 * through its friend access, and pumps the event loop at most every 40 milliseconds so that Cancel
 * and close requests reach the form. setRunning switches the buttons while an import is on the
 * stack, and reject turns a close during it into a cancel request.
 */
#include "ui/exchange/import_names_form.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/exchange/name_import.h"
#include "platform/prompter.h"
#include "ui/base/file_dialogs.h"
#include "store/tdm.h"

// Shows the import's progress in the window and lets the window repaint and take "Cancel".
// Events run every few milliseconds rather than after every line, which would make an import of
// many thousand names spend most of its time repainting.
class ImportWindowSink : public ProgressSink {
public:
    explicit ImportWindowSink(TImportNamesForm& form) : form_(form) { clock_.start(); }
    // Scrolls once more at the end because the last letEventsRun may have been skipped when less
    // than 40 ms had passed.
    ~ImportWindowSink() override { form_.lstLog_->scrollToBottom(); }
    void addLogLine(const QString& line) override {
        QListWidget& list = *form_.lstLog_;
        list.addItem(line);
        // A large file logs a line per name: the list keeps the newest lines, and its first line
        // says how many earlier ones are only in the log file.
        if (list.count() > TImportNamesForm::kShownLogLines + 1) {
            const int drop = TImportNamesForm::kShownLogLines / 4;
            if (form_.hiddenLogLines_ == 0) list.insertItem(0, QString());
            // Index 1 keeps the header at row 0. takeItem only detaches the item, so it is deleted
            // here.
            for (int i = 0; i < drop; ++i) delete list.takeItem(1);
            form_.hiddenLogLines_ += drop;
            list.item(0)->setText(
                QStringLiteral("(%1 earlier lines are not shown here; the log file holds every line.)")
                    .arg(form_.hiddenLogLines_));
        }
        letEventsRun();
    }
    void setStep(const QString& text) override { form_.lblStatus_->setText(text); }
    void setPosition(int percent) override {
        form_.bar_->setValue(qBound(0, percent, 100));
        letEventsRun();
    }
    // The import polls this, so events are pumped first and a Cancel click can set the flag before
    // it is read.
    bool cancelRequested() override {
        letEventsRun();
        return form_.cancelRequested_;
    }

private:
    void letEventsRun() {
        // Throttles repaints and input to once every 40 ms. Clicks handled inside processEvents
        // reach btnCancelClick or reject, which only set cancelRequested_.
        if (clock_.elapsed() < 40) return;
        form_.lstLog_->scrollToBottom();
        QCoreApplication::processEvents();
        clock_.restart();
    }

    TImportNamesForm& form_;
    QElapsedTimer clock_;
};

// The final setRunning(false) puts the buttons in their idle state: Cancel disabled and the rest
// enabled.
TImportNamesForm::TImportNamesForm(const Book& book, std::function<bool()> backup, QWidget* parent)
    : QDialog(parent), book_(book), dm_(book.dm()), backup_(std::move(backup)) {
    setObjectName(QStringLiteral("ImportNamesForm"));
    setWindowTitle(NameImport::kWindowCaption);
    auto* prompt = new QLabel(QStringLiteral("File to Import (see help file for specifications)"), this);
    edtFile_ = new QLineEdit(this);
    edtFile_->setMinimumWidth(360);
    prompt->setBuddy(edtFile_);
    btnBrowse_ = new QPushButton(QStringLiteral("&Browse"), this);
    btnImport_ = new QPushButton(QStringLiteral("Import"), this);
    btnImport_->setDefault(true);
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    btnClose_ = new QPushButton(QStringLiteral("&Close"), this);
    lblStatus_ = new QLabel(this);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    lstLog_ = new QListWidget(this);
    lstLog_->setMinimumHeight(220);
    lstLog_->setUniformItemSizes(true);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edtFile_, 1);
    fileRow->addWidget(btnBrowse_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnImport_);
    buttons->addWidget(btnCancel_);
    buttons->addWidget(btnClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(fileRow);
    layout->addLayout(buttons);
    layout->addWidget(lblStatus_);
    layout->addWidget(bar_);
    layout->addWidget(lstLog_, 1);

    connect(btnBrowse_, &QPushButton::clicked, this, &TImportNamesForm::btnBrowseClick);
    connect(btnImport_, &QPushButton::clicked, this, &TImportNamesForm::btnImportClick);
    connect(btnCancel_, &QPushButton::clicked, this, &TImportNamesForm::btnCancelClick);
    // Close accepts the dialog. The window's own close goes through reject instead, which is
    // guarded while running.
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::accept);
    setRunning(false);
}

void TImportNamesForm::run(const Book& book, std::function<bool()> backup, QWidget* parent) {
    TImportNamesForm form(book, std::move(backup), parent);
    form.exec();
}

QString TImportNamesForm::statusText() const { return lblStatus_->text(); }
int TImportNamesForm::progress() const { return bar_->value(); }

void TImportNamesForm::setRunning(bool running) {
    running_ = running;
    btnImport_->setEnabled(!running);
    btnClose_->setEnabled(!running);
    btnBrowse_->setEnabled(!running);
    btnCancel_->setEnabled(running);
}

void TImportNamesForm::reject() {
    // Closing the window while names are being written would leave the import half done
    // without its log; "Cancel" stops it properly.
    if (running_) {
        // The dialog stays open, and the flag is read at the sink's next cancelRequested poll.
        cancelRequested_ = true;
        return;
    }
    QDialog::reject();
}

void TImportNamesForm::btnBrowseClick() {
    const QString start = edtFile_->text().isEmpty() ? QDir::homePath() : edtFile_->text();
    const QString path = FileDialogs::getOpenFileName(this, QStringLiteral("Restore data file"), start,
                                                      QStringLiteral("All Files (*.*)|*.*"));
    // The field shows native separators. btnImportClick uses its trimmed text as the path.
    if (!path.isEmpty()) edtFile_->setText(QDir::toNativeSeparators(path));
}

void TImportNamesForm::btnImportClick() {
    // The sink's event pumping can deliver input while Import is still on the stack, so a second
    // import is refused here.
    if (running_) return;
    const QString path = edtFile_->text().trimmed();
    // An empty path, a directory or a missing file shows the error and changes nothing else.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        dm_.prompter().error(NameImport::kFileMissing);
        return;
    }
    // The backup runs only when confirmed and a callback was given. Its result is ignored, and the
    // import goes ahead either way.
    if (dm_.prompter().confirm(NameImport::kBackupOffer) && backup_) backup_();
    lstLog_->clear();
    // clear() removed the header row, so the count restarts at 0 and the next overflow inserts a
    // fresh header.
    hiddenLogLines_ = 0;
    bar_->setValue(0);
    cancelRequested_ = false;
    setRunning(true);
    // The sink lives on the stack only for this call. Import runs synchronously, so its destructor
    // scrolls the log after the import returns.
    ImportWindowSink sink(*this);
    NameImport::Import(book_, path, sink);
    setRunning(false);
}
