#pragma once

class ChildWindowHost;
class Tdm;

// Attaches "Reporting Periods" of the Lists menu.
void RegisterCalendarWindows(ChildWindowHost& host, Tdm& dm);
