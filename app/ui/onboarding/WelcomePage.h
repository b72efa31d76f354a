#pragma once

#include "app/ui/onboarding/OnboardingPageView.h"

class QLabel;

// The first page: the icon, the name and what Meravox does.
class WelcomePage : public OnboardingPageView {
    Q_OBJECT
public:
    explicit WelcomePage(QWidget* parent = nullptr);

    QString buttonText() const override;

protected:
    void retranslate() override;

private:
    QLabel* m_title = nullptr;
    QLabel* m_tagline = nullptr;
    QLabel* m_line = nullptr;
};
