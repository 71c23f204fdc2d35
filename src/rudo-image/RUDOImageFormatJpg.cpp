// JPEG through libjpeg. The library's fatal errors jump back to the reader
// instead of ending the process; a warning (corrupt entropy data, a file
// that ends early) fails the read too, so a damaged file never loads as a
// half-grey picture.
//
// Sections: source manager over a stream; errors; reading.
#include "rudo-image/RUDOImageFormatJpg.h"

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "jb-math/JBColor.h"
#include "jb-stream/JBStream.h"
#include "rudo-image/RUDOImage.h"

namespace {

// Decodes JPEG streams into a RUDOImage through libjpeg. ReadImage builds a heap state with its
// own error handler and source manager, then runs JpgDecode under setjmp; the source manager pulls
// blocks from the stream as the decoder asks for them. Fatal errors jump back to ReadImage, while
// warnings are counted and stop the row loop. Either way the image is cleared and the message is
// kept in this per-thread string until the next read.
thread_local std::string jpgLastError;

constexpr size_t JPG_BLOCK = 2048;
// Pixels per stored byte a baseline or progressive file can reach in
// practice is far below this; beyond it the header is not believed.
constexpr uint64_t JPG_MAX_RATIO = 1024;

// pub has to stay the first member: libjpeg hands back only a pointer to it, which the callbacks
// cast to the whole record. The buffer is borrowed from JpgState::input.
struct JpgSource {
    jpeg_source_mgr pub;
    JBStream* stream;
    JOCTET* buffer;
    bool ended;
};

const JOCTET jpgFakeEOI[2] = {0xFF, JPEG_EOI};

// Nothing to do, since ReadImage sets the buffer to zero bytes and the decoder's first request
// therefore goes to JpgFillInput.
void JpgInitSource(j_decompress_ptr cinfo) {}

// A short block is accepted as it is; only a read of zero bytes counts as the end. It returns TRUE
// even then, so the decoder never suspends to wait for more input.
boolean JpgFillInput(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<JpgSource*>(cinfo->src);
    JBStreamResult r = src->stream->ReadBytes(src->buffer, JPG_BLOCK);
    if (r.size == 0) {
        // The file ended before the picture did: say so (the reader fails
        // on warnings) and give the decoder an end marker to stop at.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->ended = true;
        src->pub.next_input_byte = jpgFakeEOI;
        src->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = r.size;
    return TRUE;
}

void JpgSkipInput(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<JpgSource*>(cinfo->src);
    if (count <= 0) return;
    if (size_t(count) <= src->pub.bytes_in_buffer) {
        src->pub.next_input_byte += count;
        src->pub.bytes_in_buffer -= size_t(count);
        return;
    }
    // The stream already stands behind the buffered bytes, so only the rest is sought. Skipping
    // 5000 with 2048 buffered moves the stream by 2952 and then refills.
    count -= long(src->pub.bytes_in_buffer);
    src->pub.bytes_in_buffer = 0;
    src->stream->Seek(int32_t(count), JB_SEEK_CUR);
    JpgFillInput(cinfo);
}

void JpgTermSource(j_decompress_ptr cinfo) {}

// As with JpgSource, pub must come first for the cast from cinfo->err. The jump target is valid
// only while ReadImage is running.
struct JpgError {
    jpeg_error_mgr pub;
    jmp_buf jump;
    std::string message;
};

// libjpeg does not expect this to return. The text is copied into the heap state before the jump,
// because this stack frame is gone afterwards.
void JpgErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpgError*>(cinfo->err);
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    err->message = text;
    longjmp(err->jump, 1);
}

void JpgEmitMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<JpgError*>(cinfo->err);
    // Negative levels are warnings and the others are trace output, which is dropped. The first
    // warning's text is kept, as later ones tend to follow from it.
    if (level < 0) {
        if (err->pub.num_warnings == 0) {
            char text[JMSG_LENGTH_MAX];
            (*cinfo->err->format_message)(cinfo, text);
            err->message = text;
        }
        err->pub.num_warnings++;
    }
}

