#pragma once

#include <QObject>

// Announces changes of the open committee's data; windows that show it re-read themselves.
class DataEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the person was already offered to choose the current period in this run.
    bool currentPeriodOffered() const { return currentPeriodOffered_; }
    void setCurrentPeriodOffered() { currentPeriodOffered_ = true; }

signals:
    // Names or transactions of the open committee were written, deleted or restored.
    void committeeDataChanged();
    // Reporting periods or contribution caps (shared by all committees) were written or deleted.
    void calendarChanged();
    // The person asked to choose the current period now.
    void currentPeriodRequested();

private:
    bool currentPeriodOffered_ = false;
};
