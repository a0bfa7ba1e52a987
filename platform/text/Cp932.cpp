#include "text/Cp932.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <vector>

namespace text {
namespace {

// One converter per direction and thread, reset before each use.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert between CP932 and UTF-32LE");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    iconv_t get() {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return cd_;
    }

  private:
    iconv_t cd_;
};

iconv_t toCp932() {
    thread_local Converter c("CP932", "UTF-32LE");
    return c.get();
}

iconv_t fromCp932() {
    thread_local Converter c("UTF-32LE", "CP932");
    return c.get();
}

bool allAscii(QByteArrayView bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Encodes; returns false at the first unmappable character when exact is set.
bool encode(const QString& s, bool exact, QByteArray& out) {
    out.clear();
    bool ascii = true;
    for (QChar c : s)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        out = s.toLatin1();
        return true;
    }
    const QList<uint> ucs4 = s.toUcs4();
    std::vector<char> in(ucs4.size() * 4);
    for (qsizetype i = 0; i < ucs4.size(); ++i) {
        const uint u = ucs4[i];
        in[4 * i] = char(u & 0xFF);
        in[4 * i + 1] = char((u >> 8) & 0xFF);
        in[4 * i + 2] = char((u >> 16) & 0xFF);
        in[4 * i + 3] = char((u >> 24) & 0xFF);
    }
    out.resize(ucs4.size() * 2 + 8);
    iconv_t cd = toCp932();
    char* inp = in.data();
    size_t inLeft = in.size();
    char* outp = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1)) break;
        if (errno == EILSEQ || errno == EINVAL) {
            if (exact) return false;
            // One UTF-32 unit has no CP932 form (or is a lone surrogate).
            *outp++ = '?';
            --outLeft;
            inp += 4;
            inLeft -= 4;
        } else {
            break;  // E2BIG cannot happen: two bytes a character always suffice
        }
    }
    out.truncate(outp - out.data());
    return true;
}

}  // namespace

QByteArray encodeCp932(const QString& s) {
    QByteArray out;
    encode(s, false, out);
    return out;
}

std::optional<QByteArray> encodeCp932Exact(const QString& s) {
    QByteArray out;
    if (!encode(s, true, out)) return std::nullopt;
    return out;
}

QByteArray cutCp932(QByteArrayView bytes, qsizetype maxBytes) {
    if (bytes.size() <= maxBytes) {
        // A lead byte at the very end has no trail byte; it is kept, as stored.
        return bytes.toByteArray();
    }
    qsizetype i = 0;
    while (i < maxBytes) {
        const qsizetype width = isCp932Lead(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
        if (i + width > maxBytes) break;
        i += width;
    }
    return bytes.first(i).toByteArray();
}

QString decodeCp932(QByteArrayView bytes) {
    if (allAscii(bytes)) return QString::fromLatin1(bytes.data(), bytes.size());
    // Left uninitialised: only what iconv writes is read, and zero-filling four bytes per
    // input byte cost a fifth of opening a large file.
    const size_t capacity = size_t(bytes.size()) * 4 + 4;
    const std::unique_ptr<char[]> out(new char[capacity]);
    iconv_t cd = fromCp932();
    char* inp = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* outp = out.get();
    size_t outLeft = capacity;
    auto putReplacement = [&] {
        const char rep[4] = {char(0xFD), char(0xFF), 0, 0};  // U+FFFD little-endian
        for (char c : rep) *outp++ = c;
        outLeft -= 4;
    };
    while (inLeft > 0) {
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1)) break;
        if (errno == EILSEQ) {
            // A byte that starts no character, or a lead byte with an invalid trail:
            // replace the one byte and go on with the next.
            putReplacement();
            ++inp;
            --inLeft;
        } else if (errno == EINVAL) {
            // A lead byte at the end with no trail byte.
            putReplacement();
            inp += inLeft;
            inLeft = 0;
        } else {
            break;
        }
    }
    const qsizetype units = (outp - out.get()) / 4;
    QString result;
    result.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(out.get()) + 4 * i;
        const char32_t u =
            char32_t(p[0]) | char32_t(p[1]) << 8 | char32_t(p[2]) << 16 | char32_t(p[3]) << 24;
        if (QChar::requiresSurrogates(u)) {
            result.append(QChar(QChar::highSurrogate(u)));
            result.append(QChar(QChar::lowSurrogate(u)));
        } else {
            result.append(QChar(char16_t(u)));
        }
    }
    return result;
}

QStringList charactersWithoutCp932(const QString& s) {
    QStringList out;
    for (const char32_t c : s.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        if (!encodeCp932Exact(one) && !out.contains(one)) out << one;
    }
    return out;
}

}  // namespace text
