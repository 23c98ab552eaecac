#pragma once

#include <QString>

// What a long operation (backup, restore, exports, the names import, making report pages) tells
// while it runs: a caption, the step it is at, how far it is, lines of its running log; and what
// it asks: whether the person wants it stopped. The progress windows implement it, the
// command-line tool has its own; the default shows nothing and never stops.
class ProgressSink {
  public:
    virtual ~ProgressSink() = default;
    virtual void setCaption(const QString&) {}
    virtual void setStep(const QString&) {}
    // 0 to 100.
    virtual void setPosition(int) {}
    virtual void addLogLine(const QString&) {}
    // Asked where the operation can stop: true stops it there.
    virtual bool cancelRequested() { return false; }
    // The operation that set a caption is over; comes before its outcome is shown, so that a
    // window can close first.
    virtual void finish() {}

    // Tells the step; false when the operation is to stop there.
    bool step(const QString& text) {
        setStep(text);
        return !cancelRequested();
    }
};
