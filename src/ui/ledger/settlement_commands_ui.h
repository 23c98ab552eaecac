#pragma once

#include <QString>
#include <functional>

#include "ui/base/child_window_host.h"

class QWidget;

// Attaches a command to a menu entry by its identifier (the frame's setCommandHandler).
using AttachCommand = std::function<void(const QString& menuId, std::function<void()> command)>;

// Attaches the settlement windows (bills, credits, debts, loans, refunds, in-kind, surplus) to
// their menu entries; each window is modal over `frame` and works on the Book `openBook` gives.
void RegisterSettlementWindows(QWidget& frame, BookSource openBook, const AttachCommand& attach);
