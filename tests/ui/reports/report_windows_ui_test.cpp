/*
 * Exercises the report windows through Qt Test. It covers period selection, checks on custom
 * reports, filing with its limit checkup, independent expenditure filers, the year-and-term
 * question, cancelled generation, the saved-PDF notice, the preview and the report check window.
 * These windows run modally inside RunReportForFilingCommand, so a ModalScript polls on a
 * zero-interval timer and acts on each modal window in turn. The ReportWindows fixture fixes the
 * clock and current cycle. It replaces the checkup, credential and electronic-filing steps with
 * seams that count or record their calls, so tests assert on what would have been filed.
 */
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <functional>

#include "store/periods.h"
#include "platform/clock.h"
#include "platform/document_opener.h"
#include "platform/printer_list.h"
#include "ui/reports/report_commands_ui.h"
#include "core/reports/report_fixture.h"
#include "ui/reports/report_preview_form.h"
#include "ui/base/date_field.h"
#include "ui/reports/report_selection_form.h"
#include "ui/reports/report_check_form.h"
#include "ui/ledger/mtype_transaction_form.h"
#include "ui/names/name_entry_form.h"
#include "core/committee/book.h"
#include "ui/base/file_dialogs.h"
#include "store/opt_data.h"
#include "ui/base/status_form.h"

namespace {

// Acts on the modal windows as they come up, in the order given. A window the script does not
// expect is reported and closed, so that a wrong path cannot hang the test.
class ModalScript {
public:
    ModalScript() {
        // A zero-interval timer fires on each pass of the event loop, and keeps firing while a
        // modal exec() blocks the test's own code.
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    // Queues a step that takes only a window of class T. A window of another class leaves the step
    // waiting.
    template <class T>
    ModalScript& then(std::function<void(T*)> act) {
        steps_.push_back([act](QWidget* w) {
            auto* t = qobject_cast<T*>(w);
            // Returning false hands the window back to poll, which treats it as unexpected.
            if (!t) return false;
            act(t);
            return true;
        });
        return *this;
    }
    // True once every queued step has acted. Tests use this to prove each expected window came up.
    bool finished() const { return steps_.empty(); }

private:
    void poll() {
        QWidget* w = QApplication::activeModalWidget();
        // A hidden window, or the one just acted on, is skipped until another modal window becomes
        // active.
        if (!w || !w->isVisible() || w == last_) return;
        if (!steps_.empty() && steps_.front()(w)) {
            steps_.pop_front();
            last_ = w;  // one act per window; the next act waits for another window
            return;
        }
        // The status window comes and goes by itself while pages are made.
        if (qobject_cast<TStatusForm*>(w)) return;
        // The count is of polls, not of windows: an unexpected window must stay up for about 2000
        // timer passes before it fails the test. Only QDialogs can be rejected, and the count then
        // starts again.
        if (++strangers_ > 2000) {
            ADD_FAILURE() << "unexpected window " << w->metaObject()->className();
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            strangers_ = 0;
        }
    }

    QTimer timer_;
    // Pending acts, front first; each returns whether it took the window.
    std::deque<std::function<bool(QWidget*)>> steps_;
    // Window acted on last, so one window is never handed to two steps.
    QWidget* last_ = nullptr;
    // Polls spent on windows that no step took.
    int strangers_ = 0;
};

// Finds the row whose period has the given cycle and id, and makes it current at the period-name
// column. An unknown pair fails the test and leaves the selection as it was.
void selectPeriod(TReportSelectionForm* w, int cycle, int periodId) {
    for (int r = 0; r < w->periods().size(); ++r)
        if (w->periods()[r].cycle == cycle && w->periods()[r].periodId == periodId) {
            w->grdPeriods()->setCurrentCell(r, TReportSelectionForm::ColPeriodName);
            return;
        }
    ADD_FAILURE() << "no period " << cycle << "/" << periodId;
}

// Runs each test at 10:00 on 15 May 2024 in cycle 2024. The seams count checkup calls, answer the
// credential question with a fixed user and password, and keep the filing request and report
// context in filed and filedContext.
class ReportWindows : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        Clock::setFixed(QDateTime(QDate(2024, 5, 15), QTime(10, 0)));
        env.dm().opt().CurrentCycle = 2024;
        // Queued file names are cleared before and after each test, so one test's name never
        // answers another's save dialog.
        FileDialogs::clearNextFileNames();
        seams.runCheckup = [this] { ++checkups; };
        seams.askFilingCredentials = [](QString* user, QString* password) {
            *user = QStringLiteral("treasurer");
            *password = QStringLiteral("secret");
            return true;
        };
        seams.fileElectronically = [this](TLedraReport& report, const FilingRequest& request) {
            filed = request;
            filedContext = report.context();
        };
    }
    void TearDown() override {
        // An invalid QDateTime releases the fixed clock.
        Clock::setFixed(QDateTime());
        FileDialogs::clearNextFileNames();
    }
    // Runs the filing command with no parent window, a fresh Book for kFiler and the one-entry
    // printer list.
    void run() { RunReportForFilingCommand(nullptr, Book(env.dm(), kFiler), printers, seams); }
    // Chooses file output on the setup window and accepts it; the file name comes from
    // FileDialogs' queue.
    static void chooseFile(TReportSetupForm* w) {
        w->rbFile()->setChecked(true);
        w->btnOk()->click();
    }

