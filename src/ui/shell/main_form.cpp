/*
 * Builds the program's multiple-document frame. The constructor runs the start-up steps in a fixed
 * order and queues deferredStartup to run once the event loop starts. The first showEvent then
 * brings back the saved child windows of an open committee. Menus come from MenuCatalogue, and
 * each leaf entry calls runCommand with its id, which runs whatever work other parts attached
 * through setCommandHandler. Which committee is open lives only in book_, and applyMenuRule
 * switches the entries between the open and no-committee states. A close event runs formCloseQuery
 * and then formClose once, each risky step inside guarded so that later ones still run.
 */
#include "ui/shell/main_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <exception>

#include "core/committee/committee_record.h"
#include "core/exchange/auto_backup.h"
#include "platform/app_paths.h"
#include "platform/document_opener.h"
#include "platform/printer_list.h"
#include "platform/prompter.h"
#include "ui/base/child_placement.h"
#include "core/shell/frame_logic.h"
#include "ui/shell/notice_form.h"
#include "store/opt_data.h"
#include "ui/shell/preferences_form.h"
#include "ui/shell/splash_form.h"
#include "store/data_events.h"
#include "store/db_error.h"
#include "store/ini_file.h"
#include "store/tdm.h"

namespace {

// The single-shot splash timer fires this long after the splash appears, and then takes it away
// and brings the notice and the filing reminder.
constexpr int kSplashMilliseconds = 4000;
// Handed to ReadMainWindowPlacement as its default geometry: left 60, top 40, 1000 by 700 pixels.
const QRect kDefaultGeometry(60, 40, 1000, 700);

// A magnifying glass, the cursor of zoomable previews.
QCursor makeZoomCursor() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The wide white strokes are painted first and the narrow black ones over them, so the glass
    // has a white rim and shows on dark and light backgrounds alike.
    p.setPen(QPen(Qt::white, 4));
    p.drawEllipse(QRectF(3, 3, 16, 16));
    p.drawLine(QPointF(17, 17), QPointF(28, 28));
    p.setPen(QPen(Qt::black, 2));
    p.drawEllipse(QRectF(3, 3, 16, 16));
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(QPointF(17, 17), QPointF(28, 28));
    p.end();
    // The hot spot is the lens centre: the ellipse spans 3 to 19 on each axis, so its middle is 3
    // + 16 / 2 = 11.
    return QCursor(pm, 11, 11);
}

// Rethrows the captured exception only to pick its text: a DbError's message(), a standard
// exception's what(), or a fixed text for anything else.
QString exceptionMessage(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const DbError& x) {
        return x.message();
    } catch (const std::exception& x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}
}  // namespace

CommitteeTable& TMainForm::committees() { return *committees_; }

// With no committee open, callers still get a Book, built on an empty filer ID.
Book TMainForm::openBook() const { return book_ ? *book_ : Book(dm_, QString()); }

// If the last committee cannot be reopened, startupFailed_ is set and started_ stays false. No
// deferred step is queued, and closeEvent later skips formClose.
TMainForm::TMainForm(Tdm& dm, const PrinterList& printers, DocumentOpener& opener, QWidget* parent)
    : QMainWindow(parent),
      dm_(dm),
      printers_(printers),
      committees_(std::make_unique<CommitteeTable>(dm)),
      opener_(opener),
      programFolder_(AppPaths::programFolder()) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(kApplicationTitle);
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea_);
    periodPanel_ = new QLabel(this);
    periodPanel_->setObjectName(QStringLiteral("PeriodPanel"));
    secondPanel_ = new QLabel(this);
    statusBar()->addWidget(periodPanel_);
    // The second panel takes the stretch; resizeEvent fixes the period panel's width.
    statusBar()->addWidget(secondPanel_, 1);
    splashTimer_ = new QTimer(this);
    splashTimer_->setSingleShot(true);
    splashTimer_->setInterval(kSplashMilliseconds);
    connect(splashTimer_, &QTimer::timeout, this, &TMainForm::splashTimerTimer);
    buildMenus();
    attachStandardCommands();

    // The data module has been created and opened by the caller.
    followPreferencesAndCalendar();
    loadZoomCursor();
    // Preferences are read before the splash, the status bar and the period panel, because
    // ShowSplash, the status bar setting and the current period all come from them.
    readPreferences();
    // The committee list is read before openLastCommittee, which positions the table on a
    // committee from that list.
    showSplashWhileLoading();
    restorePlacement();
    showStatusBarByPreference();
    showCurrentPeriod();
    readCommittees();
    if (!openLastCommittee()) {
        startupFailed_ = true;
        return;
    }
    // started_ becomes true only here, so the closing steps in formClose run only after a complete
    // start.
    postDeferredStartup();
    started_ = true;
}

