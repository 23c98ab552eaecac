#pragma once

#include <functional>

class ChildWindowHost;
class Tdm;

// Attaches the import of names and the three exports to the main window's menu entries.
// `runBackup` offers the backup before an import (true when the import may go on).
void RegisterExchangeCommands(ChildWindowHost& host, Tdm& dm, std::function<bool()> runBackup);
