/*
 * Holds the main window's logic that needs no widgets: the caption, the current-period status
 * text, the messages for shell-open error codes and the counting behind the backup reminder. It
 * also saves and reads the open child windows and the main window's placement in the ini sections
 * "Restore" and "Window". The writers wrap their changes in beginUpdate/endUpdate, and the readers
 * take defaults from the caller for values they do not get from the file.
 */
#include "core/shell/frame_logic.h"


#include "store/db_error.h"
#include "store/ini_file.h"
#include "store/opt_data.h"
#include "store/statement.h"
#include "store/tdm.h"

namespace {
const QString kRestore = QStringLiteral("Restore");
const QString kWindow = QStringLiteral("Window");
const QString kRegisterForm = QStringLiteral("TRegisterForm");

// An invalid date gives empty text, so a missing date leaves a gap in the panel rather than a
// placeholder.
QString panelDate(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("MMM d, yyyy")) : QString(); }
}  // namespace

QString MainCaption(const QString& committeeName, const QString& filerId) {
    // Only the filer ID is trimmed, both for the test and for the caption; the committee name is
    // shown as given.
    if (filerId.trimmed().isEmpty()) return kApplicationTitle;
    return kApplicationTitle + QStringLiteral("  Name: ") + committeeName + QStringLiteral("  Filerid: ") +
           filerId.trimmed();
}

QString PeriodPanelText(const QDate& begin, const QDate& end, const QDate& beginFiling, const QDate& endFiling) {
    // The end filing date is shown one day earlier, as the last filing day; an invalid one stays
    // invalid and shows as empty.
    return QStringLiteral("Current Period:  ") + panelDate(begin) + QStringLiteral(" through ") + panelDate(end) +
           QStringLiteral("    Filing Period:  ") + panelDate(beginFiling) + QStringLiteral(" through ") +
           panelDate(endFiling.isValid() ? endFiling.addDays(-1) : QDate());
}

QString CurrentPeriodPanelText(Tdm& dm) {
    const TOptData& opt = dm.opt();
    // A current cycle of 0 gives the no-period text without any query.
    if (opt.CurrentCycle == 0) return kNoCurrentPeriodText;
    // A period that cannot be read shows as none.
    try {
        Statement q(
            dm,
            QStringLiteral("select BEGINDATE, ENDDATE, BEGINFILINGDATE, ENDFILINGDATE from PERIODS "
                           "where CYCLE = :CYCLE and PERIODID = :PERIODID"));
        q.bind(QStringLiteral(":CYCLE"), opt.CurrentCycle)
            .bind(QStringLiteral(":PERIODID"), opt.CurrentPeriod);
        if (!q.run().next()) return kNoCurrentPeriodText;
        return PeriodPanelText(q.value(0).toDate(), q.value(1).toDate(), q.value(2).toDate(),
                               q.value(3).toDate());
    } catch (const DbError&) {
        return kNoCurrentPeriodText;
    }
}

// Codes not listed give an empty string.
QString ShellOpenErrorMessage(int code) {
    switch (code) {
        case 0: return QStringLiteral("The operating system is out of memory or resources.");
        case 2: return QStringLiteral("The specified file was not found.");
        case 3: return QStringLiteral("The specified path was not found.");
        case 5: return QStringLiteral("The operating system denied access to the specified file.");
        case 8: return QStringLiteral("There was not enough memory to complete the operation.");
        case 11: return QStringLiteral("The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).");
        case 26: return QStringLiteral("A sharing violation occurred.");
        case 27: return QStringLiteral("The filename association is incomplete or invalid.");
        case 28: return QStringLiteral("The DDE transaction could not be completed because the request timed out.");
        case 29: return QStringLiteral("The DDE transaction failed.");
        case 30:
            return QStringLiteral(
                "The DDE transaction could not be completed because other DDE transactions were being processed.");
        case 31: return QStringLiteral("There is no application associated with the given filename extension.");
        case 32: return QStringLiteral("The specified dynamic-link library was not found.");
        default: return {};
    }
}