TMainForm::~TMainForm() = default;

// --- Start-up steps ----------------------------------------------------------------------------

void TMainForm::followPreferencesAndCalendar() {
    // The status bar follows the preference live, not only at start.
    connect(&dm_.opt(), &TOptData::showStatusBarChanged, this, [this](bool on) { statusBar()->setVisible(on); });
    // The calendar can change under the current period; an entry window can ask for the choice.
    connect(&dm_.events(), &DataEvents::changed, this, [this](const ChangeSet& c) {
        // Other changes leave the period panel alone; only a change to the periods can alter the
        // current period's text.
        if (c.touches(ChangeSet::Periods)) showCurrentPeriod();
    });
    connect(&dm_.events(), &DataEvents::currentPeriodRequested, this,
            [this] { runCommand(MenuId::kSetCurrentPeriod); });
}

void TMainForm::loadZoomCursor() { zoomCursor_ = makeZoomCursor(); }

void TMainForm::readPreferences() {
    dm_.readPreferences();
    TOptData& opt = dm_.opt();
    // The printer stored in the preferences is replaced by the one ResolveStartupPrinter picks
    // against the printers installed now.
    opt.Printer = ResolveStartupPrinter(opt.Printer, printers_.installedPrinters());
}

void TMainForm::showSplashWhileLoading() {
    if (!dm_.opt().ShowSplash) return;
    splash_ = new TSplashForm(TSplashForm::Mode::Loading, programFolder_, this);
    splash_->show();
    // repaint paints at once. The constructor is still holding the event loop, so an ordinary
    // update would not show the splash until loading ends.
    splash_->repaint();
    splashTimer_->start();
}

void TMainForm::restorePlacement() {
    const MainWindowPlacement placement = ReadMainWindowPlacement(dm_.settings(), kDefaultGeometry);
    setGeometry(placement.geometry);
    if (placement.maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainForm::showStatusBarByPreference() { statusBar()->setVisible(dm_.opt().showStatusBar()); }

void TMainForm::readCommittees() { committees().reload(); }

bool TMainForm::openLastCommittee() {
    try {
        const QString last = dm_.opt().LastOrg.trimmed();
        // An empty LastOrg, or one no longer found in the committee table, starts the program with
        // no committee instead of failing.
        if (last.isEmpty() || !openCommitteeByFilerId(last)) enterNoCommitteeState();
    } catch (...) {
        // Any exception here is shown to the person. The false result makes the constructor mark
        // the start as failed.
        dm_.prompter().error(exceptionMessage(std::current_exception()));
        return false;
    }
    return true;
}

void TMainForm::postDeferredStartup() {
    dm_.log().write(QStringLiteral("Posting CheckforUpdates message."));
    // A queued call runs only after the constructor has returned and the event loop has reached
    // it, so the window exists before these steps start.
    QMetaObject::invokeMethod(this, &TMainForm::deferredStartup, Qt::QueuedConnection);
}

// --- Menus -----------------------------------------------------------------------------------

void TMainForm::buildMenus() {
    // Entries are taken in catalogue order. A parent must come before its children, because an
    // unknown parentId gives a null menu and the child would land on the menu bar.
    for (const MenuEntry& e : MenuCatalogue::entries()) {
        QMenu* parentMenu = e.parentId.isEmpty() ? nullptr : menus_.value(e.parentId);
        QAction* action = nullptr;
        // Entries with children become submenus and get no command. Leaves send their id to
        // runCommand, so work can be attached or replaced later without touching the action.
        if (MenuCatalogue::hasChildren(e.id)) {
            QMenu* m = parentMenu ? parentMenu->addMenu(e.caption) : menuBar()->addMenu(e.caption);
            m->setObjectName(e.id);
            menus_.insert(e.id, m);
            action = m->menuAction();
        } else {
            if (parentMenu && MenuCatalogue::separatorBefore(e.id)) parentMenu->addSeparator();
            action = parentMenu ? parentMenu->addAction(e.caption) : menuBar()->addAction(e.caption);
            // The id is copied so that the lambda does not refer back into the catalogue entry.
            const QString id = e.id;
            connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
        }
        action->setObjectName(e.id);
        if (!e.shortcut.isEmpty()) action->setShortcut(QKeySequence(e.shortcut, QKeySequence::PortableText));
        if (!e.hint.isEmpty()) {
            // The hint serves both as the status bar text and as the tooltip.
            action->setStatusTip(e.hint);
            action->setToolTip(e.hint);
        }
        if (e.hidden) action->setVisible(false);
        actions_.insert(e.id, action);
    }
    if (QMenu* window = menus_.value(MenuId::kWindow)) {
        window->addSeparator();
        // The list of open windows below this separator is rebuilt each time the menu is about to
        // show.
        connect(window, &QMenu::aboutToShow, this, &TMainForm::updateWindowMenu);
    }
}

void TMainForm::updateWindowMenu() {
    QMenu* window = menus_.value(MenuId::kWindow);
    for (QAction* a : std::as_const(windowListActions_)) {
        window->removeAction(a);
        // The previous list entries are taken off and deleted later, because this runs from the
        // menu's own signal.
        a->deleteLater();
    }
    windowListActions_.clear();
    const QList<QMdiSubWindow*> windows = childWindows();
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* w = windows[i];
        QString title = w->windowTitle();
        // A literal ampersand in a title is doubled so that Qt shows it instead of treating it as
        // a mnemonic.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Only the first nine windows get a digit mnemonic. For example, the third window reads
        // "&3 Receipts" and answers to 3, while the tenth reads "10 ..." with no mnemonic.
        const QString caption = (i < 9 ? QStringLiteral("&") : QString()) + QString::number(i + 1) +
                                QLatin1Char(' ') + title;
        QAction* a = window->addAction(caption);
        a->setCheckable(true);
        a->setChecked(w == mdiArea_->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, w] { mdiArea_->setActiveSubWindow(w); });
        windowListActions_.append(a);
    }
}

