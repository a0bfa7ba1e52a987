#include "secrets/KeyStore.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <mutex>

#include "files/AtomicFile.h"
#include "secrets/SecretServiceStore.h"

using namespace Qt::StringLiterals;
using platform::Result;
using platform::Status;

namespace secrets {

static_assert(Key::kSize == crypto_secretbox_KEYBYTES);

namespace {

std::atomic<KeyStoreChoice> chosenStore{KeyStoreChoice::Automatic};

// One key creation at a time in this process; other processes are kept apart by the
// file system (see createKeyFile).
std::mutex keyMutex;

bool fileOnly() {
    return chosenStore.load() == KeyStoreChoice::FileOnly ||
           qgetenv("TOVARO_SECRET_STORE") == "file";
}

QString configFolder() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return QDir::cleanPath(xdg);
    return QDir::homePath() + u"/.config"_s;
}

QString keyFolderPath() { return configFolder() + u"/tovaro"_s; }

Status unreadableKeyFile(const QString& path, int err) {
    return Status::failure(
        u"鍵ファイル %1 を読み込めません: %2"_s.arg(path, files::systemError(err)));
}

Status damagedKeyFile(const QString& path) {
    return Status::failure(
        u"鍵ファイル %1 が壊れています。このファイルを削除してから保存し直してください "
        u"(保存済みの POP パスワードは入力し直しになります)。"_s.arg(path));
}

void keepFolderPrivate(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        (void)::chmod(name.constData(), 0700);
}

// The stored key, nothing when there is no key file, or why it cannot be used. A file of
// the wrong size is reported, never replaced: it may be the only copy of a key.
Result<std::optional<Key>> readKeyFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::optional<Key>();
        return unreadableKeyFile(path, errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return unreadableKeyFile(path, err);
    }
    if (!S_ISREG(st.st_mode) || st.st_size != off_t(Key::kSize)) {
        ::close(fd);
        return damagedKeyFile(path);
    }
    if (st.st_uid != ::geteuid()) {
        ::close(fd);
        return Status::failure(u"鍵ファイル %1 は別のユーザーのものなので使えません。"_s.arg(path));
    }
    // Copied or restored with looser permissions: take them back before anyone else looks.
    if ((st.st_mode & 077) != 0) (void)::fchmod(fd, 0600);
    keepFolderPrivate(QFileInfo(path).path());
    Key key;
    std::size_t got = 0;
    while (got < Key::kSize) {
        const ssize_t n = ::read(fd, key.data() + got, Key::kSize - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : 0;
            ::close(fd);
            return err != 0 ? unreadableKeyFile(path, err) : damagedKeyFile(path);
        }
        got += std::size_t(n);
    }
    ::close(fd);
    return std::optional<Key>(key);
}

Status folderFailure(const QString& folder, int err) {
    return Status::failure(
        u"鍵を保存するフォルダ %1 を作成できません: %2"_s.arg(folder, files::systemError(err)));
}

