/*
 * Declares the kit's persisted enumerations and their string conversions. The status and command
 * parsers are called directly by the keyboard hand-off, and quality is read back through
 * SettingsCodec's settingFromRaw overload.
 */
#pragma once

#include <QString>

#include <optional>
#include <type_traits>

// The kit's enumerations, persisted in the shared store by their raw strings.

enum class MeravoxTranscriptionQuality { fast, best };
enum class MeravoxAppearance { light, dark };
enum class MeravoxAccent { green };
enum class KeyboardDictationStatus { unavailable, ready, recording, transcribing, polishing, result, failed };
enum class KeyboardDictationCommand { start, stop, cancel };

QString rawValue(MeravoxTranscriptionQuality value);
QString rawValue(MeravoxAppearance value);
QString rawValue(MeravoxAccent value);
QString rawValue(KeyboardDictationStatus value);
QString rawValue(KeyboardDictationCommand value);

std::optional<KeyboardDictationStatus> keyboardDictationStatusFromRaw(const QString& raw);
std::optional<KeyboardDictationCommand> keyboardDictationCommandFromRaw(const QString& raw);

// Found by argument-dependent lookup when a quality setting is read.
std::optional<MeravoxTranscriptionQuality> settingFromRaw(
    std::type_identity<MeravoxTranscriptionQuality>, const QString& raw);