QAction* TMainForm::menuAction(const QString& id) const { return actions_.value(id); }

QMenu* TMainForm::menu(const QString& id) const { return menus_.value(id); }

void TMainForm::setCommandHandler(const QString& id, std::function<void()> handler) {
    handlers_.insert(id, std::move(handler));
}

bool TMainForm::hasCommandHandler(const QString& id) const {
    const auto it = handlers_.constFind(id);
    // An empty std::function stored under the id counts as no handler.
    return it != handlers_.constEnd() && *it;
}

void TMainForm::runCommand(const QString& id) {
    const auto it = handlers_.constFind(id);
    // Unknown ids and empty handlers do nothing, so a catalogue entry whose work is never attached
    // stays inert.
    if (it != handlers_.constEnd() && *it) (*it)();
}

void TMainForm::attachStandardCommands() {
    setCommandHandler(MenuId::kExit, [this] { close(); });
    setCommandHandler(MenuId::kPreferences, [this] { TPreferencesForm::execute(dm_.opt(), printers_, this); });
    setCommandHandler(MenuId::kBackup, [this] {
        // The backup counter is reset, in memory and in the settings file, only when a backup was
        // actually written.
        if (!runBackup()) return;
        dm_.opt().BackupCount = 0;
        dm_.settings().writeInteger(QStringLiteral("General"), QStringLiteral("BackupCount"), 0);
    });
    setCommandHandler(MenuId::kTerminate, [this] { dm_.prompter().information(QStringLiteral("Not yet implemented")); });
    setCommandHandler(MenuId::kConvertExploratory, [this] { convertExploratory(); });
    setCommandHandler(MenuId::kCascade, [this] { mdiArea_->cascadeSubWindows(); });
    setCommandHandler(MenuId::kTile, [this] { mdiArea_->tileSubWindows(); });
    setCommandHandler(MenuId::kArrangeIcons, [this] { arrangeIcons(); });
    setCommandHandler(MenuId::kCloseAll, [this] { closeAllChildWindows(); });
    setCommandHandler(MenuId::kWebSite, [this] { openWebSite(); });
    setCommandHandler(MenuId::kHandbook, [this] { openHandbook(); });
    setCommandHandler(MenuId::kAbout, [this] { showAbout(); });
}

void TMainForm::applyMenuRule(MenuRule rule) {
    for (const MenuEntry& e : MenuCatalogue::entries()) {
        const std::optional<bool> enable = MenuCatalogue::availability(e, rule);
        // An empty result means the rule leaves that entry alone, so its current enabled state
        // stays.
        if (!enable) continue;
        if (QAction* a = actions_.value(e.id)) a->setEnabled(*enable);
    }
}

