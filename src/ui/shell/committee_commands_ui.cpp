#include "ui/shell/committee_commands_ui.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QFileInfo>
#include <QPointer>

#include "ui/committee/committee_info_form.h"
#include "core/committee/committee_record.h"
#include "core/exchange/backup.h"
#include "platform/prompter.h"
#include "ui/shell/committee_select_form.h"
#include "ui/shell/correct_filer_id_form.h"
#include "ui/base/file_dialogs.h"
#include "ui/shell/main_form.h"
#include "store/opt_data.h"
#include "ui/shell/period_select_form.h"
#include "ui/base/progress_form.h"
#include "store/data_events.h"
#include "store/db_error.h"
#include "store/helpers.h"
#include "store/ini_file.h"
#include "store/tdm.h"
#include "ui/base/progress_window.h"

namespace {
const QString kRestoreSection = QStringLiteral("Restore");

// The keys of a settings section with their values, in file order.
using SectionValues = QList<std::pair<QString, QString>>;

SectionValues readSection(const IniFile& ini, const QString& section) {
    SectionValues out;
    for (const QString& key : ini.readSection(section)) out.append({key, ini.readString(section, key, QString())});
    return out;
}

void writeSection(IniFile& ini, const QString& section, const SectionValues& values) {
    ini.beginUpdate();
    ini.eraseSection(section);
    for (const auto& [key, value] : values) ini.writeString(section, key, value);
    ini.endUpdate();
}

const QString kCorrectFilerId = QStringLiteral("file.actions.correctFilerId");
const QString kClearTransactions = QStringLiteral("file.actions.clearTransactions");
const QString kClearNamesAndTransactions = QStringLiteral("file.actions.clearNamesAndTransactions");

}  // namespace

TCommitteeCommands::TCommitteeCommands(TMainForm& form, Tdm& dm) : QObject(&form), form_(form), dm_(dm) {
    setObjectName(QStringLiteral("CommitteeCommands"));
}

// --- CommitteeFrame ------------------------------------------------------------------------------

bool TCommitteeCommands::openCommitteeByFilerId(const QString& filerId) {
    return form_.openCommitteeByFilerId(filerId);
}

void TCommitteeCommands::enterNoCommitteeState() { form_.enterNoCommitteeState(); }

void TCommitteeCommands::reopenChildWindows() { form_.reopenChildWindows(); }

void TCommitteeCommands::reloadCommittees() { form_.committees().reload(); }

// --- Committees ----------------------------------------------------------------------------------

void TCommitteeCommands::newCommittee() {
    if (!form_.childWindows().isEmpty() &&
        !dm_.prompter().confirm(CommitteeText::kChangeClosesWindows, Prompter::Buttons::OkCancel,
                                Prompter::Kind::Confirmation))
        return;
    // The windows closed here come back when the wizard is cancelled; the list the settings file
    // keeps for the next committee stays as it was.
    IniFile& ini = dm_.settings();
    const SectionValues kept = readSection(ini, kRestoreSection);
    form_.saveChildWindows();
    const SectionValues closing = readSection(ini, kRestoreSection);
    writeSection(ini, kRestoreSection, kept);
    form_.closeAllChildWindows();
    CommitteeTable& orgs = form_.committees();
    // The table remembers where it stood and goes back there when the new record is dropped.
    orgs.append();
    bool stored = false;
    try {
        stored = TCommitteeInfoForm::execute(dm_, orgs, &form_);
    } catch (...) {
        orgs.cancel();
        throw;
    }
    if (!stored) {
        orgs.cancel();
        if (form_.committeeOpen() && !closing.isEmpty()) {
            writeSection(ini, kRestoreSection, closing);
            form_.reopenChildWindows();
            writeSection(ini, kRestoreSection, kept);
        }
        return;
    }
    if (openCommitteeByFilerId(orgs.filerId())) reopenChildWindows();
}

