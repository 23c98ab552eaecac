#include "store/next_id_retry.h"

#include "store/db_error.h"
#include "store/helpers.h"

namespace {
// The engine's SQL code for a duplicate value in a primary or unique key.
const QString kDuplicateKeySqlCode = QStringLiteral("-803");
// Each refusal costs one round trip to the engine and means another workstation wrote a row in
// between. A person posting meets one or two; a long run of them only happens while another
// workstation posts without pause (an import, a script), each try then being a toss-up with
// it. A key still refused after this many is not a collision but a fault worth showing.
constexpr int kAttempts = 100;
}  // namespace

bool IsDuplicateKey(const DbError& e) { return e.nativeCode() == kDuplicateKeySqlCode; }

int InsertWithNextID(Tdm& dm, const QString& filerId, const QString& table, const QString& column, int first,
                     const std::function<void(int id)>& insert) {
    int id = first > 0 ? first : NextID(dm, filerId, table, column);
    for (int attempt = 1;; ++attempt) {
        try {
            insert(id);
            return id;
        } catch (const DbError& e) {
            if (!IsDuplicateKey(e) || attempt >= kAttempts) throw;
        }
        // The refused number is now taken for good. The very next one is tried at once rather than
        // looked up again: inside a unit of work the look-up would not see the other workstation's
        // rows (it reads the data as of the unit's start), and outside one the extra round trip
        // lets a workstation posting without pause take the next number first, every time.
        ++id;
    }
}