void TMainForm::openWebSite() {
    const int code = opener_.open(QStringLiteral("http://") + DefaultAddresses::kMakerWebAddress);
    // Codes above 32 count as success. A lower code becomes a message through
    // ShellOpenErrorMessage, and an empty message shows nothing.
    if (code > 32) return;
    const QString message = ShellOpenErrorMessage(code);
    if (!message.isEmpty()) dm_.prompter().error(message);
}

void TMainForm::openHandbook() {
    if (opener_.open(DefaultAddresses::kManual) > 32) return;
    // Without a browser nothing would happen at all: the address can still be typed elsewhere.
    dm_.prompter().warning(QStringLiteral("No web browser could be started to show the handbook. Open this address "
                                          "in a web browser:\r\n") +
                           DefaultAddresses::kManual);
}

void TMainForm::showAbout() {
    TSplashForm about(TSplashForm::Mode::About, programFolder_, this);
    about.exec();
}

void TMainForm::convertExploratory() {
    if (!committeeOpen()) return;
    if (!dm_.prompter().confirm(QStringLiteral("Are you sure?"))) return;
    CommitteeTable& orgs = committees();
    try {
        // Works on the committee table's current record, which is the open committee.
        orgs.setValue(QStringLiteral("COMMITTEETYPEID"), 1);
        orgs.post();
    } catch (const DbError& e) {
        // The pending edit is cancelled so the table is not left in edit state after the failed
        // post.
        orgs.cancel();
        dm_.prompter().error(QStringLiteral("Error updating org table\r\n") + e.message());
        return;
    }
    // The rule is applied again so the menus match the converted committee.
    applyMenuRule(MenuRule::CommitteeOpened);
    dm_.prompter().information(
        QStringLiteral("Committee has been converted.  Please print and file a new Statement of Organization with "
                       "the Secretary of State's office"));
}

// --- Committee ---------------------------------------------------------------------------------

bool TMainForm::openCommitteeByFilerId(const QString& filerId) {
    if (filerId.isEmpty()) return false;
    // Both failures return before anything is touched, so the previously open committee, if any,
    // stays as it was.
    if (!committees().locate(filerId)) return false;
    applyMenuRule(MenuRule::CommitteeOpened);
    // emplace replaces any previously open Book. LastOrg takes the Book's own filer ID so that the
    // next start reopens this committee.
    book_.emplace(dm_, filerId);
    dm_.opt().LastOrg = book_->filerId();
    resetCaption();
    return true;
}

void TMainForm::enterNoCommitteeState() {
    // The open windows are recorded before closing, so the Restore list still names the windows of
    // the committee being left.
    saveChildWindows();
    closeAllChildWindows();
    applyMenuRule(MenuRule::NoCommittee);
    book_.reset();
    dm_.opt().LastOrg.clear();
    // Position -1 leaves the table on no record; showFilingReminder checks for a negative position
    // and stays silent.
    committees().setPosition(-1);
    resetCaption();
}

void TMainForm::activateChildWindow(QMdiSubWindow* window) {
    if (window->isMinimized()) window->showNormal();
    mdiArea_->setActiveSubWindow(window);
}

void TMainForm::requestProgramEnd() {
    endRequested_ = true;
    // Before the event loop runs this does nothing; main() asks endRequested() then.
    QCoreApplication::exit(1);
}

void TMainForm::resetCaption() {
    const QString filerId = book_ ? book_->filerId() : QString();
    CommitteeTable& orgs = committees();
    // The name is shown only while the table stands on the open committee; otherwise the caption
    // gets an empty name.
    const QString name = !filerId.isEmpty() && orgs.filerId() == filerId ? orgs.currentName() : QString();
    setWindowTitle(MainCaption(name, filerId));
}

// --- Status bar --------------------------------------------------------------------------------

void TMainForm::showCurrentPeriod() { periodPanel_->setText(CurrentPeriodPanelText(dm_)); }

QString TMainForm::periodPanelText() const { return periodPanel_->text(); }

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The period panel gets 70 percent of the frame's width, for example 700 of 1000 pixels. The
    // stretching second panel takes the rest.
    periodPanel_->setFixedWidth(width() * 70 / 100);
}

// --- Child windows -----------------------------------------------------------------------------

void TMainForm::registerChildWindow(const QString& className, ChildWindowOpener opener, int defaultNumber) {
    // Registering a class name again replaces its opener and default number in place, so each name
    // has one entry and keeps its first position.
    for (ChildWindowKind& k : childKinds_) {
        if (k.className == className) {
            k.opener = std::move(opener);
            k.defaultNumber = defaultNumber;
            return;
        }
    }
    childKinds_.append({className, std::move(opener), defaultNumber});
}

