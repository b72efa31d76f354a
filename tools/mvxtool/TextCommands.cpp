// Teaching and trying the user's learned corrections from a terminal.
#include "MvxCommand.h"
#include "kit/text/LearnedCorrections.h"

#include <cstdio>

namespace {

int learn(const QStringList& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: mvxtool learn RAW EDITED\n");
        return 2;
    }
    // Prints nothing and always returns 0 once the argument count is right.
    LearnedCorrections::learn(args[0], args[1]);
    return 0;
}

int apply(const QStringList& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: mvxtool apply TEXT\n");
        return 2;
    }
    const QByteArray result = LearnedCorrections::apply(args[0]).toUtf8();
    // Raw UTF-8 bytes with an explicit length, followed by a newline.
    std::fwrite(result.constData(), 1, size_t(result.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}

const MvxCommandRegistration learnCommand {{QStringLiteral("learn"),
    QStringLiteral("RAW EDITED  learn single-word corrections from an edit of RAW into EDITED"), learn}};
const MvxCommandRegistration applyCommand {
    {QStringLiteral("apply"), QStringLiteral("TEXT  print TEXT with the learned corrections applied"), apply}};

} // namespace
