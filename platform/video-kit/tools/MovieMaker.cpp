// vkmoviemaker: writes an Ogg Theora movie of the test pattern (TestPattern.h)
// with libtheora's and libvorbis's own encoders.
//
//   vkmoviemaker OUT.ogv WIDTH HEIGHT FPS FRAMES [--audio] [--keyint N] [--quality Q]
//
// Frames are converted to Y'CbCr with the BT.601 studio-range matrix and
// 4:2:0 chroma (each chroma sample the mean of its 2 x 2 pixels); the
// picture sits at the top left of a frame rounded up to 16 pixels. With
// --audio a mono 44.1 kHz tone goes beside it. Every frame ends a page.
#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "video-kit/tools/TestPattern.h"

namespace {

// Renders pattern frames, encodes them as Theora with an optional Vorbis tone, and interleaves
// both streams in one Ogg file. main reads the options, writes the stream headers, then for each
// frame fills the colour planes, submits them and sends the resulting packets through WritePages
// to the shared handle gOut, which must be open by then. The order of pages matters: first
// headers, remaining headers, then each frame's sound ahead of its picture.
FILE* gOut = nullptr;

// Pageout gives a page once libogg has gathered enough data, while flush forces out what is
// pending, however little. Both return 0 when no page is left, which ends the loop. The page
// points into the stream's own buffers, so it is written before the next libogg call.
void WritePages(ogg_stream_state& stream, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        std::fwrite(page.header, 1, size_t(page.header_len), gOut);
        std::fwrite(page.body, 1, size_t(page.body_len), gOut);
    }
}