QMdiSubWindow* TMainForm::addChildWindow(QWidget* form, int number, const QString& className) {
    // Without an explicit name, the form's Qt class name is used to key its saved placement.
    const QString name = className.isEmpty() ? QString::fromLatin1(form->metaObject()->className()) : className;
    QMdiSubWindow* window = mdiArea_->addSubWindow(form);
    // Closed windows are deleted, so they drop out of subWindowList and out of the saved Restore
    // list.
    window->setAttribute(Qt::WA_DeleteOnClose);
    ChildWindowPlacement::attach(window, dm_.settings(), name, number);
    window->show();
    return window;
}

QMdiSubWindow* TMainForm::findChildWindow(const QString& className, int number) const {
    for (QMdiSubWindow* w : childWindows())
        if (ChildWindowPlacement::className(w) == className && ChildWindowPlacement::number(w) == number) return w;
    return nullptr;
}

QList<QMdiSubWindow*> TMainForm::childWindows() const {
    return mdiArea_->subWindowList(QMdiArea::CreationOrder);
}

void TMainForm::saveChildWindows() {
    QList<ChildWindowRef> open;
    for (QMdiSubWindow* w : childWindows())
        open.append({ChildWindowPlacement::className(w), ChildWindowPlacement::number(w)});
    SaveChildWindowList(dm_.settings(), open);
}

void TMainForm::reopenChildWindows() {
    QList<KnownChildWindow> known;
    for (const ChildWindowKind& k : std::as_const(childKinds_)) known.append({k.className, k.defaultNumber});
    // Each saved entry is opened by the first registered kind with its class name and an opener.
    // Entries naming no such kind are skipped.
    for (const ChildWindowRef& ref : ReadChildWindowList(dm_.settings(), known)) {
        for (const ChildWindowKind& k : std::as_const(childKinds_)) {
            if (k.className == ref.className && k.opener) {
                k.opener(ref.number);
                break;
            }
        }
    }
    // The committee-shown step (the dashboard) runs after the saved windows, and only while a
    // committee is open.
    if (committeeShown_ && committeeOpen()) committeeShown_();
}

void TMainForm::closeAllChildWindows() {
    mdiArea_->closeAllSubWindows();
    // Lets the events queued by the closing windows run before the caller goes on.
    QCoreApplication::processEvents();
}

void TMainForm::arrangeIcons() {
    // Minimised windows in a row along the bottom of the frame's client area.
    const QRect area = mdiArea_->viewport()->rect();
    int x = 0;
    int y = area.bottom() + 1;
    for (QMdiSubWindow* w : childWindows()) {
        if (!w->isMinimized()) continue;
        const QSize size = w->size();
        // Example: in an 800 by 600 viewport, y starts at 600. Windows 160 by 30 go to x = 0, 160,
        // ... 640 along y = 570. The sixth would end at 960 > 800, so it wraps to (0, 540).
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y -= size.height();
        }
        w->move(x, y - size.height());
        x += size.width();
    }
}

// --- Start-up and shutdown ---------------------------------------------------------------------

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show restores windows. Later shows, for example after a restore from
    // minimised, change nothing.
    if (firstShowDone_) return;
    firstShowDone_ = true;
    if (!committeeOpen()) return;
    // reopenChildWindows already runs the committee-shown step, so the else branch runs it only
    // when windows are not restored.
    if (dm_.opt().RestoreWindows) reopenChildWindows();
    else if (committeeShown_) committeeShown_();
}

void TMainForm::deferredStartup() {
    // An automatic backup that failed at the last end is never skipped in silence.
    guarded([this] {
        const QString failure = AutoBackup::TakePendingFailure(dm_);
        if (failure.isEmpty()) return;
        dm_.log().write(failure);
        closeSplash();
        dm_.prompter().warning(failure);
    });
    // The order is fixed: backup failure, filer ID repair, update check, first-start offer. The
    // offer is skipped if the frame was closed during an earlier step.
    if (filerIdRepair_) filerIdRepair_();
    if (startupUpdateCheck_) startupUpdateCheck_();
    if (firstStartOffer_ && !closed_) firstStartOffer_();
}

TSplashForm* TMainForm::splash() const { return splash_.data(); }

