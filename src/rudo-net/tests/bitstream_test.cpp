// The wire format: bit-exact round trips at every offset, the worked
// packets byte for byte (and decoded back), truncated and cut packets,
// strings, peer references and the RPC payload.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "rudo-net/KESPNetworkBitStream.h"
#include "rudo-net/KESPNetworkPeer.h"
#include "rudo-net/KESPNetworkRPC.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies exactly ByteLength() bytes, so the last byte comes along whole, with the unused bits that
// pad it. A 17-bit stream gives 3 bytes.
Bytes BytesOf(const KESPNetworkBitStream& s) { return Bytes(s.Data(), s.Data() + s.ByteLength()); }

// Turns text such as "34 12" into the bytes 0x34 and 0x12. Spaces may stand before, between or
// after bytes, but each byte needs exactly two digits: p moves on by two, and a lone last digit
// would carry it past the terminator.
Bytes Hex(const char* text) {
    Bytes out;
    for (const char* p = text; *p;) {
        while (*p == ' ') ++p;
        if (!*p) break;
        // The two-character copy bounds strtoul, which would otherwise run on through digits that
        // follow without a space.
        out.push_back(static_cast<uint8_t>(strtoul(std::string(p, 2).c_str(), nullptr, 16)));
        p += 2;
    }
    return out;
}

// The message of a whole packet, as ToPacket lays it out.
Bytes PacketOf(const KESPNetworkMessage& message) {
    // EXPECT rather than ASSERT, as gtest's fatal checks need a function returning void. A refused
    // message therefore fails here and still returns the stream's bytes to the caller's
    // comparison.
    KESPNetworkBitStream s;
    EXPECT_TRUE(s.WriteMessage(message));
    return BytesOf(s);
}

std::unique_ptr<KESPNetworkBitStream> NewStream() { return std::unique_ptr<KESPNetworkBitStream>(new KESPNetworkBitStream); }

}  // namespace

// Every offset 0-7 x every width: the value lands at the offset and reads
// back exactly, and the bits around it are untouched.
class BitStreamOffsetTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

// Writes a lead-in of `offset` bits, the value and a marker bit, checks the raw bits by hand, then
// reads all of it back. Offset 3 with width 16 makes 20 bits in 3 bytes, so 4 padding bits are
// left to check.
TEST_P(BitStreamOffsetTest, RoundTripsAtEveryOffset) {
    const int offset = std::get<0>(GetParam());
    const int width = std::get<1>(GetParam());
    // Each byte of the constant differs, so swapped bytes show up: width 16 keeps 0x2211, which
    // travels as 11 then 22. Width 64 is a case of its own because shifting a 64-bit value by 64
    // is undefined.
    const uint64_t value = 0x8877665544332211ull & (width == 64 ? ~0ull : ((1ull << width) - 1));
    KESPNetworkBitStream w;
    for (int i = 0; i < offset; ++i) w.WriteBit(i % 2 == 0);  // 1010... ahead
    // WriteBits takes the value's memory from its lowest address, so the expected order below
    // holds on a little-endian machine, where a narrow value sits in the first bytes of the
    // uint64_t.
    w.WriteBits(&value, width);
    w.WriteBit(true);  // a marker right after
    ASSERT_EQ(w.Bits(), static_cast<uint32_t>(offset + width + 1));

    // Independent of the reader: bit i of the stream is bit 7 - i%8 of byte i/8,
    // and the value's bytes follow little-endian, most significant bit first.
    Bytes bytes = BytesOf(w);
    auto bitAt = [&](int i) { return (bytes[i / 8] >> (7 - i % 8)) & 1; };
    for (int i = 0; i < offset; ++i) EXPECT_EQ(bitAt(i), i % 2 == 0 ? 1 : 0) << i;
    // Maps the k-th bit sent to its place in the value: k = 0 is bit 7 of the lowest byte, k = 8
    // is bit 7 of the next one, that is value >> 15.
    for (int k = 0; k < width; ++k) {
        int byte = k / 8, bit = 7 - k % 8;
        EXPECT_EQ(bitAt(offset + k), static_cast<int>((value >> (8 * byte + bit)) & 1)) << "value bit " << k;
    }
    EXPECT_EQ(bitAt(offset + width), 1);
    int total = offset + width + 1;
    for (int i = total; i < static_cast<int>(bytes.size()) * 8; ++i) EXPECT_EQ(bitAt(i), 0) << "padding bit " << i;

    KESPNetworkBitStream r(bytes.data(), static_cast<uint32_t>(bytes.size()));
    for (int i = 0; i < offset; ++i) EXPECT_EQ(r.ReadBit(), i % 2 == 0);
    // Must start at zero: a narrow read fills just the first width / 8 bytes, while the comparison
    // below takes in all 64 bits.
    uint64_t back = 0;
    ASSERT_TRUE(r.ReadBits(&back, width));
    EXPECT_EQ(back, value);
    // Finding the marker here shows that the read moved the cursor by exactly `width` bits.
    EXPECT_TRUE(r.ReadBit());
}

