/*
 * Binds lists.reportingPeriods to the reporting-periods form; host and dm, captured by reference,
 * must outlive the handler.
 */
#include "shell/calendar_commands_ui.h"

#include "shell/reporting_periods_form.h"
#include "ui/child_window_host.h"

void RegisterCalendarWindows(ChildWindowHost& host, Tdm& dm) {
    host.setCommandHandler(QStringLiteral("lists.reportingPeriods"),
                           [&host, &dm] { TReportingPeriodsForm::run(dm, host.frameWidget()); });
}
