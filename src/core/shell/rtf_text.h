#pragma once

#include <QString>

// The text of a rich-text (RTF) document without its control words, groups and destinations.
QString RtfToPlainText(const QString& rtf);
