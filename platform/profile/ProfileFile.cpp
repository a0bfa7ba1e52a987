#include "profile/ProfileFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <climits>

#include "files/AtomicFile.h"
#include "text/Cp932.h"
#include "text/Strings.h"

using platform::Status;

namespace profile {
namespace {

constexpr qsizetype kMaxTextBytes = 255;

struct Line {
    QByteArray content;  // without its line break
    QByteArray eol;      // "\r\n", "\n", "\r" or empty for a last line without one
};

QList<Line> splitLines(const QByteArray& bytes) {
    QList<Line> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    while (start < n) {
        qsizetype i = start;
        while (i < n && bytes[i] != '\r' && bytes[i] != '\n') ++i;
        Line line{bytes.mid(start, i - start), {}};
        if (i < n) {
            if (bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n') {
                line.eol = "\r\n";
                i += 2;
            } else {
                line.eol = QByteArray(1, bytes[i]);
                ++i;
            }
        }
        lines.append(line);
        start = i;
    }
    return lines;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArrayView trimmed(QByteArrayView v) {
    while (!v.isEmpty() && isBlank(v.front())) v = v.sliced(1);
    while (!v.isEmpty() && isBlank(v.back())) v.chop(1);
    return v;
}

char foldAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Compares two names in CP932 without regard to the case of ASCII letters; the trail
// bytes of double-byte characters are compared as they are.
bool sameName(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size()) return false;
    bool trail = false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char x = a[i];
        const char y = b[i];
        if (trail) {
            if (x != y) return false;
            trail = false;
            continue;
        }
        if (foldAscii(x) != foldAscii(y)) return false;
        trail = text::isCp932Lead(static_cast<unsigned char>(x));
    }
    return true;
}

// The name of a section line ("[name]"), or nothing for other lines. The closing
// bracket is searched for character by character, so a trail byte 0x5D is not taken
// for it.
std::optional<QByteArrayView> sectionName(QByteArrayView line) {
    const QByteArrayView t = trimmed(line);
    if (t.isEmpty() || t.front() != '[') return std::nullopt;
    qsizetype i = 1;
    while (i < t.size()) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c == ']') return trimmed(t.sliced(1, i - 1));
        i += text::isCp932Lead(c) ? 2 : 1;
    }
    return trimmed(t.sliced(1));
}

struct KeyLine {
    QByteArrayView name;
    QByteArrayView value;
};

std::optional<KeyLine> keyLine(QByteArrayView line) {
    // '=' never occurs as a trail byte of CP932, so the first one separates.
    const qsizetype eq = line.indexOf('=');
    if (eq < 0) return std::nullopt;
    const QByteArrayView name = trimmed(line.first(eq));
    if (name.isEmpty()) return std::nullopt;
    return KeyLine{name, trimmed(line.sliced(eq + 1))};
}

struct Position {
    qsizetype sectionLine = -1;    // index of the section line, -1 when absent
    qsizetype keyLine = -1;        // index of the key line, -1 when absent
    qsizetype lastInSection = -1;  // last non-blank line of the section
};

Position locate(const QList<Line>& lines, QByteArrayView section, QByteArrayView key) {
    Position pos;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArrayView content = lines[i].content;
        if (const auto name = sectionName(content)) {
            if (inSection) break;  // the first matching section ends here
            if (sameName(*name, section)) {
                inSection = true;
                pos.sectionLine = i;
                pos.lastInSection = i;
            }
            continue;
        }
        if (!inSection) continue;
        if (!trimmed(content).isEmpty()) pos.lastInSection = i;
        if (const auto kv = keyLine(content); kv && sameName(kv->name, key)) {
            pos.keyLine = i;
            break;
        }
    }
    return pos;
}

// The file's bytes: empty for a missing file, a failure for a file that exists but
// cannot be read (a rewrite from nothing would lose its other keys), is too large, or is
// no plain file (a pipe under the name would hold the program until a writer came).
platform::Result<QByteArray> readFileBytes(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return Status::failure(path + QStringLiteral("\n設定ファイルとして読めません。"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (!f.exists()) return QByteArray();
        return Status::failure(path + u'\n' + f.errorString());
    }
    if (f.size() > ProfileFile::kMaxFileBytes)
        return Status::failure(
            path + QStringLiteral("\n設定ファイルが大きすぎるため読み書きできません。"));
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) return Status::failure(path + u'\n' + f.errorString());
    return bytes;
}

std::optional<QByteArray> rawValue(const QString& path, const QString& section,
                                   const QString& key) {
    const auto bytes = readFileBytes(path);
    if (!bytes) return std::nullopt;  // an unreadable file reads as missing: the default
    const QList<Line> lines = splitLines(bytes.value());
    const QByteArray s = text::encodeCp932(section);
    const QByteArray k = text::encodeCp932(key);
    const Position pos = locate(lines, s, k);
    if (pos.keyLine < 0) return std::nullopt;
    return keyLine(lines[pos.keyLine].content)->value.toByteArray();
}

}  // namespace

int leadingNumber(QByteArrayView value) {
    long long n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        if (n > INT_MAX) return INT_MAX;
    }
    return int(n);
}

int ProfileFile::readInt(const QString& section, const QString& key, int defaultValue) const {
    const auto raw = rawValue(path_, section, key);
    if (!raw) return defaultValue;
    return leadingNumber(*raw);
}

std::optional<QString> ProfileFile::readValue(const QString& section, const QString& key) const {
    const auto raw = rawValue(path_, section, key);
    if (!raw) return std::nullopt;
    return text::decodeCp932(text::cutCp932(*raw, kMaxTextBytes));
}

QString ProfileFile::readText(const QString& section, const QString& key,
                              const QString& defaultValue) const {
    return readValue(section, key).value_or(defaultValue);
}

Status ProfileFile::writeText(const QString& section, const QString& key,
                              const QString& value) const {
    // A line break would end the line early and let the rest stand as lines of their
    // own (a new section, another key); a NUL ends the text for many readers.
    for (const QString* part : {&section, &key, &value})
        if (text::breaksLine(*part))
            return Status::failure(
                path_ + QStringLiteral("\n改行やNUL文字を含む値は設定ファイルに書き込めません。"));
    const auto before = readFileBytes(path_);
    if (!before) return before.status();
    QList<Line> lines = splitLines(before.value());
    const QByteArray s = text::encodeCp932(section);
    const QByteArray k = text::encodeCp932(key);
    const QByteArray keyText = k + '=' + text::encodeCp932(value);
    const Position pos = locate(lines, s, k);
    auto endLine = [&](qsizetype i) {
        if (lines[i].eol.isEmpty()) lines[i].eol = "\r\n";
    };
    if (pos.keyLine >= 0) {
        lines[pos.keyLine].content = keyText;
    } else if (pos.sectionLine >= 0) {
        endLine(pos.lastInSection);
        lines.insert(pos.lastInSection + 1, Line{keyText, "\r\n"});
    } else {
        if (!lines.isEmpty()) endLine(lines.size() - 1);
        lines.append(Line{'[' + s + ']', "\r\n"});
        lines.append(Line{keyText, "\r\n"});
    }
    QByteArray out;
    for (const Line& l : lines) out += l.content + l.eol;
    return files::writeAtomically(path_, out);
}

}  // namespace profile
