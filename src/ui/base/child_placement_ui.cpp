/*
 * Keeps a child window's placement in the ini file. attach tags the window with its class name and
 * number as dynamic properties, restores the saved geometry when a section for that pair exists,
 * and installs a filter that writes the geometry back on close. className and number read the tags
 * back, so the saver and the list of open windows use the same section; number answers -1 for a
 * window that was never tagged.
 */
#include "ui/base/child_placement.h"

#include <QEvent>
#include <QMdiSubWindow>

#include "store/opt_data.h"
#include "store/ini_file.h"

namespace {
const char* const kClassProperty = "ledraClassName";
const char* const kNumberProperty = "ledraNumber";

// Saves the window's placement when it closes.
class PlacementSaver : public QObject {
public:
    // Parented to the window, so the saver is deleted with it; only a reference to the IniFile is
    // kept, so the file must outlive the window.
    PlacementSaver(QMdiSubWindow* window, IniFile& ini) : QObject(window), window_(window), ini_(ini) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Close) {
            // A maximised or minimised child keeps the placement it had when it was last normal.
            if (!(window_->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
                WindowPlacement::save(ini_, ChildWindowPlacement::className(window_),
                                      ChildWindowPlacement::number(window_), window_->geometry());
        }
        // Answering false lets the close go on to the window and to any other filter.
        return false;
    }

private:
    QMdiSubWindow* window_;
    IniFile& ini_;
};
}  // namespace

void ChildWindowPlacement::attach(QMdiSubWindow* window, IniFile& ini, const QString& name, int number) {
    window->setProperty(kClassProperty, name);
    window->setProperty(kNumberProperty, number);
    // Without a saved placement the frame places the window itself.
    if (ini.sectionExists(WindowPlacement::sectionName(name, number)))
        window->setGeometry(WindowPlacement::restore(ini, name, number, window->geometry()));
    window->installEventFilter(new PlacementSaver(window, ini));
}

QString ChildWindowPlacement::className(const QMdiSubWindow* window) {
    return window->property(kClassProperty).toString();
}

int ChildWindowPlacement::number(const QMdiSubWindow* window) {
    const QVariant v = window->property(kNumberProperty);
    return v.isValid() ? v.toInt() : -1;
}
