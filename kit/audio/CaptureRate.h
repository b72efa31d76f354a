#pragma once

// The rate of every sample buffer in the program unless named otherwise (mono float): capture,
// decoded audio files, what goes to the cloud (WAV and Opus) and to the on-device recogniser.
inline constexpr int captureSampleRate = 16'000;
