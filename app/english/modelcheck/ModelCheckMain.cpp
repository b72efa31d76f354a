// meravox-english-check <acoustic model folder> <language model> <dictionary>
//
// Loads an on-device English model and decodes half a second of noise with it. PocketSphinx ends
// the whole process on some damaged files, so Meravox runs this program first and loads only a
// model that passed. Exit status: 0 sound, 1 usage, 2 does not load, 3 does not decode, 4 the
// library gave up (it calls exit()).
#include "app/english/PocketSphinxConfig.h"

#include <sphinxbase/err.h>

#include <array>
#include <cstdint>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 1;
    // The library's fatal errors call exit(0); that must not read as a sound model.
    std::atexit([] { std::_Exit(4); });
    err_set_logfp(nullptr);
    cmd_ln_t* config = PocketSphinxConfig::make(argv[1], argv[2], argv[3]);
    ps_decoder_t* ps = config != nullptr ? ps_init(config) : nullptr;
    if (ps == nullptr)
        std::_Exit(2);
    // Half a second of quiet noise reaches the acoustic scores, the dictionary and the language
    // model, where damaged files show.
    static std::array<int16, 8000> noise {};
    std::uint32_t state = 12345;
    for (int16& s : noise) {
        state = state * 1664525U + 1013904223U;
        s = static_cast<int16>(static_cast<int>(state >> 20) - 2048);
    }
    if (ps_start_utt(ps) < 0 || ps_process_raw(ps, noise.data(), noise.size(), FALSE, TRUE) < 0 || ps_end_utt(ps) < 0)
        std::_Exit(3);
    int32 score = 0;
    (void)ps_get_hyp(ps, &score);
    for (ps_seg_t* seg = ps_seg_iter(ps); seg != nullptr; seg = ps_seg_next(seg)) {
        int32 ascr = 0;
        int32 lscr = 0;
        int32 lback = 0;
        (void)ps_seg_prob(seg, &ascr, &lscr, &lback);
    }
    std::_Exit(0);
}
