/*
 * Owns a fixed-size top-level window that holds one OnboardingView, and turns both ways of ending
 * into the `closed` signal. A local window class reports each close it accepts through a callback
 * instead of being deleted, so the window and its page state stay alive until the controller's
 * destructor deletes it. When the view finishes, the controller stores that setup is complete,
 * closes the window if it is shown, and emits `closed` itself.
 */
#include "app/ui/onboarding/OnboardingWindowController.h"

#include "app/ui/main/WindowActivation.h"
#include "kit/store/SettingsKeys.h"
#include "kit/store/SharedStore.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Reports a close (by the window manager, the user or finish) instead of being deleted.
class OnboardingWindow : public QWidget {
public:
    std::function<void()> onClose;

protected:
    // The base handler runs first, so the callback fires only for a close that is still accepted
    // afterwards. A close that something ignored reports nothing.
    void closeEvent(QCloseEvent* event) override
    {
        QWidget::closeEvent(event);
        if (event->isAccepted() && onClose)
            onClose();
    }
};

} // namespace

OnboardingWindowController::OnboardingWindowController(OnboardingView::Desktop desktop, QObject* parent)
    : QObject(parent)
{
    auto* window = new OnboardingWindow;
    m_window = window;
    // The window list and the task bar still name it; the window itself shows no title text.
    m_window->setWindowTitle(QStringLiteral("Meravox"));
    // With delete-on-close off, closing only hides the window, and the controller keeps ownership.
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    // Closing this window never ends the application, even when it is the last one visible.
    m_window->setAttribute(Qt::WA_QuitOnClose, false);
    m_window->setFixedSize(width, height);
    m_view = new OnboardingView(std::move(desktop), m_window);
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    window->onClose = [this] { emit closed(); };
    connect(m_view, &OnboardingView::finished, this, &OnboardingWindowController::finish);
}

OnboardingWindowController::~OnboardingWindowController()
{
    delete m_window;
}

QWidget& OnboardingWindowController::window() const
{
    return *m_window;
}

void OnboardingWindowController::showWindow()
{
    // The screen under the pointer is tried first, then the primary screen. If neither exists, the
    // window keeps its current position.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        QRect frame(QPoint(), m_window->size());
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
    WindowActivation::bringToFront(*m_window);
}

void OnboardingWindowController::finish()
{
    // The flag is stored before anything closes, so an owner reacting to `closed` already sees
    // setup as complete.
    SharedStore::setValue(SharedStore::Key::onboardingComplete, true);
    // A visible window's close() runs the close handler, which already emits `closed`. The emit
    // below then sends it a second time.
    if (m_window->isVisible())
        m_window->close();
    emit closed();
}
