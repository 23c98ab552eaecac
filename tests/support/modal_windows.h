#pragma once

// Helpers of the window tests that answer modal windows (each runs its own event loop, so a test
// reaches it only from a timer).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

// Acts on each modal window that comes up while it lives (a modal window runs its own event loop,
// so a test reaches it only from a timer): `act` gets the window and returns true when it has
// dealt with it. Windows it does not deal with are rejected, so that a wrong window cannot hang
// the test. `seen` lists the class names of every window met, in order.
class ModalDriver {
public:
    explicit ModalDriver(std::function<bool(QWidget*)> act) : timer_(std::make_unique<QTimer>()) {
        timer_->setInterval(2);
        QObject::connect(timer_.get(), &QTimer::timeout, [this, act] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            for (const QPointer<QWidget>& w : handled_)
                if (w == modal) return;
            handled_.append(modal);
            seen << QString::fromLatin1(modal->metaObject()->className());
            if (!act(modal)) {
                if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
            }
        });
        timer_->start();
    }
    QStringList seen;

private:
    std::unique_ptr<QTimer> timer_;
    QList<QPointer<QWidget>> handled_;
};

// Acts on the next modal window of class T once it is shown (a modal window runs its own event
// loop, so the test can only reach it from a timer). A different modal window that stays up is
// rejected and reported, so that a wrong window cannot hang the test.
template <class T>
class WhenShown {
public:
    explicit WhenShown(std::function<void(T*)> act) : timer_(std::make_unique<QTimer>()) {
        timer_->setInterval(5);
        QObject::connect(timer_.get(), &QTimer::timeout, [this, act] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* w = qobject_cast<T*>(modal)) {
                timer_->stop();
                done_ = true;
                act(w);
            } else if (modal && ++strangers_ > 400) {
                ADD_FAILURE() << "unexpected modal window " << modal->metaObject()->className();
                strangers_ = 0;
                if (auto* d = qobject_cast<QDialog*>(modal)) d->done(QDialog::Rejected);
            }
        });
        timer_->start();
    }
    bool done() const { return done_; }

private:
    std::unique_ptr<QTimer> timer_;
    bool done_ = false;
    int strangers_ = 0;
};
