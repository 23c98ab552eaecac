/*
 * Lists printers through QPrinterInfo, naming kPdfPrinterName when the system reports none.
 */
#include "ui/base/system_printer_list.h"

#include <QPrinterInfo>

QStringList SystemPrinterList::installedPrinters() const {
    QStringList names = QPrinterInfo::availablePrinterNames();
    if (names.isEmpty()) names << kPdfPrinterName;
    return names;
}

QString SystemPrinterList::defaultPrinter() const {
    const QString name = QPrinterInfo::defaultPrinterName();
    if (!name.isEmpty()) return name;
    // The PDF name is the default only when there are no printers at all. Printers without a
    // default give an empty name.
    return QPrinterInfo::availablePrinterNames().isEmpty() ? kPdfPrinterName : QString();
}
