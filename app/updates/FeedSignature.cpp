/*
 * Decodes base64 keys and signatures to exact byte lengths and checks an Ed25519 detached
 * signature with libsodium.
 */
#include "app/updates/FeedSignature.h"

#include <sodium.h>

namespace FeedSignature {

namespace {

std::optional<QByteArray> decodeExact(const QByteArray& base64, int size)
{
    const QByteArray trimmed = base64.trimmed();
    // Any invalid base64 character fails the decode; the size check then rejects valid base64 of
    // the wrong length.
    auto decoded = QByteArray::fromBase64Encoding(trimmed, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != size)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

std::optional<QByteArray> decodePublicKey(const QByteArray& base64)
{
    return decodeExact(base64, publicKeyBytes);
}

bool verify(const QByteArray& message, const QByteArray& signatureBase64, const QByteArray& publicKey)
{
    // sodium_init must succeed before libsodium is used; later calls just report it is already
    // initialized.
    if (publicKey.size() != publicKeyBytes || sodium_init() < 0)
        return false;
    const auto signature = decodeExact(signatureBase64, signatureBytes);
    if (!signature)
        return false;
    // libsodium returns 0 only when the signature matches the message under this key.
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->constData()),
               reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()),
               reinterpret_cast<const unsigned char*>(publicKey.constData()))
        == 0;
}

} // namespace FeedSignature
