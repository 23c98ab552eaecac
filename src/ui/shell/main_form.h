#pragma once

#include <QCursor>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "core/shell/menu_catalogue.h"
#include "ui/base/child_window_host.h"

class CommitteeTable;
class DocumentOpener;
class PrinterList;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class TNoticeForm;
class TSplashForm;
class Tdm;

// The main window: a multiple-document frame holding the lists and registers, with the menu bar,
// the status bar, the start-up steps (in the constructor) and the closing steps.
class TMainForm : public QMainWindow, public ChildWindowHost {
    Q_OBJECT
public:
    // Runs the start-up steps on an opened data module. When `startupFailed()` is true afterwards
    // the reason has been shown and the program is to end.
    TMainForm(Tdm& dm, const PrinterList& printers, DocumentOpener& opener, QWidget* parent = nullptr);
    ~TMainForm() override;

    Tdm& dm() { return dm_; }
    // The frame's committee record set (every committee), standing on the open committee; the
    // committee window and the committee commands work on it.
    CommitteeTable& committees();
    QMdiArea* mdiArea() const { return mdiArea_; }
    const PrinterList& printers() const { return printers_; }
    bool started() const { return started_; }
    bool startupFailed() const { return startupFailed_; }
    // Whether a window asked for the program to end (requestProgramEnd).
    bool endRequested() const { return endRequested_; }

    // --- Open committee -------------------------------------------------------------------
    // Positions the committee table on the committee, applies the menu rule and the caption.
    // False, with nothing changed, for an empty or unknown filer ID.
    bool openCommitteeByFilerId(const QString& filerId);
    // Saves and closes the child windows, disables the committee menus, drops the open Book.
    void enterNoCommitteeState();
    bool committeeOpen() const { return book_.has_value(); }
    void resetCaption();
    void applyMenuRule(MenuRule rule);

    // --- Status bar -------------------------------------------------------------------------
    // Shows the current period of the preferences in the first panel.
    void showCurrentPeriod();
    QString periodPanelText() const;
    QLabel* periodPanel() const { return periodPanel_; }

    // --- Commands ---------------------------------------------------------------------------
    // The menu entry (for a submenu: the entry that opens it), or null for an unknown id.
    QAction* menuAction(const QString& id) const;
    QMenu* menu(const QString& id) const;
    // Attaches the work of an entry; replaces what was attached before. Entries without work
    // do nothing.
    void setCommandHandler(const QString& id, std::function<void()> handler) override;
    // Whether work is attached to the menu entry.
    bool hasCommandHandler(const QString& id) const;
    void runCommand(const QString& id);

    // --- Child windows ----------------------------------------------------------------------
    // ChildWindowHost
    Book openBook() const override;
    void registerChildWindow(const QString& className, ChildWindowOpener opener, int defaultNumber = 0) override;
    QMdiSubWindow* addChildWindow(QWidget* form, int number = -1, const QString& className = QString()) override;
    QMdiSubWindow* findChildWindow(const QString& className, int number = -1) const override;
    void activateChildWindow(QMdiSubWindow* window) override;
    QWidget* frameWidget() override { return this; }
    void requestProgramEnd() override;

    QList<QMdiSubWindow*> childWindows() const;
    // Section "Restore" from the open child windows, in the frame's order.
    void saveChildWindows();
    void reopenChildWindows();
    // Closes every child window and lets pending events run.
    void closeAllChildWindows();
    void arrangeIcons();

    // --- Seams filled by other parts of the program ------------------------------------------
    // Deferred start-up: the repair of a filer ID stored without its dash, then the update check.
    void setFilerIdRepair(std::function<void()> step) { filerIdRepair_ = std::move(step); }
    void setStartupUpdateCheck(std::function<void()> step) { startupUpdateCheck_ = std::move(step); }
    // Last deferred step: what a first start without any committee offers.
    void setFirstStartOffer(std::function<void()> step) { firstStartOffer_ = std::move(step); }
    // What opens with a committee once its saved windows are back (the dashboard).
    void setCommitteeShownStep(std::function<void()> step) { committeeShown_ = std::move(step); }
    // The limit check in closing mode; called only when the open committee's data changed during
    // the run and the program is not closing for an update.
    void setCloseLimitCheck(std::function<void()> check) { closeLimitCheck_ = std::move(check); }
    // Makes a backup; true when one was written.
    void setBackupRunner(std::function<bool()> backup) { backupRunner_ = std::move(backup); }
    // Runs the backup (nothing when no backup is attached); true when one was written.
    bool runBackup();
    // Closes as File > Exit does but asks nothing (no limit check window, no backup reminder):
    // child windows recorded, preferences and placement written. For INT and TERM.
    void closeWithoutQuestions();

    // --- Splash, notice, reminder --------------------------------------------------------------
    // Where "Notice.rtf" and "ledrasplash_full.bmp" are looked for (the program's folder).
    void setProgramFolder(const QString& folder) { programFolder_ = folder; }
    TSplashForm* splash() const;
    // Takes the splash away at once, so that it never stands beside a question; the notice and
    // the filing reminder still come when its time is up.
    void closeSplash();
    TNoticeForm* notice() const;
    bool splashTimerActive() const;
    // The splash timer's work: splash away, notice, filing reminder.
    void splashTimerTimer();
    void showAbout();

    // The cursor of zoomable previews, loaded at start.
    const QCursor& zoomCursor() const { return zoomCursor_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The start-up steps, in the order the constructor runs them.
    void followPreferencesAndCalendar();
    void loadZoomCursor();
    void readPreferences();
    void showSplashWhileLoading();
    void restorePlacement();
    void showStatusBarByPreference();
    void readCommittees();
    // Opens the committee of the last run, or enters the no-committee state; false (after
    // showing why) when that failed and the program is to end.
    bool openLastCommittee();
    void postDeferredStartup();

    bool quietClose_ = false;  // closing on a signal: no questions
    void buildMenus();
    void attachStandardCommands();
    void updateWindowMenu();
    void deferredStartup();
    void formCloseQuery();
    void formClose();
    void showFilingReminder();
    void openWebSite();
    void openHandbook();
    void convertExploratory();
    void guarded(const std::function<void()>& step);

    Tdm& dm_;
    const PrinterList& printers_;
    std::unique_ptr<CommitteeTable> committees_;
    // The open committee's Book: which committee is open is the frame's to know, and only the
    // frame's; the windows it opens get the Book.
    std::optional<Book> book_;
    DocumentOpener& opener_;
    QMdiArea* mdiArea_ = nullptr;
    QLabel* periodPanel_ = nullptr;
    QLabel* secondPanel_ = nullptr;
    QTimer* splashTimer_ = nullptr;
    QPointer<TSplashForm> splash_;
    QPointer<TNoticeForm> notice_;
    QString programFolder_;
    QCursor zoomCursor_;

    QHash<QString, QAction*> actions_;
    QHash<QString, QMenu*> menus_;
    QHash<QString, std::function<void()>> handlers_;
    QList<QAction*> windowListActions_;

    struct ChildWindowKind {
        QString className;
        ChildWindowOpener opener;
        int defaultNumber = 0;
    };
    QList<ChildWindowKind> childKinds_;

    std::function<void()> filerIdRepair_;
    std::function<void()> startupUpdateCheck_;
    std::function<void()> firstStartOffer_;
    std::function<void()> committeeShown_;
    std::function<void()> closeLimitCheck_;
    std::function<bool()> backupRunner_;

    bool started_ = false;
    bool startupFailed_ = false;
    bool endRequested_ = false;
    bool firstShowDone_ = false;
    bool closed_ = false;
};