void TMainForm::closeSplash() {
    // splash_ is a QPointer and becomes null once the splash is deleted, so calling this again, or
    // when no splash was shown, does nothing.
    if (splash_) delete splash_.data();
}

TNoticeForm* TMainForm::notice() const { return notice_.data(); }

bool TMainForm::splashTimerActive() const { return splashTimer_->isActive(); }

void TMainForm::splashTimerTimer() {
    splashTimer_->stop();
    closeSplash();
    const QString noticeFile = programFolder_ + QStringLiteral("Notice.rtf");
    // The notice needs both the preference and the file in the program folder.
    if (dm_.opt().ShowNotice && QFileInfo::exists(noticeFile)) {
        TOptData& opt = dm_.opt();
        IniFile& ini = dm_.settings();
        notice_ = new TNoticeForm(
            TNoticeForm::readNoticeFile(noticeFile),
            [&opt, &ini](bool showAgain) {
                opt.ShowNotice = showAgain;
                ini.writeBool(QStringLiteral("General"), QStringLiteral("ShowNotice"), showAgain);
            },
            this);
        notice_->show();
    }
    // Lets the notice appear before the filing reminder's message.
    QCoreApplication::processEvents();
    showFilingReminder();
}

void TMainForm::showFilingReminder() {
    // A report is due when the open committee's flag is "Y" with a date; the zero date of old
    // data counts as no date.
    CommitteeTable& orgs = committees();
    // Stays silent when no committee is open (position below zero) or when its flag is anything
    // other than "Y".
    if (orgs.position() < 0 || orgs.text(QStringLiteral("GENREPORTFLAG")) != QLatin1String("Y")) return;
    const QDate due = orgs.value(QStringLiteral("GENREPORTDATE")).toDate();
    if (!due.isValid() || due == QDate(1899, 12, 30)) return;
    dm_.prompter().information(QStringLiteral("Remember you're required to file on the next available filing date: ") +
                               due.toString(QStringLiteral("MM/dd/yyyy")));
}

bool TMainForm::runBackup() { return backupRunner_ ? backupRunner_() : false; }

void TMainForm::guarded(const std::function<void()>& step) {
    // Closing goes on whatever happens in one of its steps.
    try {
        step();
    } catch (...) {
        // The exception goes to the data module's reporting instead of the person being asked; the
        // closing step that called this continues.
        dm_.reportAppException(exceptionMessage(std::current_exception()));
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // closed_ makes the closing steps run only once, even if several close events arrive. The
    // event is always accepted, so closing cannot be refused.
    if (!closed_) {
        closed_ = true;
        formCloseQuery();
        // After a failed start, preferences, placement and backups are left untouched.
        if (started_) formClose();
    }
    event->accept();
}

void TMainForm::closeWithoutQuestions() {
    quietClose_ = true;
    close();
}

void TMainForm::formCloseQuery() {
    // The open windows are recorded first, before any question, so the Restore list is kept even
    // when closing quietly.
    guarded([this] { saveChildWindows(); });
    if (quietClose_ || dm_.closingForUpdate() || !closeLimitCheck_ || !committeeOpen()) return;
    guarded([this] {
        // book_ is known to be present here because committeeOpen() was checked just above.
        if (dm_.changedSinceCutoff(book_->filerId())) closeLimitCheck_();
    });
}

void TMainForm::formClose() {
    TOptData& opt = dm_.opt();
    // Every so many closes the person is offered a backup.
    if (CountRunForBackupReminder(opt, dm_.closingForUpdate()) == BackupReminder::Ask && !quietClose_) {
        if (dm_.prompter().confirm(QStringLiteral(
                "We recommend that you periodically backup your data.  Would you like to backup your data now?")))
            guarded([this] { runBackup(); });
        opt.BackupCount = 0;
    }
    // Preferences are written after the reminder, so the reset BackupCount is included.
    dm_.writePreferences();
    // The frame opens where and as it was left.
    WindowShowState state = WindowShowState::Normal;
    // Minimised is checked first, so a window that is both minimised and maximised is stored as
    // minimised, together with its current geometry.
    if (isMinimized()) state = WindowShowState::Minimized;
    else if (isMaximized()) state = WindowShowState::Maximized;
    WriteMainWindowPlacement(dm_.settings(), state, geometry());
    // The windows close only after formCloseQuery has recorded them, so closing does not empty the
    // saved list.
    closeAllChildWindows();
    // Last, once everything else is saved: the books copied into the backup folder and read back.
    guarded([this] { AutoBackup::RunAtEnd(dm_); });
}
