// The network layer's wire format over any packet: reads message after
// message as a host does on receipt, and decodes each payload the way its
// kind is read (remote-procedure-call headers and arguments, identities,
// strings), with no host behind it (peer references then resolve to none).
#include <cstdint>
#include <memory>
#include <string>

#include "rudo-net/KESPNetworkBitStream.h"
#include "rudo-net/KESPNetworkRPC.h"

namespace {

void DecodeNetPayload(uint32_t kind, KESPNetworkBitStream& in) {
    switch (kind) {
        case KESPNetworkMessage::MSG_RPC_CALL: {
            in.ReadPeerRefRaw();
            in.ReadPeerRefRaw();
            uint16_t id = 0;
            uint8_t count = 0;
            in.Read(id);
            in.Read(count);
            for (int i = 0; i < count; ++i) {
                KESPRPCArg arg;
                if (!arg.Read(nullptr, in)) break;
            }
            break;
        }
        case KESPNetworkMessage::MSG_RPC_TABLE:
        case KESPNetworkMessage::MSG_PASSWORD: {
            std::string s;
            // Strings until one fails or reads nothing (too few bits for a length).
            uint32_t before = in.Cursor();
            while (in.ReadLongString(s) && in.Cursor() != before) before = in.Cursor();
            in.ReadString();
            break;
        }
        default: {
            uint32_t id = 0, address = 0;
            uint16_t port = 0;
            in.Read(id);
            in.Read(address);
            in.Read(port);
            in.ReadPeerRefRaw();
            uint8_t rest[64];
            in.ReadBits(rest, in.BitsLeft() < 512 ? in.BitsLeft() : 512);
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    KESPNetworkBitStream in(data, static_cast<uint32_t>(size));
    while (in.Cursor() < in.Bits()) {
        std::unique_ptr<KESPNetworkMessage> message = in.ReadMessage();
        if (!message) break;
        if (message->mPayload) {
            std::unique_ptr<KESPNetworkBitStream> copy = message->mPayload->Clone();
            DecodeNetPayload(message->mKind, *message->mPayload);
            // Written out again, the message reads back as the same kind.
            KESPNetworkMessage again(message->mKind, nullptr, std::move(copy));
            KESPNetworkBitStream out;
            if (out.WriteMessage(again)) {
                KESPNetworkBitStream back(out.Data(), out.ByteLength());
                std::unique_ptr<KESPNetworkMessage> read = back.ReadMessage();
                if (!read || read->mKind != again.mKind) __builtin_trap();
            }
        }
    }
    return 0;
}
