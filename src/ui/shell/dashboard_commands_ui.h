#pragma once

class PrinterList;
class TMainForm;

// Lists / "&Dashboard", its toolbar button, and the dashboard opening with the committee while the
// setting ShowDashboard is on. A bar of a period opens the period's report preview, a contributor
// opens the name.
void RegisterDashboardWindow(TMainForm& form, const PrinterList& printers);