    FixedPrinterList printers{{PrinterList::kPdfPrinterName}};
    ReportSeams seams;
    int checkups = 0;
    std::optional<FilingRequest> filed;
    ReportContext filedContext;
    // Temporary directory for report files, removed with the fixture.
    QTemporaryDir dir;
};

TEST_F(ReportWindows, SelectionStandsOnTheLastEndedPeriodAndDoubleClickRuns) {
    TReportSelectionForm w(env.dm(), *ReadReportCommittee(env.dm(), kFiler), QDate(2024, 5, 15), true);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Report Selection"));
    EXPECT_EQ(w.lblText()->text(), QStringLiteral("Select Period for report from list or select beginning and ending "
                                                  "dates for custom report."));
    QStringList headers;
    for (int c = 0; c < w.grdPeriods()->columnCount(); ++c) headers << w.grdPeriods()->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{"First Filing Dt", "Filing Through", "Cycle", "Period Name", "Begin Date",
                                    "End Through"}));
    // On 15 May 2024 the selected row is the 1st quarter, which ended 31 March. Its six cells are
    // compared in column order.
    const int row = w.selectedRow();
    ASSERT_GE(row, 0);
    QStringList cells;
    for (int c = 0; c < 6; ++c) cells << w.grdPeriods()->item(row, c)->text();
    EXPECT_EQ(cells, (QStringList{"04/01/2024", "04/15/2024", "2024", "2024 1st Quarter Report", "01/01/2024",
                                  "03/31/2024"}));
    EXPECT_TRUE(w.rbPredefined()->isChecked());
    w.show();
    QTableWidget* g = w.grdPeriods();
    // The columns fill the grid's width.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();
    // The header length matches the viewport width only when the columns stretch to fill it.
    EXPECT_EQ(g->horizontalHeader()->length(), g->viewport()->width());
    g->scrollToItem(g->item(row, 3));
    const QPoint at = g->visualItemRect(g->item(row, 3)).center();
    // The click makes the row current; the double-click then accepts the window with that period.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    const ReportSelection s = w.selection();
    // Accepted by double-click, the selection is neither electronic nor custom.
    EXPECT_FALSE(s.fileElectronically);
    EXPECT_FALSE(s.custom);
    EXPECT_EQ(s.period.name, QStringLiteral("2024 1st Quarter Report"));
}

