#pragma once

#include <QPointer>

#include "platform/progress_sink.h"
#include "ui/base/progress_form.h"

// The "Status" window for the length of one backup, restore or export: the caption as its title,
// the step as its message line. Shown on first use, modal to the application (it keeps the person
// out of the other windows while the work lets events run), gone once the work is over.
class ProgressWindow : public ProgressSink {
public:
    explicit ProgressWindow(QWidget* parent) : parent_(parent) {}
    ~ProgressWindow() override { finish(); }

    void setCaption(const QString& caption) override { window()->setWindowTitle(caption); }
    void setStep(const QString& step) override { window()->setMessage(step); }
    void setPosition(int percent) override { window()->setPosition(percent); }
    void finish() override {
        if (form_) delete form_.data();
    }

private:
    TProgressForm* window() {
        if (!form_) {
            form_ = new TProgressForm(parent_);
            form_->setWindowModality(Qt::ApplicationModal);
            form_->show();
        }
        return form_.data();
    }

    QWidget* parent_;
    QPointer<TProgressForm> form_;
};
