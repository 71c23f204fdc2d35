/*
 * Packs fields into a growing byte buffer bit by bit and unpacks them again, and wraps one message
 * as an ENet packet. Writers append at mBits and readers advance mCursor through the same buffer,
 * so a reader has to ask for the fields in the order they were written. WriteMessage and
 * ReadMessage are the two ends of the packet format, and ToPacket runs the writer on a temporary
 * stream. Growth goes through GrowTo, which replaces the buffer, so a pointer from Data() does not
 * survive a write that grows it.
 */
#include "rudo-net/KESPNetworkBitStream.h"

#include <enet/enet.h>

#include <cstring>

#include "jb-core/jb_alloc.h"
#include "rudo-net/KESPNetworkHost.h"
#include "rudo-net/KESPNetworkPeer.h"

// WriteBits and ReadBits walk a value's memory from its lowest address, so 0x1234 goes out as 34
// 12 only if the machine stores it that way.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "fields are copied as little-endian bytes");

KESPNetworkBitStream::~KESPNetworkBitStream() {
    if (mData) jb_free(mData);
}

// The old buffer is freed before the copy, so bytes must not point into this stream's own data.
void KESPNetworkBitStream::Init(const void* bytes, uint32_t length) {
    if (mData) jb_free(mData);
    mData = nullptr;
    mCapacity = 0;
    mBits = 0;
    mCursor = 0;
    if (length == 0) return;
    mData = static_cast<uint8_t*>(jb_malloc(length));
    memcpy(mData, bytes, length);
    mCapacity = length;
    mBits = length * 8;
}

// Takes twice the bytes needed, so a run of small writes seldom reallocates: a need of 10 gives a
// capacity of 20.
void KESPNetworkBitStream::GrowTo(uint32_t bytesNeeded) {
    if (mCapacity >= bytesNeeded) return;
    uint32_t capacity = bytesNeeded * 2;
    uint8_t* data = static_cast<uint8_t*>(jb_malloc(capacity));
    // Rounded up so that a partly filled last byte moves too: 17 bits in use copy 3 bytes.
    uint32_t used = (mBits + 7) / 8;
    if (used) memcpy(data, mData, used);
    if (mData) jb_free(mData);
    mData = data;
    mCapacity = capacity;
}

void KESPNetworkBitStream::Reserve(uint32_t nbits) { GrowTo((mBits + nbits + 7) / 8); }

void KESPNetworkBitStream::WriteBits(const void* value, uint32_t nbits) {
    Reserve(nbits);
    const uint8_t* src = static_cast<const uint8_t*>(value);
    // Each source byte is split over two stream bytes when b is not 0. After a single 1 bit the
    // stream holds 0x80; writing 0x34 then ORs in 0x34 >> 1 = 0x1A, giving 0x9A, and sets the next
    // byte to the low bit shifted up, here 0.
    uint32_t b = mBits % 8;
    uint32_t i = mBits / 8;
    for (uint32_t k = 0; k < nbits / 8; ++k, ++i) {
        if (b == 0) {
            mData[i] = src[k];
        } else {
            mData[i] |= static_cast<uint8_t>(src[k] >> b);
            // Assigned, not ORed, because a fresh buffer holds arbitrary bytes. This also leaves
            // the bits below the new end at 0, which the next OR and the zero padding depend on.
            mData[i + 1] = static_cast<uint8_t>(src[k] << (8 - b));
        }
    }
    mBits += nbits;
}

void KESPNetworkBitStream::WriteBit(bool flag) {
    Reserve(1);
    uint32_t b = mBits % 8;
    uint32_t i = mBits / 8;
    // The first bit of a byte sets the whole byte and so clears the other seven; later bits only
    // need an OR.
    if (b == 0) mData[i] = flag ? 0x80 : 0;
    else if (flag) mData[i] |= static_cast<uint8_t>(0x80 >> b);
    ++mBits;
}

void KESPNetworkBitStream::WriteAlignedBytes(const void* bytes, uint32_t length) {
    uint32_t b = mBits % 8;
    if (b != 0) mBits += 8 - b;  // the low bits of the byte are already 0
    // mBits is already aligned here, and GrowTo still copies the right bytes, as 17 and 24 bits
    // both round to 3.
    GrowTo(mBits / 8 + length);
    if (length) memcpy(mData + mBits / 8, bytes, length);
    mBits += 8 * length;
}

