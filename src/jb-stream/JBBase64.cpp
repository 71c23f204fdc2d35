/*
 * Converts between bytes and base64 text, first as a codec for one group of 3 bytes and 4
 * characters, then as a reader and a writer layered on a target stream. The reader derives the
 * group from its byte cursor, fetches that group's text from the target and keeps the last decoded
 * group, so small reads within it need no new fetch. The writer sends whole groups on at once and
 * holds one or two left-over bytes, which go out as a padded group on close. Both depend on the
 * tables that Init fills.
 */
#include "jb-stream/JBBase64.h"

#include "jb-stream/JBStreamPosition.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------
// Codec

void JBBase64::Init() {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    memcpy(alphabet, kAlphabet, sizeof(alphabet));
    // Characters outside the alphabet keep the value 0, the same as 'A', so IsValidGroup has to
    // treat 'A' separately.
    memset(decode, 0, sizeof(decode));
    for (int i = 0; i < 64; ++i) decode[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
}

// Starts from four '=' and overwrites from the left, returning early so that the rest stays as
// padding. A single byte 77 gives 77 >> 2 = 19, 'T', and (77 & 3) << 4 = 16, 'Q', so the text is
// "TQ==".
void JBBase64::EncodeGroup(const char* alphabet, const unsigned char* bytes, int count, char* out) {
    ResetEncodedGroup(out);
    if (count <= 0) return;
    out[0] = alphabet[bytes[0] >> 2];
    const unsigned b1 = count > 1 ? bytes[1] : 0;
    out[1] = alphabet[((bytes[0] & 3) << 4) | (b1 >> 4)];
    if (count == 1) return;
    const unsigned b2 = count > 2 ? bytes[2] : 0;
    out[2] = alphabet[((b1 & 15) << 2) | (b2 >> 6)];
    if (count == 2) return;
    out[3] = alphabet[b2 & 63];
}

// Returns how many bytes the group holds, 0 to 3, judged by '=' in the first, third and fourth
// place. "TQ==" gives (19 << 2) | (16 >> 4) = 77 and returns 1. Malformed characters are not
// reported here; that is the job of IsValidGroup.
int JBBase64::DecodeGroup(const unsigned char* decode, const char* in, unsigned char* out) {
    ResetDecodedGroup(out);
    if (in[0] == '=') return 0;
    const unsigned d0 = decode[static_cast<unsigned char>(in[0])] & 63;
    const unsigned d1 = decode[static_cast<unsigned char>(in[1])] & 63;
    const unsigned d2 = decode[static_cast<unsigned char>(in[2])] & 63;
    const unsigned d3 = decode[static_cast<unsigned char>(in[3])] & 63;
    out[0] = static_cast<unsigned char>((d0 << 2) | (d1 >> 4));
    if (in[2] == '=') return 1;
    out[1] = static_cast<unsigned char>(((d1 & 15) << 4) | (d2 >> 2));
    if (in[3] == '=') return 2;
    out[2] = static_cast<unsigned char>(((d2 & 3) << 6) | d3);
    return 3;
}

void JBBase64::ResetEncodedGroup(char* group) { memset(group, '=', 4); }
void JBBase64::ResetDecodedGroup(unsigned char* group) { memset(group, 0, 3); }

// ---------------------------------------------------------------------------
// Reader

namespace {

// Whether the `got` characters read for one group are well-formed base64: only
// alphabet characters, then at most two '=' at the end, and at least two
// characters. A group that is short without padding (the text simply ends)
// is accepted.
bool IsValidGroup(const unsigned char* decode, const char* block, uint64_t got) {
    if (got == 0) return true;
    // One character carries only 6 bits, too few for a byte.
    if (got == 1) return false;
    for (uint64_t i = 0; i < got; ++i) {
        const char c = block[i];
        if (c == '=') {
            if (i < 2) return false;
            for (uint64_t j = i + 1; j < got; ++j)
                if (block[j] != '=') return false;
            return true;
        }
        // A table value of 0 is genuine only for 'A'; for any other character it means that the
        // character is not in the alphabet.
        if (c != 'A' && decode[static_cast<unsigned char>(c)] == 0) return false;
    }
    return true;
}

}  // namespace

JBBase64Reader::~JBBase64Reader() { Close(); }

uint64_t JBBase64Reader::EstimateSize(uint64_t encodedLength) {
    // Counts a partial group as a whole one and ignores padding, so this is an upper bound: 9
    // characters give 9 bytes, and "TQ==" gives 3 although it holds one.
    return (encodedLength / 4 + (encodedLength % 4 ? 1 : 0)) * 3;
}

void JBBase64Reader::OnClose() {
    // No cursor in normal range maps to group -1, so the next read has to fetch its group again.
    mGroupIndex = -1;
    mGroupCount = 0;
    mGroupValid = true;
}

uint32_t JBBase64Reader::GetCaps() { return mTarget ? (JB_STREAM_CAN_READ | JB_STREAM_CAN_SEEK) : 0; }

JBStreamResult JBBase64Reader::ReadBytes(void* buffer, uint64_t size) {
    if (!mTarget) return {JB_STREAM_ERROR, 0};
    auto* out = static_cast<unsigned char*>(buffer);
    uint64_t done = 0;
    uint32_t code = JB_STREAM_OK;
    while (done < size) {
        // Three decoded bytes stand for four characters, so cursor 7 means group 2, offset 1, with
        // the text at mBase + 8.
        const int64_t group = int64_t(mCursor / 3);
        const uint32_t offset = uint32_t(mCursor % 3);
        // The batch path needs a cursor on a group boundary, a group that is not cached and room
        // for at least two groups. Other reads, including the last one or two bytes of a long one,
        // take the single-group path below.
        if (group != mGroupIndex && offset == 0 && size - done >= 6) {
            // Several whole groups in one target read. Decoding stops at the
            // same group as a group-by-group read would, and the target is
            // put back right after it.
            const uint64_t start = mBase + 4 * uint64_t(group);
            jbstream::MoveTo(*mTarget, start);
            char text[4096];
            uint64_t groups = (size - done) / 3;
            if (groups > sizeof(text) / 4) groups = sizeof(text) / 4;
            uint64_t got = mTarget->ReadBytes(text, 4 * groups).size;
            if (got > 4 * groups) got = 4 * groups;
            uint64_t g = 0;
            bool stopped = false;
            for (; g < groups; ++g) {
                char* block = text + 4 * g;
                const uint64_t have = got > 4 * g ? std::min<uint64_t>(4, got - 4 * g) : 0;
                // Missing characters become '=', so DecodeGroup sees text that just ends as a
                // padded group. The check below is given only the count really read, so the filler
                // is not mistaken for input.
                for (uint64_t i = have; i < 4; ++i) block[i] = '=';
                mGroupCount = uint32_t(JBBase64::DecodeGroup(mCodec.decode, block, mGroup));
                mGroupValid = IsValidGroup(mCodec.decode, block, have);
                // Keeps the cache in step with mGroup, so a later read that starts inside this
                // group can use it.
                mGroupIndex = group + int64_t(g);
                if (!mGroupValid) code = JB_STREAM_ERROR;
                memcpy(out + done, mGroup, mGroupCount);
                mCursor += mGroupCount;
                done += mGroupCount;
                if (mGroupCount < 3) {
                    stopped = true;
                    break;
                }
            }
            // When decoding stopped, group g was consumed too. With 16 characters read and a stop
            // at g = 1, used is 8 and the target goes back to start + 8.
            const uint64_t used = std::min<uint64_t>(got, 4 * (g + (stopped ? 1 : 0)));
            if (used < got) jbstream::MoveTo(*mTarget, start + used);
            if (stopped) break;
            continue;
        }
        if (group != mGroupIndex) {
            jbstream::MoveTo(*mTarget, mBase + 4 * uint64_t(group));
            char block[4];
            JBBase64::ResetEncodedGroup(block);
            uint64_t got = mTarget->ReadBytes(block, 4).size;
            if (got > 4) got = 4;
            mGroupCount = uint32_t(JBBase64::DecodeGroup(mCodec.decode, block, mGroup));
            mGroupValid = IsValidGroup(mCodec.decode, block, got);
            mGroupIndex = group;
        }
        // Malformed text still decodes (foreign characters count as 0), but
        // the read that used it reports the failure.
        if (!mGroupValid) code = JB_STREAM_ERROR;
        // Stays 0 when the cursor is at or beyond the bytes the group holds, so a read at the end
        // returns no data.
        uint64_t n = 0;
        if (offset < mGroupCount) {
            n = mGroupCount - offset;
            if (n > size - done) n = size - done;
            memcpy(out + done, mGroup + offset, size_t(n));
        }
        mCursor += n;
        done += n;
        // A group with fewer than 3 bytes ends the data. Without this break the loop would spin,
        // because the cursor could no longer advance.
        if (mGroupCount < 3) break;
    }
    return {code, done};
}

uint32_t JBBase64Reader::SetCursor(uint64_t position) {
    // Only the cursor changes; the target is moved by the next read that needs a group other than
    // the cached one.
    mCursor = position;
    return JB_STREAM_OK;
}

// ---------------------------------------------------------------------------
// Writer

JBBase64Writer::~JBBase64Writer() { Close(); }

uint32_t JBBase64Writer::OnOpen() {
    JBBase64::ResetDecodedGroup(mPending);
    return 0;
}

void JBBase64Writer::OnClose() {
    // Since bytes are written in sequence, the remainder is the number waiting in mPending. After
    // 7 bytes, two groups have gone out and one byte is left, which becomes two characters and
    // "==".
    const int count = int(mCursor % 3);
    if (mTarget && count != 0) {
        char out[4];
        JBBase64::EncodeGroup(mCodec.alphabet, mPending, count, out);
        mTarget->WriteBytes(out, 4);
    }
    JBBase64::ResetDecodedGroup(mPending);
}

uint32_t JBBase64Writer::GetCaps() { return mTarget ? uint32_t(JB_STREAM_CAN_WRITE) : 0u; }

JBStreamResult JBBase64Writer::WriteBytes(const void* buffer, uint64_t size) {
    if (!mTarget) return {JB_STREAM_ERROR, 0};
    const auto* in = static_cast<const unsigned char*>(buffer);
    uint64_t done = 0;
    while (done < size) {
        // The number of bytes already waiting. After a write of 2 bytes, another of 2 starts with
        // k = 2: its first byte completes the group and its second begins a new one.
        const uint64_t k = mCursor % 3;
        if (k == 0 && size - done >= 3) {
            // Whole groups straight from the input, many per target write.
            // A short write counts exactly the groups the target took whole,
            // as writing them one at a time would.
            char text[4096];
            uint64_t groups = (size - done) / 3;
            if (groups > sizeof(text) / 4) groups = sizeof(text) / 4;
            for (uint64_t g = 0; g < groups; ++g)
                JBBase64::EncodeGroup(mCodec.alphabet, in + done + 3 * g, 3, text + 4 * g);
            const uint64_t put = mTarget->WriteBytes(text, 4 * groups).size;
            const uint64_t taken = put >= 4 * groups ? groups : put / 4;
            mCursor += 3 * taken;
            done += 3 * taken;
            if (taken < groups) break;
            continue;
        }
        uint64_t n = 3 - k;
        if (n > size - done) n = size - done;
        memcpy(mPending + k, in + done, size_t(n));
        if (k + n == 3) {
            char out[4];
            JBBase64::EncodeGroup(mCodec.alphabet, mPending, 3, out);
            const uint64_t put = mTarget->WriteBytes(out, 4).size;
            JBBase64::ResetDecodedGroup(mPending);
            if (put < 4) break;
        }
        mCursor += n;
        done += n;
    }
    if (mCursor > mLength) mLength = mCursor;
    // A short target write shows in the returned size and not in the code, so callers must compare
    // the size with what they passed.
    return {JB_STREAM_OK, done};
}
