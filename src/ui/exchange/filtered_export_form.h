#pragma once

#include <QDialog>

#include "core/committee/book.h"
#include "core/names/filtered_export.h"

class QCheckBox;
class QComboBox;
class DateField;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class Tdm;

// "Filter/Sort": the criteria and sort order of the contributor mailing list, how many
// contributors they keep, and the export of the list.
class TFilteredExportForm : public QDialog {
    Q_OBJECT
public:
    explicit TFilteredExportForm(const Book& book, QWidget* parent = nullptr);

    static void run(const Book& book, QWidget* parent);

    // What the fields say now.
    FilteredExport::Criteria criteria() const;
    // Counts the contributors the criteria keep and shows the number.
    void refreshCount();
    QString countText() const;

    QLineEdit* field(const QString& name) const;  // "City", "State", "Zip", "Affiliation",
                                                   // "Occupation", "Employer", "Minimum",
                                                   // "Maximum", "Event"
    QComboBox* sortField(int n) const { return cboSort_[n]; }  // 0, 1, 2
    QCheckBox* dateCheck(int n) const { return chkDate_[n]; }  // start, end, entered start, entered end
    DateField* dateEdit(int n) const { return edtDate_[n]; }
    QPushButton* exportButton() const { return btnExport_; }

    void btnExportClick();

private:
    void sortChanged(int n);
    void scheduleCount();

    Book book_;
    Tdm& dm_;
    QList<std::pair<QString, QLineEdit*>> fields_;
    QComboBox* cboSort_[3] = {};
    QCheckBox* chkDate_[4] = {};
    DateField* edtDate_[4] = {};
    QLabel* lblCount_ = nullptr;
    QPushButton* btnExport_ = nullptr;
    QPushButton* btnClose_ = nullptr;
    QTimer* countTimer_ = nullptr;
};