void KESPNetworkBitStream::WriteString(const char* text, size_t length) {
    uint16_t n = static_cast<uint16_t>(length > kMaxLength ? kMaxLength : length);
    Write(n);
    WriteAlignedBytes(text, n);
}

// One bit for no peer, 34 bits for the id form (2 + 32) and 50 for the address form (2 + 32 + 16).
// ReadPeerRefRaw has to follow the same branches.
void KESPNetworkBitStream::WritePeerRef(const KESPNetworkPeerRef& ref) {
    WriteBit(ref.present);
    if (!ref.present) return;
    WriteBit(ref.byId);
    if (ref.byId) {
        Write(ref.id);
    } else {
        Write(ref.address);
        Write(ref.port);
    }
}

void KESPNetworkBitStream::WritePeerRef(const KESPNetworkPeer* peer) {
    KESPNetworkPeerRef ref;
    if (peer) {
        ref.present = true;
        // Id 0 counts as no id, so such a peer is named by its address and port.
        ref.byId = peer->mId != 0;
        ref.id = peer->mId;
        ref.address = peer->mAddress;
        ref.port = static_cast<uint16_t>(peer->mPort);
    }
    WritePeerRef(ref);
}

bool KESPNetworkBitStream::WriteMessage(const KESPNetworkMessage& message) {
    const KESPNetworkBitStream* payload = message.mPayload.get();
    uint32_t length = payload ? payload->ByteLength() : 0;
    // Checked before the first bit goes out, so a refusal leaves the stream unchanged.
    if (length > kMaxLength) return false;
    WriteBit(true);
    Write(static_cast<uint8_t>(message.mKind));
    if (!payload) {
        WriteBit(false);
        return true;
    }
    // The header is 1 + 8 + 1 + 16 = 26 bits, so in an empty stream the payload starts at bit 32,
    // byte 4. The length is in whole bytes: a 17-bit payload arrives as 24 bits.
    WriteBit(true);
    Write(static_cast<uint16_t>(length));
    WriteAlignedBytes(payload->mData, length);
    return true;
}

// ---------------------------------------------------------------------------
// Readers

bool KESPNetworkBitStream::ReadBits(void* dest, uint32_t nbits) {
    // Summed in 64 bits so that a large cursor plus nbits cannot wrap round and pass the check.
    if (static_cast<uint64_t>(mCursor) + nbits > mBits) return false;
    uint8_t* out = static_cast<uint8_t*>(dest);
    uint32_t c = mCursor % 8;
    uint32_t j = mCursor / 8;
    for (uint32_t k = 0; k < nbits / 8; ++k, ++j) {
        if (c == 0) {
            out[k] = mData[j];
        } else {
            // The second byte exists whenever the value reaches into it.
            uint8_t next = (j + 1) * 8 < mBits ? mData[j + 1] : 0;
            // Undoes the split in WriteBits: with c = 1 and the bytes 9A 00, 0x9A << 1 loses its
            // top bit in the cast and gives 0x34 again.
            out[k] = static_cast<uint8_t>((mData[j] << c) | (next >> (8 - c)));
        }
    }
    mCursor += nbits;
    return true;
}

bool KESPNetworkBitStream::ReadBit() {
    if (mCursor >= mBits) return false;
    bool bit = (mData[mCursor / 8] >> (7 - mCursor % 8)) & 1;
    ++mCursor;
    return bit;
}

bool KESPNetworkBitStream::ReadAlignedBytes(void* dest, uint32_t length) {
    uint32_t c = mCursor % 8;
    if (c != 0) {
        uint32_t aligned = mCursor + (8 - c);
        // mBits need not be a multiple of 8 in a stream that was written locally; the clamp keeps
        // the cursor from passing the end, where BitsLeft would wrap.
        mCursor = aligned > mBits ? mBits : aligned;
    }
    if (static_cast<uint64_t>(mCursor) + 8ull * length > mBits) return false;
    if (length) memcpy(dest, mData + mCursor / 8, length);
    mCursor += 8 * length;
    return true;
}

std::string KESPNetworkBitStream::ReadString() {
    uint16_t n = 0;
    Read(n);
    if (n == 0) return std::string();
    // Names and passwords are short: the stack takes them, the heap only
    // the long ones.
    char small[1025];
    std::unique_ptr<char[]> big;
    char* buffer = small;
    if (n > 1024) {
        big.reset(new char[n + 1]);
        buffer = big.get();
    }
    // The buffer has one byte more than the text, and it stays 0, so the string built below ends
    // inside the buffer even if the text has no 0 byte.
    memset(buffer, 0, n + 1u);
    if (!ReadAlignedBytes(buffer, n)) return std::string();
    return std::string(buffer);  // up to the first 0 byte
}

