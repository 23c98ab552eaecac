#include "store/data_events.h"

// The signals are made by moc; this file gives the header a source of its own to be found by.
