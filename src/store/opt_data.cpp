/*
 * Holds the program's "General" preferences and moves them to and from an IniFile; it also saves
 * and restores where child windows sit, each window in its own section. read takes each key with
 * the field's current value as the fallback, then settles the filing address and the current cycle
 * and period through the caller's look-ups. write puts the keys back between beginUpdate and
 * endUpdate. The three display switches are private and change only through setters that signal a
 * real change, so read also notifies any listener connected before it.
 */
#include "store/opt_data.h"

#include "platform/clock.h"
#include "store/ini_file.h"

namespace {
const QString kGeneral = QStringLiteral("General");
}

// The early return keeps the signal quiet when a value is set to what it already holds, as read
// does for every switch whose key matches the default.
void TOptData::setShowBalancesInLedger(bool on) {
    if (showBalancesInLedger_ == on) return;
    showBalancesInLedger_ = on;
    emit showBalancesInLedgerChanged(on);
}

void TOptData::setShowBalancesInAccounts(bool on) {
    if (showBalancesInAccounts_ == on) return;
    showBalancesInAccounts_ = on;
    emit showBalancesInAccountsChanged(on);
}

void TOptData::setShowStatusBar(bool on) {
    if (showStatusBar_ == on) return;
    showStatusBar_ = on;
    emit showStatusBarChanged(on);
}

QString TOptData::normalizeFilingUrl(const QString& stored, bool present) {
    QString url = stored;
    if (!present || url.isEmpty() ||
        url.contains(DefaultAddresses::kMakerWebAddress, Qt::CaseInsensitive))
        url = DefaultAddresses::kFiling;
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    // An address that already names its scheme keeps it ("https://" included).
    const QString lower = url.toLower();
    if (!url.isEmpty() && !lower.contains(QLatin1String("http://")) &&
        !lower.startsWith(QLatin1String("https://")))
        url.prepend(QStringLiteral("http://"));
    return url;
}

// Month first, two-digit fields and a 24-hour clock; the first format parseDateTime tries reads
// this text back, so a written value survives a round trip.
QString TOptData::formatDateTime(const QDateTime& dt) {
    return dt.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
}

// The trimmed text is tried against the formats from most to least detailed, zero-padded before
// unpadded, and the first valid result wins; a text holding only a date becomes the start of that
// day. Nothing matching, an empty text included, gives an invalid QDateTime, which the class reads
// as never checked.
QDateTime TOptData::parseDateTime(const QString& text) {
    const QString t = text.trimmed();
    for (const QString& fmt : {QStringLiteral("MM/dd/yyyy hh:mm:ss"), QStringLiteral("M/d/yyyy h:mm:ss"),
                               QStringLiteral("MM/dd/yyyy hh:mm"), QStringLiteral("M/d/yyyy h:mm"),
                               QStringLiteral("MM/dd/yyyy"), QStringLiteral("M/d/yyyy")}) {
        QDateTime dt = QDateTime::fromString(t, fmt);
        if (dt.isValid()) return dt;
        const QDate d = QDate::fromString(t, fmt);
        if (d.isValid()) return d.startOfDay();
    }
    return {};
}