// Runs are counted until the count passes 10. From 0, eleven runs raise it to 11, and the twelfth
// resets it to 0 and asks. Closing for an update always counts, so it never asks and can push the
// count past 11.
BackupReminder CountRunForBackupReminder(TOptData& opt, bool closingForUpdate) {
    if (closingForUpdate || opt.BackupCount <= 10) {
        ++opt.BackupCount;
        return BackupReminder::Counted;
    }
    opt.BackupCount = 0;
    return BackupReminder::Ask;
}

// The section is erased first, so windows closed since the last save leave no keys. Register
// windows get numbered keys (TRegisterForm0, TRegisterForm1, ...) holding their number. Any other
// class is keyed by its name with 0, so two windows of one such class leave a single key.
void SaveChildWindowList(IniFile& ini, const QList<ChildWindowRef>& windows) {
    ini.beginUpdate();
    ini.eraseSection(kRestore);
    int registers = 0;
    for (const ChildWindowRef& w : windows) {
        if (w.className == kRegisterForm)
            ini.writeInteger(kRestore, kRegisterForm + QString::number(registers++), w.number);
        else
            ini.writeInteger(kRestore, w.className, 0);
    }
    ini.endUpdate();
}

QList<ChildWindowRef> ReadChildWindowList(const IniFile& ini, const QList<KnownChildWindow>& known) {
    QList<ChildWindowRef> out;
    // For each key the first known class whose name occurs in it wins, so "TRegisterForm1" matches
    // "TRegisterForm"; when one known name contains another, the order of `known` decides. Keys
    // matching no known class are skipped, and a value that is not an integer takes the class's
    // default number.
    for (const auto& [key, value] : ini.readSectionValues(kRestore)) {
        for (const KnownChildWindow& k : known) {
            if (!key.contains(k.className)) continue;
            bool ok = false;
            const int number = value.trimmed().toInt(&ok);
            out.append({k.className, ok ? number : k.defaultNumber});
            break;
        }
    }
    return out;
}

MainWindowPlacement ReadMainWindowPlacement(const IniFile& ini, const QRect& defaultGeometry) {
    MainWindowPlacement p;
    p.maximized = ini.readBool(kWindow, QStringLiteral("Maximized"), false);
    // Each of the four values falls back separately to the matching part of the default geometry.
    p.geometry = QRect(ini.readInteger(kWindow, QStringLiteral("Left"), defaultGeometry.left()),
                       ini.readInteger(kWindow, QStringLiteral("Top"), defaultGeometry.top()),
                       ini.readInteger(kWindow, QStringLiteral("Width"), defaultGeometry.width()),
                       ini.readInteger(kWindow, QStringLiteral("Height"), defaultGeometry.height()));
    return p;
}

void WriteMainWindowPlacement(IniFile& ini, WindowShowState state, const QRect& normalGeometry) {
    // Minimized writes nothing, leaving the last saved placement in place.
    if (state == WindowShowState::Minimized) return;
    ini.beginUpdate();
    if (state == WindowShowState::Maximized) {
        ini.writeBool(kWindow, QStringLiteral("Maximized"), true);
        // Maximized drops the geometry keys, so the next read takes the default geometry for the
        // normal size.
        for (const char* key : {"Left", "Top", "Width", "Height"}) ini.deleteKey(kWindow, QString::fromLatin1(key));
    } else {
        ini.writeBool(kWindow, QStringLiteral("Maximized"), false);
        ini.writeInteger(kWindow, QStringLiteral("Left"), normalGeometry.left());
        ini.writeInteger(kWindow, QStringLiteral("Top"), normalGeometry.top());
        ini.writeInteger(kWindow, QStringLiteral("Width"), normalGeometry.width());
        ini.writeInteger(kWindow, QStringLiteral("Height"), normalGeometry.height());
    }
    ini.endUpdate();
}

QString ResolveStartupPrinter(const QString& stored, const QStringList& installed) {
    // The stored name must match an installed printer exactly, case included; otherwise an empty
    // string is returned.
    if (stored.isEmpty()) return {};
    return installed.contains(stored) ? stored : QString();
}
