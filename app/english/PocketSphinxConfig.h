#pragma once

#include <pocketsphinx.h>

// The decoder's configuration, shared by the recognizer and the model check program so the check
// loads a model exactly as dictation will.
namespace PocketSphinxConfig {

cmd_ln_t* make(const char* acousticModel, const char* languageModel, const char* dictionary);

} // namespace PocketSphinxConfig