// Eight offsets by four widths give 32 cases, named like offset3_u16. gtest accepts only letters,
// digits and underscores in these names.
INSTANTIATE_TEST_SUITE_P(OffsetsAndWidths, BitStreamOffsetTest,
                         ::testing::Combine(::testing::Range(0, 8), ::testing::Values(8, 16, 32, 64)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return "offset" + std::to_string(std::get<0>(info.param)) + "_u" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(BitStream, SixteenBitsAtOffsetsZeroAndOne) {
    KESPNetworkBitStream a;
    a.Write<uint16_t>(0x1234);
    EXPECT_EQ(BytesOf(a), Hex("34 12"));
    KESPNetworkBitStream b;
    b.WriteBit(false);
    b.Write<uint16_t>(0x1234);
    // 0 00110100 00010010 -> 0001 1010 0000 1001 0
    EXPECT_EQ(BytesOf(b), Hex("1A 09 00"));
    // Bits() counts what was written, not the 24 bits of the three bytes that hold it.
    EXPECT_EQ(b.Bits(), 17u);
}

TEST(BitStream, ReadPastTheEndChangesNothing) {
    const uint8_t two[] = {0xAB, 0xCD};
    KESPNetworkBitStream r(two, 2);
    EXPECT_TRUE(r.ReadBit());
    uint16_t v = 0x5555;
    // 15 bits are left and 16 are asked for. A failed read leaves both the target and the cursor
    // alone, so a caller's default value survives it.
    EXPECT_FALSE(r.Read(v));
    EXPECT_EQ(v, 0x5555);
    EXPECT_EQ(r.Cursor(), 1u);
    uint8_t block[4] = {9, 9, 9, 9};
    EXPECT_FALSE(r.ReadAlignedBytes(block, 2));  // aligned to byte 1, one byte left
    EXPECT_EQ(block[0], 9);
    uint8_t one = 0;
    // Alignment skips the 7 bits left in the first byte, so this yields the second byte. It holds
    // whether or not the failed aligned read above had already moved the cursor to bit 8.
    EXPECT_TRUE(r.ReadAlignedBytes(&one, 1));
    EXPECT_EQ(one, 0xCD);
    EXPECT_FALSE(r.ReadBit());
    EXPECT_EQ(r.Cursor(), 16u);
}

TEST(BitStream, GrowthDoublesTheNeedAndCloneCopies) {
    KESPNetworkBitStream s;
    s.Write<uint8_t>(1);
    // Growth allocates twice the bytes needed at that moment: 1 byte needed gives 2, then 1 + 4 =
    // 5 bytes needed give 10.
    EXPECT_EQ(s.Capacity(), 2u);
    s.Write<uint32_t>(0xDEADBEEF);
    EXPECT_EQ(s.Capacity(), 10u);
    std::unique_ptr<KESPNetworkBitStream> c = s.Clone();
    EXPECT_EQ(c->Capacity(), s.Capacity());
    EXPECT_EQ(c->Bits(), s.Bits());
    EXPECT_EQ(BytesOf(*c), BytesOf(s));
    // The clone starts reading from the beginning.
    EXPECT_EQ(c->Cursor(), 0u);
    KESPNetworkBitStream empty(nullptr, 0);
    EXPECT_EQ(empty.Data(), nullptr);
    EXPECT_EQ(empty.Bits(), 0u);
}

TEST(BitStream, StringsAreAlignedAndReadStringStopsAtZero) {
    KESPNetworkBitStream s;
    s.WriteBit(true);
    const char text[] = {'a', 0, 'b'};
    s.WriteString(text, 3);
    // bit 1, u16 3 at offset 1, 7 zero bits, then the bytes.
    EXPECT_EQ(BytesOf(s), Hex("81 80 00 61 00 62"));
    KESPNetworkBitStream r(s.Data(), s.ByteLength());
    EXPECT_TRUE(r.ReadBit());
    // The length prefix says 3, but ReadString ends its result at the embedded zero.
    // ReadLongString below returns all three bytes, so data that may hold zeros has to go through
    // it.
    EXPECT_EQ(r.ReadString(), "a");
    KESPNetworkBitStream r2(s.Data(), s.ByteLength());
    r2.ReadBit();
    std::string all;
    EXPECT_TRUE(r2.ReadLongString(all));
    EXPECT_EQ(all, std::string(text, 3));

    // Longer than the stack buffer of short strings.
    std::string big(3000, 'x');
    // One odd character deep inside makes a shifted or repeated stretch visible, which a run of
    // equal letters would hide.
    big[2000] = 'y';
    KESPNetworkBitStream l;
    l.WriteString(big);
    KESPNetworkBitStream lr(l.Data(), l.ByteLength());
    EXPECT_EQ(lr.ReadString(), big);

    // Bytes missing: empty.
    const uint8_t cut[] = {0x05, 0x00, 'a', 'b'};
    // The prefix promises 5 bytes and 2 follow; the result is empty rather than the partial "ab".
    KESPNetworkBitStream cr(cut, 4);
    EXPECT_EQ(cr.ReadString(), "");
}

TEST(BitStream, TooLongStringsAreCutSoLengthAndBytesAgree) {
    std::string huge(70000, 'z');
    KESPNetworkBitStream s;
    s.WriteString(huge);
    // The length field has 16 bits, so 65535 bytes is the most it can state. Uncut, 70000 would
    // wrap to 4464 there, and a reader would take the remaining bytes for whatever comes next.
    EXPECT_EQ(s.ByteLength(), 2u + 65535u);
    KESPNetworkBitStream r(s.Data(), s.ByteLength());
    std::string back;
    EXPECT_TRUE(r.ReadLongString(back));
    EXPECT_EQ(back.size(), 65535u);
    EXPECT_EQ(r.BitsLeft(), 0u);
}

TEST(BitStream, PeerReferences) {
    // This peer has both an id and an address, to show that the id wins when both are set.
    KESPNetworkPeer byId;
    byId.mId = 7;
    byId.mAddress = 16777343;
    byId.mPort = 9;
    KESPNetworkPeer byAddress;
    byAddress.mAddress = 16777343;  // 127.0.0.1
    byAddress.mPort = 21103;
    KESPNetworkBitStream s;
    // The cast picks the overload that takes a peer; WritePeerRef also accepts a
    // KESPNetworkPeerRef.
    s.WritePeerRef(static_cast<const KESPNetworkPeer*>(nullptr));
    s.WritePeerRef(&byId);
    s.WritePeerRef(&byAddress);
    // No peer costs a single 0 bit. Otherwise a presence bit and a by-id bit come first, then
    // either a 32-bit id or a 32-bit address and 16-bit port: 1 + 34 + 50 = 85 bits.
    EXPECT_EQ(s.Bits(), 1u + (2 + 32) + (2 + 48));
    KESPNetworkBitStream r(s.Data(), s.ByteLength());
    EXPECT_FALSE(r.ReadPeerRefRaw().present);
    KESPNetworkPeerRef a = r.ReadPeerRefRaw();
    EXPECT_TRUE(a.present && a.byId);
    EXPECT_EQ(a.id, 7u);
    KESPNetworkPeerRef b = r.ReadPeerRefRaw();
    EXPECT_TRUE(b.present && !b.byId);
    EXPECT_EQ(b.address, 16777343u);
    EXPECT_EQ(b.port, 21103);
    // The address goes out in dotted order.
    KESPNetworkBitStream only;
    // 16777343 is 0x0100007F, and its lowest byte goes first.
    only.Write(byAddress.mAddress);
    EXPECT_EQ(BytesOf(only), Hex("7F 00 00 01"));
}

// The worked packets, built as the host builds them, and read back.
TEST(WireFormat, WorkedPacketsAreByteExact) {
    // A message opens with a 1 bit, eight bits of kind and a bit telling whether a payload
    // follows. Kind 8 gives 1 00001000 0, padded with zeros to 84 00.
    EXPECT_EQ(PacketOf(KESPNetworkMessage(KESPNetworkMessage::MSG_DISCONNECT, nullptr)), Hex("84 00"));
    EXPECT_EQ(PacketOf(KESPNetworkMessage(KESPNetworkMessage::MSG_PASSWORD_REQUEST, nullptr)), Hex("83 00"));

    auto failed = NewStream();
    failed->Write<uint8_t>(3);
    // With a payload, a 16-bit byte count follows the ten header bits, and zeros pad those 26 bits
    // to 32. Here that is 1 00001011 1, then 1 as the count, so the payload byte 03 starts at byte
    // 4.
    EXPECT_EQ(PacketOf(KESPNetworkMessage(KESPNetworkMessage::MSG_FAILED, nullptr, std::move(failed))),
              Hex("85 C0 40 00 03"));

    auto accepted = NewStream();
    accepted->Write<uint32_t>(2);
    accepted->Write<uint32_t>(16777343);
    accepted->Write<uint16_t>(21103);
    // The count is 10: four bytes of id, four of address, two of port. 21103 is 0x526F and so
    // travels as 6F 52.
    EXPECT_EQ(PacketOf(KESPNetworkMessage(KESPNetworkMessage::MSG_ACCEPTED, nullptr, std::move(accepted))),
              Hex("84 C2 80 00 02 00 00 00 7F 00 00 01 6F 52"));

    KESPNetworkPeer* sender = new KESPNetworkPeer;
    sender->Retain();
    sender->mId = 2;
    KESPNetworkRPC* rpc = new KESPNetworkRPC;
    rpc->Retain();
    rpc->mWireId = 1;
    KESPNetworkRPCCall call;
    call.mRpc = rpc;
    call.mSender = sender;
    call.mArgs.resize(2);
    call.mArgs[0].mTag = KESPRPCArg::ARG_INT;
    call.mArgs[0].mInt = 7;
    call.mArgs[1].mTag = KESPRPCArg::ARG_STRING;
    call.mArgs[1].mString = "hi";
    std::unique_ptr<KESPNetworkMessage> message = call.Encode();
    // Sender 34 bits, absent target 1, RPC id 16 and argument count 8 make 59. The integer takes
    // an 8-bit tag and 32 bits, reaching 99; the string's tag and length reach 123. Padding to 128
    // and two characters end at 144 bits, which is 18 bytes.
    EXPECT_EQ(message->mPayload->ByteLength(), 18u);
    EXPECT_EQ(PacketOf(*message), Hex("80 C4 80 00 C0 80 00 00 00 20 00 40 40 E0 00 00 00 80 40 00 68 69"));
    // Empties the call while its sender and RPC are still retained here, so it no longer refers to
    // them once the two releases below give them up.
    call = KESPNetworkRPCCall();
    sender->Release();
    rpc->Release();
}

TEST(WireFormat, WorkedPacketsDecodeBack) {
    Bytes accepted = Hex("84 C2 80 00 02 00 00 00 7F 00 00 01 6F 52");
    KESPNetworkBitStream in(accepted.data(), static_cast<uint32_t>(accepted.size()));
    std::unique_ptr<KESPNetworkMessage> m = in.ReadMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->mKind, KESPNetworkMessage::MSG_ACCEPTED);
    EXPECT_TRUE(m->mReliable);
    EXPECT_EQ(m->mChannel, 0);
    EXPECT_EQ(m->mPeer, nullptr);
    uint32_t id = 0, address = 0;
    uint16_t port = 0;
    ASSERT_TRUE(m->mPayload->Read(id) && m->mPayload->Read(address) && m->mPayload->Read(port));
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(address, 16777343u);
    EXPECT_EQ(port, 21103);
    EXPECT_FALSE(in.ReadMessage());  // the zero bits after it end the packet

    Bytes rpc = Hex("80 C4 80 00 C0 80 00 00 00 20 00 40 40 E0 00 00 00 80 40 00 68 69");
    KESPNetworkBitStream rin(rpc.data(), static_cast<uint32_t>(rpc.size()));
    m = rin.ReadMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->mKind, KESPNetworkMessage::MSG_RPC_CALL);
    // Borrowed from m, so it is valid only until m is reset or given another message.
    KESPNetworkBitStream& p = *m->mPayload;
    // The payload carries no field names, so the reads must follow the order of writing: sender,
    // target, RPC id, argument count, then the arguments.
    KESPNetworkPeerRef sender = p.ReadPeerRefRaw();
    EXPECT_TRUE(sender.present && sender.byId);
    EXPECT_EQ(sender.id, 2u);
    EXPECT_FALSE(p.ReadPeerRefRaw().present);
    uint16_t rpcId = 0;
    uint8_t count = 0;
    p.Read(rpcId);
    p.Read(count);
    EXPECT_EQ(rpcId, 1);
    ASSERT_EQ(count, 2);
    KESPRPCArg a, b;
    // Each argument brings its own tag, so Read needs no list of types. The null host is enough
    // here because neither argument is a peer to look up.
    ASSERT_TRUE(a.Read(nullptr, p));
    ASSERT_TRUE(b.Read(nullptr, p));
    EXPECT_EQ(a.mTag, KESPRPCArg::ARG_INT);
    EXPECT_EQ(a.mInt, 7);
    EXPECT_EQ(b.mTag, KESPRPCArg::ARG_STRING);
    EXPECT_EQ(b.mString, "hi");
    // The string's bytes are aligned and come last, so the payload ends on a byte boundary with no
    // padding left over.
    EXPECT_EQ(p.BitsLeft(), 0u);
}

