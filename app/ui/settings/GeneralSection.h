#pragma once

#include "app/platform/LoginItemError.h"
#include "app/ui/settings/SettingsSection.h"

#include <optional>

class LoginItem;
class QLabel;
class ToggleRow;

// "General": start at login, on the desktop's autostart entry. A failure shows its reason under
// the switch, which then shows what the entry really is.
class GeneralSection : public SettingsSection {
    Q_OBJECT
public:
    explicit GeneralSection(LoginItem& loginItem, QWidget* parent = nullptr);

    ToggleRow* startAtLogin() const { return m_startAtLogin; }
    // The last failure's text; empty when the last switch worked.
    QString failure() const;
    void refresh() override;

protected:
    void retranslate() override;

private:
    void setStartAtLogin(bool on);

    LoginItem& m_loginItem;
    ToggleRow* m_startAtLogin = nullptr;
    QLabel* m_failure = nullptr;
    std::optional<LoginItemError> m_error;
};
