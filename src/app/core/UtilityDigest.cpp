#include "app/core/UtilityDigest.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "engine/Log.h"

namespace Utility {

namespace {

constexpr std::size_t kFileReadSize = 256 * 1024;

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

DigestContext NewMD5() {
    DigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (context && EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) context.reset();
    return context;
}

std::optional<std::string> Finish(EVP_MD_CTX* context) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, digest, &length) != 1) return std::nullopt;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 0xF];
    }
    return hex;
}

}  // namespace

std::string MD5(std::span<const std::uint8_t> bytes) {
    return MD5(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string MD5(std::string_view bytes) {
    const DigestContext context = NewMD5();
    // Only a broken crypto library fails here; an empty text tells the caller
    // that no digest can match.
    if (!context || EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1) return {};
    return Finish(context.get()).value_or("");
}

std::optional<std::string> MD5FromFile(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const DigestContext context = NewMD5();
    if (descriptor < 0 || !context) {
        if (descriptor >= 0) ::close(descriptor);
        engine::Log::Error("Utility::MD5FromFile() cannot read " + path.string());
        return std::nullopt;
    }
    // Straight from the file into one large buffer: no stream buffer copies
    // the bytes on the way, and each read is long enough that the digest, not
    // the system call, sets the pace.
    ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    const std::unique_ptr<unsigned char[]> buffer = std::make_unique_for_overwrite<unsigned char[]>(kFileReadSize);
    bool failed = false;
    while (true) {
        const ssize_t got = ::read(descriptor, buffer.get(), kFileReadSize);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            failed = got < 0;
            break;
        }
        if (EVP_DigestUpdate(context.get(), buffer.get(), static_cast<std::size_t>(got)) != 1) {
            failed = true;
            break;
        }
    }
    ::close(descriptor);
    if (failed) {
        engine::Log::Error("Utility::MD5FromFile() failed reading " + path.string());
        return std::nullopt;
    }
    return Finish(context.get());
}

}  // namespace Utility
