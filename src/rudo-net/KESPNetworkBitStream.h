// The network layer's bit-packed buffer and the message record.
//
// Bits run most significant first within a byte: stream bit i is bit
// 7 - (i mod 8) of byte i / 8. Multi-byte values go out as their bytes in
// little-endian order, each byte most significant bit first, from wherever
// the stream has reached (no alignment). Blocks of raw bytes and strings
// are aligned to the next byte with zero bits first.
//
//     KESPNetworkBitStream s;
//     s.Write<uint16_t>(0x1234);  s.WriteBit(true);  s.WriteString("hi", 2);
//     KESPNetworkBitStream r(s.Data(), s.ByteLength());
//     uint16_t v = 0;  r.Read(v);
//
// Every read is bounds-checked: a read past the end fails and leaves both
// the cursor and the destination as they were. Every message this system
// sends is one packet: see KESPNetworkMessage::ToPacket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class KESPNetworkPeer;
class KESPNetworkHost;
class KESPNetworkMessage;
struct _ENetPacket;

// A peer reference as it stands on the wire, before it is resolved against
// a host's records.
struct KESPNetworkPeerRef {
    bool present = false;
    bool byId = false;
    uint32_t id = 0;
    uint32_t address = 0;  // the number form: the dotted bytes read little-endian
    uint16_t port = 0;
};

class KESPNetworkBitStream {
public:
    // The widest field the format has: u16 lengths of strings and payloads.
    static constexpr uint32_t kMaxLength = 0xFFFF;

    KESPNetworkBitStream() = default;
    KESPNetworkBitStream(const void* bytes, uint32_t length) { Init(bytes, length); }
    ~KESPNetworkBitStream();
    KESPNetworkBitStream(const KESPNetworkBitStream&) = delete;
    KESPNetworkBitStream& operator=(const KESPNetworkBitStream&) = delete;

    // A copy of the bytes; bits = 8 x length, cursor 0 (no buffer for 0 bytes).
    void Init(const void* bytes, uint32_t length);
    // Room for nbits more bits (doubling the need when it grows).
    void Reserve(uint32_t nbits);

    // --- writers -------------------------------------------------------------------
    // nbits is a multiple of 8: the value's bytes, first byte first.
    void WriteBits(const void* value, uint32_t nbits);
    template <class T>
    void Write(T value) {
        static_assert(sizeof(T) <= 8, "a field is at most 64 bits");
        WriteBits(&value, static_cast<uint32_t>(sizeof(T) * 8));
    }
    void WriteBit(bool flag);
    void WriteAlignedBytes(const void* bytes, uint32_t length);
    // A u16 length and the aligned bytes; a longer string is cut to the
    // widest length the field can carry, so length and bytes agree.
    void WriteString(const char* text, size_t length);
    void WriteString(const std::string& text) { WriteString(text.data(), text.size()); }
    void WritePeerRef(const KESPNetworkPeer* peer);
    void WritePeerRef(const KESPNetworkPeerRef& ref);
    // False (nothing written) when the payload is longer than its u16
    // length field can say.
    bool WriteMessage(const KESPNetworkMessage& message);

    // --- readers -------------------------------------------------------------------
    bool ReadBits(void* dest, uint32_t nbits);
    template <class T>
    bool Read(T& value) {
        static_assert(sizeof(T) <= 8, "a field is at most 64 bits");
        return ReadBits(&value, static_cast<uint32_t>(sizeof(T) * 8));
    }
    // The next bit; false also at the end (without advancing).
    bool ReadBit();
    bool ReadAlignedBytes(void* dest, uint32_t length);
    // Up to its first 0 byte; empty when its bytes are missing.
    std::string ReadString();
    // All the bytes of a u16-length string; false when they are missing.
    bool ReadLongString(std::string& out);
    // A u16 length n and n aligned bytes as a new stream; none when short.
    std::unique_ptr<KESPNetworkBitStream> ReadPayload();
    KESPNetworkPeerRef ReadPeerRefRaw();
    // The reference resolved against the host's records (none when unknown).
    KESPNetworkPeer* ReadPeerRef(KESPNetworkHost* host);
    // The next message, or none at the end of the packet.
    std::unique_ptr<KESPNetworkMessage> ReadMessage();

    // Same capacity, bits and bytes, cursor 0.
    std::unique_ptr<KESPNetworkBitStream> Clone() const;

    const uint8_t* Data() const { return mData; }
    uint32_t ByteLength() const { return (mBits + 7) / 8; }
    uint32_t Bits() const { return mBits; }
    uint32_t Cursor() const { return mCursor; }
    uint32_t Capacity() const { return mCapacity; }
    uint32_t BitsLeft() const { return mBits - mCursor; }

private:
    void GrowTo(uint32_t bytesNeeded);

    uint8_t* mData = nullptr;
    uint32_t mCapacity = 0;
    uint32_t mBits = 0;
    uint32_t mCursor = 0;
};

class KESPNetworkMessage {
public:
    enum : uint32_t {
        MSG_RPC_CALL = 1,
        MSG_RPC_TABLE = 4,
        MSG_CONNECT = 5,
        MSG_PASSWORD_REQUEST = 6,
        MSG_PASSWORD = 7,
        MSG_DISCONNECT = 8,
        MSG_ACCEPTED = 9,
        MSG_FAILED = 11,
        MSG_LEAVE = 12,
        MSG_REMOTE_JOINED = 13,
        MSG_REMOTE_LEFT = 14,
    };
    enum : uint8_t { FAIL_TIMED_OUT = 0, FAIL_WRONG_PASSWORD = 3 };

    KESPNetworkMessage(uint32_t kind, KESPNetworkPeer* peer) : mKind(kind), mPeer(peer) {}
    KESPNetworkMessage(uint32_t kind, KESPNetworkPeer* peer, std::unique_ptr<KESPNetworkBitStream> payload)
        : mKind(kind), mPeer(peer), mPayload(std::move(payload)) {}

    std::unique_ptr<KESPNetworkMessage> Clone() const;
    // The message as one new ENet packet (flag 1 reliable, 2 unsequenced);
    // none when the message cannot be written (its payload is too long).
    _ENetPacket* ToPacket() const;

    uint32_t mKind;
    KESPNetworkPeer* mPeer;  // not held; never on the wire
    std::unique_ptr<KESPNetworkBitStream> mPayload;
    bool mReliable = true;
    uint8_t mChannel = 0;
};
