/*
 * Runs framed traffic over one socket: senders build a scrambled frame and write it under a lock,
 * while a dedicated thread receives bytes and feeds them to the frame reader, which passes bodies
 * to the handler. Both sides share open_, which goes false at the first failure or close and is
 * never set again. closing_ marks a deliberate Close, so the read loop does not log the end it
 * causes.
 */
#include "net/Connection.h"

#include "engine/Log.h"
#include "net/Frame.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

namespace net {

Connection::Connection(Socket socket, std::uint8_t key, std::int32_t maxFrameLength, BodyHandler onBody,
                       ReadDoneHandler onReadDone)
    : socket_(std::move(socket)),
      key_(key),
      reader_(key, maxFrameLength),
      onBody_(std::move(onBody)),
      onReadDone_(std::move(onReadDone)) {
    // Started last, since the loop uses the reader and both handlers at once.
    readThread_ = std::thread([this] { ReadLoop(); });
}

Connection::~Connection() { Close(); }

bool Connection::Send(std::span<const std::uint8_t> body) { return WriteBytes(Frame::Encode(body, key_)); }

bool Connection::Send(std::size_t bodySize, const BodyWriter& write) {
    // The header first, which refuses a body too long before any room is taken.
    std::uint8_t header[Frame::kHeaderSize];
    Frame::PutHeader(header, bodySize);
    // Left unfilled: the header and the writer cover every byte.
    const auto frame = std::make_unique_for_overwrite<std::uint8_t[]>(Frame::kHeaderSize + bodySize);
    std::memcpy(frame.get(), header, Frame::kHeaderSize);
    const std::span<std::uint8_t> body(frame.get() + Frame::kHeaderSize, bodySize);
    write(body);
    Frame::MakeXor(body, key_);
    return WriteBytes({frame.get(), Frame::kHeaderSize + bodySize});
}

bool Connection::WriteBytes(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(writeMutex_);
    if (!open_.load()) return false;
    if (socket_.SendAll(bytes)) return true;
    // Cleared while the lock is held, so a sender already waiting for it returns false without
    // writing.
    open_.store(false);
    return false;
}

void Connection::Close() {
    if (closing_.exchange(true)) return;
    open_.store(false);
    // Shutdown wakes a blocked Receive; without it the join could wait on a silent peer. The
    // socket is closed only after the join and under the write lock, when neither reader nor
    // sender is using it.
    socket_.Shutdown();
    if (readThread_.joinable()) readThread_.join();
    std::lock_guard lock(writeMutex_);
    socket_.Close();
}

void Connection::ReadLoop() {
    std::vector<std::uint8_t> readBuffer(kReadBufferSize);
    const FrameReader::BodyHandler handBody = [this](std::span<std::uint8_t> body) { onBody_(*this, body); };
    while (true) {
        const std::ptrdiff_t received = socket_.Receive(readBuffer);
        if (received == 0) {
            if (!closing_.load()) engine::Log::Info("The peer closed the connection.");
            break;
        }
        if (received < 0) {
            // Saved first, as the calls below may overwrite errno.
            const int error = errno;
            if (!closing_.load()) engine::Log::Warning("Socket read failed: " + std::generic_category().message(error));
            break;
        }
        const std::span<const std::uint8_t> bytes(readBuffer.data(), static_cast<std::size_t>(received));
        const FrameReader::Result result = reader_.Feed(bytes, handBody);
        // Runs before the result is checked, so bodies delivered ahead of a bad length are still
        // handed on.
        if (onReadDone_) onReadDone_(*this);
        if (result == FrameReader::Result::BadLength) {
            engine::Log::Warning("Closing the connection: declared frame length " +
                                 std::to_string(reader_.badLength()) + " is out of bounds.");
            break;
        }
    }
    open_.store(false);
}

}  // namespace net
