// The three spelling resources from any bytes (split at the first two NUL bytes), then a check of
// a few words: a damaged resource is refused or checked within bounds, never crashes or spins.
#include "kit/text/spell/AmharicSpellChecker.h"
#include "kit/text/spell/Bloom.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(bytes);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto bloom = Bloom::parse(bytes)) {
        if (bloom->k == 0 || bloom->k > Bloom::maxHashCount)
            std::abort();
        bloom->contains(QStringLiteral("ሰላም"));
    }

    const QList<QByteArray> parts = bytes.split('\0');
    if (parts.size() < 3)
        return 0;
    static QTemporaryDir folder;
    const QDir dir(folder.path());
    write(dir.filePath(QLatin1String(SpellResources::reviewedFile)), parts[0]);
    write(dir.filePath(QLatin1String(SpellResources::lexiconFile)), parts[1]);
    write(dir.filePath(QLatin1String(SpellResources::attestedFile)), bytes.mid(parts[0].size() + parts[1].size() + 2));
    const auto checker = AmharicSpellChecker::load(folder.path());
    if (!checker)
        return 0;
    (*checker)->check(QStringLiteral("ሰላም ለዓለም ይሁን"), {});
    (*checker)->rank(QStringLiteral("ሰላም"));
    return 0;
}
