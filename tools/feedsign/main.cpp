// Signs the release feed: Ed25519 over the file's exact bytes, the signature written beside it as
// one line of base64 (FEED.sig). The secret key file holds the 32-byte seed in base64; keep it off
// the build machines and out of the repository.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <sodium.h>

namespace {

// Printed to stdout with exit code 0 for --help, and to stderr with exit code 2 otherwise.
// SIGNATURE_FILE defaults to FEED with ".sig" appended.
const char usage[] = "usage: meravox-feedsign keygen SECRET_KEY_FILE\n"
                     "       meravox-feedsign public-key SECRET_KEY_FILE\n"
                     "       meravox-feedsign sign SECRET_KEY_FILE FEED [SIGNATURE_FILE]\n"
                     "       meravox-feedsign verify PUBLIC_KEY_BASE64 FEED [SIGNATURE_FILE]\n";

// Both keys are derived together from one seed by crypto_sign_seed_keypair, so the seed file alone
// is enough to rebuild the pair.
struct KeyPair {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
};

// Standard base64 with padding on a single line: 32 bytes become 44 characters, and 64 bytes
// become 88.
QByteArray base64(const unsigned char* bytes, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)).toBase64();
}

// On failure, prints the path and the reason to stderr and returns nullopt, so callers only need
// to return an exit code.
std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(
            stderr, "meravox-feedsign: cannot read %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return std::nullopt;
    }
    return file.readAll();
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
// leaves any existing file unchanged. Permissions are set on the unfinished file before any bytes
// are written.
bool writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(permissions) || file.write(bytes) != bytes.size()
        || !file.commit()) {
        std::fprintf(
            stderr, "meravox-feedsign: cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

std::optional<QByteArray> decode(const QByteArray& text, qsizetype size)
{
    // Trims surrounding whitespace, such as the newline that keygen and sign append. Any invalid
    // base64 character aborts decoding.
    auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // Text with the wrong decoded length is rejected like bad base64, for example 31 or 33 bytes
    // where a 32-byte seed is needed.
    if (!decoded || decoded.decoded.size() != size)
        return std::nullopt;
    return decoded.decoded;
}

std::optional<KeyPair> loadKey(const QString& path)
{
    const auto text = readFile(path);
    if (!text)
        return std::nullopt;
    const auto seed = decode(*text, crypto_sign_SEEDBYTES);
    if (!seed) {
        std::fprintf(stderr, "meravox-feedsign: %s does not hold a key made by keygen\n", qPrintable(path));
        return std::nullopt;
    }
    KeyPair pair;
    // Derivation from a seed is deterministic, so this rebuilds the same pair keygen produced.
    crypto_sign_seed_keypair(pair.publicKey, pair.secretKey, reinterpret_cast<const unsigned char*>(seed->constData()));
    return pair;
}

int keygen(const QString& path)
{
    // Refuses to overwrite an existing file and returns 1 without generating anything.
    if (QFile::exists(path)) {
        std::fprintf(
            stderr, "meravox-feedsign: %s exists; a new key would orphan every installed copy\n", qPrintable(path));
        return 1;
    }
    unsigned char seed[crypto_sign_SEEDBYTES];
    randombytes_buf(seed, sizeof seed);
    KeyPair pair;
    crypto_sign_seed_keypair(pair.publicKey, pair.secretKey, seed);
    const bool written
        = writeFile(path, base64(seed, sizeof seed) + '\n', QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The seed is wiped from the stack whether or not the write succeeded.
    sodium_memzero(seed, sizeof seed);
    if (!written)
        return 1;
    // The public key is printed only after the secret file has been committed.
    std::printf("%s\n", base64(pair.publicKey, sizeof pair.publicKey).constData());
    return 0;
}

int publicKey(const QString& keyPath)
{
    const auto pair = loadKey(keyPath);
    if (!pair)
        return 1;
    std::printf("%s\n", base64(pair->publicKey, sizeof pair->publicKey).constData());
    return 0;
}

int sign(const QString& keyPath, const QString& feedPath, const QString& signaturePath)
{
    const auto pair = loadKey(keyPath);
    // The feed is read only if the key loaded. Both failures have already printed their reason, so
    // one check covers both, and pair is always set past it.
    const auto feed = pair ? readFile(feedPath) : std::nullopt;
    if (!feed)
        return 1;
    unsigned char signature[crypto_sign_BYTES];
    // A detached 64-byte signature over the feed's exact bytes. Its length is fixed, so no length
    // output is requested.
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(feed->constData()),
        size_t(feed->size()), pair->secretKey);
    // The signature file is readable by everyone, while the key file keygen writes is owner-only.
    return writeFile(signaturePath, base64(signature, sizeof signature) + '\n',
               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther)
        ? 0
        : 1;
}

int verify(const QString& publicKeyBase64, const QString& feedPath, const QString& signaturePath)
{
    // The public key comes from the command line. A malformed key exits with 2, like a usage
    // error, instead of 1.
    const auto key = decode(publicKeyBase64.toLatin1(), crypto_sign_PUBLICKEYBYTES);
    if (!key) {
        std::fprintf(stderr, "meravox-feedsign: the public key must be 32 bytes in base64\n");
        return 2;
    }
    const auto feed = readFile(feedPath);
    // The signature is read only if the feed was read. A missing file of either kind exits with 1.
    const auto signatureText = feed ? readFile(signaturePath) : std::nullopt;
    if (!signatureText)
        return 1;
    const auto signature = decode(*signatureText, crypto_sign_BYTES);
    // A signature that does not decode to 64 bytes counts as bad: the tool prints "BAD signature"
    // and exits with 1.
    const bool good = signature
        && crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->constData()),
               reinterpret_cast<const unsigned char*>(feed->constData()), size_t(feed->size()),
               reinterpret_cast<const unsigned char*>(key->constData()))
            == 0;
    std::printf("%s\n", good ? "good signature" : "BAD signature");
    return good ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // libsodium must be initialised before the random and signing calls in the subcommands.
    if (sodium_init() < 0) {
        std::fprintf(stderr, "meravox-feedsign: libsodium could not start\n");
        return 1;
    }
    // Arguments after the program name. value(0) gives an empty string when there are none, which
    // falls through to the usage text.
    const QStringList a = QCoreApplication::arguments().mid(1);
    const QString command = a.value(0);
    if (command == QLatin1String("keygen") && a.size() == 2)
        return keygen(a[1]);
    if (command == QLatin1String("public-key") && a.size() == 2)
        return publicKey(a[1]);
    if (command == QLatin1String("sign") && (a.size() == 3 || a.size() == 4))
        return sign(a[1], a[2], a.value(3, a[2] + QStringLiteral(".sig")));
    if (command == QLatin1String("verify") && (a.size() == 3 || a.size() == 4))
        return verify(a[1], a[2], a.value(3, a[2] + QStringLiteral(".sig")));
    std::fputs(usage, command == QLatin1String("--help") ? stdout : stderr);
    return command == QLatin1String("--help") ? 0 : 2;
}