TEST_F(ReportWindows, CustomReportIsCheckedBeforeTheWindowCloses) {
    TReportSelectionForm w(env.dm(), *ReadReportCommittee(env.dm(), kFiler), QDate(2024, 5, 15), true);
    EXPECT_EQ(w.edtReportName()->text(), QStringLiteral("Custom Report"));
    // Before Custom is chosen, the begin date shows today.
    EXPECT_EQ(w.edtPeriodBegin()->date(), QDate(2024, 5, 15));
    w.show();
    QTest::mouseClick(w.rbCustom(), Qt::LeftButton);
    // From the period the list stood on, its last day included.
    EXPECT_EQ(w.edtCycleStart()->date(), QDate(2021, 1, 1));
    EXPECT_EQ(w.edtPeriodBegin()->date(), QDate(2024, 1, 1));
    EXPECT_EQ(w.edtPeriodEnd()->date(), QDate(2024, 3, 31));
    struct Case {
        QDate cycleStart, begin, end;
        const char* description;
        const char* message;  // empty: accepted
    };
    const QDate d(2024, 4, 1);
    // The cases run in order on one window. A blank description, equal begin and end dates, and a
    // cycle start after the period start are each refused with one message while the window stays
    // open. The last case is valid and accepts.
    for (const Case& c : {Case{d, d, d.addDays(5), "", "Filing Period Description is required."},
                          Case{d, d, d, "Spring", "Period Start Date must be less than Period End Date."},
                          Case{d.addDays(1), d, d.addDays(5), "Spring",
                               "Cycle Start Date must be less than Period Start Date."},
                          Case{d, d, d.addDays(5), "Spring", ""}}) {
        env.prompter().clear();
        w.edtCycleStart()->setDate(c.cycleStart);
        w.edtPeriodBegin()->setDate(c.begin);
        w.edtPeriodEnd()->setDate(c.end);
        w.edtDescription()->setText(QString::fromLatin1(c.description));
        // File is pressed, so the accepted selection is marked for electronic filing.
        w.btnFile()->click();
        if (*c.message) {
            EXPECT_EQ(env.prompter().texts(), QStringList{QString::fromLatin1(c.message)});
            EXPECT_TRUE(w.isVisible()) << c.message;
        } else {
            EXPECT_TRUE(env.prompter().texts().isEmpty());
            EXPECT_EQ(w.result(), QDialog::Accepted);
        }
    }
    const ReportSelection s = w.selection();
    EXPECT_TRUE(s.custom);
    EXPECT_TRUE(s.fileElectronically);
    // The selection keeps the last case's dates: cycle start and begin are both 1 April 2024.
    EXPECT_EQ(s.cycleStart, d);
    EXPECT_EQ(s.periodBegin, d);
    EXPECT_EQ(s.description, QStringLiteral("Spring"));
}

TEST_F(ReportWindows, CustomReportDatesAreTypedAsInEveryDateField) {
    TReportSelectionForm w(env.dm(), *ReadReportCommittee(env.dm(), kFiler), QDate(2024, 5, 15), true);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.rbCustom(), Qt::LeftButton);
    w.edtDescription()->setText(QStringLiteral("Year end"));
    // A click anywhere in a filled field, then the date typed over it.
    struct Case {
        DateField* field;
        QString typed;
        QDate expected;
    };
    // The second date is typed without slashes and must still read as 07/01/2026.
    for (const Case& c : {Case{w.edtCycleStart(), QStringLiteral("01/01/2025"), QDate(2025, 1, 1)},
                          Case{w.edtPeriodBegin(), QStringLiteral("07012026"), QDate(2026, 7, 1)},
                          Case{w.edtPeriodEnd(), QStringLiteral("12/31/2026"), QDate(2026, 12, 31)}}) {
        // Focus moves away first, so each click enters its field afresh.
        w.edtReportName()->setFocus();
        // x = width - 4 is near the field's right edge, far from where the date starts.
        QTest::mouseClick(c.field, Qt::LeftButton, {}, QPoint(c.field->width() - 4, 4));
        QTest::keyClicks(c.field, c.typed);
        EXPECT_EQ(c.field->date(), c.expected) << c.typed.toStdString() << " shows " << c.field->displayText().toStdString();
        EXPECT_EQ(c.field->displayText(), c.expected.toString(QStringLiteral("MM/dd/yyyy")));
    }
    // Not a real date: named as such, in its field, and the window stays.
    w.edtPeriodEnd()->setFocus();
    w.edtPeriodEnd()->selectAll();
    // The text fits the date format but names a day that does not exist.
    QTest::keyClicks(w.edtPeriodEnd(), QStringLiteral("02/30/2026"));
    w.btnRun()->click();
    EXPECT_EQ(env.prompter().texts(), QStringList{QStringLiteral("'02/30/2026' is not a valid date")});
    EXPECT_EQ(w.focusWidget(), w.edtPeriodEnd());
    EXPECT_TRUE(w.isVisible());

    // setDate replaces the bad text. Run then accepts with the three typed dates.
    w.edtPeriodEnd()->setDate(QDate(2026, 12, 31));
    w.btnRun()->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    const ReportSelection s = w.selection();
    EXPECT_EQ(s.cycleStart, QDate(2025, 1, 1));
    EXPECT_EQ(s.periodBegin, QDate(2026, 7, 1));
    EXPECT_EQ(s.periodEnd, QDate(2026, 12, 31));
}