TEST(WireFormat, MessageWithoutPayloadIsTenBits) {
    KESPNetworkBitStream s;
    // 200 needs the top bit of the kind field, so this also shows that all eight bits of it
    // travel.
    ASSERT_TRUE(s.WriteMessage(KESPNetworkMessage(200, nullptr)));
    EXPECT_EQ(s.Bits(), 10u);
    EXPECT_EQ(s.ByteLength(), 2u);
    // Ten bits leave the low six bits of the second byte unused, and they must be zero: a reader
    // looking for another message there has to find no leading 1 bit.
    EXPECT_EQ(s.Data()[1] & 0x3F, 0);
}

// Several messages in one packet; a cut-off one at the end is dropped and
// the ones before it stand.
TEST(WireFormat, TruncatedPacketKeepsTheEarlierMessages) {
    // Messages follow one another without alignment between them. The first takes bits 0-9; the
    // second starts at bit 10 and its aligned payload is byte 5; the third starts at byte 6, has
    // its payload at byte 10 and ends the packet at 50 bytes.
    KESPNetworkBitStream s;
    s.WriteMessage(KESPNetworkMessage(KESPNetworkMessage::MSG_DISCONNECT, nullptr));
    auto reason = NewStream();
    reason->Write<uint8_t>(3);
    s.WriteMessage(KESPNetworkMessage(KESPNetworkMessage::MSG_FAILED, nullptr, std::move(reason)));
    auto big = NewStream();
    for (int i = 0; i < 40; ++i) big->Write<uint8_t>(static_cast<uint8_t>(i));
    s.WriteMessage(KESPNetworkMessage(KESPNetworkMessage::MSG_RPC_TABLE, nullptr, std::move(big)));
    Bytes whole = BytesOf(s);

    struct Case {
        size_t keep;
        std::vector<uint32_t> kinds;
    };
    const Case cases[] = {
        {whole.size(), {8, 11, 4}},
        {whole.size() - 1, {8, 11}},  // the last payload is one byte short
        {8, {8, 11}},                 // the third message's kind is all there, its length is not
        {4, {8}},                     // the second's payload is cut
        {1, {}},                      // not even the first kind
        {0, {}},
    };
    for (const Case& c : cases) {
        // Each case reads a prefix of the same bytes. With 8 bytes kept there are 64 bits: the
        // third kind ends at bit 56, but its length would run from bit 58 to bit 73.
        KESPNetworkBitStream in(whole.data(), static_cast<uint32_t>(c.keep));
        std::vector<uint32_t> kinds;
        while (in.Cursor() < in.Bits()) {
            std::unique_ptr<KESPNetworkMessage> m = in.ReadMessage();
            // A failed read need not move the cursor, so the loop has to stop here instead of
            // relying on its own condition.
            if (!m) break;
            kinds.push_back(m->mKind);
        }
        EXPECT_EQ(kinds, c.kinds) << "keeping " << c.keep << " bytes";
    }

    // A payload length that claims more than the packet holds.
    Bytes lying = Hex("80 7F FF FF 01 02");
    // The header reads as kind 0 with a payload of 65535 bytes, while only two bytes follow it.
    // The length has to be checked against what is left before any payload is taken.
    KESPNetworkBitStream in(lying.data(), static_cast<uint32_t>(lying.size()));
    EXPECT_FALSE(in.ReadMessage());
}

