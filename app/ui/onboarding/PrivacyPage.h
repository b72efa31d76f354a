#pragma once

#include "app/ui/onboarding/OnboardingPageView.h"

class ChoiceCard;
class QLabel;

// Whether recordings may help Amharic recognition: two cards bound to the consent setting.
// A click takes effect at once.
class PrivacyPage : public OnboardingPageView {
    Q_OBJECT
public:
    explicit PrivacyPage(QWidget* parent = nullptr);

protected:
    void retranslate() override;

private:
    QLabel* m_title = nullptr;
    QLabel* m_line = nullptr;
    // "keepPrivate" and "share".
    ChoiceCard* m_keepPrivate = nullptr;
    ChoiceCard* m_share = nullptr;
};
