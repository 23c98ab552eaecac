#pragma once

#include <QDialog>
#include <functional>

#include "core/committee/book.h"
#include "core/exchange/import_map.h"
#include "core/exchange/transaction_import.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QTableWidget;
class Tdm;

// "Import Transactions": a delimited file shown under its headings with a field chosen above each
// column, the kind each value of the type column stands for, the map loaded and saved, a check of
// every line ("Check", nothing written) and the import itself with its progress and Cancel.
class TImportTransactionsForm : public QDialog {
    Q_OBJECT
public:
    // `backup` runs the backup offered before the import; true when one was written.
    TImportTransactionsForm(const Book& book, std::function<bool()> backup, QWidget* parent = nullptr);

    static void run(const Book& book, std::function<bool()> backup, QWidget* parent);

    // The rows of the grid that show the file: the first is the field choosers.
    static constexpr int kPreviewRows = 20;

    QLineEdit* fileEdit() const { return edtFile_; }
    QTableWidget* grid() const { return grid_; }
    QTableWidget* kindsTable() const { return tblKinds_; }
    QComboBox* fieldChooser(int column) const;
    QComboBox* defaultKindBox() const { return cboDefaultKind_; }
    QPushButton* checkButton() const { return btnCheck_; }
    QPushButton* importButton() const { return btnImport_; }
    QPushButton* cancelButton() const { return btnCancel_; }
    QPushButton* closeButton() const { return btnClose_; }
    QListWidget* resultList() const { return lstResult_; }
    QString statusText() const;
    int progress() const;
    bool running() const { return running_; }

    // The map as the window shows it.
    ImportMap::Map currentMap() const;
    // Shows the file (its first rows and its values of the type column) under the map.
    void loadFile(const QString& path);
    void applyMap(const ImportMap::Map& map);

    void btnBrowseClick();
    void btnLoadMapClick();
    void btnSaveMapClick();
    void btnCheckClick();
    void btnImportClick();
    void btnCancelClick() { cancelRequested_ = true; }
    // Shows the line of a "Line N:" entry of the result list.
    void showLine(QListWidgetItem* item);

protected:
    void reject() override;

private:
    friend class ImportTransactionsSink;
    void setRunning(bool running);
    void refreshKinds();
    QString mapStartName() const;
    bool runImport(bool dryRun);

    Book book_;
    Tdm& dm_;
    std::function<bool()> backup_;
    ImportMap::Map map_;  // the map loaded, for what the window does not show
    QString path_;
    QStringList headings_;
    QLineEdit* edtFile_ = nullptr;
    QPushButton* btnBrowse_ = nullptr;
    QPushButton* btnLoadMap_ = nullptr;
    QPushButton* btnSaveMap_ = nullptr;
    QComboBox* cboDelimiter_ = nullptr;
    QComboBox* cboEncoding_ = nullptr;
    QComboBox* cboDateFormat_ = nullptr;
    QComboBox* cboDefaultKind_ = nullptr;
    QComboBox* cboDefaultNameType_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QTableWidget* tblKinds_ = nullptr;
    QPushButton* btnCheck_ = nullptr;
    QPushButton* btnImport_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnClose_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QListWidget* lstResult_ = nullptr;
    bool running_ = false;
    bool cancelRequested_ = false;
    // The grid's choosers and the kinds table show the map (false while a loaded map is put in).
    bool widgetsHoldMap_ = false;
};