void TCommitteeCommands::openCommittee() {
    CommitteeTable& orgs = form_.committees();
    if (orgs.isEmpty()) {
        if (dm_.prompter().confirm(CommitteeText::kCreateOne, Prompter::Buttons::YesNo, Prompter::Kind::Information))
            newCommittee();
        return;
    }
    form_.saveChildWindows();
    form_.closeAllChildWindows();
    QString filerId;
    QString name;
    if (!TCommitteeSelectForm::choose(dm_, form_.openBook().filerId(), &form_, &filerId, &name)) return;
    // The list is read from the database; a committee added since start-up is not in the table yet.
    if (!orgs.contains(filerId)) orgs.reload();
    if (openCommitteeByFilerId(filerId)) reopenChildWindows();
}

void TCommitteeCommands::deleteCommittee() {
    CommitteeTable& orgs = form_.committees();
    Prompter& prompter = dm_.prompter();
    if (orgs.isEmpty()) {
        prompter.information(CommitteeText::kNoOrganizations);
        return;
    }
    if (!form_.childWindows().isEmpty() &&
        !prompter.confirm(CommitteeText::kDeleteClosesWindows, Prompter::Buttons::OkCancel,
                          Prompter::Kind::Confirmation))
        return;
    form_.saveChildWindows();
    form_.closeAllChildWindows();
    QString filerId;
    QString name;
    if (TCommitteeSelectForm::choose(dm_, form_.openBook().filerId(), &form_, &filerId, &name) &&
        prompter.confirmDefaultNo(CommitteeText::kDeleteSure, Prompter::Buttons::YesNo, Prompter::Kind::Confirmation)) {
        if (filerId == form_.openBook().filerId()) enterNoCommitteeState();
        // The table keeps standing on the open committee, if one is still open.
        if (DeleteCommitteeData(dm_, filerId, name)) orgs.reload();
    }
    form_.resetCaption();
}

void TCommitteeCommands::committeeProperties() {
    if (!form_.committeeOpen()) return;
    CommitteeTable& orgs = form_.committees();
    if (!orgs.locate(form_.openBook().filerId())) return;
    TCommitteeInfoForm::execute(dm_, orgs, &form_);
    // The committee type may have changed.
    form_.applyMenuRule(MenuRule::CommitteeOpened);
    form_.resetCaption();
}

void TCommitteeCommands::setCurrentPeriod() {
    TOptData& opt = dm_.opt();
    int cycle = 0;
    int period = 0;
    if (!TPeriodSelectForm::choose(dm_, opt.CurrentCycle, opt.CurrentPeriod, &form_, &cycle, &period)) return;
    QCoreApplication::processEvents();
    opt.CurrentCycle = cycle;
    opt.CurrentPeriod = period;
    form_.showCurrentPeriod();
}

void TCommitteeCommands::correctFilerId() {
    if (!form_.committeeOpen()) return;
    Prompter& prompter = dm_.prompter();
    for (;;) {
        QString filerId;
        if (!TCorrectFilerIdForm::ask(prompter, &form_, &filerId)) return;
        filerId = filerId.trimmed();
        if (filerId.isEmpty()) {
            prompter.warning(CommitteeText::kFilerIdRequired);
            continue;
        }
        if (FilerIDExists(dm_, filerId)) {
            prompter.warning(CommitteeText::filerIdExists(filerId));
            continue;
        }
        if (ChangeFilerId(form_.openBook(), *this, filerId)) return;
    }
}

void TCommitteeCommands::repairFilerId() { RepairFilerId(form_.openBook(), *this); }

void TCommitteeCommands::clear(ClearScope scope) {
    if (!form_.committeeOpen()) return;
    ClearCommitteeData(form_.openBook(), scope, [this] { return form_.runBackup(); });
}

// --- Backup and restore --------------------------------------------------------------------------

bool TCommitteeCommands::backup() {
    const TOptData& opt = dm_.opt();
    QString start = opt.BackupFile.isEmpty() ? BackupFormat::kDefaultBackupFile : opt.BackupFile;
    QString path;
    for (;;) {
        path = FileDialogs::getSaveFileName(&form_, BackupFormat::kBackupDialogTitle, start, BackupFormat::kFileFilter,
                                            BackupFormat::kDefaultExtension);
        if (path.isEmpty()) return false;
        if (!QFileInfo::exists(path) || dm_.prompter().confirm(BackupFormat::kOverwriteQuestion)) break;
        start = path;
    }
    ProgressWindow progress(&form_);
    return WriteBackupFile(dm_, path, &progress);
}