// Each key is read with the field's own value as the default, so a key missing from the file keeps
// the class default or the value from an earlier read.
void TOptData::read(const IniFile& ini, const PeriodLookups& lookups) {
    LastOrg = ini.readString(kGeneral, QStringLiteral("LastOrg"), LastOrg).trimmed();
    CurrentCycle = ini.readInteger(kGeneral, QStringLiteral("CurrentCycle"), CurrentCycle);
    CurrentPeriod = ini.readInteger(kGeneral, QStringLiteral("CurrentPeriod"), CurrentPeriod);
    ShowSplash = ini.readBool(kGeneral, QStringLiteral("ShowSplash"), ShowSplash);
    ShowNotice = ini.readBool(kGeneral, QStringLiteral("ShowNotice"), ShowNotice);
    RestoreWindows = ini.readBool(kGeneral, QStringLiteral("RestoreWindows"), RestoreWindows);
    // The setters are used rather than the fields, so that a listener connected before read learns
    // of a switch that changed.
    setShowBalancesInLedger(ini.readBool(kGeneral, QStringLiteral("ShowBalancesInLedger"), showBalancesInLedger_));
    setShowBalancesInAccounts(
        ini.readBool(kGeneral, QStringLiteral("ShowBalancesInAccounts"), showBalancesInAccounts_));
    setShowStatusBar(ini.readBool(kGeneral, QStringLiteral("ShowStatusBar"), showStatusBar_));
    DisablePeriodCheck = ini.readBool(kGeneral, QStringLiteral("DisablePeriodCheck"), DisablePeriodCheck);
    DisableOverlimitWarning =
        ini.readBool(kGeneral, QStringLiteral("DisableOverlimitWarning"), DisableOverlimitWarning);
    DisableLimitViolationsCheck =
        ini.readBool(kGeneral, QStringLiteral("DisableLimitViolationsCheck"), DisableLimitViolationsCheck);
    Sounds = ini.readBool(kGeneral, QStringLiteral("Sounds"), Sounds);
    ShowDashboard = ini.readBool(kGeneral, QStringLiteral("ShowDashboard"), ShowDashboard);
    // The address is read with an empty default and its presence passed along, so
    // normalizeFilingUrl decides what a missing key means, not the field's current value.
    FilingURL = normalizeFilingUrl(ini.readString(kGeneral, QStringLiteral("FilingURL"), QString()),
                                   ini.valueExists(kGeneral, QStringLiteral("FilingURL")));
    ExportFile = ini.readString(kGeneral, QStringLiteral("ExportFile"), ExportFile);
    BackupFile = ini.readString(kGeneral, QStringLiteral("BackupFile"), BackupFile);
    BackupCount = ini.readInteger(kGeneral, QStringLiteral("BackupCount"), BackupCount);
    // A missing key leaves the field as it was, while a key that is present but parses to nothing
    // makes the field invalid.
    if (ini.valueExists(kGeneral, QStringLiteral("LastUpdateCheckDate")))
        LastUpdateCheckDate = parseDateTime(ini.readString(kGeneral, QStringLiteral("LastUpdateCheckDate"), QString()));
    if (ini.valueExists(kGeneral, QStringLiteral("Printer")))
        Printer = ini.readString(kGeneral, QStringLiteral("Printer"), Printer);
    // DebugMode and FilingUserid are read here, but write does not store them.
    DebugMode = ini.readBool(kGeneral, QStringLiteral("DebugMode"), DebugMode);
    FilingUserid = ini.readString(kGeneral, QStringLiteral("FilingUserid"), FilingUserid);

    // Cycle rule: a stored cycle stands when there are periods for it, so that a chosen period
    // survives a restart; otherwise the cycle of today's date.
    const bool cycleKnown = CurrentCycle != 0 && lookups.cycleHasPeriods && lookups.cycleHasPeriods(CurrentCycle);
    // Example: a stored cycle 2020 with no periods and a period of 3 takes today's cycle but keeps
    // period 3, and a known cycle with period 0 keeps its cycle and takes today's period. With no
    // periodOfDate look-up, both fall back to 0.
    if (!cycleKnown || CurrentPeriod == 0) {
        const auto today = lookups.periodOfDate ? lookups.periodOfDate(Clock::today()) : std::pair<int, int>{0, 0};
        if (!cycleKnown) CurrentCycle = today.first;
        if (CurrentPeriod == 0) CurrentPeriod = today.second;
    }
}