TEST(WireFormat, PayloadLongerThanItsLengthFieldIsRefused) {
    auto payload = NewStream();
    // One byte more than the 16-bit length can state. Unlike a long string, a payload is not cut
    // but refused whole.
    std::vector<uint8_t> bytes(65536, 1);
    payload->WriteAlignedBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    KESPNetworkMessage message(KESPNetworkMessage::MSG_RPC_CALL, nullptr, std::move(payload));
    KESPNetworkBitStream s;
    EXPECT_FALSE(s.WriteMessage(message));
    // The refusal comes before anything is written, so messages already in a stream would not be
    // followed by half a header.
    EXPECT_EQ(s.Bits(), 0u);
    EXPECT_EQ(message.ToPacket(), nullptr);
}

TEST(WireFormat, NumbersTravelAsFloats) {
    KESPRPCArg arg;
    arg.mTag = KESPRPCArg::ARG_NUMBER;
    arg.mNumber = 0.1;
    KESPNetworkBitStream s;
    arg.Write(s);
    // The value still takes a double's 64 bits after its 8-bit tag; what is lost is precision, not
    // space. 0.1 has no exact binary form, so its float and double roundings differ and the loss
    // shows.
    EXPECT_EQ(s.Bits(), 8u + 64u);
    KESPNetworkBitStream r(s.Data(), s.ByteLength());
    KESPRPCArg back;
    ASSERT_TRUE(back.Read(nullptr, r));
    EXPECT_EQ(back.mNumber, static_cast<double>(0.1f));
    EXPECT_NE(back.mNumber, 0.1);

    // A double written by someone else is rounded on receipt too.
    KESPNetworkBitStream raw;
    raw.Write<uint8_t>(KESPRPCArg::ARG_NUMBER);
    raw.Write<double>(0.1);
    KESPNetworkBitStream rr(raw.Data(), raw.ByteLength());
    // Rounding on receipt as well means a script sees the same number whichever way the sender
    // wrote it.
    ASSERT_TRUE(back.Read(nullptr, rr));
    EXPECT_EQ(back.mNumber, static_cast<double>(0.1f));

    // Tags the format does not have are refused.
    const uint8_t bad[] = {6};
    KESPNetworkBitStream br(bad, 1);
    EXPECT_FALSE(back.Read(nullptr, br));
}