void TCommitteeCommands::restore() {
    // The file is chosen first, so that a file without its end mark is named a possibly
    // incomplete one before the person agrees to replace the books with it.
    const TOptData& opt = dm_.opt();
    const QString start = opt.BackupFile.isEmpty() ? BackupFormat::kDefaultRestoreFile : opt.BackupFile;
    const QString path =
        FileDialogs::getOpenFileName(&form_, BackupFormat::kRestoreDialogTitle, start, BackupFormat::kFileFilter);
    if (path.isEmpty()) return;
    if (!ConfirmRestoreOf(dm_.prompter(), path)) return;
    bool closed = false;
    bool restored = false;
    {
        ProgressWindow progress(&form_);
        restored = RestoreBackupFile(dm_, path, &progress, [this, &closed] {
            closed = true;
            enterNoCommitteeState();
        });
    }
    // A file refused before anything changed leaves the open committee as it was.
    if (!closed) return;
    CommitteeTable& orgs = form_.committees();
    orgs.reload();
    if (orgs.count() == 1) {
        orgs.setPosition(0);
        // The windows that were open come back on the restored committee.
        if (openCommitteeByFilerId(orgs.filerId()) && restored) reopenChildWindows();
    }
    if (restored) dm_.prompter().information(CommitteeText::restored(path));
}

void TCommitteeCommands::restoredElsewhere() {
    // A window waiting for an answer keeps its question; the windows close once it is answered.
    if (QApplication::activeModalWidget()) {
        if (!restoreNoticePending_) {
            restoreNoticePending_ = true;
            QTimer::singleShot(500, this, [this] {
                restoreNoticePending_ = false;
                restoredElsewhere();
            });
        }
        return;
    }
    const QString filerId = form_.committeeOpen() ? form_.openBook().filerId() : QString();
    enterNoCommitteeState();
    CommitteeTable& orgs = form_.committees();
    orgs.reload();
    if (!filerId.isEmpty()) openCommitteeByFilerId(filerId);
    dm_.prompter().information(CommitteeText::kRestoredElsewhere);
}

void TCommitteeCommands::firstStart() {
    if (!form_.committees().isEmpty()) return;
    form_.closeSplash();
    if (!dm_.prompter().confirm(CommitteeText::kCreateOne, Prompter::Buttons::YesNo, Prompter::Kind::Information))
        return;
    newCommittee();
    // A period chosen by nobody is only a guess from today's date: the new committee's treasurer
    // picks the one to work in.
    if (form_.committeeOpen() &&
        (dm_.opt().CurrentCycle == 0 || !dm_.settings().valueExists(QStringLiteral("General"), QStringLiteral("CurrentCycle"))))
        setCurrentPeriod();
}

// --- Attaching -----------------------------------------------------------------------------------

TCommitteeCommands* RegisterCommitteeCommands(TMainForm& form, Tdm& dm) {
    auto* c = new TCommitteeCommands(form, dm);
    form.setCommandHandler(MenuId::kNewCommittee, [c] { c->newCommittee(); });
    form.setCommandHandler(MenuId::kOpenCommittee, [c] { c->openCommittee(); });
    form.setCommandHandler(MenuId::kDeleteCommittee, [c] { c->deleteCommittee(); });
    form.setCommandHandler(MenuId::kCommitteeProperties, [c] { c->committeeProperties(); });
    form.setCommandHandler(MenuId::kSetCurrentPeriod, [c] { c->setCurrentPeriod(); });
    form.setCommandHandler(kCorrectFilerId, [c] { c->correctFilerId(); });
    form.setCommandHandler(kClearTransactions, [c] { c->clear(ClearScope::Transactions); });
    form.setCommandHandler(kClearNamesAndTransactions, [c] { c->clear(ClearScope::NamesAndTransactions); });
    form.setCommandHandler(MenuId::kRestore, [c] { c->restore(); });
    form.setFilerIdRepair([c] { c->repairFilerId(); });
    // The menu's "Backup ..." runs this through the frame, which then starts the reminder count
    // again; the reminder at close and the offers before risky work run it too.
    form.setBackupRunner([c] { return c->backup(); });
    dm.listenToOtherPrograms();
    QObject::connect(&dm.events(), &DataEvents::restoredElsewhere, c, [c] { c->restoredElsewhere(); });
    return c;
}
