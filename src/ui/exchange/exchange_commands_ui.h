#pragma once

#include <functional>

class Book;
class ChildWindowHost;
class QWidget;

// Attaches the import of names and the three exports to the main window's menu entries; they
// work on the frame's open committee.
// `runBackup` offers the backup before an import (true when the import may go on).
void RegisterExchangeCommands(ChildWindowHost& host, std::function<bool()> runBackup);

// "Names" and "Contributors with Totals": each proposes its own file name in the folder of the
// last export and asks before replacing an existing file. Nothing without an open committee.
void ExportNamesCommand(const Book& book, QWidget* parent);
void ExportContributorsCommand(const Book& book, QWidget* parent);
