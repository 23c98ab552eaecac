#pragma once

class TMainForm;
class Tdm;

// The work of the menu entries and the child windows of the other parts of the program,
// attached once the main window exists.
void WireFrame(TMainForm& form, Tdm& dm);
