/*
 * Sends change notices only when something changed, and counts this program's own posts per event
 * name.
 */
#include "store/data_events.h"

void DataEvents::announce(const ChangeSet& change) {
    if (!change.isEmpty()) emit changed(change);
}

void DataEvents::notePosted(const QString& event) { ++ownPosts_[event]; }

bool DataEvents::takeForeign(const QString& event) {
    // take removes the count, so one returning notification clears every earlier post of that
    // event.
    const int own = ownPosts_.take(event);
    return own == 0;
}
