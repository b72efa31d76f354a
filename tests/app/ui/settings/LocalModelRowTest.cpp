/*
 * Checks the settings row that reports whether the on-device English model is ready. A test engine
 * holds each recognition probe at a shared gate until the test opens it, and then either fails or
 * returns no words, so the test decides when and how preparation ends. The row follows the
 * session's englishReadiness, whose ensure() runs the preparation. The tests check the row's state
 * kind, text and action button through a failed preparation, a retry that joins one already
 * running, and a model that is missing.
 */
#include "app/ui/settings/LocalModelRow.h"

#include "RunTask.h"
#include "SettingsFixture.h"
#include "TestHome.h"
#include "app/core/LocalEnglishReadiness.h"
#include "app/english/EnglishModelCatalog.h"
#include "kit/store/SettingsKeys.h"
#include "kit/store/SharedStore.h"

#include <QPushButton>

#include <condition_variable>
#include <mutex>

namespace {

// An engine whose probes wait at a gate the test opens, and fail or answer as told.
class GatedRecognizer : public EnglishRecognizer {
public:
    // The test and the engine share the gate through a shared_ptr, so the test keeps it after the
    // engine is moved into the transcriber. It starts open and failing, so a first preparation
    // fails at once.
    struct Gate {
        std::mutex lock;
        std::condition_variable opened;
        bool open = true;
        bool fail = true;
        int probes = 0;

        // The flag is set under the lock and the waiters are woken after it is released.
        void setOpen(bool value)
        {
            {
                std::lock_guard guard(lock);
                open = value;
            }
            opened.notify_all();
        }
        int probeCount()
        {
            std::lock_guard guard(lock);
            return probes;
        }
    };

    explicit GatedRecognizer(std::shared_ptr<Gate> gate)
        : m_gate(std::move(gate))
    {
    }

    // Each call counts a probe before waiting, so the test can see that a probe has begun while
    // the gate is shut. The predicate wait returns at once on an open gate and keeps waiting
    // through spurious wakeups.
    Result<std::vector<RecognizedWord>, LocalError> recognize(const EnglishModel&, std::span<const qint16>) override
    {
        std::unique_lock guard(m_gate->lock);
        ++m_gate->probes;
        m_gate->opened.wait(guard, [this] { return m_gate->open; });
        if (m_gate->fail)
            return LocalError {LocalError::Kind::recognitionFailed};
        return std::vector<RecognizedWord> {};
    }

private:
    std::shared_ptr<Gate> m_gate;
};

} // namespace

TEST_F(SettingsTest, AFailedPreparationShowsItsReasonWithRetryAndRetryJoinsARunningOne)
{
    auto gate = std::make_shared<GatedRecognizer::Gate>();
    LocalEnglishTranscriber english(std::make_unique<GatedRecognizer>(gate));
    // The default catalog is used here, so the test needs the English model package to be
    // installed.
    ASSERT_EQ(english.assetStatus(), LocalEnglishTranscriber::AssetStatus::installed)
        << "the pocketsphinx-en-us model is not installed";
    makeSession(&english);
    LocalModelRow row(state->englishReadiness());
    row.show();

    // The gate starts open and failing, so this first preparation ends in failed and the row
    // offers Retry.
    runTask(state->englishReadiness().ensure());
    ASSERT_EQ(row.state().kind, LocalModelRow::ModelState::Kind::failed);
    EXPECT_EQ(row.text(), QStringLiteral("The model installed but didn't become ready. Quit and reopen Meravox."));
    EXPECT_FALSE(row.actionButton()->isHidden());
    EXPECT_EQ(row.actionButton()->text(), QStringLiteral("Retry"));

    // Retry while the session prepares the model already: one preparation, both wait for it.
    gate->fail = false;
    // The session's ensure() runs in a coroutine that is not awaited. Once the probe count rises
    // by one, that preparation is known to be blocked inside the recognizer.
    gate->setOpen(false);
    const int probesBefore = gate->probeCount();
    bool sessionDone = false;
    [](AppState& state, bool& done) -> QCoro::Task<> {
        co_await state.englishReadiness().ensure();
        done = true;
    }(*state, sessionDone);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->probeCount() == probesBefore + 1; }, 5000));
    // Retry, pressed while the session's preparation is still blocked, puts the row into checking
    // and hides the button.
    row.actionButton()->click();
    EXPECT_EQ(row.state().kind, LocalModelRow::ModelState::Kind::checking);
    EXPECT_EQ(row.text(), QStringLiteral("Checking…"));
    EXPECT_TRUE(row.actionButton()->isHidden());
    gate->setOpen(true);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sessionDone && row.state().kind != LocalModelRow::ModelState::Kind::checking; }, 10000));
    EXPECT_EQ(row.text(), QStringLiteral("Ready — English runs on this computer."));
    EXPECT_TRUE(row.actionButton()->isHidden());
    // Only one probe was added even though both the session and Retry asked. That shows Retry
    // waited on the running preparation instead of starting another.
    EXPECT_EQ(gate->probeCount(), probesBefore + 1);
    // The session holds a raw pointer to the local transcriber, so it is released here, before
    // that transcriber is destroyed at the end of the test.
    state.reset();
}

TEST_F(SettingsTest, AMissingModelNamesThePackageWithCheckAgain)
{
    const QString empty = TestHome::path() + QStringLiteral("/no-models");
    auto gate = std::make_shared<GatedRecognizer::Gate>();
    // Both catalog directories point at a folder with no models, so no model files are found.
    LocalEnglishTranscriber english(std::make_unique<GatedRecognizer>(gate), EnglishModelCatalog(empty, empty));
    makeSession(&english);
    LocalModelRow row(state->englishReadiness());
    // Before anything was prepared the row asks the files.
    EXPECT_EQ(row.state().kind, LocalModelRow::ModelState::Kind::notInstalled);
    EXPECT_EQ(row.text(), QStringLiteral("The English model isn't installed. Install the package pocketsphinx-en-us."));
    EXPECT_EQ(row.actionButton()->text(), QStringLiteral("Check again"));

    // Checking again after a failed preparation still points at the package, not at a retry.
    row.actionButton()->click();
    // The check runs a preparation that fails. The readiness reports failed, but the row keeps
    // notInstalled because the files are still missing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row.state().kind != LocalModelRow::ModelState::Kind::checking; }, 10000));
    EXPECT_EQ(state->englishReadiness().state().kind, LocalEnglishState::Kind::failed);
    EXPECT_EQ(row.state().kind, LocalModelRow::ModelState::Kind::notInstalled);
    EXPECT_EQ(row.actionButton()->text(), QStringLiteral("Check again"));
    state.reset();
}