// Filing a regular period runs the limit check first; a special period and a custom report do not.
TEST_F(ReportWindows, FilingRunsTheCheckupOnlyForRegularPeriods) {
    struct Case {
        int cycle, periodId;  // 0: custom
        int checkups;
    };
    // 2018/6 is a special period, 2024/7 a regular one, and 0/0 a custom report; only the regular
    // one counts a checkup.
    for (const Case& c : {Case{2018, 6, 0}, Case{2024, 7, 1}, Case{0, 0, 0}}) {
        checkups = 0;
        filed.reset();
        // A fresh script per case, so leftover steps from one case cannot act in the next.
        ModalScript script;
        script.then<TReportSelectionForm>([c](TReportSelectionForm* w) {
            if (c.cycle == 0) {
                w->rbCustom()->click();
                w->edtDescription()->setText(QStringLiteral("Through May"));
            } else {
                selectPeriod(w, c.cycle, c.periodId);
            }
            w->btnFile()->click();
        });
        run();
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(checkups, c.checkups) << c.cycle << "/" << c.periodId;
        ASSERT_TRUE(filed.has_value());
        EXPECT_EQ(filed->cycle, c.cycle);
        EXPECT_EQ(filed->periodId, c.periodId);
        EXPECT_EQ(filed->custom, c.cycle == 0);
        EXPECT_EQ(filed->userName, QStringLiteral("treasurer"));
    }
    // After the loop, filed holds the custom case: the report name defaults to Custom Report, and
    // the description became the context's reporting period.
    EXPECT_EQ(filed->reportName, QStringLiteral("Custom Report"));
    EXPECT_EQ(filedContext.reportingPeriod, QStringLiteral("Through May"));
}

TEST_F(ReportWindows, IndependentExpenditureFilerReportsTheCycleToToday) {
    // Committee type 14 is set directly in the table for filer 100-0001.
    env.exec(QStringLiteral("UPDATE ORGS SET COMMITTEETYPEID = 14 WHERE FILERID = '100-0001'"));
    name(1, 4, QStringLiteral("ACME PRINTING"));
    row(1, 100, 400, "80.00", QDate(2024, 5, 2));
    QString text;
    ModalScript script;
    script.then<TReportSelectionForm>([&](TReportSelectionForm* w) {
        text = w->lblText()->text();
        // This filer gets no period grid, only the explanatory text.
        EXPECT_EQ(w->grdPeriods(), nullptr);
        w->btnFile()->click();
    });
    run();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(text, QStringLiteral("Corporation organizations only file complete reports.  No report select is "
                                   "availble for this type of commitee"));
    // The checkup still runs once. The filing spans 1 January 2021 to today, 15 May 2024, with
    // cycle and period id both 0.
    EXPECT_EQ(checkups, 1);
    ASSERT_TRUE(filed.has_value());
    EXPECT_EQ(filed->cycle, 0);
    EXPECT_EQ(filed->periodId, 0);
    EXPECT_EQ(filed->reportName, QStringLiteral("Independent Expenditure Report"));
    EXPECT_EQ(filed->periodBegin, QDate(2021, 1, 1));
    EXPECT_EQ(filed->periodEnd, QDate(2024, 5, 15));
    // The filing period is today's date in the shown format.
    EXPECT_EQ(filedContext.filingPeriod, QStringLiteral("May 15,2024"));

    // Run: the cover and schedule D-1, written to a file.
    const QString path = dir.filePath(QStringLiteral("ie.pdf"));
    // The save dialog takes this queued path instead of asking.
    FileDialogs::setNextFileName(path);
    ModalScript again;
    again.then<TReportSelectionForm>([](TReportSelectionForm* w) { w->btnRun()->click(); })
        .then<TReportSetupForm>(&ReportWindows::chooseFile);
    run();
    EXPECT_TRUE(again.finished());
    EXPECT_GT(QFileInfo(path).size(), 0);
    // One message: the save notice, with the path in native separators.
    EXPECT_EQ(env.prompter().texts(), QStringList{"Report saved to " + QDir::toNativeSeparators(path) + "."});
}

