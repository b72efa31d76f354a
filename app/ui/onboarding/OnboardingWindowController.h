#pragma once

#include "app/ui/onboarding/OnboardingView.h"

#include <QObject>

class QWidget;

// The setup window: 560 × 520, centred, without a visible title, moved by its background.
// Closing hides it; `closed` then tells its owner, who forgets the controller, so the next
// showing starts at the first page. Finishing stores that setup is complete first.
class OnboardingWindowController : public QObject {
    Q_OBJECT
public:
    static constexpr int width = 560;
    static constexpr int height = 520;

    OnboardingWindowController(OnboardingView::Desktop desktop, QObject* parent = nullptr);
    ~OnboardingWindowController() override;

    // Centres the window on the screen under the pointer and brings it in front.
    void showWindow();

    QWidget& window() const;
    OnboardingView& view() const { return *m_view; }

signals:
    // The window closed, by the user or by finishing (possibly twice; harmless).
    void closed();

private:
    void finish();

    QWidget* m_window = nullptr;
    OnboardingView* m_view = nullptr;
};
