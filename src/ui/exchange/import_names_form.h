#pragma once

#include <QDialog>
#include <functional>

#include "core/committee/book.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class Tdm;

// "Import Tab Delimited Names File": a file name, the import with its progress, status line and
// log, and a Cancel that stops it before the next record.
class TImportNamesForm : public QDialog {
    Q_OBJECT
public:
    // `backup` runs the backup offered before the import; true when one was written.
    TImportNamesForm(const Book& book, std::function<bool()> backup, QWidget* parent = nullptr);

    // The log lines the window's list holds at most; earlier ones are counted in its first line.
    static constexpr int kShownLogLines = 2000;

    static void run(const Book& book, std::function<bool()> backup, QWidget* parent);

    QLineEdit* fileEdit() const { return edtFile_; }
    QPushButton* importButton() const { return btnImport_; }
    QPushButton* cancelButton() const { return btnCancel_; }
    QPushButton* closeButton() const { return btnClose_; }
    QListWidget* logList() const { return lstLog_; }
    QString statusText() const;
    int progress() const;
    bool running() const { return running_; }

    void btnBrowseClick();
    void btnImportClick();
    void btnCancelClick() { cancelRequested_ = true; }

protected:
    void reject() override;

private:
    friend class ImportWindowSink;
    void setRunning(bool running);

    Book book_;
    Tdm& dm_;
    std::function<bool()> backup_;
    QLineEdit* edtFile_ = nullptr;
    QPushButton* btnBrowse_ = nullptr;
    QPushButton* btnImport_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnClose_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QListWidget* lstLog_ = nullptr;
    int hiddenLogLines_ = 0;
    bool running_ = false;
    bool cancelRequested_ = false;
};