// Replaces the default, which prints to stderr.
void JpgOutputMessage(j_common_ptr) {}

// Holds whatever needs a destructor or must outlive the jump. Locals in JpgDecode have to stay
// plain types, since longjmp runs no destructors.
struct JpgState {
    jpeg_decompress_struct cinfo;
    JpgError err;
    JpgSource src;
    std::vector<JOCTET> input;
    std::vector<unsigned char> row;
    bool created = false;
};

// RUDOImageFormat's helpers are protected, so ReadImage passes them to the free function JpgDecode
// as plain function pointers.
struct JpgHooks {
    bool (*setDims)(RUDOImage&, uint32_t, uint32_t, uint32_t);
    void (*setFormats)(RUDOImage&, uint32_t, uint32_t);
    bool (*alloc)(RUDOImage&);
};

void JpgDecode(JpgState& st, RUDOImage& image, JBStream& stream, uint32_t transform, const JpgHooks& hooks) {
    j_decompress_ptr cinfo = &st.cinfo;
    uint64_t length = stream.GetLength();
    uint64_t cursor = stream.GetCursor();
    // Only the bytes from the cursor on count. With 10,000 left the budget is 10,244,096 pixels,
    // so a 4000 x 3000 header is refused and a 3000 x 3000 one passes.
    uint64_t budget = RUDOImageFormat::ReadBudget(
        length == JB_STREAM_UNKNOWN_LENGTH || cursor > length ? JB_STREAM_UNKNOWN_LENGTH : length - cursor,
        JPG_MAX_RATIO);
    jpeg_read_header(cinfo, TRUE);
    // The header is checked before the decoder sizes its own buffers.
    if (uint64_t(cinfo->image_width) * cinfo->image_height > budget) {
        // Does by hand what JpgErrorExit does, because this message is not in libjpeg's own table.
        auto* err = reinterpret_cast<JpgError*>(cinfo->err);
        err->message = "image size larger than the file can hold";
        longjmp(err->jump, 1);
    }
    jpeg_start_decompress(cinfo);
    uint32_t colorFormat = 0;
    // One grey channel is stored as A_8. Anything but grey or three-channel RGB, such as CMYK,
    // ends the read, as ERREXIT does not return.
    if (cinfo->out_color_space == JCS_GRAYSCALE && cinfo->output_components == 1) colorFormat = JBColorFormat::A_8;
    else if (cinfo->out_color_space == JCS_RGB && cinfo->output_components == 3) colorFormat = JBColorFormat::RGB_888;
    else ERREXIT(cinfo, JERR_CONVERSION_NOTIMPL);
    // The format of the rows libjpeg delivers; once it differs from colorFormat, each row goes
    // through st.row and is converted.
    const uint32_t layout = colorFormat;
    if ((transform & RUDOImage::QUANTIZE) && colorFormat == JBColorFormat::RGB_888)
        colorFormat = JBColorFormat::RGB_565;
    uint32_t width = cinfo->output_width, height = cinfo->output_height;
    bool padded = hooks.setDims(image, width, height, transform);
    hooks.setFormats(image, colorFormat, RUDOImage::PIXEL_FMT_TRUECOLOR);
    if (!hooks.alloc(image)) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    // Alloc leaves the pixels uncleared, and the decoder writes only width x height of the
    // enlarged image.
    if (padded) image.ClearBitmap();
    size_t decodedRow = size_t(cinfo->output_components) * width;
    const bool direct = colorFormat == layout;
    // libjpeg writes a whole row without knowing the size of its target, so the image row must be
    // long enough.
    if (direct && image.GetRowSize() < decodedRow) ERREXIT(cinfo, JERR_BUFFER_SIZE);
    if (!direct) st.row.assign(decodedRow, 0);
    while (cinfo->output_scanline < height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        uint32_t y = cinfo->output_scanline;
        JSAMPROW rowPtr = direct ? static_cast<JSAMPROW>(image.GetRowAddrMutable(y)) : st.row.data();
        if (jpeg_read_scanlines(cinfo, &rowPtr, 1) != 1) ERREXIT(cinfo, JERR_INPUT_EOF);
        if (!direct) JBColor::Convert(image.GetRowAddrMutable(y), colorFormat, st.row.data(), layout, width);
        if (st.err.pub.num_warnings > 0) break;
    }
    // Finishing before all rows are read is itself an error in libjpeg, so it is skipped after an
    // early stop. It can also raise warnings of its own, which is why ReadImage checks the count
    // again.
    if (st.err.pub.num_warnings == 0) jpeg_finish_decompress(cinfo);
}

}  // namespace

