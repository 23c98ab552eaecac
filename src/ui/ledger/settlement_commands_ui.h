#pragma once

#include <QString>
#include <functional>

class QWidget;
class Tdm;

// Attaches a command to a menu entry by its identifier (the frame's setCommandHandler).
using AttachCommand = std::function<void(const QString& menuId, std::function<void()> command)>;

// Attaches the settlement windows (bills, credits, debts, loans, refunds, in-kind, surplus) to
// their menu entries; each window is modal over `frame`.
void RegisterSettlementWindows(QWidget& frame, Tdm& dm, const AttachCommand& attach);
