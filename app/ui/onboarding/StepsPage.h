#pragma once

#include "app/ui/onboarding/OnboardingPageView.h"

#include <array>

class QLabel;

// How dictation goes, in three numbered steps that name the shortcut as it is set now.
class StepsPage : public OnboardingPageView {
    Q_OBJECT
public:
    explicit StepsPage(QWidget* parent = nullptr);

protected:
    void retranslate() override;

private:
    QLabel* m_title = nullptr;
    // Each step's title ("stepTitle1"…) and the line below it ("stepLine1"…).
    std::array<QLabel*, 3> m_stepTitles {};
    std::array<QLabel*, 3> m_stepLines {};
};