TEST_F(ReportWindows, IndependentExpenditureFilerWithoutACycleIsToldBeforeAnyWindow) {
    env.exec(QStringLiteral("UPDATE ORGS SET COMMITTEETYPEID = 14 WHERE FILERID = '100-0001'"));
    // Cycles 0 and 1990 are both refused before any window opens. The text is whatever
    // IndependentReportCycleMessage gives for that cycle, and it must point to File > Set current
    // period.
    for (const int cycle : {0, 1990}) {
        env.prompter().clear();
        checkups = 0;
        filed.reset();
        env.dm().opt().CurrentCycle = cycle;
        ModalScript script;  // no window is expected: any that comes up is reported and closed
        run();
        EXPECT_TRUE(script.finished());
        // Neither the checkup nor filing ran.
        EXPECT_EQ(checkups, 0);
        EXPECT_FALSE(filed.has_value());
        EXPECT_EQ(env.prompter().texts(), QStringList{IndependentReportCycleMessage(cycle)}) << cycle;
        EXPECT_TRUE(env.prompter().texts().value(0).contains(QStringLiteral("File > Set current period")));
    }
}

// A candidate committee without office or election year is asked for them; a 4-year office in
// cycle 2024 reports To Date from the start of cycle 2022.
TEST_F(ReportWindows, YearAndTermAskedWhenTheRecordLacksThem) {
    env.exec(QStringLiteral("UPDATE ORGS SET COMMITTEETYPEID = 1 WHERE FILERID = '100-0001'"));
    QStringList years;
    ModalScript script;
    script
        .then<TReportSelectionForm>([](TReportSelectionForm* w) {
            selectPeriod(w, 2024, 7);
            w->btnFile()->click();
        })
        .then<TYearAndTermForm>([&](TYearAndTermForm* w) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Year and Term"));
            // The question opens on year 2010 and term 2 for this committee.
            EXPECT_EQ(w->cmbYear()->currentText(), QStringLiteral("2010"));
            EXPECT_EQ(w->cmbTerm()->currentText(), QStringLiteral("2"));
            for (int i = 0; i < w->cmbYear()->count(); ++i) years << w->cmbYear()->itemText(i);
            w->cmbYear()->setCurrentText(QStringLiteral("2024"));
            w->cmbTerm()->setCurrentText(QStringLiteral("4"));
            w->btnOk()->click();
        });
    run();
    EXPECT_TRUE(script.finished());
    // The year list reaches at least 2026.
    EXPECT_TRUE(years.contains(QStringLiteral("2026")));
    ASSERT_TRUE(filed.has_value());
    // Election year 2024 with a 4-year term starts To Date at cycle 2022's begin date, while the
    // period still starts on 1 April 2024.
    EXPECT_EQ(filedContext.cycleStart, CycleBeginDate(env.dm(), 2022));
    EXPECT_EQ(filedContext.periodBegin, QDate(2024, 4, 1));

    // Cancelled: nothing is reported.
    filed.reset();
    ModalScript cancelled;
    cancelled
        .then<TReportSelectionForm>([](TReportSelectionForm* w) {
            selectPeriod(w, 2024, 7);
            // Run is pressed instead of File. Rejecting the question then stops the report before
            // anything is filed.
            w->btnRun()->click();
        })
        .then<TYearAndTermForm>([](TYearAndTermForm* w) { w->reject(); });
    run();
    EXPECT_TRUE(cancelled.finished());
    EXPECT_FALSE(filed.has_value());
}