const char* RUDOImageFormatJpg::GetLastError() { return jpgLastError.c_str(); }

// Looks at four of the eight bytes requested. A file whose fourth byte lies outside E0 to EF is
// not recognised here and can be found only by name.
bool RUDOImageFormatJpg::CheckHeader(const void* header) {
    const auto* b = static_cast<const unsigned char*>(header);
    return b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && b[3] >= 0xE0 && b[3] <= 0xEF;
}

bool RUDOImageFormatJpg::ReadImage(RUDOImage& image, JBStream& stream, uint32_t transform) {
    jpgLastError.clear();
    auto* st = new JpgState();
    // The standard handler fills the whole table, so the replacements must follow it; err must be
    // set before jpeg_create_decompress, which can already fail.
    st->cinfo.err = jpeg_std_error(&st->err.pub);
    st->err.pub.error_exit = JpgErrorExit;
    st->err.pub.emit_message = JpgEmitMessage;
    st->err.pub.output_message = JpgOutputMessage;
    st->input.resize(JPG_BLOCK);
    JpgHooks hooks{[](RUDOImage& i, uint32_t w, uint32_t h, uint32_t t) { return SetDimensions(i, w, h, t); },
                   [](RUDOImage& i, uint32_t c, uint32_t p) {
                       SetColorFormat(i, c);
                       SetPixelFormat(i, p);
                   },
                   [](RUDOImage& i) { return Alloc(i); }};
    // The pointer st does not change after this point and its fields are on the heap, so both are
    // still valid after a jump. A plain local changed in between would not be.
    if (setjmp(st->err.jump) == 0) {
        jpeg_create_decompress(&st->cinfo);
        st->created = true;
        st->src.pub.init_source = JpgInitSource;
        st->src.pub.fill_input_buffer = JpgFillInput;
        st->src.pub.skip_input_data = JpgSkipInput;
        st->src.pub.resync_to_restart = jpeg_resync_to_restart;
        st->src.pub.term_source = JpgTermSource;
        st->src.pub.bytes_in_buffer = 0;
        st->src.pub.next_input_byte = nullptr;
        st->src.stream = &stream;
        st->src.buffer = st->input.data();
        st->src.ended = false;
        // Set after jpeg_create_decompress, which zeroes the struct apart from a few fields such
        // as err.
        st->cinfo.src = &st->src.pub;
        JpgDecode(*st, image, stream, transform, hooks);
        if (st->err.pub.num_warnings > 0) {
            jpgLastError = st->err.message;
            image.Clear();
        }
    } else {
        jpgLastError = st->err.message;
        image.Clear();
    }
    if (st->created) jpeg_destroy_decompress(&st->cinfo);
    delete st;
    // True even after a failed decode; the caller recognises failure by the image having no
    // pixels.
    return true;
}

void RUDOImageFormatJpgInstall() {
    if (RUDOImageFormatMgr* mgr = RUDOImageFormatMgr::Affirm()) mgr->RegisterFormat<RUDOImageFormatJpg>("jpg");
}
