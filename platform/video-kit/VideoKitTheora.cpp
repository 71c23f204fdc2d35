// The Ogg Theora reader: headers, frame decoding with the colour
// conversion, forward seeking, the Vorbis sound placed by granule positions.
#include "video-kit/VideoKitTheora.h"

#include <libyuv/convert_argb.h>

#include <algorithm>
#include <cstring>

#include "video-kit/VideoKit.h"

namespace theoraplayer {

namespace {

// Larger pictures are refused before anything is allocated for them: a
// damaged header must not size the frame queue.
constexpr uint32_t kMaxPictureSide = 8192;
// Bounds the coded frame (frame_width x frame_height), not the visible picture. The limit is
// 16,777,216 pixels and the test refuses only what exceeds it, so a coded 8192 x 2048 frame still
// passes while 8192 x 4096 does not.
constexpr uint64_t kMaxPicturePixels = 4096ull * 4096ull;
constexpr int kReadChunk = 16384;

// A packet kept while seeking (libogg's packets point into its page buffers).
struct KeptPacket {
    std::vector<unsigned char> bytes;
    // Its data pointer goes stale once more pages are fed in, so SeekTo points it at `bytes` just
    // before decoding.
    ogg_packet packet;
};

}  // namespace

// The two stream states are only zeroed here, because their serial numbers are not known until
// ReadHeaders meets the first pages. mHasTheora and mHasVorbis record which of them hold libogg
// memory, and the destructor clears only those.
TheoraDemuxer::TheoraDemuxer(DataSource* source) : mSource(source) {
    ogg_sync_init(&mSync);
    std::memset(&mTheoraStream, 0, sizeof mTheoraStream);
    std::memset(&mVorbisStream, 0, sizeof mVorbisStream);
    th_info_init(&mInfo);
    th_comment_init(&mComment);
    vorbis_info_init(&mVorbisInfo);
    vorbis_comment_init(&mVorbisComment);
}

// The Vorbis block and synthesis state go before the vorbis_info they were built on. The data
// source goes last, and with it the ownership taken in the constructor.
TheoraDemuxer::~TheoraDemuxer() {
    if (mVorbisReady) {
        vorbis_block_clear(&mVorbisBlock);
        vorbis_dsp_clear(&mVorbisDsp);
    }
    vorbis_comment_clear(&mVorbisComment);
    vorbis_info_clear(&mVorbisInfo);
    if (mDecoder) th_decode_free(mDecoder);
    if (mSetup) th_setup_free(mSetup);
    th_comment_clear(&mComment);
    th_info_clear(&mInfo);
    if (mHasTheora) ogg_stream_clear(&mTheoraStream);
    if (mHasVorbis) ogg_stream_clear(&mVorbisStream);
    ogg_sync_clear(&mSync);
    delete mSource;
}

double TheoraDemuxer::Fps() const {
    return mInfo.fps_denominator ? double(mInfo.fps_numerator) / double(mInfo.fps_denominator) : 0.0;
}

// Drains the pages already buffered before reading another chunk. The page points into mSync's
// buffer, so it must be handed to PageIn before the next call. The end of the source and a failed
// read both give false, and callers cannot tell them apart.
bool TheoraDemuxer::ReadPage(ogg_page& page) {
    for (;;) {
        const int r = ogg_sync_pageout(&mSync, &page);
        if (r > 0) return true;
        if (r < 0) continue;  // bytes skipped to the next page
        char* buffer = ogg_sync_buffer(&mSync, kReadChunk);
        if (!buffer) return false;
        const int n = mSource->read(buffer, kReadChunk);
        if (n <= 0) return false;
        ogg_sync_wrote(&mSync, n);
    }
}

// Routes a page by its serial number; pages of streams that were not chosen are dropped. libogg
// copies the page's data into the stream, so mSync may reuse its buffer afterwards.
void TheoraDemuxer::PageIn(ogg_page& page) {
    const int serial = ogg_page_serialno(&page);
    if (mHasTheora && serial == mTheoraSerial) ogg_stream_pagein(&mTheoraStream, &page);
    if (mHasVorbis && serial == mVorbisSerial) ogg_stream_pagein(&mVorbisStream, &page);
}

bool TheoraDemuxer::ReadHeaders(bool withAudio, std::string& error) {
    ogg_page page;
    ogg_packet packet;
    // The streams begin with their first pages, all before any other page.
    for (;;) {
        if (!ReadPage(page)) {
            error = mHasTheora ? "the file ends inside the movie's headers" : "no Ogg Theora movie";
            return false;
        }
        // The first page that does not begin a stream may already carry header packets, so it is
        // routed before leaving the loop; otherwise its content would be lost.
        if (!ogg_page_bos(&page)) {
            PageIn(page);
            break;
        }
        // Each starting stream is probed through a temporary state. Peeking leaves the packet in
        // place, so the Vorbis parser can try what the Theora parser declined. The first stream of
        // each kind wins and later ones are ignored.
        ogg_stream_state stream;
        ogg_stream_init(&stream, ogg_page_serialno(&page));
        ogg_stream_pagein(&stream, &page);
        bool kept = false;
        if (ogg_stream_packetpeek(&stream, &packet) > 0) {
            if (!mHasTheora && th_decode_headerin(&mInfo, &mComment, &mSetup, &packet) > 0) {
                // The struct copy hands the temporary's heap buffers to the member, which is why a
                // kept stream must not be cleared below.
                mTheoraStream = stream;
                mTheoraSerial = ogg_page_serialno(&page);
                mHasTheora = kept = true;
                mTheoraHeaders = 1;
                ogg_stream_packetout(&mTheoraStream, &packet);
            } else if (!mHasVorbis && vorbis_synthesis_headerin(&mVorbisInfo, &mVorbisComment, &packet) == 0) {
                mVorbisStream = stream;
                mVorbisSerial = ogg_page_serialno(&page);
                mHasVorbis = kept = true;
                mVorbisHeaders = 1;
                ogg_stream_packetout(&mVorbisStream, &packet);
            }
        }
        if (!kept) ogg_stream_clear(&stream);
    }
    if (!mHasTheora) {
        error = "no Theora video stream in the file";
        return false;
    }
    // The remaining header packets of both streams.
    for (;;) {
        // Stopping at exactly three headers matters: the next packet in the stream is frame 0 and
        // must stay there for NextVideoPacket.
        while (mTheoraHeaders < 3 && ogg_stream_packetpeek(&mTheoraStream, &packet) > 0) {
            if (th_decode_headerin(&mInfo, &mComment, &mSetup, &packet) <= 0) {
                error = "the Theora headers are damaged";
                return false;
            }
            ogg_stream_packetout(&mTheoraStream, &packet);
            ++mTheoraHeaders;
        }
        while (mHasVorbis && mVorbisHeaders < 3 && ogg_stream_packetpeek(&mVorbisStream, &packet) > 0) {
            if (vorbis_synthesis_headerin(&mVorbisInfo, &mVorbisComment, &packet) != 0) {
                error = "the Vorbis headers are damaged";
                return false;
            }
            ogg_stream_packetout(&mVorbisStream, &packet);
            ++mVorbisHeaders;
        }
        // A Vorbis stream has to deliver its three headers even when withAudio is false;
        // SkipHeaderPackets counts on the same three after a restart.
        if (mTheoraHeaders >= 3 && (!mHasVorbis || mVorbisHeaders >= 3)) break;
        if (!ReadPage(page)) {
            error = "the file ends inside the movie's headers";
            return false;
        }
        PageIn(page);
    }
    // The widening to 64 bits keeps the area product from wrapping. Requiring the picture to lie
    // inside the coded frame is what keeps the offsets in Convert within the decoded planes.
    if (mInfo.pic_width == 0 || mInfo.pic_height == 0 || mInfo.pic_width > kMaxPictureSide ||
        mInfo.pic_height > kMaxPictureSide || uint64_t(mInfo.frame_width) * mInfo.frame_height > kMaxPicturePixels ||
        mInfo.pic_x + mInfo.pic_width > mInfo.frame_width || mInfo.pic_y + mInfo.pic_height > mInfo.frame_height) {
        error = "the picture size is out of range";
        return false;
    }
    if (Fps() <= 0.0) {
        error = "the frame rate is missing";
        return false;
    }
    mDecoder = th_decode_alloc(&mInfo, mSetup);
    if (!mDecoder) {
        error = "the Theora decoder does not take the headers";
        return false;
    }
    // When sound is not wanted, or its setup fails, mAudioOn stays false and the Vorbis packets
    // are still pulled from their stream but discarded.
    if (mHasVorbis && withAudio && mVorbisInfo.channels > 0 && mVorbisInfo.rate > 0 &&
        vorbis_synthesis_init(&mVorbisDsp, &mVorbisInfo) == 0) {
        vorbis_block_init(&mVorbisDsp, &mVorbisBlock);
        mVorbisReady = mAudioOn = true;
        mAudioNext = 0;
    }
    // Must follow th_decode_alloc, since the scan asks the decoder to translate a granule
    // position.
    mFrameCount = ScanFrameCount();
    return true;
}

// Searches backwards for the last Theora page with a position, doubling the window until one turns
// up or the window covers the file. For 200,000 bytes the starts are 134,464, then 68,928, then 0.
// A separate sync state and the restored source position leave mSync and later reading
// undisturbed. Answers 0 when the count cannot be found.
int TheoraDemuxer::ScanFrameCount() {
    const int64_t size = mSource->getSize(), resume = mSource->getPosition();
    if (size <= 0) return 0;
    int64_t last = -1;
    for (int64_t back = 65536;; back *= 2) {
        const int64_t start = std::max<int64_t>(0, size - back);
        mSource->seek(start);
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        ogg_page page;
        for (;;) {
            const int r = ogg_sync_pageout(&sync, &page);
            if (r > 0) {
                // A granule position of -1 means no packet ends on that page, so it says nothing
                // about the frame count.
                if (ogg_page_serialno(&page) == mTheoraSerial && ogg_page_granulepos(&page) >= 0)
                    last = ogg_page_granulepos(&page);
                continue;
            }
            if (r < 0) continue;
            char* buffer = ogg_sync_buffer(&sync, kReadChunk);
            const int n = buffer ? mSource->read(buffer, kReadChunk) : 0;
            if (n <= 0) break;
            ogg_sync_wrote(&sync, n);
        }
        ogg_sync_clear(&sync);
        if (last >= 0 || start == 0) break;
    }
    mSource->seek(resume);
    if (last < 0) return 0;
    // The frame index is zero-based: a last index of 299 gives 300 frames. The upper bound keeps
    // the result within int.
    const int64_t frame = th_granule_frame(mDecoder, last);
    return frame >= 0 && frame < (1ll << 30) ? int(frame + 1) : 0;
}

// Feeds pages to both streams until a whole video packet is there. The end is sticky: once mAtEnd
// is set, each call gives 0 until Restart. The packet points into the stream's buffer, so it must
// be used or copied before the next call.
int TheoraDemuxer::NextVideoPacket(ogg_packet& packet, bool decodeAudio) {
    if (mAtEnd) return 0;
    for (;;) {
        const int r = ogg_stream_packetout(&mTheoraStream, &packet);
        if (r > 0) return 1;
        if (r < 0) return -1;
        ogg_page page;
        if (!ReadPage(page)) {
            mAtEnd = true;
            return 0;
        }
        PageIn(page);
        const int serial = ogg_page_serialno(&page);
        if (serial == mTheoraSerial && ogg_page_eos(&page)) mSawLastPage = true;
        // Vorbis packets are drained even while seeking, so they neither pile up nor get decoded
        // later as if they belonged to the new position.
        if (mHasVorbis && serial == mVorbisSerial) DecodeAudioPackets(decodeAudio && mAudioOn);
    }
}

void TheoraDemuxer::DecodeAudioPackets(bool decode) {
    ogg_packet packet;
    int r;
    // A negative result marks a gap in the stream; the loop goes on with the packets after it.
    while ((r = ogg_stream_packetout(&mVorbisStream, &packet)) != 0) {
        if (r < 0 || !decode) continue;
        if (vorbis_synthesis(&mVorbisBlock, &packet) == 0) vorbis_synthesis_blockin(&mVorbisDsp, &mVorbisBlock);
        float** pcm = nullptr;
        int frames;
        const int channels = mVorbisInfo.channels;
        while ((frames = vorbis_synthesis_pcmout(&mVorbisDsp, &pcm)) > 0) {
            const size_t at = mAudioPending.size();
            // Vorbis gives one array per channel, and the sink wants them interleaved: in stereo,
            // frame i lands at at + 2i and at + 2i + 1.
            mAudioPending.resize(at + size_t(frames) * channels);
            for (int i = 0; i < frames; ++i)
                for (int c = 0; c < channels; ++c) mAudioPending[at + size_t(i) * channels + c] = pcm[c][i];
            vorbis_synthesis_read(&mVorbisDsp, frames);
        }
        // Ogg gives a position only to the last packet that ends on a page. Packets before it are
        // emitted at once if mAudioNext is known; after a seek it is -1, and their samples wait in
        // mAudioPending for a position.
        if (packet.granulepos >= 0) {
            EmitAudio(packet.granulepos);
        } else if (mAudioNext >= 0) {
            EmitAudio(-1);
        }
    }
}

// With a granule position the pending samples end there; without one they
// follow the last placed sample.
void TheoraDemuxer::EmitAudio(int64_t granule) {
    const int channels = mVorbisInfo.channels;
    int64_t frames = int64_t(mAudioPending.size()) / channels;
    // With 1000 frames pending and granule 48000, the samples start at 47000. With granule 800
    // they would start at -200, so the first 200 are cut and 800 are sent from position 0.
    int64_t start = granule >= 0 ? granule - frames : mAudioNext;
    const float* data = mAudioPending.data();
    if (start < 0) {  // samples before the movie's start (the encoder's lead-in)
        const int64_t skip = std::min(frames, -start);
        data += skip * channels;
        frames -= skip;
        start += skip;
    }
    if (frames > 0 && mSink) mSink(data, int(frames), start);
    mAudioNext = start + frames;
    mAudioPending.clear();
}

// Crops the visible picture out of the decoder's planes without copying them. Chroma offsets
// shrink with the subsampling: a picture at (16, 8) starts at (8, 4) in 4:2:0 chroma, (8, 8) in
// 4:2:2 and (16, 8) in 4:4:4. libyuv's RAW is the byte order R, G, B.
void TheoraDemuxer::Convert(uint8_t* rgb, int stride) {
    th_ycbcr_buffer buffer;
    th_decode_ycbcr_out(mDecoder, buffer);
    const int x = int(mInfo.pic_x), y = int(mInfo.pic_y), w = int(mInfo.pic_width), h = int(mInfo.pic_height);
    const int cx = mInfo.pixel_fmt == TH_PF_444 ? x : x / 2;
    const int cy = mInfo.pixel_fmt == TH_PF_420 ? y / 2 : y;
    const uint8_t* py = buffer[0].data + ptrdiff_t(y) * buffer[0].stride + x;
    const uint8_t* pu = buffer[1].data + ptrdiff_t(cy) * buffer[1].stride + cx;
    const uint8_t* pv = buffer[2].data + ptrdiff_t(cy) * buffer[2].stride + cx;
    switch (mInfo.pixel_fmt) {
        case TH_PF_444:
            libyuv::I444ToRAW(py, buffer[0].stride, pu, buffer[1].stride, pv, buffer[2].stride, rgb, stride, w, h);
            break;
        case TH_PF_422:
            libyuv::I422ToRAW(py, buffer[0].stride, pu, buffer[1].stride, pv, buffer[2].stride, rgb, stride, w, h);
            break;
        default:
            libyuv::I420ToRAW(py, buffer[0].stride, pu, buffer[1].stride, pv, buffer[2].stride, rgb, stride, w, h);
            break;
    }
}

// A null `rgb` decodes without converting. A repeated frame is converted again, so the caller's
// buffer always receives a full picture. mNextFrame advances only on success.
int TheoraDemuxer::DecodeNext(uint8_t* rgb, int stride, std::string& error) {
    ogg_packet packet;
    const int got = NextVideoPacket(packet, true);
    if (got == 0) return END;
    if (got < 0) {
        error = "the data before frame " + std::to_string(mNextFrame) + " is damaged or missing";
        return BROKEN;
    }
    const int r = th_decode_packetin(mDecoder, &packet, nullptr);
    if (r < 0 && r != TH_DUPFRAME) {
        error = "frame " + std::to_string(mNextFrame) + " does not decode";
        return BROKEN;
    }
    // mHaveFrame is cleared by Restart, so a repeat at the start cannot show a picture left from
    // the previous pass.
    if (r == TH_DUPFRAME && !mHaveFrame) {
        error = "the movie repeats a frame before its first one";
        return BROKEN;
    }
    mHaveFrame = true;
    if (rgb) Convert(rgb, stride);
    return mNextFrame++;
}

// The decoders already hold the headers, so after a rewind these packets are only counted off,
// making the next Theora packet frame 0. If the file ends here, the next packet request reports
// the end.
void TheoraDemuxer::SkipHeaderPackets() {
    ogg_packet packet;
    int theora = 0, vorbis = 0;
    while (theora < 3 || (mHasVorbis && vorbis < 3)) {
        while (theora < 3 && ogg_stream_packetout(&mTheoraStream, &packet) > 0) ++theora;
        while (mHasVorbis && vorbis < 3 && ogg_stream_packetout(&mVorbisStream, &packet) > 0) ++vorbis;
        if (theora >= 3 && (!mHasVorbis || vorbis >= 3)) break;
        ogg_page page;
        if (!ReadPage(page)) return;
        PageIn(page);
    }
}

// Buffered pages and partial packets must be dropped along with the rewind, before
// SkipHeaderPackets reads again, or old data would be counted as headers. The Theora decoder
// itself is kept.
void TheoraDemuxer::Restart() {
    mSource->seek(0);
    ogg_sync_reset(&mSync);
    ogg_stream_reset(&mTheoraStream);
    if (mHasVorbis) ogg_stream_reset(&mVorbisStream);
    mAtEnd = mSawLastPage = false;
    mNextFrame = 0;
    mHaveFrame = false;
    SkipHeaderPackets();
    if (mVorbisReady) vorbis_synthesis_restart(&mVorbisDsp);
    mAudioPending.clear();
    mAudioNext = 0;  // the sound starts with the movie
}

bool TheoraDemuxer::SeekTo(int target, std::string& error) {
    // Reading only goes forward, and mAtEnd would block it, so both cases start over.
    if (target < mNextFrame || mAtEnd) Restart();
    if (target == mNextFrame) return true;
    // The packets from the last keyframe met up to the target's.
    std::vector<KeptPacket> kept;
    ogg_packet packet;
    while (mNextFrame < target) {
        const int got = NextVideoPacket(packet, false);
        if (got < 0) error = "the data before frame " + std::to_string(mNextFrame) + " is damaged or missing";
        if (got <= 0) return false;
        // Frames before a keyframe are not needed to decode past it. Going from frame 10 to 50
        // with keyframes at 32 and 48, only 48 and 49 stay kept. With no keyframe on the way, 10
        // to 49 are all kept and continue from the decoder's present picture.
        if (th_packet_iskeyframe(&packet) == 1) kept.clear();
        KeptPacket copy;
        copy.bytes.assign(packet.packet, packet.packet + packet.bytes);
        copy.packet = packet;
        kept.push_back(std::move(copy));
        ++mNextFrame;
    }
    // Brings the decoder up to the frame before the target; the target's own packet is still
    // unread and is left to DecodeNext.
    for (KeptPacket& k : kept) {
        k.packet.packet = k.bytes.data();
        const int r = th_decode_packetin(mDecoder, &k.packet, nullptr);
        if (r < 0 && r != TH_DUPFRAME) {
            error = "a frame before frame " + std::to_string(target) + " does not decode";
            return false;
        }
        if (r == 0) mHaveFrame = true;
    }
    if (mVorbisReady) vorbis_synthesis_restart(&mVorbisDsp);
    mAudioPending.clear();
    // The sound's position is unknown after skipping, so samples are held until a granule position
    // places them.
    mAudioNext = -1;
    return true;
}

}  // namespace theoraplayer
