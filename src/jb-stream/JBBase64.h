// Base64 (standard alphabet, '=' padding, no line breaks) as stream adapters:
// JBBase64Reader decodes the text of its target, JBBase64Writer encodes what
// is written to it into its target.
//
//   JBBase64Writer w;  w.Open (&out);  w.WriteBytes (bytes, n);  w.Close ();
//   JBBase64Reader r;  r.Open (&text); r.ReadBytes (buffer, n);   r.Close ();
//
// The writer emits four characters per three bytes as they complete; the last
// partial group is written, padded, when the writer is closed (or destroyed
// while open). The reader seeks in the decoded bytes (any position) by
// re-reading the group of four characters it falls in; characters outside the
// alphabet decode as 0 and the first padded group ends the data. A read that
// met malformed text (foreign characters, misplaced '=', a lone last
// character) still delivers those bytes but answers code 1.
#pragma once

#include "jb-stream/JBStreamAdapter.h"

// The codec record: the alphabet and its decode table.
struct JBBase64 {
    char alphabet[65];          // 64 characters and a terminating zero
    unsigned char decode[256];  // index of each alphabet character, else 0

    JBBase64() { Init(); }
    void Init();

    // Encodes `count` (0 to 3) bytes into four characters ('=' for the rest).
    static void EncodeGroup(const char* alphabet, const unsigned char* bytes, int count, char* out);
    // Decodes four characters into up to three bytes; returns how many.
    static int DecodeGroup(const unsigned char* decode, const char* in, unsigned char* out);
    static void ResetEncodedGroup(char* group);           // four '='
    static void ResetDecodedGroup(unsigned char* group);  // three zero bytes
};

class JBBase64Reader : public JBStreamAdapter {
public:
    JBBase64Reader() = default;
    ~JBBase64Reader() override;

    // Decoded length estimate for `encodedLength` characters: ceil(n / 4) * 3.
    static uint64_t EstimateSize(uint64_t encodedLength);

    void OnClose() override;

    // JBStream
    uint32_t GetCaps() override;  // 5 with a target, else 0
    JBStreamResult ReadBytes(void* buffer, uint64_t size) override;
    uint32_t SetCursor(uint64_t position) override;  // any position; 0

private:
    JBBase64 mCodec;
    unsigned char mGroup[3] = {0, 0, 0};
    int64_t mGroupIndex = -1;
    uint32_t mGroupCount = 0;
    bool mGroupValid = true;
};

class JBBase64Writer : public JBStreamAdapter {
public:
    JBBase64Writer() = default;
    ~JBBase64Writer() override;  // closes: an open writer flushes its last group

    uint32_t OnOpen() override;
    void OnClose() override;

    // JBStream
    uint32_t GetCaps() override;  // 2 with a target, else 0
    JBStreamResult WriteBytes(const void* buffer, uint64_t size) override;

private:
    JBBase64 mCodec;
    unsigned char mPending[3] = {0, 0, 0};
};
