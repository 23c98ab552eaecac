/*
 * Binds the Lists menu's reporting-periods command to a modal run of that window over the host's
 * frame.
 */
#include "ui/shell/calendar_commands_ui.h"

#include "ui/shell/reporting_periods_form.h"
#include "ui/base/child_window_host.h"

void RegisterCalendarWindows(ChildWindowHost& host, Tdm& dm) {
    host.setCommandHandler(QStringLiteral("lists.reportingPeriods"),
                           [&host, &dm] { TReportingPeriodsForm::run(dm, host.frameWidget()); });
}
