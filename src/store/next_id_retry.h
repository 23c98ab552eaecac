#pragma once

#include <QString>
#include <functional>

class DbError;
class Tdm;

// Whether the engine refused a statement because the key it writes is already taken.
bool IsDuplicateKey(const DbError& e);

// Writes a new row of the committee `filerId` under the next free number of `column` in `table`.
// `insert` writes the row with the number it is given. The number is taken as the highest plus
// one, so a second workstation posting to the same committee at the same moment may take it
// first; the engine then refuses the key, and the following number is tried, up to a limit.
// `first` is a number already taken for the row (0: take one now). Returns the number written;
// any other failure, or a key still taken after the last try, is thrown as DbError. Within a
// unit of work a refused insert leaves nothing behind, so the unit goes on.
int InsertWithNextID(Tdm& dm, const QString& filerId, const QString& table, const QString& column, int first,
                     const std::function<void(int id)>& insert);
