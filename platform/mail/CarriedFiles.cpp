#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>

#include "mail/MimeMessage.h"

// The files a received mail carries, written into the attachment folder. This part of
// the mail layer needs neither libcurl nor GMime: the client writes the files itself,
// and the start-up's settling of a broken-off receive reads their names.

namespace mail {

QString unnamedFile() { return QStringLiteral("添付ファイル"); }

namespace {

// The name of a file written for a moment under a hidden name of our own.
QString unpackingName() {
    static std::atomic<quint64> counter{0};
    return QString::fromUtf16(kUnpackingPrefix) + QString::number(::getpid()) + u'-' +
           QString::number(++counter);
}

class FileWriter {
  public:
    FileWriter(const QString& folder, const NamingHook& naming)
        : folder_(folder), naming_(naming) {}

    void write(const QString& suggested, const QByteArray& bytes) {
        if (result.code != kUnpackDone) return;
        QString name = safeAttachmentName(suggested);
        if (name.isEmpty()) name = unnamedFile();
        const QFileInfo info(name);
        const QString base = info.completeBaseName().isEmpty() ? name : info.completeBaseName();
        const QString suffix = info.completeBaseName().isEmpty() || info.suffix().isEmpty()
                                   ? QString()
                                   : u'.' + info.suffix();

        // The content first, whole, under a hidden name of our own. A failure names the
        // file as the user will look for it, never by that hidden name.
        const QString own = folder_ + u'/' + name;
        const QString temp = folder_ + u'/' + unpackingName();
        const QByteArray tempNative = QFile::encodeName(temp);
        const int fd = ::open(tempNative.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) return fail(own, errno);
        struct stat st {};
        ::fstat(fd, &st);
        const auto removeTemp = [&] { ::unlink(tempNative.constData()); };
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t w = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                const int err = errno;
                ::close(fd);
                removeTemp();
                return fail(own, err);
            }
            done += w;
        }
        if (::close(fd) != 0) {
            const int err = errno;
            removeTemp();
            return fail(own, err);
        }

        // Then its name: a taken one is numbered, "name (2).ext" and on. The next
        // number of each name comes from one look at the folder, not from trying
        // every taken one.
        qint64 n = 1;
        for (;;) {
            const QString candidate =
                n == 1 ? name : base + QStringLiteral(" (") + QString::number(n) + u')' + suffix;
            const QString path = folder_ + u'/' + candidate;
            if (naming_) {
                if (platform::Status s = naming_(candidate, quint64(st.st_ino)); !s) {
                    removeTemp();
                    return failWith(s.message());
                }
            }
            const QByteArray native = QFile::encodeName(path);
            if (::link(tempNative.constData(), native.constData()) != 0) {
                if (errno == EEXIST) {
                    n = std::max(n + 1, nextFreeNumber(base, suffix));
                    continue;
                }
                const int err = errno;
                removeTemp();
                return fail(path, err);
            }
            nextNumber_[base + u'\n' + suffix] = n + 1;
            removeTemp();
            result.files.append(path);
            return;
        }
    }

    UnpackResult result;

  private:
    // The number after the highest "base (n)suffix" in the folder, read once per
    // name and then kept up to date as files are written.
    qint64 nextFreeNumber(const QString& base, const QString& suffix) {
        const QString key = base + u'\n' + suffix;
        if (auto it = nextNumber_.constFind(key); it != nextNumber_.constEnd()) return *it;
        qint64 highest = 1;
        const QString prefix = base + QStringLiteral(" (");
        const QString end = u')' + suffix;
        if (DIR* dir = ::opendir(QFile::encodeName(folder_).constData())) {
            while (const dirent* e = ::readdir(dir)) {
                const QString entry = QFile::decodeName(e->d_name);
                if (!entry.startsWith(prefix) || !entry.endsWith(end)) continue;
                bool ok = false;
                const qint64 k =
                    QStringView(entry)
                        .sliced(prefix.size(), entry.size() - prefix.size() - end.size())
                        .toLongLong(&ok);
                if (ok && k > highest && k < std::numeric_limits<qint64>::max()) highest = k;
            }
            ::closedir(dir);
        }
        nextNumber_.insert(key, highest + 1);
        return highest + 1;
    }

    void fail(const QString& path, int err) {
        failWith(QStringLiteral("添付ファイルを書き込めません: %1 (%2)")
                     .arg(path, QString::fromLocal8Bit(std::strerror(err))));
    }

    // A message whose files cannot all be written keeps none of them: it stays on
    // the server and is unpacked whole next time.
    void failWith(const QString& why) {
        result.code = kUnpackCannotWrite;
        result.error = why;
        for (const QString& written : std::as_const(result.files)) QFile::remove(written);
        result.files.clear();
    }

    QString folder_;
    const NamingHook& naming_;
    QHash<QString, qint64> nextNumber_;
};

}  // namespace

UnpackResult saveCarriedFiles(const QList<CarriedFile>& files, const QString& folder,
                              const NamingHook& naming) {
    QString dir = folder;
    while (dir.size() > 1 && (dir.endsWith(u'/') || dir.endsWith(u'\\'))) dir.chop(1);
    FileWriter writer(dir, naming);
    for (const CarriedFile& f : files) writer.write(f.name, f.bytes);
    return writer.result;
}

QString safeAttachmentName(const QString& name) {
    QString s = name;
    s.replace(u'\\', u'/');
    s = s.mid(s.lastIndexOf(u'/') + 1);
    QString clean;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0xFFFD) continue;
        if (c.category() == QChar::Other_Format) continue;  // invisible direction marks
        clean += c;
    }
    // No hidden names, no "." or "..", no blanks or dots at the ends.
    while (!clean.isEmpty() && (clean.front() == u'.' || clean.front().isSpace()))
        clean.remove(0, 1);
    while (!clean.isEmpty() && (clean.back() == u'.' || clean.back().isSpace())) clean.chop(1);
    // At most 200 bytes on disk, keeping the extension.
    constexpr qsizetype kMaxBytes = 200;
    if (clean.toUtf8().size() > kMaxBytes) {
        const qsizetype dot = clean.lastIndexOf(u'.');
        QString suffix = dot > 0 && clean.size() - dot <= 16 ? clean.mid(dot) : QString();
        QString stem = clean.left(clean.size() - suffix.size());
        while (!stem.isEmpty() && (stem + suffix).toUtf8().size() > kMaxBytes) {
            stem.chop(1);
            if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
        }
        clean = stem + suffix;
    }
    return clean;
}

}  // namespace mail
