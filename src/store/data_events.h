#pragma once

#include <QObject>

// Announces changes of the open committee's data; windows that show it re-read themselves.
class DataEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // Names or transactions of the open committee were written, deleted or restored.
    void committeeDataChanged();
};
