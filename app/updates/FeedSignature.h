#pragma once

#include <QByteArray>

#include <optional>

// Ed25519 (libsodium) over a feed's exact bytes. Keys and signatures travel as one line of
// standard base64: 32 bytes for a public key, 64 for a signature.
namespace FeedSignature {

inline constexpr int publicKeyBytes = 32;
inline constexpr int signatureBytes = 64;

// The decoded key, or nothing when the text is not 32 bytes of base64.
std::optional<QByteArray> decodePublicKey(const QByteArray& base64);
// True only when `signatureBase64` (surrounding whitespace allowed) is a valid signature of
// `message` by the key.
bool verify(const QByteArray& message, const QByteArray& signatureBase64, const QByteArray& publicKey);

} // namespace FeedSignature