void TOptData::write(IniFile& ini) const {
    ini.beginUpdate();
    ini.writeString(kGeneral, QStringLiteral("LastOrg"), LastOrg.trimmed());
    ini.writeInteger(kGeneral, QStringLiteral("CurrentCycle"), CurrentCycle);
    ini.writeInteger(kGeneral, QStringLiteral("CurrentPeriod"), CurrentPeriod);
    ini.writeBool(kGeneral, QStringLiteral("ShowSplash"), ShowSplash);
    ini.writeBool(kGeneral, QStringLiteral("ShowNotice"), ShowNotice);
    ini.writeBool(kGeneral, QStringLiteral("RestoreWindows"), RestoreWindows);
    ini.writeBool(kGeneral, QStringLiteral("ShowBalancesInLedger"), showBalancesInLedger_);
    ini.writeBool(kGeneral, QStringLiteral("ShowBalancesInAccounts"), showBalancesInAccounts_);
    ini.writeBool(kGeneral, QStringLiteral("ShowStatusBar"), showStatusBar_);
    ini.writeBool(kGeneral, QStringLiteral("DisablePeriodCheck"), DisablePeriodCheck);
    ini.writeBool(kGeneral, QStringLiteral("DisableOverlimitWarning"), DisableOverlimitWarning);
    ini.writeBool(kGeneral, QStringLiteral("DisableLimitViolationsCheck"), DisableLimitViolationsCheck);
    ini.writeBool(kGeneral, QStringLiteral("Sounds"), Sounds);
    ini.writeBool(kGeneral, QStringLiteral("ShowDashboard"), ShowDashboard);
    ini.writeString(kGeneral, QStringLiteral("FilingURL"), FilingURL);
    ini.writeString(kGeneral, QStringLiteral("ExportFile"), ExportFile);
    ini.writeString(kGeneral, QStringLiteral("BackupFile"), BackupFile);
    ini.writeInteger(kGeneral, QStringLiteral("BackupCount"), BackupCount);
    // An invalid date or an empty printer deletes the key instead of writing an empty value, so
    // the next read skips the key and the field keeps its default.
    if (LastUpdateCheckDate.isValid())
        ini.writeString(kGeneral, QStringLiteral("LastUpdateCheckDate"), formatDateTime(LastUpdateCheckDate));
    else
        ini.deleteKey(kGeneral, QStringLiteral("LastUpdateCheckDate"));
    if (Printer.isEmpty())
        ini.deleteKey(kGeneral, QStringLiteral("Printer"));
    else
        ini.writeString(kGeneral, QStringLiteral("Printer"), Printer);
    ini.endUpdate();
}

// A negative number leaves the suffix off: ("TLedger", 2) gives "Window_TLedger_2" and ("TLedger",
// -1) gives "Window_TLedger".
QString WindowPlacement::sectionName(const QString& className, int number) {
    QString s = QStringLiteral("Window_") + className;
    if (number >= 0) s += QLatin1Char('_') + QString::number(number);
    return s;
}

void WindowPlacement::save(IniFile& ini, const QString& className, int number, const QRect& g) {
    const QString s = sectionName(className, number);
    ini.beginUpdate();
    ini.writeInteger(s, QStringLiteral("Left"), g.left());
    ini.writeInteger(s, QStringLiteral("Top"), g.top());
    ini.writeInteger(s, QStringLiteral("Width"), g.width());
    ini.writeInteger(s, QStringLiteral("Height"), g.height());
    ini.endUpdate();
}

// Example: a section holding only Left=10 and Top=20 moves a 300 by 200 window to (10, 20) and
// keeps its size.
QRect WindowPlacement::restore(const IniFile& ini, const QString& className, int number, const QRect& current) {
    const QString s = sectionName(className, number);
    QRect r = current;
    const int left = ini.readInteger(s, QStringLiteral("Left"), r.left());
    const int top = ini.readInteger(s, QStringLiteral("Top"), r.top());
    const int width = ini.readInteger(s, QStringLiteral("Width"), r.width());
    const int height = ini.readInteger(s, QStringLiteral("Height"), r.height());
    return QRect(left, top, width, height);
}