// Limits first, then rounds to nearest: -3 gives 0 and 254.6 gives 255. Without the limits the
// cast to 8 bits would wrap.
uint8_t Clamp8(double v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : std::lround(v))); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s OUT.ogv WIDTH HEIGHT FPS FRAMES [--audio] [--keyint N] [--quality Q]\n",
                     argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]), fps = std::atoi(argv[4]),
              frames = std::atoi(argv[5]);
    bool audio = false;
    int keyint = 16, quality = 63;
    for (int i = 6; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--audio")) audio = true;
        // The increment steps over the value so it is not read as an option. A flag at the very
        // end, without a value, is ignored and the default stands.
        if (!std::strcmp(argv[i], "--keyint") && i + 1 < argc) keyint = std::atoi(argv[++i]);
        if (!std::strcmp(argv[i], "--quality") && i + 1 < argc) quality = std::atoi(argv[++i]);
    }
    // atoi gives 0 for text that is no number, so such arguments are turned away here too.
    if (width <= 0 || height <= 0 || fps <= 0 || frames <= 0) return 2;
    gOut = std::fopen(argv[1], "wb");
    if (!gOut) return 1;

    th_info info;
    th_info_init(&info);
    // Theora codes whole 16 x 16 macroblocks: a width of 50 becomes 65 & ~15 = 64, and 64 stays
    // 64.
    info.frame_width = uint32_t((width + 15) & ~15);
    info.frame_height = uint32_t((height + 15) & ~15);
    info.pic_width = uint32_t(width);
    info.pic_height = uint32_t(height);
    info.pic_x = info.pic_y = 0;
    info.fps_numerator = uint32_t(fps);
    info.fps_denominator = 1;
    info.aspect_numerator = info.aspect_denominator = 1;
    info.colorspace = TH_CS_ITU_REC_470BG;
    info.pixel_fmt = TH_PF_420;
    // With no target bitrate the quality setting, 0 to 63, steers the encoder.
    info.target_bitrate = 0;
    info.quality = quality;
    // Six bits of the granule position count the frames since the last key frame, so key frames
    // can be at most 64 apart.
    info.keyframe_granule_shift = 6;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    if (!encoder) return 1;
    ogg_uint32_t kf = uint32_t(keyint);
    th_encode_ctl(encoder, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &kf, sizeof kf);

    ogg_stream_state video, sound;
    // The serial numbers tell the two streams' pages apart within the file, so they must differ.
    ogg_stream_init(&video, 0x7431);
    ogg_stream_init(&sound, 0x7532);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    // The first header of each stream on a page of its own, first in the file.
    bool first = true;
    // Each call gives one header packet, and 0 once all are out. Those after the first stay queued
    // until the sound's first page is written.
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        ogg_stream_packetin(&video, &packet);
        if (first) WritePages(video, true);
        first = false;
    }

    vorbis_info vinfo;
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_comment vcomment;
    if (audio) {
        vorbis_info_init(&vinfo);
        if (vorbis_encode_init_vbr(&vinfo, 1, videokit_test::kAudioRate, 0.6f)) return 1;
        vorbis_comment_init(&vcomment);
        vorbis_analysis_init(&dsp, &vinfo);
        vorbis_block_init(&dsp, &block);
        ogg_packet id, comm, code;
        vorbis_analysis_headerout(&dsp, &vcomment, &id, &comm, &code);
        ogg_stream_packetin(&sound, &id);
        WritePages(sound, true);
        ogg_stream_packetin(&sound, &comm);
        ogg_stream_packetin(&sound, &code);
    }
    // Flushing here keeps header packets off the pages that carry frames or sound.
    WritePages(video, true);
    if (audio) WritePages(sound, true);

    const int fw = int(info.frame_width), fh = int(info.frame_height);
    std::vector<uint8_t> yp(size_t(fw) * fh), up(size_t(fw / 2) * (fh / 2)), vp(up.size());
    // Full-size chroma stays in floating point, so each sample is rounded once, after averaging.
    std::vector<double> cb(size_t(fw) * fh), cr(cb.size());
    int64_t samplesWritten = 0;
    // Takes finished blocks through analysis and bitrate management and queues their packets; the
    // caller writes the pages. A block appears only when enough samples are in, so a call may
    // queue nothing.
    auto drainSound = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) ogg_stream_packetin(&sound, &packet);
        }
    };
    for (int k = 0; k < frames; ++k) {
        for (int y = 0; y < fh; ++y) {
            for (int x = 0; x < fw; ++x) {
                uint8_t rgb[3];
                // Padding repeats the picture's last column and row, which avoids a hard edge at
                // the border. At width 50, columns 50 to 63 take column 49.
                videokit_test::PatternPixel(k, x < width ? x : width - 1, y < height ? y : height - 1, width, height,
                                            rgb);
                const double r = rgb[0], g = rgb[1], b = rgb[2];
                // White gives 16 + 219 = 235 and black gives 16. The weights in each chroma row
                // add up to zero, so greys land on 128.
                yp[size_t(y) * fw + x] = Clamp8(16.0 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0);
                cb[size_t(y) * fw + x] = 128.0 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0;
                cr[size_t(y) * fw + x] = 128.0 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0;
            }
        }
        for (int y = 0; y < fh / 2; ++y) {
            for (int x = 0; x < fw / 2; ++x) {
                // a is the top left of the 2 x 2 block and c the pixel below it. Both frame sizes
                // are multiples of 16, so the block never crosses an edge.
                const size_t a = size_t(2 * y) * fw + 2 * x, c = a + fw;
                up[size_t(y) * (fw / 2) + x] = Clamp8((cb[a] + cb[a + 1] + cb[c] + cb[c + 1]) / 4.0);
                vp[size_t(y) * (fw / 2) + x] = Clamp8((cr[a] + cr[a + 1] + cr[c] + cr[c + 1]) / 4.0);
            }
        }
        th_ycbcr_buffer buffer;
        buffer[0] = {fw, fh, fw, yp.data()};
        buffer[1] = {fw / 2, fh / 2, fw / 2, up.data()};
        buffer[2] = {fw / 2, fh / 2, fw / 2, vp.data()};
        if (th_encode_ycbcr_in(encoder, buffer)) return 1;
        // Each frame's sound, then the frame, on pages of their own: the
        // streams interleave by time as a player reads them.
        if (audio) {
            // Counting from the start of the movie keeps rounding from adding up. At 24 fps a
            // frame lasts 1837.5 samples: the first gets 1837, the second 3675 - 1837 = 1838.
            const int64_t until = int64_t(k + 1) * videokit_test::kAudioRate / fps;
            const int n = int(until - samplesWritten);
            float** in = vorbis_analysis_buffer(&dsp, n);
            for (int i = 0; i < n; ++i) in[0][i] = videokit_test::PatternSample(samplesWritten + i);
            vorbis_analysis_wrote(&dsp, n);
            samplesWritten = until;
            drainSound();
            WritePages(sound, true);
        }
        while (th_encode_packetout(encoder, k == frames - 1, &packet) > 0) ogg_stream_packetin(&video, &packet);
        WritePages(video, true);
    }
    if (audio) {
        // Writing zero samples marks the end of the sound, so the drain brings out what the
        // encoder still held.
        vorbis_analysis_wrote(&dsp, 0);
        drainSound();
        WritePages(sound, true);
        // Cleared in reverse order of set-up, because the block refers to dsp and dsp to vinfo.
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&vcomment);
        vorbis_info_clear(&vinfo);
    }
    WritePages(video, true);
    ogg_stream_clear(&video);
    ogg_stream_clear(&sound);
    th_comment_clear(&comment);
    th_encode_free(encoder);
    th_info_clear(&info);
    // fclose writes out what is still buffered, so its failure makes the run fail.
    return std::fclose(gOut) == 0 ? 0 : 1;
}
