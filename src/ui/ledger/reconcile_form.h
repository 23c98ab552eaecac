#pragma once

#include <QDialog>
#include <QSet>
#include <functional>

#include "core/committee/book.h"
#include "core/ledger/reconciliation.h"

class DateField;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Reconcile": the cash account against a bank statement. The uncleared rows up to the statement
// date (a deposit's rows as one line) stand beside the statement's lines that no row matched;
// loading the bank's file ticks what it shows, the person ticks the rest. "Finish" is available
// only while the difference is 0.00; "Finish with Adjustment..." takes up a difference the books
// do not explain with one cleared row the treasurer confirms. A statement line with no row can be
// entered from here in an entry window, after which it matches the new row.
class TReconcileForm : public QDialog {
    Q_OBJECT
public:
    // Prints the reconciliation as shown.
    using Printer = std::function<void(QWidget* parent, const Book& book, const Reconciliation::FinishRequest& request,
                                       Currency opening)>;

    // Reads the last reconciliation and the uncleared rows; a failing read throws DbError.
    explicit TReconcileForm(const Book& book, QWidget* parent = nullptr);

    DateField* edtStatementDate() const { return edtDate_; }
    QLineEdit* edtBalance() const { return edtBalance_; }
    QTableWidget* grdRows() const { return grdRows_; }
    QTableWidget* grdLines() const { return grdLines_; }
    QLabel* lblDifference() const { return lblDifference_; }
    QPushButton* btnFinish() const { return btnFinish_; }
    QPushButton* btnAdjust() const { return btnAdjust_; }
    QPushButton* btnEnterLine() const { return btnEnterLine_; }
    QPushButton* btnUndo() const { return btnUndo_; }
    QPushButton* btnPrint() const { return btnPrint_; }

    void setPrinter(Printer printer);

    const QList<Reconciliation::BookItem>& items() const { return items_; }
    const QSet<int>& ticked() const { return ticked_; }
    // Ticks or unticks a row of the books' list.
    void setTicked(int item, bool on);
    // The difference now, none while the balance is no amount.
    std::optional<Currency> difference() const;

    // Reads a statement file (a map for CSV, optional) and ticks what it matches. False when the
    // file is refused (the reason has been shown; nothing changed).
    bool loadStatement(const QString& path, const QString& mapPath = QString());

    void btnStatementClick();
    void btnFinishClick();
    // Asks whether to write the adjustment that makes up the difference, naming its amount and
    // kind, and finishes with it.
    void btnAdjustClick();
    // Offers the kinds the selected statement line may be entered as.
    void btnEnterLineClick();
    // Opens the entry window of the kind in new mode with the statement line (a row of the lines
    // grid) filled in; the window re-reads when a row was saved. True when one was.
    bool enterLine(int lineRow, int kind);
    void btnUndoClick();
    void btnPrintClick();

private:
    void reread();
    void showRows();
    void showLines();
    void showTotals();
    Reconciliation::FinishRequest request() const;
    void finish(const Reconciliation::FinishRequest& request);
    void enableLineButton();

    Book book_;
    Printer printer_;
    Currency opening_;
    QList<Reconciliation::BookItem> items_;
    QSet<int> ticked_;
    QSet<int> tickedIds_;  // the first transaction of each ticked item, kept across re-reads
    QList<Reconciliation::StatementLine> lines_;
    QString statementFile_;  // the name of the file the lines come from
    Reconciliation::MatchResult match_;
    bool showing_ = false;

    DateField* edtDate_ = nullptr;
    QLineEdit* edtBalance_ = nullptr;
    QLabel* lblLast_ = nullptr;
    QLabel* lblStatement_ = nullptr;
    QTableWidget* grdRows_ = nullptr;
    QTableWidget* grdLines_ = nullptr;
    QLabel* lblOpening_ = nullptr;
    QLabel* lblCleared_ = nullptr;
    QLabel* lblDifference_ = nullptr;
    QPushButton* btnStatement_ = nullptr;
    QPushButton* btnFinish_ = nullptr;
    QPushButton* btnAdjust_ = nullptr;
    QPushButton* btnEnterLine_ = nullptr;
    QPushButton* btnUndo_ = nullptr;
    QPushButton* btnPrint_ = nullptr;
    QPushButton* btnClose_ = nullptr;
};
