// The script face of RUDOImage: constants, content, pixels, files.
#include <string>

#include "jb-stream/JBByteStream.h"
#include "rudo-data/RUDODataBuffer.h"
#include "rudo-data/RUDOStream.h"
#include "jb-vfs/JBFileSys.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-image/RUDOImageLoadTask.h"
#include "rudo-image/RUDOImageLuaArgs.h"
#include "rudo-task/RUDOTaskQueue.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// Transform flags: a bit set (default none).
bool ImageNextTransform(RUDOLuaCall& call, uint32_t& transform) {
    return call.NextCount(transform, UINT32_MAX, "transform");
}

// A pixel position (x, y): finite numbers, anything outside the image left
// to the pixel calls (which ignore it).
bool ImageNextPixel(RUDOLuaCall& call, uint32_t& x, uint32_t& y) {
    double fx, fy;
    if (!call.NextFinite(fx, "x") || !call.NextFinite(fy, "y")) return false;
    x = RUDOImage::PixelCoord(fx);
    y = RUDOImage::PixelCoord(fy);
    return true;
}

// A colour format (0..8) or a pixel format (0..2); `def` (the image's own,
// which may be "none") when absent.
bool ImageNextFormats(RUDOLuaCall& call, uint32_t& color, uint32_t& pixel, uint32_t colorDef, uint32_t pixelDef) {
    return call.NextCount(color, JBColorFormat::RGBA_8888, "colour format", colorDef) &&
           call.NextCount(pixel, RUDOImage::PIXEL_FMT_INDEX_8, "pixel format", pixelDef);
}

// "write" and "writePNG": to a file name (created with its directories) or a stream.
void ImageWrite(RUDOImage& self, RUDOLuaCall& call) {
    int at = call.Position();
    std::string format = call.GetValue<const char*>(at + 1, "png");
    if (call.IsType(at, LUA_TSTRING)) {
        call.Return(self.WriteFile(call.GetValue<const char*>(at, ""), format.c_str()));
        return;
    }
    RUDOStream* stream = call.NextObject<RUDOStream>();
    if (!stream) return;
    call.Return(self.Write(*stream, format.c_str()));
}

// A canvas rectangle: four numbers (x0, y0, x1, y1), or a size (width,
// height) from the origin; false (reported) for a coordinate beyond the
// extent.
bool ImageNextCanvas(RUDOLuaCall& call, RUDOImage::Rect& r) {
    const int first = call.Position();
    if (call.IsType(first + 2, LUA_TNUMBER) && call.IsType(first + 3, LUA_TNUMBER)) return ImageNextRect(call, r);
    int32_t w, h;
    if (!ImageNextCoord(call, w, "width") || !ImageNextCoord(call, h, "height")) return false;
    r.Init(0, 0, w, h);
    return true;
}

// The report of a size whose pixels would pass the memory bound.
void ImageReportPixelsRefused(RUDOLuaCall& call, uint32_t width, uint32_t height) {
    RUDOLogReporter::LogF(&call, LOG_ERROR, "%s: %u x %u pixels refused: at most %llu bytes of pixels\n",
                          call.CalledName(), width, height,
                          static_cast<unsigned long long>(RUDOImage::kMaxBitmapBytes));
}

}  // namespace

void RUDOImageProcessingFace(RUDOLuaFaceOf<RUDOImage>& face);

RUDOImage* RUDOImage::AffirmImage(RUDOLuaState& state, int index) {
    if (RUDOImage* image = state.GetLuaObject<RUDOImage>(index, false)) return image;
    if (!state.IsType(index, LUA_TSTRING)) return nullptr;
    const char* path = state.GetValue<const char*>(index, "");
    if (!JBFileSys::CheckFileExists(path)) return nullptr;
    auto* image = new RUDOImage();
    if (!image->Load(path, 0)) {
        delete image;
        return nullptr;
    }
    return image;
}

void JBColorBlendFuncInitFromLua(JBColorBlendFunc& blend, RUDOLuaState& state, int index) {
    int32_t eq = state.GetValue<int>(index, JBColorBlendFunc::EQ_NONE);
    int32_t src = state.GetValue<int>(index + 1, JBColorBlendFunc::FACTOR_ZERO);
    int32_t dst = state.GetValue<int>(index + 2, JBColorBlendFunc::FACTOR_ZERO);
    blend.Init(src, dst, eq);
}

