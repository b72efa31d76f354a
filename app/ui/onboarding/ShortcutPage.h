#pragma once

#include "app/ui/onboarding/OnboardingPageView.h"

#include <array>

class GlobalShortcut;
class QCheckBox;
class QLabel;
class ShortcutRecorder;
class ShortcutWayOffer;

// The last page: what is ready, the shortcut (recorded here, or the desktop's way to set it where
// the desktop keeps it) and whether Meravox starts at login, which is on until the user says no.
class ShortcutPage : public OnboardingPageView {
    Q_OBJECT
public:
    // shortcut: the session's, which a newly recorded chord replaces at once; null records
    // nothing anywhere. Not owned.
    explicit ShortcutPage(GlobalShortcut* shortcut, QWidget* parent = nullptr);

    QString buttonText() const override;
    void refresh() override;

    bool startAtLogin() const;

protected:
    void retranslate() override;

private:
    GlobalShortcut* m_shortcut = nullptr;
    QLabel* m_title = nullptr;
    std::array<QLabel*, 3> m_ready {};
    QLabel* m_shortcutTitle = nullptr;
    // Named "shortcutRecorder", "shortcutWay" (null without a shortcut) and "startAtLogin".
    ShortcutRecorder* m_recorder = nullptr;
    ShortcutWayOffer* m_offer = nullptr;
    QCheckBox* m_startAtLogin = nullptr;
};