// The key's folder and any missing folder above it, created private to the user (as the
// XDG rules ask of the configuration folder too); an existing key folder is made private.
Status makeKeyFolder(const QString& folder) {
    const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    QString path;
    for (const QString& part : parts) {
        path += u'/' + part;
        const QByteArray name = QFile::encodeName(path);
        struct stat st {};
        if (::stat(name.constData(), &st) == 0) continue;
        if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
            return folderFailure(path, errno);
    }
    const QByteArray name = QFile::encodeName(folder);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) return folderFailure(folder, errno);
    if (!S_ISDIR(st.st_mode)) return folderFailure(folder, ENOTDIR);
    if (st.st_uid != ::geteuid()) {
        return Status::failure(
            u"鍵を保存するフォルダ %1 は別のユーザーのものなので使えません。"_s.arg(folder));
    }
    if ((st.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
        return folderFailure(folder, errno);
    return Status::success();
}

// Writes a new key file, or takes the one another process wrote first. The key is
// written whole to a private temporary file (mode 0600 from its creation) and then linked
// into place: a link never replaces an existing file, so two first runs at once end
// with one key, and a crash leaves no partial key file.
Result<Key> createKeyFile(const QString& path) {
    const QString folder = QFileInfo(path).path();
    if (Status made = makeKeyFolder(folder); !made) return made;

    auto failure = [&](int err) {
        return Status::failure(
            u"鍵ファイル %1 を作成できません: %2"_s.arg(path, files::systemError(err)));
    };
    QByteArray tmp = QFile::encodeName(folder + u"/.secret.key.XXXXXX"_s);
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return failure(errno);
    auto discard = [&](int err) {
        ::close(fd);
        ::unlink(tmp.constData());
        return failure(err);
    };
    if (::fchmod(fd, 0600) != 0) return discard(errno);
    const Key key = Key::random();
    std::size_t written = 0;
    while (written < Key::kSize) {
        const ssize_t n = ::write(fd, key.data() + written, Key::kSize - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return discard(errno);
        written += std::size_t(n);
    }
    if (!files::syncData(fd, QFile::decodeName(tmp))) return discard(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.constData());
        return failure(err);
    }
    const QByteArray target = QFile::encodeName(path);
    int rc = ::link(tmp.constData(), target.constData());
    int err = errno;
    if (rc != 0 && (err == EPERM || err == EOPNOTSUPP || err == ENOSYS)) {
        // A file system without hard links: an ordinary rename, still atomic.
        rc = ::rename(tmp.constData(), target.constData());
        err = errno;
    }
    ::unlink(tmp.constData());
    if (rc != 0 && err != EEXIST) return failure(err);
    if (rc == 0) {
        // A key whose entry a power cut could undo would leave passwords no one can read.
        if (platform::Status synced = files::syncFolder(folder); !synced) return synced;
        return key;
    }

    // Another process was first: its key is the one.
    Result<std::optional<Key>> theirs = readKeyFile(path);
    if (!theirs.ok()) return theirs.status();
    if (!theirs.value()) return failure(ENOENT);
    return *theirs.value();
}

bool useSecretService() { return !fileOnly() && secret_service::sessionBusAvailable(); }

}  // namespace

Key::~Key() { sodium_memzero(bytes_.data(), bytes_.size()); }

Key Key::random() {
    Key key;
    randombytes_buf(key.bytes_.data(), key.bytes_.size());
    return key;
}

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

void setKeyStoreChoice(KeyStoreChoice choice) { chosenStore.store(choice); }

QString keyFilePath() { return keyFolderPath() + u"/secret.key"_s; }

Result<Key> popPasswordKey() {
    if (!sodiumReady()) return Status::failure(u"暗号処理を初期化できません。"_s);
    const std::lock_guard lock(keyMutex);
    const QString path = keyFilePath();
    Result<std::optional<Key>> fromFile = readKeyFile(path);
    if (!fromFile.ok()) return fromFile.status();
    if (fromFile.value()) return *fromFile.value();

    if (useSecretService()) {
        using secret_service::Outcome;
        secret_service::Lookup found = secret_service::lookupKey();
        switch (found.outcome) {
            case Outcome::Found:
                return found.key;
            case Outcome::Locked:
                return Status::failure(
                    u"キーリングがロックされているため POP パスワードの鍵を取り出せません。"
                    u"キーリングのロックを解除してから保存し直してください。"_s);
            case Outcome::Damaged:
                return Status::failure(
                    u"キーリングにある POP パスワードの鍵が壊れています。"
                    u"キーリングから「Tovaro: POP パスワードの暗号鍵」を削除してから"
                    u"保存し直してください。"_s);
            case Outcome::Absent:
                // Read back what the service holds afterwards: if another run stored its
                // own key at the same moment, both must settle on the one that stayed.
                if (secret_service::storeKey(Key::random())) {
                    found = secret_service::lookupKey();
                    if (found.outcome == Outcome::Found) return found.key;
                }
                break;
            case Outcome::Unreachable:
                break;
        }
    }
    return createKeyFile(path);
}

std::optional<Key> existingPopPasswordKey() {
    if (!sodiumReady()) return std::nullopt;
    const std::lock_guard lock(keyMutex);
    Result<std::optional<Key>> fromFile = readKeyFile(keyFilePath());
    if (!fromFile.ok()) return std::nullopt;
    if (fromFile.value()) return fromFile.value();
    if (useSecretService()) {
        secret_service::Lookup found = secret_service::lookupKey();
        if (found.outcome == secret_service::Outcome::Found) return found.key;
    }
    return std::nullopt;
}

}  // namespace secrets
