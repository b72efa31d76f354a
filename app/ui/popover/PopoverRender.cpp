#include "app/ui/popover/PopoverRender.h"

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
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

const char* const quotaKeys[] = {SharedStore::Key::quotaTier.name, SharedStore::Key::quotaLimitSeconds.name,
    SharedStore::Key::quotaRemainingSeconds.name, SharedStore::Key::quotaBestAllowed.name,
    SharedStore::Key::quotaCreditSeconds.name, SharedStore::Key::quotaUpdatedAt.name};

// The quota keys as the file holds them, to be put back exactly: a key that was absent is removed
// again. An INI file holds text, so each value comes back as a string (or a list of them).
class StoredQuota {
public:
    StoredQuota()
    {
        SettingsStore& store = SharedStore::store();
        store.batch([&] {
            for (const char* key : quotaKeys) {
                const QString name = QString::fromLatin1(key);
                if (!store.contains(name))
                    continue;
                if (const auto text = store.stringValue(name))
                    m_values[name] = QStringList {*text};
                else if (const auto list = store.stringListValue(name))
                    m_lists[name] = *list;
            }
        });
    }

    void restore() const
    {
        SettingsStore& store = SharedStore::store();
        store.batch([&] {
            for (const char* key : quotaKeys) {
                const QString name = QString::fromLatin1(key);
                if (const auto value = m_values.find(name); value != m_values.end())
                    store.setString(name, value->second.first());
                else if (const auto list = m_lists.find(name); list != m_lists.end())
                    store.setStringList(name, list->second);
                else
                    store.remove(name);
            }
        });
    }

private:
    std::map<QString, QStringList> m_values;
    std::map<QString, QStringList> m_lists;
};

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

int render(const CommandLine::RenderPopover& options)
{
    // The pictures are the same on every desktop: Qt's own style and palette, not the theme's.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(options.dark ? Appearance::darkPalette() : QApplication::style()->standardPalette());
    InterfaceLanguage::instance().refresh();

    // Nothing of the user's is read or written but the quota keys, which are put back below.
    QTemporaryDir scratch;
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

int run(int argc, char* argv[], const CommandLine::RenderPopover& options)
{
    // Drawing needs no display; a desktop session may still choose its own platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::optional<StoredQuota> previous;
    if (options.quota) {
        previous.emplace();
        storeQuota(*options.quota);
    }
    const int status = render(options);
    if (previous)
        previous->restore();
    return status;
}

} // namespace PopoverRender
