// The kit's Ogg Theora reader (inside the kit): pages from the data source,
// the Theora and Vorbis headers, frames decoded and converted to packed RGB,
// and the Vorbis sound decoded beside them when asked for.
//
// Frames are counted from the first data packet of the Theora stream (each
// data packet is one frame, an empty one repeating the last), so a frame's
// number never depends on granule positions a damaged file may lie about;
// the frame count comes from the last page's granule position.
#pragma once

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace theoraplayer {

class DataSource;

// Samples (interleaved, `frames` per channel) that start at sample position
// `start` of the movie.
using AudioSink = std::function<void(const float* samples, int frames, int64_t start)>;

class TheoraDemuxer {
public:
    enum : int { END = -1, BROKEN = -2 };

    explicit TheoraDemuxer(DataSource* source);  // takes the source
    ~TheoraDemuxer();
    TheoraDemuxer(const TheoraDemuxer&) = delete;
    TheoraDemuxer& operator=(const TheoraDemuxer&) = delete;

    // Reads the headers of the first Theora stream (and of a Vorbis stream
    // when `withAudio`); false with the reason in `error`.
    bool ReadHeaders(bool withAudio, std::string& error);
    // The next frame as packed RGB rows of `stride` bytes: its number, END
    // after the last, BROKEN (reason in `error`) when the data does not decode.
    int DecodeNext(uint8_t* rgb, int stride, std::string& error);
    // Back to the first frame.
    void Restart();
    // The next DecodeNext gives frame `target` (decoding from the keyframe
    // before it); false when the movie ends before it.
    bool SeekTo(int target, std::string& error);

    int Width() const { return mInfo.pic_width; }
    int Height() const { return mInfo.pic_height; }
    double Fps() const;
    int FrameCount() const { return mFrameCount; }
    int NextFrame() const { return mNextFrame; }
    // At the end of the file before the Theora stream's last page.
    bool Truncated() const { return mAtEnd && !mSawLastPage; }
    bool HasAudio() const { return mHasVorbis && mAudioOn; }
    int AudioChannels() const { return mVorbisInfo.channels; }
    int AudioRate() const { return static_cast<int>(mVorbisInfo.rate); }
    void SetAudioSink(AudioSink sink) { mSink = std::move(sink); }
    DataSource* Source() const { return mSource; }

private:
    bool ReadPage(ogg_page& page);
    void PageIn(ogg_page& page);
    // The next data packet of the Theora stream (Vorbis packets met on the
    // way are decoded when `decodeAudio`): 1, or 0 at the end, or -1 when
    // packets are missing (a page failed its checksum or was lost).
    int NextVideoPacket(ogg_packet& packet, bool decodeAudio);
    void DecodeAudioPackets(bool decode);
    void EmitAudio(int64_t granule);
    void Convert(uint8_t* rgb, int stride);
    int ScanFrameCount();
    void SkipHeaderPackets();

    DataSource* mSource;
    ogg_sync_state mSync;
    ogg_stream_state mTheoraStream;
    ogg_stream_state mVorbisStream;
    bool mHasTheora = false, mHasVorbis = false, mAudioOn = false;
    int mTheoraSerial = 0, mVorbisSerial = 0;
    th_info mInfo;
    th_comment mComment;
    th_setup_info* mSetup = nullptr;
    th_dec_ctx* mDecoder = nullptr;
    vorbis_info mVorbisInfo;
    vorbis_comment mVorbisComment;
    vorbis_dsp_state mVorbisDsp;
    vorbis_block mVorbisBlock;
    bool mVorbisReady = false;
    int mTheoraHeaders = 0, mVorbisHeaders = 0;
    int mFrameCount = 0;
    int mNextFrame = 0;
    bool mHaveFrame = false;  // the decoder holds a picture (a repeat has something to repeat)
    bool mAtEnd = false;
    bool mSawLastPage = false;
    // Sound decoded since the last known position, waiting for a page's
    // granule position to place it.
    std::vector<float> mAudioPending;
    int64_t mAudioNext = -1;  // the position of the next sample, when known
    AudioSink mSink;
};

}  // namespace theoraplayer
