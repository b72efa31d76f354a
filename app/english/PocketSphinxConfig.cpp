#include "app/english/PocketSphinxConfig.h"

namespace PocketSphinxConfig {

// Best-path search is what gives each word a posterior probability. Capping the active HMMs and
// words per frame nearly halves decoding time for about the same word error rate (bench/README.md).
cmd_ln_t* make(const char* acousticModel, const char* languageModel, const char* dictionary)
{
    return cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acousticModel, "-lm", languageModel, "-dict", dictionary,
        "-bestpath", "yes", "-maxhmmpf", "3000", "-maxwpf", "10", nullptr);
}

} // namespace PocketSphinxConfig
