/*
 * Turns the two passwords into text for the settings files and back. The POP password is sealed
 * with crypto_secretbox under the key from KeyStore.h and stored as prefix plus base64; recovery
 * undoes those steps in reverse and gives nothing as soon as one fails. The start-up password goes
 * through a one-way hash, so checking it means verifying what was typed against the stored text.
 * Password bytes in UTF-8 sit in Wiped buffers, cleared on every return path.
 */
#include "secrets/Secrets.h"

#include <sodium.h>

#include <QByteArray>
#include <QStringDecoder>

#include "secrets/KeyStore.h"

using namespace Qt::StringLiterals;
using platform::Result;
using platform::Status;

namespace secrets {

namespace {

// What a settings file gives back of a text value.
constexpr qsizetype kStoredLimit = 255;

// A box is laid out as nonce (24 bytes), authentication tag (16), then ciphertext as long as the
// password: 40 bytes of overhead.
constexpr qsizetype kBoxOverhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;

// Base64 writes 4 characters for each started group of 3 bytes, hence the + 2 before dividing. For
// 146 bytes: 6 + 4 * (188 / 3 = 62) = 254; for 147: 6 + 4 * 63 = 258, over the limit.
constexpr qsizetype storedLength(qsizetype plainBytes) {
    return kProtectedPrefix.size() + 4 * ((kBoxOverhead + plainBytes + 2) / 3);
}
// Together these pin kMaxPopPasswordBytes from both sides, so a change to the prefix or the limit
// stops the build.
static_assert(storedLength(kMaxPopPasswordBytes) <= kStoredLimit);
static_assert(storedLength(kMaxPopPasswordBytes + 1) > kStoredLimit);

// Wipes a buffer that held a password once it is no longer needed.
class Wiped {
  public:
    // Detaching first gives this object a buffer of its own, so the destructor wipes the very
    // bytes that were used and not a late copy.
    explicit Wiped(QByteArray bytes) : bytes_(std::move(bytes)) { bytes_.detach(); }
    ~Wiped() { sodium_memzero(bytes_.data(), size_t(bytes_.size())); }
    Wiped(const Wiped&) = delete;
    Wiped& operator=(const Wiped&) = delete;
    QByteArray& bytes() { return bytes_; }
    const unsigned char* data() const {
        return reinterpret_cast<const unsigned char*>(bytes_.constData());
    }
    unsigned long long size() const { return static_cast<unsigned long long>(bytes_.size()); }

  private:
    QByteArray bytes_;
};

}  // namespace

Result<QString> protectPopPassword(const QString& plain) {
    keepOutOfCoreFiles();
    if (plain.isEmpty()) return QString();
    const Wiped message(plain.toUtf8());
    // Counted in UTF-8 bytes, and before the key is asked for, so a refused password never causes
    // a key to be created.
    if (qsizetype(message.size()) > kMaxPopPasswordBytes) {
        return Status::failure(
            u"POP パスワードが長すぎるため保存できません (半角で %1 文字まで)。"_s.arg(
                kMaxPopPasswordBytes));
    }
    Result<Key> key = popPasswordKey();
    if (!key.ok()) return key.status();

    QByteArray box(kBoxOverhead + qsizetype(message.size()), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // A nonce must not repeat under one key, so each call draws a new one; saving the same
    // password twice gives different texts.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    if (crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, message.data(), message.size(),
                              nonce, key.value().data()) != 0) {
        return Status::failure(u"POP パスワードを暗号化できません。"_s);
    }
    return QString(kProtectedPrefix) + QString::fromLatin1(box.toBase64());
}

std::optional<QString> recoverPopPassword(const QString& stored) {
    keepOutOfCoreFiles();
    if (!isProtected(stored)) return stored;
    if (!sodiumReady()) return std::nullopt;

    // Anything outside Latin-1 turns into '?' here, which the strict decoding refuses.
    const QByteArray encoded = QStringView(stored).sliced(kProtectedPrefix.size()).toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(
        encoded, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok) return std::nullopt;
    const QByteArray& box = decoded.decoded;
    // Keeps the size computed for message from going negative; exactly 40 bytes is a box around an
    // empty password.
    if (box.size() < kBoxOverhead) return std::nullopt;

    const std::optional<Key> key = existingPopPasswordKey();
    if (!key) return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const auto* sealed = nonce + crypto_secretbox_NONCEBYTES;
    const unsigned long long sealedSize =
        static_cast<unsigned long long>(box.size()) - crypto_secretbox_NONCEBYTES;
    Wiped message(QByteArray(box.size() - kBoxOverhead, Qt::Uninitialized));
    // The tag is checked before anything is decrypted, so another key or a single changed byte
    // ends here.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.bytes().data()), sealed,
                                   sealedSize, nonce, key->data()) != 0) {
        return std::nullopt;
    }
    // Stateless makes a sequence cut short at the end count as an error instead of being held for
    // a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString plain = utf8.decode(message.bytes());
    if (utf8.hasError()) return std::nullopt;
    return plain;
}

Result<QString> hashStartupPassword(const QString& plain) {
    keepOutOfCoreFiles();
    if (plain.isEmpty()) return QString();
    if (!sodiumReady()) return Status::failure(u"暗号処理を初期化できません。"_s);
    const Wiped password(plain.toUtf8());
    char hashed[crypto_pwhash_STRBYTES];
    // The result is zero-terminated and carries its own random salt and cost settings, so
    // verifying needs nothing else stored.
    if (crypto_pwhash_str(hashed, reinterpret_cast<const char*>(password.data()), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        return Status::failure(u"起動パスワードを保護できません (メモリが足りません)。"_s);
    }
    return QString::fromLatin1(hashed);
}

bool checkStartupPassword(const QString& typed, const QString& stored) {
    keepOutOfCoreFiles();
    if (isStartupPasswordHashed(stored)) {
        if (!sodiumReady()) return false;
        const QByteArray hashed = stored.toLatin1();
        const Wiped password(typed.toUtf8());
        return crypto_pwhash_str_verify(hashed.constData(),
                                        reinterpret_cast<const char*>(password.data()),
                                        password.size()) == 0;
    }
    // The comparison below reads stored.size() characters from both sides, so the lengths must
    // match first.
    if (typed.size() != stored.size()) return false;
    return sodium_memcmp(typed.constData(), stored.constData(),
                         size_t(stored.size()) * sizeof(QChar)) == 0;
}

}  // namespace secrets
