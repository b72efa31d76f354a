#pragma once

#include "app/ui/onboarding/OnboardingDesktop.h"
#include "app/ui/onboarding/OnboardingPage.h"

#include <QWidget>

#include <array>
#include <chrono>

class OnboardingPageView;
class ProgressDots;
class QLabel;
class QPushButton;
class QStackedWidget;
class ShortcutPage;
class TypingPage;

// The setup walk-through: its pages in a fixed order under a top bar (back, progress, language)
// and above one button, which says what it does on the page shown and is held while that page's
// rule says no. Every text follows the interface language at once. The top bar's buttons are
// named "back" and "language", the bottom one "next", the line under it "caption".
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    using Desktop = OnboardingDesktop;
    static constexpr std::chrono::milliseconds fadeDuration {220};

    OnboardingView(Desktop desktop, QWidget* parent = nullptr);
    ~OnboardingView() override;

    OnboardingPage page() const { return m_page; }
    void setPage(OnboardingPage page);
    OnboardingPageView* pageView(OnboardingPage page) const;
    // No page-change animation.
    void setReduceMotion(bool reduce) { m_reduceMotion = reduce; }

    // What the bottom button does on the current page.
    void advance();

signals:
    // The user left the last page: setup is done.
    void finished();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void retranslate();
    void refresh();
    void fadeIn(QWidget* page);

    Desktop m_desktop;
    OnboardingPage m_page = OnboardingPage::welcome;
    bool m_reduceMotion = false;

    QPushButton* m_back = nullptr;
    ProgressDots* m_dots = nullptr;
    QPushButton* m_language = nullptr;
    QStackedWidget* m_stack = nullptr;
    std::array<OnboardingPageView*, onboardingPageCount> m_pages {};
    TypingPage* m_typing = nullptr;
    ShortcutPage* m_shortcut = nullptr;
    QPushButton* m_bottom = nullptr;
    QLabel* m_caption = nullptr;
};
