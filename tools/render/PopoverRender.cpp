#include "PopoverRender.h"

#include "ScratchHome.h"

#include "app/audio/NoMicrophone.h"
#include "app/core/AppState.h"
#include "app/core/QuotaModel.h"
#include "app/history/TranscriptionHistory.h"
#include "app/platform/null/NullPlatform.h"
#include "app/ui/Appearance.h"
#include "app/ui/WidgetPicture.h"
#include "app/ui/popover/MainPopoverView.h"
#include "kit/store/InterfaceLanguage.h"
#include "kit/store/SharedStore.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cstdio>

namespace {

// Written as a backend answer would leave it, but without the merge rule: the picture must show N.
void storeQuota(qint64 remaining)
{
    SettingsStore& store = SharedStore::store();
    store.batch([&] {
        store.setString(SharedStore::Key::quotaTier.key(), QStringLiteral("beta"));
        store.setInt(SharedStore::Key::quotaLimitSeconds.key(), std::max<qint64>(remaining, 1));
        store.setInt(SharedStore::Key::quotaRemainingSeconds.key(), remaining);
        store.setInt(SharedStore::Key::quotaCreditSeconds.key(), 0);
        store.setDate(SharedStore::Key::quotaUpdatedAt.key(), QDateTime::currentDateTimeUtc());
    });
}

const QString sampleTranscript
    = QStringLiteral("ዛሬ ጠዋት ከቤተሰቦቼ ጋር ቡና ጠጥተን ስለ አዲሱ ዓመት ዕቅዳችን ተነጋገርን። ከሰዓት በኋላ ወደ ገበያ ሄጄ ለእራት የሚሆን አትክልት ገዛሁ።");

int render(const RenderCommandLine::Popover& options, const ScratchHome& scratch)
{
    // The pictures are the same on every desktop: Qt's own style and palette, not the theme's.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(options.dark ? Appearance::darkPalette() : QApplication::style()->standardPalette());
    InterfaceLanguage::instance().refresh();

    std::unique_ptr<Platform> platform = NullPlatform::create();
    AppState::Collaborators collaborators;
    collaborators.platform = platform.get();
    collaborators.recorder = std::make_unique<NoMicrophone>();
    collaborators.history = std::make_unique<TranscriptionHistory>(scratch.filePath(QStringLiteral("history.json")));
    collaborators.observeWake = false;
    collaborators.relaunch = [] { return false; };
    AppState state(std::move(collaborators));
    state.quota().reload();
    if (options.sample)
        static_cast<SessionPublisher&>(state).setLastTranscript(sampleTranscript);

    MainPopoverView view(state, *platform->clipboard, state.recorder().meterSource());
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();

    const bool written = WidgetPicture::write(view, options.path);
    view.hide();
    return written ? 0 : 1;
}

} // namespace

namespace PopoverRender {

int run(int argc, char* argv[], const RenderCommandLine::Popover& options)
{
    // The settings are a copy of the user's, so the picture shows their language and allowance;
    // the balance of quota=N goes into the copy only.
    const ScratchHome scratch(ScratchHome::Settings::usersCopy);
    if (!scratch.isValid()) {
        std::fputs("meravox: could not create a temporary folder\n", stderr);
        return 1;
    }
    // Drawing needs no display; a desktop session may still choose its own platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (options.quota)
        storeQuota(*options.quota);
    return render(options, scratch);
}

} // namespace PopoverRender
