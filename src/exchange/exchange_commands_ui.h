#pragma once

class TMainForm;
class Tdm;

// Attaches the import of names and the three exports to the main window's menu entries.
void RegisterExchangeCommands(TMainForm& form, Tdm& dm);
