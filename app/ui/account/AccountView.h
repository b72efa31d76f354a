#pragma once

#include <QWidget>

class AuthService;
class BusySpinner;
class QLabel;
class QPushButton;
class QuotaModel;

// The Account tab: who the user is to the backend, the daily plan and what is left of it, and
// sign-in, sign-out and deletion through the account service. It shows only what the service
// publishes (and the stored allowance); the outcome of each operation arrives that way too.
class AccountView : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumContentWidth = 560;

    AccountView(AuthService& auth, QuotaModel& quota, QWidget* parent = nullptr);

    QLabel* accountLabel() const { return m_accountLine; }
    QLabel* planLabel() const { return m_planLine; }
    // Hidden when their line has nothing to say.
    QLabel* remainingLabel() const { return m_remainingLine; }
    QLabel* creditLabel() const { return m_creditLine; }
    QLabel* errorLabel() const { return m_error; }
    // Shown while the session waits in memory for a locked keyring, with the button that asks for it.
    QWidget* keyringRow() const { return m_keyringRow; }
    QLabel* keyringLabel() const { return m_keyringLabel; }
    QPushButton* unlockKeyringButton() const { return m_unlockKeyring; }
    QPushButton* appleButton() const { return m_apple; }
    QPushButton* googleButton() const { return m_google; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* signOutButton() const { return m_signOut; }
    QPushButton* deleteButton() const { return m_delete; }
    QWidget* signInBlock() const { return m_signInBlock; }
    QWidget* signedInBlock() const { return m_signedInBlock; }
    // "Finish signing in…" with Cancel, while a sign-in started here waits for the browser.
    QWidget* waitingRow() const { return m_waitingRow; }
    BusySpinner* spinner() const { return m_spinner; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    void refresh();
    void signIn(const QString& provider);

    AuthService& m_auth;
    QuotaModel& m_quota;
    // A sign-in started from this page is under way (until the service is no longer busy).
    bool m_signingIn = false;

    QLabel* m_title = nullptr;
    QLabel* m_symbol = nullptr;
    QLabel* m_accountLine = nullptr;
    QLabel* m_planLine = nullptr;
    BusySpinner* m_spinner = nullptr;
    QWidget* m_remainingRow = nullptr;
    QLabel* m_remainingLine = nullptr;
    QWidget* m_creditRow = nullptr;
    QLabel* m_creditLine = nullptr;
    QWidget* m_signInBlock = nullptr;
    QLabel* m_signInIntro = nullptr;
    QPushButton* m_apple = nullptr;
    QPushButton* m_google = nullptr;
    QWidget* m_waitingRow = nullptr;
    QLabel* m_waitingLabel = nullptr;
    QPushButton* m_cancel = nullptr;
    QWidget* m_signedInBlock = nullptr;
    QPushButton* m_signOut = nullptr;
    QPushButton* m_delete = nullptr;
    QLabel* m_deleteCaption = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_keyringRow = nullptr;
    QLabel* m_keyringLabel = nullptr;
    QPushButton* m_unlockKeyring = nullptr;
};
