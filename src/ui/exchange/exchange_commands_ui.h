#pragma once

#include <functional>

class ChildWindowHost;

// Attaches the import of names and the three exports to the main window's menu entries; they
// work on the frame's open committee.
// `runBackup` offers the backup before an import (true when the import may go on).
void RegisterExchangeCommands(ChildWindowHost& host, std::function<bool()> runBackup);