TEST_F(ReportWindows, CancelWhileGeneratingLeavesNoFile) {
    name(1, 4, QStringLiteral("ACME PRINTING"));
    // Eighty payments, one a day from 2 January 2024, give the generation many rows to work
    // through.
    for (int id = 1; id <= 80; ++id) row(id, 100, 400, "10.00", QDate(2024, 1, 1).addDays(id));
    const QString path = dir.filePath(QStringLiteral("q1.pdf"));
    FileDialogs::setNextFileName(path);
    QString status;
    ModalScript script;
    script.then<TReportSelectionForm>([](TReportSelectionForm* w) { w->btnRun()->click(); })
        .then<TReportSetupForm>(&ReportWindows::chooseFile)
        .then<TStatusForm>([&](TStatusForm* w) {
            status = w->windowTitle();
            // Cancelling on the status window stops generation. No file, whole or partial, may
            // remain in the directory.
            w->btnCancelClick();
        });
    run();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(status, QStringLiteral("Report Status"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
    ASSERT_EQ(env.prompter().texts().size(), 1);
    // One message, with the prefix shown.
    EXPECT_TRUE(env.prompter().texts()[0].startsWith(QLatin1String("Excection generating report. ")));
}

TEST_F(ReportWindows, APdfSavedIsAnnouncedWithAButtonThatOpensIt) {
    // Records each address it is asked to open and returns the result set for the case.
    struct Opener : DocumentOpener {
        int open(const QString& address) override {
            opened << address;
            return result;
        }
        QStringList opened;
        int result = kOpened;
    } opener;
    // A one-account list laid out directly, without the report windows.
    const ReportLayoutFunction layout = [](const ReportLayoutOptions& o, const PageFlow& p) {
        return LayoutAccountsReport(kFiler, {{QStringLiteral("100"), QStringLiteral("Cash"), QStringLiteral("Asset"), {}}}, o, p);
    };
    const QString path = dir.filePath(QStringLiteral("accounts.pdf"));
    const QString saved = QStringLiteral("Report saved to %1.").arg(QDir::toNativeSeparators(path));
    struct Case {
        const char* what;
        std::optional<Prompter::Answer> answer;
        int openResult;
        QStringList texts;
        int opened;
    };
    // With no queued answer the notice is closed with OK. Yes takes Open. kNoAssociation adds a
    // second message naming the path.
    const Case cases[] = {
        {"OK", std::nullopt, DocumentOpener::kOpened, {saved}, 0},
        {"Open", Prompter::Answer::Yes, DocumentOpener::kOpened, {saved}, 1},
        {"Open without a viewer", Prompter::Answer::Yes, DocumentOpener::kNoAssociation,
         {saved, QStringLiteral("No program to show PDF files was found. Open %1 yourself.").arg(QDir::toNativeSeparators(path))},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is removed first, so each case's size check sees a newly written file.
        QFile::remove(path);
        env.prompter().clear();
        opener.opened.clear();
        opener.result = c.openResult;
        if (c.answer) env.prompter().queueAnswer(*c.answer);
        FileDialogs::setNextFileName(path);
        SaveReportPagesToFile(nullptr, env.dm(), layout, QStringLiteral("Account List Report.pdf"), opener);
        EXPECT_TRUE(QFileInfo(path).size() > 0);
        EXPECT_EQ(env.prompter().texts(), c.texts);
        // In every case the notice is recorded with &Open in its title field.
        EXPECT_EQ(env.prompter().messages().value(0).title, QStringLiteral("&Open"));
        ASSERT_EQ(opener.opened.size(), c.opened);
        if (c.opened) {
            // The opener receives a URL whose local file is the saved path.
            EXPECT_EQ(QUrl(opener.opened[0]).toLocalFile(), path);
        }
    }
}

// The preview opens at 100 %, pages through and, with no printer installed, says so on "Print".
TEST_F(ReportWindows, PreviewPagesThroughAndPrintNeedsAPrinter) {
    name(1, 4, QStringLiteral("ACME PRINTING"));
    row(1, 100, 400, "10.00", QDate(2024, 2, 1));
    int pages = 0, afterNext = 0;
    double zoom = 0;
    QString title;
    ModalScript script;
    script.then<TReportSelectionForm>([](TReportSelectionForm* w) { w->btnRun()->click(); })
        .then<TReportSetupForm>([](TReportSetupForm* w) { w->btnOk()->click(); })
        .then<TReportPreviewForm>([&](TReportPreviewForm* w) {
            title = w->windowTitle();
            pages = w->pageCount();
            zoom = w->zoomFactor();
            // The preview is made active so that PageDown reaches it.
            QApplication::setActiveWindow(w);
            // PageDown moves from page 1 to page 2.
            QTest::keyClick(w, Qt::Key_PageDown);
            afterNext = w->currentPage();
            // The fixture's printer list holds only the PDF entry, and Print answers with the
            // no-printers message.
            w->printClick();
            w->accept();
        });
    run();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(title, QStringLiteral("Report Preview"));
    EXPECT_EQ(pages, 3);  // the two summary pages and schedule D-1
    EXPECT_DOUBLE_EQ(zoom, 1.0);
    EXPECT_EQ(afterNext, 2);
    EXPECT_EQ(env.prompter().texts(),
              QStringList{"No Printers intalled.  Setup at least one printer in Windows and select a default."});
}

}  // namespace

namespace {

// A vendor without a city paid in the second quarter of 2024: an ADDRESS error on name 2, and
// cash below zero on the day of the payment (a CASH warning on row 1).
class ReportCheckWindows : public ReportWindows {
protected:
    void SetUp() override {
        ReportWindows::SetUp();
        name(2, 4, QStringLiteral("PRINT SHOP"));
        // The city is blanked in the table to cause the ADDRESS error on name 2.
        env.exec(QStringLiteral("UPDATE NAMELIST SET CITY = '' WHERE NAMEID = 2"));
        // Payment of 80.00 on 2 May 2024 to name 2; this row carries the CASH warning.
        row(1, 100, 700, "80.00", QDate(2024, 5, 2), 2);
        // Rows of the quarter are changed from here whatever the current period.
        env.dm().opt().DisablePeriodCheck = true;
    }
    // Context for the 2nd quarter of 2024, period 7, built from the fixture's kCycleStart, kBegin
    // and kEnd.
    ReportContext quarter() {
        ReportContext c;
        c.cycleStart = kCycleStart;
        c.periodBegin = kBegin;
        c.periodEnd = kEnd;
        c.cycle = 2024;
        c.periodId = 7;
        c.reportName = QStringLiteral("2024 2nd Quarter Report");
        return c;
    }
    // Row of the finding whose reference cell matches, or -1 after failing the test.
    static int rowOf(TReportCheckForm* w, const QString& reference) {
        for (int r = 0; r < w->grdFindings()->rowCount(); ++r)
            if (w->grdFindings()->item(r, TReportCheckForm::ColReference)->text() == reference) return r;
        ADD_FAILURE() << "no finding for " << reference.toStdString();
        return -1;
    }
    // Clicks and then double-clicks the code cell; the click makes the row current first.
    static void doubleClick(TReportCheckForm* w, int row) {
        QTableWidget* g = w->grdFindings();
        QTableWidgetItem* item = g->item(row, TReportCheckForm::ColCode);
        g->scrollToItem(item);
        const QPoint at = g->visualItemRect(item).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    }
};

TEST_F(ReportCheckWindows, ADoubleClickedFindingOpensItsRowOrName) {
    TReportCheckForm w(Book(env.dm(), kFiler), *ReadReportCommittee(env.dm(), kFiler), quarter());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Report Check"));
    QStringList shown;
    for (int r = 0; r < w.grdFindings()->rowCount(); ++r)
        shown << w.grdFindings()->item(r, 0)->text() + QLatin1Char(' ') + w.grdFindings()->item(r, 1)->text() +
                     QLatin1Char(' ') + w.grdFindings()->item(r, 2)->text();
    // Each finding reads as code, severity and reference, with N: before a name id and T: before a
    // transaction row id.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("ADDRESS error N:2"), QStringLiteral("CASH warning T:1")}));
    EXPECT_EQ(w.lblTotals()->text(), QStringLiteral("Errors: 1, warnings: 1"));
    // File Anyway is hidden when the window is opened directly, outside filing.
    EXPECT_FALSE(w.btnFileAnyway()->isVisibleTo(&w));
    w.show();

    // The row opens in its entry window, in edit mode; its amount changed there is saved.
    QString amount;
    bool editMode = false;
    ModalScript script;
    script.then<TMTypeTransactionForm>([&](TMTypeTransactionForm* e) {
        amount = e->edtAmount()->text();
        // Edit mode is recognised by the Next button being hidden.
        editMode = !e->btnNext()->isVisible();
        QLineEdit* field = e->edtAmount();
        field->setFocus(Qt::TabFocusReason);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, QStringLiteral("60"));
        e->btnOk()->click();
        // A window still visible means the save was refused. It is rejected so the modal loop
        // ends.
        if (e->isVisible()) {
            ADD_FAILURE() << "not saved: " << env.prompter().texts().join(QLatin1Char('|')).toStdString();
            e->reject();
        }
    });
    doubleClick(&w, rowOf(&w, QStringLiteral("T:1")));
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(editMode);
    EXPECT_TRUE(amount.contains(QLatin1String("80.00"))) << amount.toStdString();
    // The changed amount reaches the table.
    EXPECT_DOUBLE_EQ(env.value(QStringLiteral("SELECT AMOUNT FROM TRANSACT WHERE TRANSID = 1")).toDouble(), 60.0);

    // The name opens in the name window, where the city is entered; Check Again finds the rest.
    ModalScript names;
    names.then<TNameEntryForm>([&](TNameEntryForm* n) {
        auto* city = qobject_cast<QLineEdit*>(n->editor(QStringLiteral("CITY")));
        ASSERT_NE(city, nullptr);
        EXPECT_EQ(n->record().value(QStringLiteral("NAME")).toString(), QStringLiteral("PRINT SHOP"));
        // setText is enough here, because the check is of the save and the re-check, not of
        // typing.
        city->setText(QStringLiteral("TUCSON"));
        n->btnOk()->click();
        if (n->isVisible()) {
            ADD_FAILURE() << "name not saved";
            n->reject();
        }
    });
    doubleClick(&w, rowOf(&w, QStringLiteral("N:2")));
    EXPECT_TRUE(names.finished());
    // Check Again re-reads the findings: the address error is gone and the CASH warning on T:1
    // remains.
    w.btnCheckAgain()->click();
    ASSERT_EQ(w.grdFindings()->rowCount(), 1);
    EXPECT_EQ(w.grdFindings()->item(0, TReportCheckForm::ColReference)->text(), QStringLiteral("T:1"));
}

TEST_F(ReportCheckWindows, FilingStopsAtErrorsUnlessFiledAnyway) {
    // With the address error present, File leads to the check window showing File Anyway. Close
    // files nothing; File Anyway files.
    for (const bool fileAnyway : {false, true}) {
        SCOPED_TRACE(fileAnyway ? "file anyway" : "cancel");
        filed.reset();
        bool offered = false;
        ModalScript script;
        script
            .then<TReportSelectionForm>([](TReportSelectionForm* w) {
                selectPeriod(w, 2024, 7);
                w->btnFile()->click();
            })
            .then<TReportCheckForm>([&](TReportCheckForm* w) {
                offered = w->btnFileAnyway()->isVisible();
                (fileAnyway ? w->btnFileAnyway() : w->btnClose())->click();
            });
        run();
        EXPECT_TRUE(script.finished());
        EXPECT_TRUE(offered);
        EXPECT_EQ(filed.has_value(), fileAnyway);
    }

    // Without errors filing goes on at once.
    env.exec(QStringLiteral("UPDATE NAMELIST SET CITY = 'TUCSON' WHERE NAMEID = 2"));
    filed.reset();
    ModalScript script;
    script.then<TReportSelectionForm>([](TReportSelectionForm* w) {
        selectPeriod(w, 2024, 7);
        w->btnFile()->click();
    });
    run();
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(filed.has_value());
}

TEST_F(ReportCheckWindows, CheckReportShowsTheFindingsOfTheChosenPeriod) {
    std::optional<ReportContext> checked;
    // The check seam records the context instead of showing the window.
    seams.showReportCheck = [&](const Book&, const ReportCommittee&, const ReportContext& c) { checked = c; };
    ModalScript script;
    script.then<TReportSelectionForm>([](TReportSelectionForm* w) {
        EXPECT_EQ(w->btnCheck()->text(), QStringLiteral("Check Report"));
        selectPeriod(w, 2024, 7);
        w->btnCheck()->click();
    });
    run();
    EXPECT_TRUE(script.finished());
    ASSERT_TRUE(checked.has_value());
    EXPECT_EQ(checked->periodBegin, kBegin);
    EXPECT_EQ(checked->periodEnd, kEnd);
    // Check Report runs neither the checkup nor filing.
    EXPECT_EQ(checkups, 0);
    EXPECT_FALSE(filed.has_value());
}

}  // namespace
