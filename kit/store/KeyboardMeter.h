#pragma once

#include <QList>
#include <QString>

// The live microphone level for the companion keyboard, in a small file of its own so frequent
// updates never rewrite the settings file: little-endian float32s, the level (0…1) and then one
// per band.
namespace KeyboardMeter {

inline constexpr char fileName[] = "keyboard-meter.bin";

struct Reading {
    float level = 0;
    QList<float> bands;
};

// In the shared folder.
QString filePath();
// Replaces the file whole, so a reader never sees half of it. The level is clamped to 0…1.
bool write(float level, const QList<float>& bands);
// Nothing (level 0, no bands) when the file is missing or shorter than one value.
Reading read();
// Removes the file and the meter key of the store.
void remove();

} // namespace KeyboardMeter
