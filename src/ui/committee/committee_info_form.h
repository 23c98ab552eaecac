#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

#include "ui/base/field_binder.h"

class CommitteeTable;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class Tdm;

// "Committee Properties": the wizard in which a committee is created or changed. It works on
// the committee record set as the caller left it: appending a new record (the filer ID can be
// typed) or standing on the open committee (the filer ID is fixed). Every value typed goes into
// the record at once; Finish stores it, Cancel drops it.
class TCommitteeInfoForm : public QDialog {
    Q_OBJECT
public:
    enum Page { PageCommittee, PageContinued, PageChairman, PageTreasurer, PageCandidate, PageDesignee };

    // Reads the state, office, county and committee-type lists; a failing read throws DbError.
    TCommitteeInfoForm(Tdm& dm, CommitteeTable& orgs, QWidget* parent = nullptr);

    // Shows the wizard modally; true when it closed with OK (the record is then stored).
    static bool execute(Tdm& dm, CommitteeTable& orgs, QWidget* parent = nullptr);

    QTabWidget* pages() const { return pages_; }
    QPushButton* btnNext() const { return btnNext_; }
    QPushButton* btnPrev() const { return btnPrev_; }
    QPushButton* btnFinish() const { return btnFinish_; }
    QPushButton* btnCancel() const { return btnCancel_; }
    // The entry field bound to an ORGS column (nullptr when the wizard does not show it).
    QWidget* editor(const QString& column) const { return fields_.editor(column); }
    bool candidatePageVisible() const;

    // What is given after a successful store when sounds are on; the system beep unless set.
    void setSuccessSound(std::function<void()> sound) { successSound_ = std::move(sound); }

    void btnNextClick();
    void btnPrevClick();
    void btnFinishClick();
    void btnCancelClick();

    // Escape and the window's close button go through btnCancelClick.
    void reject() override;

private:
    QLineEdit* textEdit(const QString& column, bool upperCase);
    QLineEdit* filerIdEdit(const QString& column);
    QLineEdit* zipEdit(const QString& column);
    QLineEdit* phoneEdit(const QString& column);
    QComboBox* stateCombo(const QString& column);
    QComboBox* lookupCombo(const QString& column, const QList<std::pair<int, QString>>& items, bool allowEmpty);
    QComboBox* yearCombo(const QString& column);
    // A check box storing `on` or `off`.
    QCheckBox* checkBox(const QString& column, const QString& caption, const QString& on, const QString& off);

    void buildPages();
    void write(const QString& column, const QVariant& value);
    void showCandidatePageByType();
    void goToPage(int page);
    // The first field of a page in the order Tab walks, skipping those that are off.
    static QWidget* firstField(QWidget* page);
    void updateButtons();
    // A ZIP with some but not all of its digits; false (after saying so) when one is found.
    bool zipCodesComplete();
    // A filer ID typed only in part; false (after saying so) when it is.
    bool filerIdComplete();
    // A required field left empty: the message names its page and caption, the cursor goes there.
    bool requiredFieldsFilled();
    // The page that holds the field comes to the front, with the cursor in the field.
    void showField(QWidget* field);
    // Bold captions for the fields a committee cannot be stored without.
    void markRequiredFields();

    Tdm& dm_;
    CommitteeTable& orgs_;
    QStringList states_;
    QList<std::pair<int, QString>> offices_;
    QList<std::pair<int, QString>> counties_;
    QList<std::pair<int, QString>> types_;
    int latestCycle_ = 0;

    QTabWidget* pages_ = nullptr;
    QPushButton* btnPrev_ = nullptr;
    QPushButton* btnNext_ = nullptr;
    QPushButton* btnFinish_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    FieldBinder fields_;
    QStringList zipColumns_;
    std::function<void()> successSound_;
};
