#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "core/reports/page_model.h"

class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QRadioButton;

// "Report Setup": where the pages go.
class TReportSetupForm : public QDialog {
    Q_OBJECT
public:
    enum Destination { Preview, Printer, File };

    explicit TReportSetupForm(QWidget* parent = nullptr);
    // Shows the window modally; false when cancelled.
    static bool choose(QWidget* parent, Destination* destination);

    Destination destination() const;
    QRadioButton* rbPreview() const { return rbPreview_; }
    QRadioButton* rbPrinter() const { return rbPrinter_; }
    QRadioButton* rbFile() const { return rbFile_; }
    QPushButton* btnOk() const { return btnOk_; }

private:
    QRadioButton* rbPreview_ = nullptr;
    QRadioButton* rbPrinter_ = nullptr;
    QRadioButton* rbFile_ = nullptr;
    QPushButton* btnOk_ = nullptr;
};

// "Report Preview": the pages at 100 %, paged through and zoomed with the toolbar, the mouse
// wheel or the keys (Page Up/Down, Home/End, Ctrl++/Ctrl+-), printed with "Print" (Ctrl+P).
class TReportPreviewForm : public QDialog {
    Q_OBJECT
public:
    // `print` prints the pages; the preview stays open.
    TReportPreviewForm(const PageModel& pages, std::function<void()> print, QWidget* parent = nullptr);
    ~TReportPreviewForm() override;

    QPrintPreviewWidget* preview() const { return preview_; }
    int currentPage() const;
    int pageCount() const;
    double zoomFactor() const;
    QLabel* lblPage() const { return lblPage_; }

    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void zoomIn();
    void zoomOut();
    void actualSize();
    void fitWidth();
    void printClick();

private:
    void updatePageLabel();

    const PageModel& pages_;
    std::function<void()> print_;
    std::unique_ptr<QPrinter> printer_;
    QPrintPreviewWidget* preview_ = nullptr;
    QLabel* lblPage_ = nullptr;
};