/// local image = RUDOImage.new()
/// image:init(16, 16)
/// image:fillRect(0, 0, 16, 16, 1, 1, 1, 1)   -- white
RUDO_LUA_FACE(RUDOImage) {
    RUDOImageProcessingFace(face);
    face.Constants({
        // --- load transform flags ---
        /// Load transform flag: widen and heighten the image to powers of two (the new area transparent).
        {"POW_TWO", RUDOImage::POW_TWO},
        /// Load transform flag: reduce the image to a smaller colour format.
        {"QUANTIZE", RUDOImage::QUANTIZE},
        /// Load transform flag: expand a palette image to true colour.
        {"TRUECOLOR", RUDOImage::TRUECOLOR},
        /// Load transform flag: multiply the colour channels by alpha.
        {"PREMULTIPLY_ALPHA", RUDOImage::PREMULTIPLY_ALPHA},
        // --- sampling filters ---
        /// Sampling filter of scaled copies (copyRect, resize): blend neighbouring pixels.
        {"FILTER_LINEAR", RUDOImage::FILTER_LINEAR},
        /// Sampling filter of scaled copies: take the nearest pixel, for crisp pixel art.
        {"FILTER_NEAREST", RUDOImage::FILTER_NEAREST},
        // --- pixel formats ---
        /// Pixel format: every pixel holds its colour.
        {"PIXEL_FMT_TRUECOLOR", RUDOImage::PIXEL_FMT_TRUECOLOR},
        /// Pixel format: every pixel holds a 4-bit index into a palette of 16 colours.
        {"PIXEL_FMT_INDEX_4", RUDOImage::PIXEL_FMT_INDEX_4},
        /// Pixel format: every pixel holds an 8-bit index into a palette of 256 colours.
        {"PIXEL_FMT_INDEX_8", RUDOImage::PIXEL_FMT_INDEX_8},
        // --- colour formats ---
        /// Colour format: alpha only, 1 bit.
        {"COLOR_FMT_A_1", JBColorFormat::A_1},
        /// Colour format: alpha only, 4 bits.
        {"COLOR_FMT_A_4", JBColorFormat::A_4},
        /// Colour format: alpha only, 8 bits.
        {"COLOR_FMT_A_8", JBColorFormat::A_8},
        /// Colour format: luminance and alpha, 8 bits each.
        {"COLOR_FMT_LA_8", JBColorFormat::LA_8},
        /// Colour format: red, green, blue, 8 bits each, no alpha.
        {"COLOR_FMT_RGB_888", JBColorFormat::RGB_888},
        /// Colour format: 16-bit red, green, blue (5, 6, 5 bits).
        {"COLOR_FMT_RGB_565", JBColorFormat::RGB_565},
        /// Colour format: 16-bit colour with a 1-bit alpha.
        {"COLOR_FMT_RGBA_5551", JBColorFormat::RGBA_5551},
        /// Colour format: 16-bit colour, 4 bits per channel.
        {"COLOR_FMT_RGBA_4444", JBColorFormat::RGBA_4444},
        /// Colour format: red, green, blue, alpha, 8 bits each (the default of init).
        {"COLOR_FMT_RGBA_8888", JBColorFormat::RGBA_8888},
        // --- blend equations (copyRect) ---
        /// Blend equation of copyRect: source times its factor plus destination times its factor.
        {"BLEND_EQ_ADD", JBColorBlendFunc::EQ_ADD},
        /// Blend equation of copyRect: the source replaces the destination (the factors are not used); the default.
        {"BLEND_EQ_NONE", JBColorBlendFunc::EQ_NONE},
        /// Blend equation of copyRect: source term minus destination term.
        {"BLEND_EQ_SUB", JBColorBlendFunc::EQ_SUB},
        /// Blend equation of copyRect: destination term minus source term.
        {"BLEND_EQ_SUB_INV", JBColorBlendFunc::EQ_SUB_INV},
        // --- blend factors (copyRect) ---
        /// Blend factor: (0, 0, 0, 1).
        {"BLEND_FACTOR_0001", JBColorBlendFunc::FACTOR_0001},
        /// Blend factor: (1, 1, 1, 0).
        {"BLEND_FACTOR_1110", JBColorBlendFunc::FACTOR_1110},
        /// Blend factor: 1.
        {"BLEND_FACTOR_ONE", JBColorBlendFunc::FACTOR_ONE},
        /// Blend factor: 0.
        {"BLEND_FACTOR_ZERO", JBColorBlendFunc::FACTOR_ZERO},
        /// Blend factor: the destination's alpha.
        {"BLEND_FACTOR_DST_ALPHA", JBColorBlendFunc::FACTOR_DST_ALPHA},
        /// Blend factor: the destination's colour.
        {"BLEND_FACTOR_DST_COLOR", JBColorBlendFunc::FACTOR_DST_COLOR},
        /// Blend factor: 1 minus the destination's alpha.
        {"BLEND_FACTOR_ONE_MINUS_DST_ALPHA", JBColorBlendFunc::FACTOR_ONE_MINUS_DST_ALPHA},
        /// Blend factor: 1 minus the destination's colour.
        {"BLEND_FACTOR_ONE_MINUS_DST_COLOR", JBColorBlendFunc::FACTOR_ONE_MINUS_DST_COLOR},
        /// Blend factor: 1 minus the source's alpha (with SRC_ALPHA, ordinary transparency).
        {"BLEND_FACTOR_ONE_MINUS_SRC_ALPHA", JBColorBlendFunc::FACTOR_ONE_MINUS_SRC_ALPHA},
        /// Blend factor: 1 minus the source's colour.
        {"BLEND_FACTOR_ONE_MINUS_SRC_COLOR", JBColorBlendFunc::FACTOR_ONE_MINUS_SRC_COLOR},
        /// Blend factor: the source's alpha.
        {"BLEND_FACTOR_SRC_ALPHA", JBColorBlendFunc::FACTOR_SRC_ALPHA},
        /// Blend factor: the source's colour.
        {"BLEND_FACTOR_SRC_COLOR", JBColorBlendFunc::FACTOR_SRC_COLOR},
    });
    face.Methods({
        // --- making and loading ---
        /// (width: integer [pixels] = 0, height: integer = width, colorFormat: number = COLOR_FMT_RGBA_8888) -> nothing, or (image: RUDOImage) -> nothing
        /// Makes the image a true-colour image of this size, every pixel 0 (transparent black), or of another image's size and formats (its pixels not copied). Sides up to the limit and a bounded pixel memory; what is beyond is refused with a report.
        {"init", "U***",
         [](RUDOImage& self, RUDOLuaCall& call) {
             if (RUDOImage* other = call.NextObject<RUDOImage>(false)) return self.InitLike(*other);
             call.Skip(-1);
             uint32_t width, height, format;
             if (!call.NextCount(width, RUDOImage::kMaxSide, "width") ||
                 !call.NextCount(height, RUDOImage::kMaxSide, "height", width) ||
                 !call.NextCount(format, JBColorFormat::RGBA_8888, "colour format", JBColorFormat::RGBA_8888))
                 return;
             if (!self.InitTrueColor(width, height, format)) ImageReportPixelsRefused(call, width, height);
         }},
        /// (path: string, transform: integer = 0) -> nothing, or (image: RUDOImage) -> nothing
        /// Loads a PNG, JPEG or WebP file (the format found from the file's header), the transform flags (POW_TWO...) applied; or shares another image's pixels. A file that cannot be opened is reported and leaves the image empty.
        {"load", "U**",
         [](RUDOImage& self, RUDOLuaCall& call) {
             if (RUDOImage* other = call.NextObject<RUDOImage>(false)) return self.Copy(*other);
             call.Skip(-1);
             const char* path = call.Next<const char*>(nullptr);
             uint32_t transform;
             if (ImageNextTransform(call, transform) && path) self.Load(path, transform);
         }},
        /// (buffer: RUDODataBuffer, transform: integer = 0) -> nothing
        /// Loads the image from the encoded bytes of a data buffer (a PNG file read into memory, for one).
        {"loadFromBuffer", "UU*",
         [](RUDOImage& self, RUDOLuaCall& call) {
             RUDODataBuffer* buffer = call.NextObject<RUDODataBuffer>();
             uint32_t transform;
             if (ImageNextTransform(call, transform) && buffer) self.LoadFromBuffer(*buffer, transform);
         }},
        /// (source: string or RUDODataBuffer, queue: RUDOTaskQueue, callback: function = nil, transform: integer = 0) -> nothing
        /// Loads a file or a data buffer's bytes on the task queue's worker thread without stalling the game; the image takes the pixels on the main thread, then callback(image) runs. Nothing happens without a task queue.
        {"loadAsync", "U****",
         [](RUDOImage& self, RUDOLuaCall& call) {
             int at = call.Position();
             call.Skip(3);
             uint32_t transform;
             if (!ImageNextTransform(call, transform)) return;
             RUDOTaskQueue* queue = call.GetLuaObject<RUDOTaskQueue>(at + 1, false);
             RUDODataBuffer* buffer = call.GetLuaObject<RUDODataBuffer>(at, false);
             const char* path = buffer ? nullptr : call.GetValue<const char*>(at, "");
             if (queue) RUDOImageLoadTask::Launch(self, buffer, path, transform, call, at + 2, *queue);
         }},
        // --- copies, conversions and canvases ---
        /// () -> image: RUDOImage
        /// A new image with the same pixels (shared until one of the two changes).
        {"copy", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             auto* image = new RUDOImage();
             image->Copy(self);
             call.Return(static_cast<RUDOLuaObject*>(image));
         }},
        /// (colorFormat: number = own, pixelFormat: number = own) -> image: RUDOImage
        /// A new image in these formats (COLOR_FMT_*, PIXEL_FMT_*); true colour cannot become indexed, which gives an empty image. A format outside the constants is refused with a report.
        {"convert", "U**",
         [](RUDOImage& self, RUDOLuaCall& call) {
             uint32_t color, pixel;
             if (!ImageNextFormats(call, color, pixel, self.GetColorFormat(), self.GetPixelFormat())) return;
             auto* image = new RUDOImage();
             image->Convert(self, color, pixel);
             call.Return(static_cast<RUDOLuaObject*>(image));
         }},
        /// (xMin: integer [pixels], yMin: integer, xMax: integer, yMax: integer) -> image: RUDOImage, or (width: integer, height: integer) -> image: RUDOImage
        /// A new image showing this rectangle of the image, unscaled: parts outside the image are transparent (negative minima add a border).
        {"resizeCanvas", "U****",
         [](RUDOImage& self, RUDOLuaCall& call) {
             RUDOImage::Rect r;
             if (!ImageNextCanvas(call, r)) return;
             auto* image = new RUDOImage();
             image->ResizeCanvas(self, r);
             call.Return(static_cast<RUDOLuaObject*>(image));
         }},
        /// () -> image: RUDOImage
        /// A new image widened and heightened to powers of two, the added area transparent.
        {"padToPow2", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             auto* image = new RUDOImage();
             image->PadToPow2(self);
             call.Return(static_cast<RUDOLuaObject*>(image));
         }},
        /// (source: RUDOImage, srcX: integer [pixels] = 0, srcY: integer = 0, destX: integer = 0, destY: integer = 0, width: integer = 0, height: integer = 0) -> nothing
        /// Copies a rectangle of raw pixels, clipped to both images, without scaling or colour conversion: both images need the same pixel format (copyRect converts).
        {"copyBits", "UUNNNNNN",
         [](RUDOImage& self, RUDOLuaCall& call) {
             RUDOImage* source = call.NextObject<RUDOImage>();
             int32_t v[6];
             static const char* const kNames[6] = {"x", "y", "dx", "dy", "width", "height"};
             for (int i = 0; i < 6; ++i)
                 if (!ImageNextCoord(call, v[i], kNames[i])) return;
             if (source) self.CopyBits(*source, v[0], v[1], v[2], v[3], v[4], v[5]);
         }},
        // --- pixels ---
        /// (x: integer [pixels] = 0, y: integer = 0) -> color: integer
        /// The pixel's colour packed as RGBA with red in the lowest byte; 0 outside the image. Pixels count from the top-left corner (0, 0), y running down.
        {"getColor32", "U**",
         [](RUDOImage& self, RUDOLuaCall& call) {
             uint32_t x, y;
             if (ImageNextPixel(call, x, y)) call.Return(double(self.GetColor(x, y)));
         }},
        /// (x: integer [pixels] = 0, y: integer = 0) -> r, g, b, a: number [0..1]
        /// The pixel's colour; (0, 0, 0, 0) outside the image. Row 0 is the top row.
        {"getRGBA", "U**",
         [](RUDOImage& self, RUDOLuaCall& call) {
             uint32_t x, y;
             if (!ImageNextPixel(call, x, y)) return;
             JBColorVec c = JBColorVec::FromRGBA(self.GetColor(x, y));
             call.Return(c.mR, c.mG, c.mB, c.mA);
         }},
        /// (x: integer [pixels] = 0, y: integer = 0, color: integer = 0) -> nothing
        /// Sets a pixel of a true-colour image to a packed RGBA colour (red in the lowest byte); positions outside the image are ignored, a non-finite position is refused with a report.
        {"setColor32", "U***",
         [](RUDOImage& self, RUDOLuaCall& call) {
             uint32_t x, y, c;
             if (ImageNextPixel(call, x, y) && call.NextCount(c, UINT32_MAX, "colour")) self.SetColor(x, y, c);
         }},
        /// (x: integer [pixels] = 0, y: integer = 0, r: number [0..1] = 0, g: number = 0, b: number = 0, a: number = 1) -> nothing
        /// Sets a pixel of a true-colour image (indexed images are left unchanged); positions outside the image are ignored.
        {"setRGBA", "U******",
         [](RUDOImage& self, RUDOLuaCall& call) {
             uint32_t x, y;
             if (!ImageNextPixel(call, x, y)) return;
             JBColorVec c = call.NextColor(0.0f, 0.0f, 0.0f, 1.0f);
             self.SetColor(x, y, c.PackRGBA());
         }},
        // --- size, format and content ---
        /// (scale: number = 1) -> width, height: number
        /// The image's size in pixels, times the scale.
        {"getSize", "U*",
         [](RUDOImage& self, RUDOLuaCall& call) {
             float scale = call.Next(1.0f);
             call.Return(float(self.GetWidth()) * scale, float(self.GetHeight()) * scale);
         }},
        /// () -> colorFormat: number
        /// The image's colour format (COLOR_FMT_*).
        {"getFormat", "U", [](RUDOImage& self, RUDOLuaCall& call) { call.Return(self.GetColorFormat()); }},
        /// () -> bytes: string
        /// All the pixel bytes, row after row from the top, in the image's own format (no palette); "" for an empty image.
        {"getData", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             if (self.IsOK()) call.Push(self.GetBitmap(), self.GetBitmapSize());
             else call.Push("");
             call.Returned(1);
         }},
        /// () -> xMin, yMin, xMax, yMax: integer [pixels]
        /// The smallest rectangle holding every pixel that is not fully transparent (maxima one past the last); all 0 when there is none.
        {"getContentRect", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             RUDOImage::Rect r = self.GetContentRect();
             call.Return(r.xMin, r.yMin, r.xMax, r.yMax);
         }},
        /// () -> opaque: boolean
        /// Whether every pixel has full alpha (an empty image counts as opaque).
        {"isOpaque", "U", [](RUDOImage& self, RUDOLuaCall& call) { call.Return(self.IsOpaque()); }},
        // --- printing and writing ---
        /// () -> nothing
        /// Prints every pixel's packed colour to standard output, row by row, for debugging.
        {"print", "U", [](RUDOImage& self, RUDOLuaCall& call) { self.Print(); }},
        /// (target: string or RUDOStream, format: string = "png") -> ok: boolean
        /// Writes the image encoded in the named format to a file (made with its folders) or a stream; "png" is the format that writes, so another name answers false. A file is written beside the old one and then put in its place: true only when all of it is on the disk; false, the old file kept as it was and one line logged with the path and the reason, when it cannot be written.
        {"write", "U**", [](RUDOImage& self, RUDOLuaCall& call) { ImageWrite(self, call); }},
        /// (target: string or RUDOStream, format: string = "png") -> ok: boolean
        /// The same as write.
        {"writePNG", "U**", [](RUDOImage& self, RUDOLuaCall& call) { ImageWrite(self, call); }},
    });
}
