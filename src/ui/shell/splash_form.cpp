/*
 * Builds the frameless, always-on-top start-up window that also serves as the About box. The
 * constructor lays out the title, maker and version lines, a loading line and an OK button, and
 * the Mode decides which of the last two shows. A bitmap found in the program folder sets the
 * window size and is painted under the child labels; without it the window is 440 by 260 with a
 * plain background and outline. A mouse press anywhere hides the window, and OK accepts the
 * dialog.
 */
#include "ui/shell/splash_form.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/shell/frame_logic.h"
#include "store/version_info.h"

TSplashForm::TSplashForm(Mode mode, const QString& programFolder, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SplashForm"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(kApplicationTitle);
    // programFolder is joined without a separator, so it must already end with one for the picture
    // to be found.
    const QString picture = programFolder + QStringLiteral("ledrasplash_full.bmp");
    // A missing or unreadable picture leaves background_ null, which selects the fallback size and
    // the plain painting below.
    if (QFileInfo::exists(picture)) background_.load(picture);

    auto* title = new QLabel(kApplicationTitle, this);
    QFont f = title->font();
    f.setPointSize(f.pointSize() * 2);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    auto* maker = new QLabel(QStringLiteral("Quorvane Ledra"), this);
    maker->setAlignment(Qt::AlignCenter);
    lblVersion_ = new QLabel(QStringLiteral("Version ") + LongVersion(), this);
    lblVersion_->setAlignment(Qt::AlignCenter);
    lblLoading_ = new QLabel(QStringLiteral("Loading ... Please Wait"), this);
    lblLoading_->setAlignment(Qt::AlignCenter);
    btnOK_ = new QPushButton(QStringLiteral("OK"), this);
    // As the default button, OK also answers Enter in About mode.
    btnOK_->setDefault(true);
    connect(btnOK_, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(maker);
    layout->addSpacing(12);
    layout->addWidget(lblVersion_);
    layout->addStretch(1);
    layout->addWidget(lblLoading_);
    layout->addWidget(btnOK_, 0, Qt::AlignHCenter);

    lblLoading_->setVisible(mode == Mode::Loading);
    btnOK_->setVisible(mode == Mode::About);
    // The fixed size follows the picture, so the bitmap is drawn once at its own size and is never
    // scaled or tiled.
    if (!background_.isNull()) setFixedSize(background_.size());
    else setFixedSize(440, 260);
    // Centres on the primary screen's usable area. For example, a 440 by 260 window has
    // rect().center() (219, 129); on an area centred at (960, 520) it moves to (741, 391). With no
    // primary screen the window keeps its position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString TSplashForm::versionLine() const { return lblVersion_->text(); }

// isHidden reflects the mode's setVisible even before the dialog itself is shown, while isVisible
// would still be false at that point.
bool TSplashForm::loadingShown() const { return !lblLoading_->isHidden(); }

void TSplashForm::mousePressEvent(QMouseEvent* event) {
    QDialog::mousePressEvent(event);
    hide();
}

void TSplashForm::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    if (!background_.isNull()) {
        p.drawPixmap(0, 0, background_);
    } else {
        p.fillRect(rect(), palette().window());
        p.setPen(palette().color(QPalette::Mid));
        // The -1 adjustments keep the right and bottom edges of the outline inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    QDialog::paintEvent(event);
}
