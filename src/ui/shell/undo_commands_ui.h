#pragma once

class TMainForm;

// "Edit > Undo <command>" (Ctrl+Z) and "Lists > Change History" of the frame: the undo reverts
// the last unit of work this workstation made on the open committee, after a question that says
// what it reverts, or says why it cannot.
void RegisterUndoCommands(TMainForm& form);
