#include "store/data_events.h"

void DataEvents::announce(const ChangeSet& change) {
    if (!change.isEmpty()) emit changed(change);
}
