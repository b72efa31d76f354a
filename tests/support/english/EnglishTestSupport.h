#pragma once

#include "app/english/EnglishModelCatalog.h"

#include <QString>

#include <vector>

namespace EnglishTestSupport {

// Speech synthesised by espeak-ng with a voice PocketSphinx's US model follows well, as 16 kHz
// mono float samples.
std::vector<float> speak(const QString& text);

// A model folder for a locale under $XDG_DATA_HOME/meravox/models, made of links to the
// packaged en-US model; returns its path.
QString linkSystemModel(const QString& localeFolder);

// Lower-case words without punctuation.
QStringList words(const QString& text);

} // namespace EnglishTestSupport
