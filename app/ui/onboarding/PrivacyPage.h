#pragma once

#include "app/ui/onboarding/OnboardingPageView.h"

class AppState;
class ChoiceCard;
class QLabel;

// Whether recordings may help Amharic recognition: two cards, the session's consent checked.
// A click takes effect at once.
class PrivacyPage : public OnboardingPageView {
    Q_OBJECT
public:
    explicit PrivacyPage(AppState& appState, QWidget* parent = nullptr);

    void refresh() override;

protected:
    void retranslate() override;

private:
    AppState& m_appState;
    QLabel* m_title = nullptr;
    QLabel* m_line = nullptr;
    // "keepPrivate" and "share".
    ChoiceCard* m_keepPrivate = nullptr;
    ChoiceCard* m_share = nullptr;
};
