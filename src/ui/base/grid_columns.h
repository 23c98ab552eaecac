#pragma once

class QTableView;

// Sizes the grid's columns to what they hold, then lets the column that fills the rest of the
// width (the last one, or those set to stretch) fill it again. Sizing to the contents alone
// leaves a gap at the right after the rows are read again.
void FitColumnsToContents(QTableView* grid);
