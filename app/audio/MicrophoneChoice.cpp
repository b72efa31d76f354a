/*
 * Stores the chosen microphone id in the shared store and resolves it to a connected input device.
 * It falls back to the default input when nothing is chosen or the chosen device is absent.
 */
#include "app/audio/MicrophoneChoice.h"

#include "app/audio/QtCaptureEngine.h"
#include "kit/log/Log.h"
#include "kit/store/SettingsKeys.h"
#include "kit/store/SharedStore.h"

#include <QMediaDevices>

#include <mutex>

namespace MicrophoneChoice {

QList<QAudioDevice> inputs()
{
    return QMediaDevices::audioInputs();
}

// An empty stored string counts as no choice, which matches choose(), since that removes the key
// for a null or empty id.
std::optional<QByteArray> chosenId()
{
    const std::optional<QString> stored = SharedStore::value(SharedStore::Key::microphone);
    if (!stored || stored->isEmpty())
        return std::nullopt;
    return stored->toUtf8();
}

void choose(const std::optional<QByteArray>& id)
{
    if (id && !id->isEmpty())
        SharedStore::setValue(SharedStore::Key::microphone, QString::fromUtf8(*id));
    else
        SharedStore::remove(SharedStore::Key::microphone);
}

QAudioDevice input()
{
    const std::optional<QByteArray> id = chosenId();
    if (!id)
        return QtCaptureEngine::defaultInput();
    // Asked every second while recording: a missing device is told once until it comes back.
    static std::mutex mutex;
    static QByteArray reported;
    const QList<QAudioDevice> devices = inputs();
    for (const QAudioDevice& device : devices) {
        if (device.id() == *id) {
            const std::lock_guard lock(mutex);
            reported.clear();
            return device;
        }
    }
    {
        const std::lock_guard lock(mutex);
        if (reported != *id) {
            reported = *id;
            qCInfo(lcMeravox).noquote() << "chosen microphone" << QString::fromUtf8(*id)
                                        << "is not connected; recording from the default input";
        }
    }
    return QtCaptureEngine::defaultInput();
}

} // namespace MicrophoneChoice
