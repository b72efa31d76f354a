#pragma once

#include <QAudioDevice>
#include <QByteArray>
#include <QList>

#include <optional>

// The microphone the user chose in Settings (`mvx_microphone`: the device's id; absent: the
// sound server's default). A recording uses the chosen device while it exists and otherwise
// the default.
namespace MicrophoneChoice {

// The sound server's input devices.
QList<QAudioDevice> inputs();
// Nothing: the default.
std::optional<QByteArray> chosenId();
void choose(const std::optional<QByteArray>& id);
// The device a recording starts on now: the chosen one when it is there, else the default (a
// missing choice is logged once, not at every start).
QAudioDevice input();

} // namespace MicrophoneChoice
