// The script face of RUDOImage: constants, content, pixels, files.
#include <string>

#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBFileStream.h"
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
        JBFileStream file;
        bool ok = file.Open(call.GetValue<const char*>(at, ""), JBFileStream::READ_WRITE_NEW) &&
                  self.Write(file, format.c_str());
        call.Return(ok);
        return;
    }
    RUDOStream* stream = call.NextObject<RUDOStream>();
    if (!stream) return;
    call.Return(self.Write(*stream, format.c_str()));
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

RUDO_LUA_FACE(RUDOImage) {
    RUDOImageProcessingFace(face);
    face.Constants({
        {"POW_TWO", RUDOImage::POW_TWO},
        {"QUANTIZE", RUDOImage::QUANTIZE},
        {"TRUECOLOR", RUDOImage::TRUECOLOR},
        {"PREMULTIPLY_ALPHA", RUDOImage::PREMULTIPLY_ALPHA},
        {"FILTER_LINEAR", RUDOImage::FILTER_LINEAR},
        {"FILTER_NEAREST", RUDOImage::FILTER_NEAREST},
        {"PIXEL_FMT_TRUECOLOR", RUDOImage::PIXEL_FMT_TRUECOLOR},
        {"PIXEL_FMT_INDEX_4", RUDOImage::PIXEL_FMT_INDEX_4},
        {"PIXEL_FMT_INDEX_8", RUDOImage::PIXEL_FMT_INDEX_8},
        {"COLOR_FMT_A_1", JBColorFormat::A_1},
        {"COLOR_FMT_A_4", JBColorFormat::A_4},
        {"COLOR_FMT_A_8", JBColorFormat::A_8},
        {"COLOR_FMT_LA_8", JBColorFormat::LA_8},
        {"COLOR_FMT_RGB_888", JBColorFormat::RGB_888},
        {"COLOR_FMT_RGB_565", JBColorFormat::RGB_565},
        {"COLOR_FMT_RGBA_5551", JBColorFormat::RGBA_5551},
        {"COLOR_FMT_RGBA_4444", JBColorFormat::RGBA_4444},
        {"COLOR_FMT_RGBA_8888", JBColorFormat::RGBA_8888},
        {"BLEND_EQ_ADD", JBColorBlendFunc::EQ_ADD},
        {"BLEND_EQ_NONE", JBColorBlendFunc::EQ_NONE},
        {"BLEND_EQ_SUB", JBColorBlendFunc::EQ_SUB},
        {"BLEND_EQ_SUB_INV", JBColorBlendFunc::EQ_SUB_INV},
        {"BLEND_FACTOR_0001", JBColorBlendFunc::FACTOR_0001},
        {"BLEND_FACTOR_1110", JBColorBlendFunc::FACTOR_1110},
        {"BLEND_FACTOR_ONE", JBColorBlendFunc::FACTOR_ONE},
        {"BLEND_FACTOR_ZERO", JBColorBlendFunc::FACTOR_ZERO},
        {"BLEND_FACTOR_DST_ALPHA", JBColorBlendFunc::FACTOR_DST_ALPHA},
        {"BLEND_FACTOR_DST_COLOR", JBColorBlendFunc::FACTOR_DST_COLOR},
        {"BLEND_FACTOR_ONE_MINUS_DST_ALPHA", JBColorBlendFunc::FACTOR_ONE_MINUS_DST_ALPHA},
        {"BLEND_FACTOR_ONE_MINUS_DST_COLOR", JBColorBlendFunc::FACTOR_ONE_MINUS_DST_COLOR},
        {"BLEND_FACTOR_ONE_MINUS_SRC_ALPHA", JBColorBlendFunc::FACTOR_ONE_MINUS_SRC_ALPHA},
        {"BLEND_FACTOR_ONE_MINUS_SRC_COLOR", JBColorBlendFunc::FACTOR_ONE_MINUS_SRC_COLOR},
        {"BLEND_FACTOR_SRC_ALPHA", JBColorBlendFunc::FACTOR_SRC_ALPHA},
        {"BLEND_FACTOR_SRC_COLOR", JBColorBlendFunc::FACTOR_SRC_COLOR},
    });
    face.Methods({
        {"init", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             if (RUDOImage* other = call.NextObject<RUDOImage>(false)) {
                 self.Init(other->GetWidth(), other->GetHeight(), other->GetColorFormat(), other->GetPixelFormat());
                 return;
             }
             call.Skip(-1);
             uint32_t width, height, format;
             if (!call.NextCount(width, RUDOImage::kMaxSide, "width") ||
                 !call.NextCount(height, RUDOImage::kMaxSide, "height", width) ||
                 !call.NextCount(format, JBColorFormat::RGBA_8888, "colour format", JBColorFormat::RGBA_8888))
                 return;
             if (!RUDOImage::CanHold(width, height, format, RUDOImage::PIXEL_FMT_TRUECOLOR)) {
                 RUDOLogReporter::LogF(&call, LOG_ERROR, "%s: %u x %u pixels refused: at most %llu bytes of pixels\n",
                                       call.CalledName(), width, height,
                                       static_cast<unsigned long long>(RUDOImage::kMaxBitmapBytes));
                 return;
             }
             self.Init(width, height, format, RUDOImage::PIXEL_FMT_TRUECOLOR);
         }},
        {"load", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             if (RUDOImage* other = call.NextObject<RUDOImage>(false)) {
                 self.Copy(*other);
                 return;
             }
             call.Skip(-1);
             const char* path = call.Next<const char*>(nullptr);
             uint32_t transform;
             if (ImageNextTransform(call, transform) && path) self.Load(path, transform);
         }},
        {"loadFromBuffer", "UU",
         [](RUDOImage& self, RUDOLuaCall& call) {
             RUDODataBuffer* buffer = call.NextObject<RUDODataBuffer>();
             uint32_t transform;
             if (!ImageNextTransform(call, transform) || !buffer) return;
             uint8_t* bytes = nullptr;
             size_t size = 0;
             buffer->Lock(&bytes, &size);
             JBByteStream stream(static_cast<const void*>(bytes), size, size);
             self.Load(stream, transform);
             buffer->Unlock();
         }},
        {"loadAsync", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             int at = call.Position();
             call.Skip(3);
             uint32_t transform;
             if (!ImageNextTransform(call, transform)) return;
             RUDOTaskQueue* queue = call.GetLuaObject<RUDOTaskQueue>(at + 1, false);
             if (!queue) return;
             RUDOMainThreadTaskSubscriber* subscriber = RUDOMainThreadTaskSubscriber::Affirm();
             if (!subscriber) return;
             auto* task = new RUDOImageLoadTask();
             if (RUDODataBuffer* buffer = call.GetLuaObject<RUDODataBuffer>(at, false))
                 task->Init(buffer, &self, transform);
             else task->Init(call.GetValue<const char*>(at, ""), &self, transform);
             task->SetCallback(call, at + 2);
             task->Start(queue, subscriber);
         }},
        {"copy", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             auto* image = new RUDOImage();
             image->Copy(self);
             call.Return(static_cast<RUDOLuaObject*>(image));
         }},
        {"convert", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             uint32_t color, pixel;
             if (!ImageNextFormats(call, color, pixel, self.GetColorFormat(), self.GetPixelFormat())) return;
             auto* image = new RUDOImage();
             image->Convert(self, color, pixel);
             call.Return(static_cast<RUDOLuaObject*>(image));
         }},
        {"copyBits", "UUNNNNNN",
         [](RUDOImage& self, RUDOLuaCall& call) {
             RUDOImage* source = call.NextObject<RUDOImage>();
             int32_t v[6];
             static const char* const kNames[6] = {"x", "y", "dx", "dy", "width", "height"};
             for (int i = 0; i < 6; ++i)
                 if (!ImageNextCoord(call, v[i], kNames[i])) return;
             if (source) self.CopyBits(*source, v[0], v[1], v[2], v[3], v[4], v[5]);
         }},
        {"resizeCanvas", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             RUDOImage::Rect r;
             int first = call.Position();
             if (call.IsType(first + 2, LUA_TNUMBER) && call.IsType(first + 3, LUA_TNUMBER)) {
                 if (!ImageNextRect(call, r)) return;
             } else {
                 int32_t w, h;
                 if (!ImageNextCoord(call, w, "width") || !ImageNextCoord(call, h, "height")) return;
                 r.Init(0, 0, w, h);
             }
             auto* image = new RUDOImage();
             image->ResizeCanvas(self, r);
             call.Return(static_cast<RUDOLuaObject*>(image));
         }},
        {"padToPow2", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             auto* image = new RUDOImage();
             image->PadToPow2(self);
             call.Return(static_cast<RUDOLuaObject*>(image));
         }},
        {"getColor32", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             uint32_t x, y;
             if (ImageNextPixel(call, x, y)) call.Return(double(self.GetColor(x, y)));
         }},
        {"getRGBA", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             uint32_t x, y;
             if (!ImageNextPixel(call, x, y)) return;
             JBColorVec c = JBColorVec::FromRGBA(self.GetColor(x, y));
             call.Return(c.mR, c.mG, c.mB, c.mA);
         }},
        {"setColor32", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             uint32_t x, y, c;
             if (ImageNextPixel(call, x, y) && call.NextCount(c, UINT32_MAX, "colour")) self.SetColor(x, y, c);
         }},
        {"setRGBA", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             uint32_t x, y;
             if (!ImageNextPixel(call, x, y)) return;
             JBColorVec c = call.NextColor(0.0f, 0.0f, 0.0f, 1.0f);
             self.SetColor(x, y, c.PackRGBA());
         }},
        {"getSize", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             float scale = call.Next(1.0f);
             call.Return(float(self.GetWidth()) * scale, float(self.GetHeight()) * scale);
         }},
        {"getFormat", "U", [](RUDOImage& self, RUDOLuaCall& call) { call.Return(self.GetColorFormat()); }},
        {"getData", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             if (self.IsOK()) call.Push(self.GetBitmap(), self.GetBitmapSize());
             else call.Push("");
             call.Returned(1);
         }},
        {"getContentRect", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             RUDOImage::Rect r = self.GetContentRect();
             call.Return(r.xMin, r.yMin, r.xMax, r.yMax);
         }},
        {"isOpaque", "U", [](RUDOImage& self, RUDOLuaCall& call) { call.Return(self.IsOpaque()); }},
        {"print", "U", [](RUDOImage& self, RUDOLuaCall& call) { self.Print(); }},
        {"write", "U", [](RUDOImage& self, RUDOLuaCall& call) { ImageWrite(self, call); }},
        {"writePNG", "U", [](RUDOImage& self, RUDOLuaCall& call) { ImageWrite(self, call); }},
    });
}