// Unlike ReadString, this keeps 0 bytes inside the text, so it suits binary data.
bool KESPNetworkBitStream::ReadLongString(std::string& out) {
    out.clear();
    uint16_t n = 0;
    Read(n);
    if (n == 0) return true;
    out.resize(n);
    if (ReadAlignedBytes(&out[0], n)) return true;
    out.clear();
    return false;
}

std::unique_ptr<KESPNetworkBitStream> KESPNetworkBitStream::ReadPayload() {
    uint16_t n = 0;
    if (!Read(n)) return nullptr;
    uint32_t c = mCursor % 8;
    // The aligned position is worked out without moving the cursor, so a length the packet cannot
    // back is refused before anything is allocated.
    uint32_t aligned = c ? mCursor + (8 - c) : mCursor;
    if (static_cast<uint64_t>(aligned) + 8ull * n > mBits) return nullptr;
    std::unique_ptr<KESPNetworkBitStream> payload(new KESPNetworkBitStream);
    if (n) payload->mData = static_cast<uint8_t*>(jb_malloc(n));
    payload->mCapacity = n;
    // Called for n = 0 as well, because the writer pads to a byte even before an empty payload.
    if (!ReadAlignedBytes(payload->mData, n)) return nullptr;
    payload->mBits = 8u * n;
    return payload;
}

KESPNetworkPeerRef KESPNetworkBitStream::ReadPeerRefRaw() {
    KESPNetworkPeerRef ref;
    ref.present = ReadBit();
    if (!ref.present) return ref;
    ref.byId = ReadBit();
    if (ref.byId) {
        Read(ref.id);
    } else {
        Read(ref.address);
        Read(ref.port);
    }
    return ref;
}

KESPNetworkPeer* KESPNetworkBitStream::ReadPeerRef(KESPNetworkHost* host) {
    // Read before host is looked at, so the cursor moves past the reference even without a host
    // and later fields stay in step.
    KESPNetworkPeerRef ref = ReadPeerRefRaw();
    return host ? host->ResolvePeerRef(ref) : nullptr;
}

std::unique_ptr<KESPNetworkMessage> KESPNetworkBitStream::ReadMessage() {
    // A 10-bit message without payload fills 2 bytes; its 6 padding bits are 0, so the next call
    // reads a 0 here and reports the end.
    if (mCursor >= mBits || !ReadBit()) return nullptr;
    uint8_t kind = 0;
    if (!Read(kind)) return nullptr;
    std::unique_ptr<KESPNetworkMessage> message(new KESPNetworkMessage(kind, nullptr));
    if (mCursor >= mBits) return message;  // no payload bit: no payload
    if (ReadBit()) {
        message->mPayload = ReadPayload();
        if (!message->mPayload) return nullptr;  // announced but cut short
    }
    return message;
}

std::unique_ptr<KESPNetworkBitStream> KESPNetworkBitStream::Clone() const {
    std::unique_ptr<KESPNetworkBitStream> copy(new KESPNetworkBitStream);
    if (mCapacity) {
        copy->mData = static_cast<uint8_t*>(jb_malloc(mCapacity));
        memcpy(copy->mData, mData, mCapacity);
    }
    copy->mCapacity = mCapacity;
    copy->mBits = mBits;
    return copy;
}

// ---------------------------------------------------------------------------
// Messages

std::unique_ptr<KESPNetworkMessage> KESPNetworkMessage::Clone() const {
    std::unique_ptr<KESPNetworkMessage> copy(
        new KESPNetworkMessage(mKind, mPeer, mPayload ? mPayload->Clone() : nullptr));
    copy->mReliable = mReliable;
    copy->mChannel = mChannel;
    return copy;
}

_ENetPacket* KESPNetworkMessage::ToPacket() const {
    KESPNetworkBitStream stream;
    if (!stream.WriteMessage(*this)) return nullptr;
    // ENet copies the bytes under these flags, so the local stream may go away on return. The
    // channel is not part of the packet.
    return enet_packet_create(stream.Data(), stream.ByteLength(),
                              mReliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
}
